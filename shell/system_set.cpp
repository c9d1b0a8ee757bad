// The system-settings dialog (see system_set.h).
#include "shell/system_set.h"

#include <stdlib.h>

#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/logon_dlg.h"
#include "uikit/dialog_icon.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_control_base.h"

// The left column (tab buttons) ends here; the pages start here.
const int SYSTEM_SET_COLUMN_RIGHT = 155;
// Pages sit at x 155 and y 50. The x is the tab column's right edge, and the y is where the top
// area added in OnInitDialog ends.
const int SYSTEM_SET_PAGE_TOP = 50;

// The four state images shared by the apply, OK and cancel buttons.
static const wchar_t kNormal[] = L"ChatDlgSkin\\Normal.png";
static const wchar_t kHover[] = L"ChatDlgSkin\\Hover.png";
static const wchar_t kDown[] = L"ChatDlgSkin\\Down.png";
static const wchar_t kDisabled[] = L"ChatDlgSkin\\Disable.png";

BEGIN_MESSAGE_MAP(CSystemSet, CDialog)
    ON_MESSAGE(SETTINGS_ID_GENERAL_TAB, OnShowGeneralPage)
    ON_MESSAGE(SETTINGS_ID_SERVER_TAB, OnShowServerPage)
    ON_MESSAGE(SETTINGS_ID_CONFIRM, OnConfirm)
    ON_MESSAGE(SETTINGS_ID_APPLY, OnApply)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
END_MESSAGE_MAP()

BOOL CSystemSet::CreateAndShow()
{
    // The desktop is the parent. OnInitDialog then centres the dialog over m_opener. On FALSE the
    // object is not deleted here; the caller deletes it.
    if (!Create(IDD_SYSTEMSET, CWnd::FromHandle(::GetDesktopWindow())))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CSystemSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The fixed size is applied before CenterWindow, so the centring uses 642 x 460. SWP_NOMOVE
    // leaves the position to CenterWindow.
    SetWindowPos((HWND)NULL, 0, 0, SYSTEMSET_WIDTH, SYSTEMSET_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Its parent is the desktop: the window it was opened from places it.
    CenterWindow(m_opener);
    SetDialogIcon(this, IDI_VANTRI);
    static const wchar_t kTitle[] = L"系统设置";
    SetWindowText(kTitle);

    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.AddArea(1, 5, -1, 50, 100, 0);
    m_skin.AddArea(SYSTEM_SET_COLUMN_RIGHT, 50, -1, -33, 0, 0);
    m_skin.AddArea(1, -33, -1, -1, 20, 20);
    m_skin.AddGradientRect(5, 1, 43, SYSTEM_SET_COLUMN_RIGHT, 427, TRUE, 15, 15);
    m_skin.AddImageButton(SETTINGS_ID_HEADING, 2, 50, 150, 27, L"SystemSet\\BasicSet_Normal.png",
                          L"SystemSet\\BasicSet_Hover.png", L"SystemSet\\BasicSet_Down.png", NULL, L"", 0, 0);
    CControlBase* general =
        m_skin.AddSystemSetButton(SETTINGS_ID_GENERAL_TAB, 80, L"SystemSet\\Conventional.png", L"常规", 30, 4);
    m_skin.AddSystemSetButton(SETTINGS_ID_SERVER_TAB, 105, L"SystemSet\\ServerSet.png", L"服务器设置", 30, 4);
    // The general tab starts latched to match the shown general page and the hidden server page
    // below. ShowPage keeps the two latches opposite.
    if (general != NULL)
        general->m_latched = 1; // the chosen tab shows pressed

    m_skin.AddImageButton(SETTINGS_ID_APPLY, -69, -28, 61, 21, kNormal, kHover, kDown, kDisabled, L"应 用", 18, 5);
    m_skin.AddImageButton(SETTINGS_ID_CONFIRM, -210, -28, 61, 21, kNormal, kHover, kDown, kDisabled, L"确 定", 18,
                          5);
    m_skin.AddImageButton(SKIN_ID_CLOSE, -139, -28, 61, 21, kNormal, kHover, kDown, kDisabled, L"取 消", 18, 5);
    m_skin.AddLine(1, 1, -33, -1, -32, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -32, -1, -31, 96, TRUE, FALSE, FALSE);

    m_general = new CConventional();
    // If Create fails, the page object still exists. ShowPage and StoreAndSave skip it by checking
    // m_hWnd, and PostNcDestroy deletes it.
    if (m_general->Create(IDD_SYSTEMSET_GENERAL, this)) {
        m_general->MoveWindow(SYSTEM_SET_COLUMN_RIGHT, SYSTEM_SET_PAGE_TOP, SYSTEMSET_PAGE_WIDTH, 377);
        m_general->ShowWindow(SW_SHOW);
    }
    m_server = new CSSServerSet();
    if (m_server->Create(IDD_SYSTEMSET_SERVER, this)) {
        m_server->MoveWindow(SYSTEM_SET_COLUMN_RIGHT, SYSTEM_SET_PAGE_TOP, SYSTEMSET_PAGE_WIDTH, 377);
        m_server->ShowWindow(SW_HIDE);
    }
    m_skin.SetTitle(kTitle);
    return TRUE;
}

void CSystemSet::ShowPage(BOOL general)
{
    CControlBase* generalTab = m_skin.FindButton(SETTINGS_ID_GENERAL_TAB);
    CControlBase* serverTab = m_skin.FindButton(SETTINGS_ID_SERVER_TAB);
    if (generalTab != NULL)
        generalTab->m_latched = general ? 1 : 0;
    if (serverTab != NULL)
        serverTab->m_latched = general ? 0 : 1;
    if (m_general != NULL && m_general->m_hWnd != NULL)
        m_general->ShowWindow(general ? SW_SHOW : SW_HIDE);
    if (m_server != NULL && m_server->m_hWnd != NULL)
        m_server->ShowWindow(general ? SW_HIDE : SW_SHOW);
    // Only the tab column (x 0 to 155) is invalidated, without erasing, so the changed latches
    // repaint. The pages redraw through their own ShowWindow.
    RECT client;
    GetClientRect(&client);
    client.right = SYSTEM_SET_COLUMN_RIGHT;
    InvalidateRect(&client, FALSE);
}

LRESULT CSystemSet::OnShowGeneralPage(WPARAM, LPARAM)
{
    ShowPage(TRUE);
    return 0;
}

LRESULT CSystemSet::OnShowServerPage(WPARAM, LPARAM)
{
    ShowPage(FALSE);
    return 0;
}

void CSystemSet::StoreAndSave()
{
    // Both pages are stored before the file is saved, so the file gets the new values. A page
    // whose window was never created keeps the record's values.
    if (m_general != NULL && m_general->m_hWnd != NULL)
        m_general->StoreChoices();
    if (m_server != NULL && m_server->m_hWnd != NULL)
        m_server->StoreChoices();
    // A non-zero result is only logged. On OK the dialog still closes, and the changes stay in
    // g_clientConfig.
    if (SaveClientConfigFile() != 0)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_SETTINGS_NOT_WRITTEN,
                 "settings: configuration file not written");
}

