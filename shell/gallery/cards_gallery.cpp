/*
 * cards_gallery - pictures the profile card of a contact with Chinese texts
 * (not shipped): a contact store with one department member, the card
 * opened for it and filled as when its vCard answer arrives; the avatar
 * dialog with a built-in picture chosen; the settings dialog on each page
 * and the logon's server settings. Run with a folder: it saves
 * "facesheet.bmp", "setavatar.bmp", "settings_general.bmp",
 * "settings_server.bmp" and "serverset.bmp" there from the screen and exits.
 */
#include <string>

#include "classlib/classlib.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "shell/face_sheet.h"
#include "shell/set_avatar.h"
#include "shell/system_set.h"
#include "uikit/gallery_shot/gallery_shot.h"

// A GBK copy of a wide text (heap).
static char* Gbk(const wchar_t* text)
{
    return CString(text).DupGbk();
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    std::wstring folder = argv[1];
    SysInit();
    g_clientContext = new ClientContext();
    InitGlobals();
    g_clientContext->account->jid = StrDup("me@vantri.test");
    g_clientContext->account->jidParts = JidParse("me@vantri.test");
    RosterStoreInit(&MainRosterStore);
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup("zhangwei@vantri.test");
    contact->name = Gbk(L"张伟");
    contact->groupPath = Gbk(L"/总公司/研发中心/软件开发部/客户端组");
    contact->telephone = StrDup("010-62345678");
    contact->mobile = StrDup("13912345678");
    RosterAddContactToGroup(contact);
    RosterAddUser(contact);

    CFaceSheet* card = new CFaceSheet(contact->jid);
    if (!card->CreateAndShow())
        return 1;
    card->SetWindowPos((HWND)NULL, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND window = card->m_hWnd;
    card->m_page->FillFields();
    GalleryPump(800);
    RECT rect;
    ::GetWindowRect(window, &rect);
    GallerySaveScreen(rect, folder + L"\\facesheet.bmp");
    ::SendMessageW(window, SKIN_ID_CLOSE, 0, 0);

    CSetAvatar avatar;
    if (!avatar.Create(IDD_SETAVATAR, NULL))
        return 1;
    avatar.SetWindowPos((HWND)NULL, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    avatar.ShowWindow(SW_SHOW);
    SetCellSelectedPicture(avatar.m_page->m_cells[8].GetPicturePath());
    GalleryPump(800);
    ::GetWindowRect(avatar.m_hWnd, &rect);
    GallerySaveScreen(rect, folder + L"\\setavatar.bmp");
    avatar.DestroyWindow();

    g_clientConfig.defaultServer = StrDup("im.vantri.test");
    g_clientConfig.defaultPort = 5222;
    g_clientConfig.rememberPassword = true;
    g_clientConfig.enterSends = true;
    CSystemSet* settings = new CSystemSet();
    if (!settings->CreateAndShow())
        return 1;
    settings->SetWindowPos((HWND)NULL, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND settingsWindow = settings->m_hWnd;
    GalleryPump(800);
    ::GetWindowRect(settingsWindow, &rect);
    GallerySaveScreen(rect, folder + L"\\settings_general.bmp");
    ::SendMessageW(settingsWindow, SETTINGS_ID_SERVER_TAB, 1, 1);
    GalleryPump(800);
    GallerySaveScreen(rect, folder + L"\\settings_server.bmp");
    ::SendMessageW(settingsWindow, SKIN_ID_CLOSE, 0, 0);

    CSet* serverSet = new CSet(NULL);
    if (!serverSet->CreateAndShow())
        return 1;
    serverSet->SetWindowPos((HWND)NULL, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND serverSetWindow = serverSet->m_hWnd;
    GalleryPump(800);
    ::GetWindowRect(serverSetWindow, &rect);
    GallerySaveScreen(rect, folder + L"\\serverset.bmp");
    ::SendMessageW(serverSetWindow, SKIN_ID_CLOSE, 0, 0);
    return 0;
}
