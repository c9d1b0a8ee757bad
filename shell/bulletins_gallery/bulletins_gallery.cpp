/*
 * bulletins_gallery.cpp - the bulletin list, a bulletin viewer and the
 * notices list filled with Chinese rows from a real message database, side
 * by side on the screen, saved as a BMP to look at (not shipped). Argument:
 * the picture file.
 */
#include <windows.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/foundation.h"
#include "shell/bulletin_list.h"
#include "shell/bulletin_view.h"
#include "shell/notices_list.h"
#include "shell/vantri_client_app.h"
#include "uikit/gallery_shot/gallery_shot.h"

// Converts wide text to a GBK std::string. A failed conversion gives an empty string, and the
// temporary buffer is freed either way.
static std::string Gbk(const wchar_t* text)
{
    char* gbk = CString(text).DupGbk();
    std::string out = gbk != NULL ? gbk : "";
    free(gbk);
    return out;
}

// Stores three bulletins and four headline notices of different subtypes, all converted to GBK, so
// both lists show Chinese rows.
static void FillDatabase(MessageLogDb* db)
{
    struct {
        const char* sno;
        const wchar_t* subject;
        const char* when;
        const wchar_t* body;
    } bulletins[] = {
        {"b1", L"关于2027年元旦放假安排的通知", "2026-12-10 09:30", L"<p>元旦放假三天。</p>"},
        {"b2", L"信息中心：本周六晚邮件系统升级维护", "2026-12-12 17:00", L"<p>升级期间邮件暂停。</p>"},
        {"b3", L"年度优秀员工评选结果公示", "2026-12-14 10:15",
         L"<h3>评选结果</h3><p>张三、李四、王五获得年度优秀员工称号。</p>"},
    };
    // Each bulletin gets its own sno and a time 1000 apart, so the rows are distinct and ordered.
    for (int i = 0; i < 3; i++)
        BulletinInsert(db, bulletins[i].sno, Gbk(L"行政部").c_str(), bulletins[i].when,
                       Gbk(bulletins[i].subject).c_str(), Gbk(bulletins[i].body).c_str(), NULL, "bulletin",
                       1765000000 + i * 1000);
    struct {
        const char* sno;
        const char* subtype;
        const wchar_t* content;
    } notices[] = {
        {"h1", "mail", L"您有一封来自王芳的新邮件：项目周报"},
        {"h2", "approve", L"赵磊发送的邮件等待您审核"},
        {"h3", "htmlheadline", L"<b>系统提示</b>：您的密码将在7天后过期"},
        {"h4", "headline", L"部门通讯录已更新，请查看"},
    };
    for (int i = 0; i < 4; i++)
        HeadlineInsert(db, notices[i].sno, "server", notices[i].subtype, "1", "m1", Gbk(notices[i].content).c_str(),
                       "http://intra.vantri.test/", 1765000000 + i * 3600);
}

// Start-up order matters: the context, globals and application object must exist before
// OpenBulletinList and OpenNoticesList reach them through the application.
int wmain(int argc, wchar_t** argv)
{
    SysInit();
    g_clientContext = new ClientContext();
    InitGlobals();
    CVantriClientApp* app = new CVantriClientApp();
    Account* account = g_clientContext->account;
    // A fixed account jid, with its parsed parts, gives the database code an owner to work with.
    account->jid = StrDup("zhangsan@vantri.test");
    account->jidParts = JidParse(account->jid);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The process id in the folder name keeps two runs from sharing one database.
    std::string dir = std::string(folder) + "vantri_bulletins_gallery_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), NULL);
    // The lists read the account's message database, so it is opened and filled before any of them
    // opens.
    MessageLogOpen(dir.c_str(), &account->messageDb);
    FillDatabase(&account->messageDb);

    // Opening stores the dialog in the application object, where it is fetched just below to be
    // moved.
    OpenBulletinList(NULL);
    app->m_bulletinListDialog->SetWindowPos((HWND)NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OpenNoticesList(NULL);
    // The notices list is moved to x 620, beside the bulletin list.
    app->m_noticesDialog->SetWindowPos((HWND)NULL, 620, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The viewer is made directly rather than by a double click, and is loaded with b3, the
    // bulletin with the headed body.
    CBulletinView* view = new CBulletinView(NULL);
    view->CreateOnDesktop();
    view->SetWindowPos((HWND)NULL, 300, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    view->ShowWindow(SW_SHOW);
    BulletinRecord* record = BulletinLoadBySno("b3", &account->messageDb);
    view->ShowBulletin(record);
    // Freeing at once is fine: ShowBulletin kept its own copy of the body.
    BulletinRecordFree(record);
    // A ticked row and a selected one in each list.
    CBulletinList* list = static_cast<CBulletinList*>(app->m_bulletinListDialog);
    // Row 1 is ticked and row 0 selected, so both row states show in the picture.
    ListView_SetCheckState(list->m_list.m_hWnd, 1, TRUE);
    list->m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CGDispalyMessage* notices = static_cast<CGDispalyMessage*>(app->m_noticesDialog);
    ListView_SetCheckState(notices->m_list.m_hWnd, 0, TRUE);

    // Lets the windows paint, and the HTML body load, before the screen is captured.
    GalleryPump(1500);
    RECT screen = {0, 0, 1240, 820};
    // The captured area is the top-left 1240 by 820 pixels. The result is 0 only when a file
    // argument was given and the save succeeded.
    return argc > 1 && GallerySaveScreen(screen, argv[1]) ? 0 : 1;
}