LRESULT CSystemSet::OnConfirm(WPARAM, LPARAM)
{
    StoreAndSave();
    return OnCloseDialog(0, 0);
}

LRESULT CSystemSet::OnApply(WPARAM, LPARAM)
{
    StoreAndSave();
    return 0;
}

LRESULT CSystemSet::OnCloseDialog(WPARAM, LPARAM)
{
    // The closing flag and ReturnAppMainWindow come before DestroyWindow, while m_hWnd is still
    // valid.
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    DestroyWindow();
    return 0;
}

void CSystemSet::OnCancel()
{
    // Escape and the system close take the same path as the cancel button, so the modeless dialog
    // destroys itself instead of running the base CDialog::OnCancel.
    OnCloseDialog(0, 0);
}

void CSystemSet::PostNcDestroy()
{
    // The pages' windows went with the dialog's.
    delete m_general;
    delete m_server;
    m_general = NULL;
    m_server = NULL;
    // The object deletes itself after its pages. No caller may touch it once its window is
    // destroyed, and ShowSystemSettings keeps no pointer.
    delete this;
}

BOOL ShowSystemSettings(CWnd* opener)
{
    // Each call makes a new, separate dialog; nothing prevents several from being open at once.
    CSystemSet* dialog = new CSystemSet(opener);
    if (!dialog->CreateAndShow()) {
        // On a failed create the object is freed here, as CreateAndShow's contract leaves that to
        // the caller.
        delete dialog;
        return FALSE;
    }
    return TRUE;
}
