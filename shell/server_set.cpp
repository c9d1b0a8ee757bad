// The logon's server settings dialog (see system_set.h).
#include "shell/system_set.h"

#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/logon_dlg.h"
#include "shell/vantri_client_app.h"
#include "uikit/dialog_icon.h"

BEGIN_MESSAGE_MAP(CSet, CDialog)
    ON_MESSAGE(SERVER_SET_ID_CONFIRM, OnConfirm)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSet::CreateAndShow()
{
    // With the desktop as parent the dialog is a top-level window of its own. It is modeless, so
    // this returns right after showing it.
    if (!Create(IDD_SERVER_SET, CWnd::FromHandle(::GetDesktopWindow())))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// A one-pixel frame of four lines around left, top to right, bottom, with an
// area inside it.
static void AddEditFrame(CSkinDlg& skin, int left, int top, int right, int bottom)
{
    // Example: 102, 67, 276, 91 draws row 67, row 90, column 102 and column 275 as lines, and the
    // inner area covers 103, 68 to 275, 90.
    skin.AddLine(9, left, top, right, top + 1, 39, TRUE, FALSE, FALSE);
    skin.AddLine(9, left, bottom - 1, right, bottom, 39, TRUE, FALSE, FALSE);
    skin.AddLine(9, left, top, left + 1, bottom, 39, FALSE, FALSE, FALSE);
    skin.AddLine(9, right - 1, top, right, bottom, 39, FALSE, FALSE, FALSE);
    skin.AddArea(left + 1, top + 1, right - 1, bottom - 1, 100, 100);
}

BOOL CSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDialogIcon(this, IDI_VANTRI);
    // Only the size is set here, and the position is left as created.
    SetWindowPos((HWND)NULL, 0, 0, SERVER_SET_WIDTH, SERVER_SET_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    static const wchar_t kTitle[] = L"设置";
    SetWindowText(kTitle);

    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.AddArea(1, 5, -1, 50, 100, 10);
    m_skin.AddArea(1, 50, -1, -39, 10, 10);
    m_skin.AddArea(1, -39, -1, -1, 15, 15);
    m_skin.AddLine(9, 1, -39, -1, -38, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(9, 1, -38, -1, -37, 96, TRUE, FALSE, FALSE);
    static const wchar_t kFace[] = L"宋体";
    m_skin.AddText(10, L"服务器地址：", 27, 72, 107, 87, kFace, 12, RGB(7, 73, 119), FW_NORMAL);
    m_skin.AddText(11, L"端口：", 62, 104, 92, 119, kFace, 12, RGB(7, 73, 119), FW_NORMAL);
    // The two frames surround the server and port edits.
    AddEditFrame(m_skin, 102, 67, 276, 91);
    AddEditFrame(m_skin, 102, 99, 276, 123);
    m_skin.AddImageButton(SERVER_SET_ID_CONFIRM, 80, 159, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                          L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"确 定", 18, 5);
    m_skin.AddImageButton(SKIN_ID_CLOSE, 198, 159, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                          L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"取 消", 18, 5);

    FillServerEdits(this, IDC_SERVER_SET_SERVER, IDC_SERVER_SET_PORT, 107, 72, 104);
    m_skin.SetTitle(kTitle);
    return TRUE;
}

LRESULT CSet::OnConfirm(WPARAM, LPARAM)
{
    CVantriClientApp* app = VantriApp();
    if (app != NULL) {
        // The texts go into the application's shared fields, not into the configuration file.
        // StoreSharedServerSettings writes them out.
        GetDlgItemText(IDC_SERVER_SET_SERVER, app->m_sharedServerText);
        GetDlgItemText(IDC_SERVER_SET_PORT, app->m_sharedPortText);
    }
    ShowWindow(SW_HIDE);
    // SendMessage returns only after the owner has handled the notice, so the owner can read the
    // shared texts before this dialog is gone. IsWindow skips an owner whose window no longer
    // exists.
    if (m_owner != NULL && ::IsWindow(m_owner->m_hWnd))
        m_owner->SendMessage(WM_SERVER_SETTINGS_SAVED, 1, 1);
    // Done: a hidden dialog kept after each OK would only pile up.
    DestroyWindow();
    // DestroyWindow above ends in PostNcDestroy deleting this object, so nothing of it may be
    // touched after that call.
    return 0;
}

LRESULT CSet::OnCloseDialog(WPARAM, LPARAM)
{
    // The skin's closing flag is set before the window is destroyed.
    m_skin.m_closing = 1;
    DestroyWindow();
    return 0;
}

void CSet::OnCancel()
{
    // Escape takes the close path, which destroys the modeless window and so deletes the object,
    // rather than only ending the dialog.
    OnCloseDialog(0, 0);
}

void CSet::PostNcDestroy()
{
    // Each CSet that ShowServerSettings creates is heap-allocated, so the object ends together
    // with its window.
    delete this;
}

BOOL ShowServerSettings(CWnd* owner)
{
    CSet* dialog = new CSet(owner);
    // When creation fails, the dialog is deleted here instead.
    if (!dialog->CreateAndShow()) {
        delete dialog;
        return FALSE;
    }
    return TRUE;
}

void StoreSharedServerSettings(void)
{
    CVantriClientApp* app = VantriApp();
    if (app == NULL)
        return;
    StoreServerTexts(app->m_sharedServerText, app->m_sharedPortText);
    // A failed write is only logged. The caller is not told, and the shared texts stay as they
    // are.
    if (SaveClientConfigFile() != 0)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_SERVER_SET_NOT_WRITTEN,
                 "settings: configuration file not written");
}
