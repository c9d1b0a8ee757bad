// The logon dialog (see logon_dlg.h).
#include "shell/logon_dlg.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/app_tray.h"
#include "shell/connection_ui.h"
#include "shell/login_timing.h"
#include "shell/logon_failure_text.h"
#include "shell/logon_version.h"
#include "shell/shell_messages.h"
#include "shell/popup_menu.h"
#include "shell/system_set.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_tool_tips.h"

// Starts as online, the same as the default of m_chosenStatus. The login-accepted callback reads
// it on an engine thread while the UI thread writes it, so it is atomic.
std::atomic<int> g_logonChosenStatus(ACCOUNT_STATUS_ONLINE);

// Text labels of the layout: element id, place, text.
static const struct {
    int id;
    RECT place;
    const wchar_t* text;
} kLogonTexts[] = {
    {10, {55, 117, 90, 132}, L"账号："},
    {11, {55, 148, 90, 163}, L"密码："},
    {12, {55, 176, 90, 191}, L"状态："},
};
// The version label's id. It is kept out of kLogonTexts because AddElements computes its place at
// run time, and ShowInputControls shows and hides it on its own.
static const int kVersionText = 13;
// The frames drawn around the account and password edits. OnInitDialog moves the edit windows to x
// 97, width 170, which puts them inside these frames (94 to 268).
static const RECT kEditFrames[] = {{94, 113, 268, 134}, {94, 144, 268, 165}};
// The four images in the order AddImageButton takes them: normal, hover, down and disabled. Both
// the login and the settings buttons use them.
static const wchar_t* const kButtonImages[4] = {L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                                                L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png"};

CLogon::CLogon() : CDialog(IDD_LOGON) {}

BEGIN_MESSAGE_MAP(CLogon, CDialog)
    ON_MESSAGE(IDC_LOGON_LOGIN, OnLogin)
    ON_COMMAND(ID_LOGON_TRAY_LOGIN, OnTrayLogin)
    ON_MESSAGE(IDC_LOGON_SETTINGS, OnSettingsButton)
    ON_MESSAGE(IDC_LOGON_STATUS, OnStatusButton)
    ON_MESSAGE(SKIN_ID_CLOSE, OnSkinClose)
    ON_MESSAGE(WM_SERVER_SETTINGS_SAVED, OnSettingsSaved)
    ON_COMMAND(ID_LOGON_STATUS_ONLINE, OnStatusOnline)
    ON_COMMAND(ID_LOGON_STATUS_INVISIBLE, OnStatusInvisible)
    ON_COMMAND(ID_LOGON_STATUS_OFFLINE, OnStatusOffline)
    ON_MESSAGE(WM_IM_TRAYNOTIFY, OnTrayNotify)
    ON_COMMAND(ID_LOGON_TRAY_EXIT, OnTrayExit)
    ON_COMMAND(IDC_LOGON_REMEMBER, OnNothing)
    ON_COMMAND(IDC_LOGON_AUTO, OnNothing)
    ON_MESSAGE(WM_SHELL_LOGON_EVENT, OnLogonEvent)
    ON_MESSAGE(WM_SHELL_CONNECT_FAILED, OnConnectFailedBox)
    ON_SHELL_TRAY_POSTS()
    ON_SKIN_TOOL_TIPS(m_skin, m_tips)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CLogon::AddElements()
{
    m_skin.AddImage(LOGON_BANNER_PICTURE, L"Logon\\logon.png", 54, 45, 0, 0);
    m_skin.AddImage(LOGON_LOGO_PICTURE, L"Logon\\logo.png", 93, 95, 0, 0);
    // The logo is hidden and the banner shown, which is the input view. ShowInputControls swaps
    // the two when the progress view comes up.
    m_skin.ShowImage(LOGON_LOGO_PICTURE, FALSE);
    m_skin.ShowImage(LOGON_BANNER_PICTURE, TRUE);
    for (const auto& text : kLogonTexts)
        m_skin.AddText(text.id, text.text, text.place.left, text.place.top, text.place.right, text.place.bottom,
                       L"宋体", 12, RGB(0, 0, 0), FW_NORMAL);
    // The layout's label (234 to 356) runs past the window's right edge and
    // cut the text off: it ends inside the window, as far left as it needs.
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    // The client width is read after OnInitDialog has sized the window to LOGON_WIDTH, so the
    // label is fitted to the final client area.
    RECT version = LogonVersionPlace(dc.m_hDC, LogonVersionText(), client.Width());
    m_skin.AddText(kVersionText, LogonVersionText(), version.left, version.top, version.right, version.bottom,
                   L"Arial", 12, RGB(255, 255, 255), FW_NORMAL);
    for (const RECT& frame : kEditFrames)
        m_skin.AddEdit(SKIN_ID_EDIT_FRAME, frame.left, frame.top, frame.right, frame.bottom, 0, FALSE);
    m_skin.AddImageButton(IDC_LOGON_LOGIN, 250, 213, 61, 23, kButtonImages[0], kButtonImages[1], kButtonImages[2],
                          kButtonImages[3], L"登 录", 16, 6);
    m_skin.AddImageButton(IDC_LOGON_SETTINGS, 29, 213, 61, 23, kButtonImages[0], kButtonImages[1], kButtonImages[2],
                          kButtonImages[3], L"设 置", 16, 6);
    m_skin.AddNormalButton(IDC_LOGON_STATUS, 92, 175, 39, 17, L"MainSkin\\state.png", 1, 2, L"在线", 16, 3);
    m_skin.AddLine(1, 0, -39, 0, -38, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(2, 0, -38, 0, -37, 96, TRUE, FALSE, FALSE);
}

// The order matters. The window gets its fixed size and the skin is attached before AddElements,
// which measures the client area and adds its elements to the attached skin.
BOOL CLogon::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The engine callbacks post their outcome to this handle. OnDestroy clears it again, so posts
    // that come after the dialog has gone are dropped.
    g_logonWindow = m_hWnd;
    SetSkinMainDialog(this);
    CRect window;
    GetWindowRect(&window);
    // The dialog keeps its position and only takes the fixed logon size.
    MoveWindow(window.left, window.top, LOGON_WIDTH, LOGON_HEIGHT);
    m_skin.Attach(this, FALSE, FALSE, FALSE);
    AddElements();
    m_skin.SetTitle(L"登录");
    SetWindowText(L"登录");

    // The template's controls are subclassed and then moved inside the skin's edit frames and
    // beside the status button.
    m_account.SubclassDlgItem(IDC_LOGON_ACCOUNT, this);
    m_password.SubclassDlgItem(IDC_LOGON_PASSWORD, this);
    m_remember.SubclassDlgItem(IDC_LOGON_REMEMBER, this);
    m_autoLogin.SubclassDlgItem(IDC_LOGON_AUTO, this);
    m_account.MoveWindow(97, 117, 170, 15);
    m_password.MoveWindow(97, 148, 170, 15);
    m_remember.MoveWindow(142, 175, 70, 17);
    m_autoLogin.MoveWindow(217, 175, 70, 17);
    // The boxes stand on the dialog's body, which is the skin colour here
    // (no area washes it): their background is that colour, so that they
    // show as part of the dialog and not as light patches on it.
    m_remember.m_brush.CreateSolidBrush(m_skin.m_skinColour);
    m_autoLogin.m_brush.CreateSolidBrush(m_skin.m_skinColour);
    // The tip keys are the element ids IDC_LOGON_LOGIN and IDC_LOGON_SETTINGS written as decimal
    // text.
    m_tips.SetAt(L"12301", L"登录");
    m_tips.SetAt(L"15100", L"设置");
    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);

    // The remembered choices.
    if (g_clientConfig.defaultAccount != NULL && g_clientConfig.defaultAccount[0] != 0) {
        // The stored account is GBK bytes and is widened for the edit.
        m_account.SetWindowText(CString::FromGbk(g_clientConfig.defaultAccount));
        m_account.SetFocus();
    }
    if (g_clientConfig.rememberPassword) {
        m_remember.SetCheck(BST_CHECKED);
        if (g_clientConfig.defaultPassword != NULL)
            m_password.SetWindowText(CString::FromGbk(g_clientConfig.defaultPassword));
    }
    if (g_clientConfig.autoLogin)
        m_autoLogin.SetCheck(BST_CHECKED);
    // Only the three known presences are applied. Any other stored value leaves m_chosenStatus at
    // its default and the button caption as "在线".
    if (g_clientConfig.loginStatus == ACCOUNT_STATUS_ONLINE || g_clientConfig.loginStatus == ACCOUNT_STATUS_INVISIBLE ||
        g_clientConfig.loginStatus == ACCOUNT_STATUS_OFFLINE)
        ChooseStatus(g_clientConfig.loginStatus);

    // The tray icon starts as offline. While a login runs, the blink timer alternates it with the
    // online icon.
    TrayCreateFor(m_hWnd, IDI_TRAY_OFFLINE, L"Vantri");
    g_trayOwnerWindow = m_hWnd;
    // Automatic login runs 2 s after the dialog opens, through OnTimer.
    if (g_clientConfig.autoLogin)
        SetTimer(LOGON_TIMER_AUTO, 2000);

    SetProgramIcons(this);
    // There is no WS_VISIBLE, so the animation stays hidden until StartAnimation places and shows
    // it.
    m_animation.Create(L"", WS_CHILD | SS_NOTIFY, CRect(20, 20, 40, 40), this, IDC_LOGON_ANIMATION);
    CenterWindow();
    // FALSE tells the dialog manager that focus is already set (on the prefilled account edit).
    // TRUE lets it pick the first control.
    return m_account.GetWindowTextLength() > 0 ? FALSE : TRUE;
}

BOOL CLogon::PreTranslateMessage(MSG* msg)
{
    // The login starts when Enter is released, and only for an Enter that
    // went down in this dialog: the Enter that closes a message box (such as
    // "用户名或密码错误") goes down in the box and comes up here.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        m_enterDown = TRUE;
    if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) {
        BOOL pressedHere = m_enterDown;
        m_enterDown = FALSE;
        if (pressedHere)
            OnLogin();
        // Every Enter release is consumed here, whether or not it starts a login, so the dialog's
        // own Enter handling never gets it. Key-downs still pass on.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

INT_PTR CLogon::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}


LRESULT CLogon::OnSkinClose(WPARAM, LPARAM)
{
    // The skin's close button takes the same path as a window close: OnClose ends the dialog with
    // IDCANCEL.
    SendMessage(WM_CLOSE);
    return 0;
}

void CLogon::OnClose()
{
    // Only the roster-loaded case in OnLogonEvent ends the dialog with IDOK and sets
    // m_loginSucceeded.
    EndDialog(IDCANCEL);
}

void CLogon::OnDestroy()
{
    // The logon holds the main-window role while it is up; its end must not
    // end the program (the main window follows it).
    if (GetSkinMainDialog() == this)
        SetSkinMainDialog(NULL);
    CWinApp* app = AfxGetApp();
    if (app != NULL && app->m_pMainWnd == this)
        app->m_pMainWnd = NULL;
    // The engine callbacks stay registered after the dialog has gone. PostLogonEvent then finds
    // NULL and posts nothing.
    g_logonWindow = NULL;
    if (g_trayOwnerWindow == m_hWnd)
        g_trayOwnerWindow = NULL;
    m_animation.StopAnimation();
    // The default WM_DESTROY handling runs after this clean-up.
    Default();
}

void CLogon::OnPaint()
{
    // This handler only draws the minimised window. In every other state the default painting
    // runs.
    if (!IsIconic()) {
        Default();
        return;
    }
    // Minimised: the window icon, centred.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    HICON icon = (HICON)SendMessage(WM_GETICON, ICON_BIG);
    // The +1 rounds an odd gap up. Example: a client width of 37 and an icon width of 32 give
    // (37-32+1)/2 = 3.
    dc.DrawIcon((client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2,
                (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
}


void CLogon::ChooseStatus(int status)
{
    // The names are indexed directly by the status value. Values outside the offline-to-invisible
    // range return before the lookup and change nothing.
    static const wchar_t* const kNames[] = {L"", L"离线", L"在线", L"隐身"};
    if (status < ACCOUNT_STATUS_OFFLINE || status > ACCOUNT_STATUS_INVISIBLE)
        return;
    // Both are set: the member, which SaveLoginConfig stores in the configuration, and the global
    // that the engine's login-accepted callback reads.
    m_chosenStatus = status;
    g_logonChosenStatus = status;
    CControlBase* button = m_skin.FindButton(IDC_LOGON_STATUS);
    if (button != NULL) {
        button->m_caption = kNames[status];
        // Only the button's rectangle is redrawn, without erasing the background.
        InvalidateRect(&button->m_rect, FALSE);
    }
}

void CLogon::OnStatusOnline() { ChooseStatus(ACCOUNT_STATUS_ONLINE); }
void CLogon::OnStatusInvisible() { ChooseStatus(ACCOUNT_STATUS_INVISIBLE); }
void CLogon::OnStatusOffline() { ChooseStatus(ACCOUNT_STATUS_OFFLINE); }

LRESULT CLogon::OnStatusButton(WPARAM, LPARAM)
{
    // Menu 191 at the element's left edge, 17 px below its top.
    CControlBase* button = m_skin.FindButton(IDC_LOGON_STATUS);
    if (button == NULL)
        return 0;
    CPoint place(button->m_rect.left, button->m_rect.top + 17);
    // The menu is tracked at screen coordinates. The chosen item comes back as one of the
    // ID_LOGON_STATUS_* commands mapped to OnStatusOnline, OnStatusInvisible and OnStatusOffline.
    ClientToScreen(&place);
    TrackResourceMenu(this, IDR_MENU_LOGON_STATUS, place.x, place.y, TPM_RIGHTBUTTON);
    return 0;
}

LRESULT CLogon::OnSettingsButton(WPARAM, LPARAM)
{
    ShowServerSettings(this);
    return 0;
}

LRESULT CLogon::OnSettingsSaved(WPARAM, LPARAM)
{
    // The settings popup left its texts in the application object.
    StoreSharedServerSettings();
    return 1;
}

LRESULT CLogon::OnTrayNotify(WPARAM, LPARAM lParam)
{
    // lParam is the mouse message of the tray icon. A double-click restores the dialog, and a
    // right-button release opens the tray menu.
    if (lParam == WM_LBUTTONDBLCLK)
        ShowWindow(SW_SHOWNORMAL);
    else if (lParam == WM_RBUTTONUP)
        TrackTrayMenu(this, IDR_MENU_TRAY_LOGON);
    return 0;
}

void CLogon::OnTrayExit()
{
    // Exit from the tray ends the dialog through OnClose, with IDCANCEL.
    SendMessage(WM_CLOSE);
}

void CLogon::OnTimer(UINT_PTR id)
{
    if (id == LOGON_TIMER_BLINK) {
        // m_blinkCount starts at 1, so the first 500 ms tick makes it 2 and shows the online icon,
        // and 3 shows offline again. RestoreInputView stops the timer and resets the icon to
        // offline.
        m_blinkCount++;
        TraySetIconResource(m_blinkCount % 2 != 0 ? IDI_TRAY_OFFLINE : IDI_TRAY_ONLINE);
    } else if (id == LOGON_TIMER_AUTO) {
        // The timer is killed before OnLogin runs, so automatic login is tried only once. A
        // message box from OnLogin pumps messages and could otherwise deliver another tick.
        KillTimer(LOGON_TIMER_AUTO);
        OnLogin();
    }
    Default();
}

void CLogon::ShowInputControls(BOOL show)
{
    // TRUE gives the input view: controls, texts, frames and banner. FALSE hides them all and
    // shows the logo, and m_progressView records which view is up.
    int command = show ? SW_SHOW : SW_HIDE;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_account, &m_password, &m_remember, &m_autoLogin})
        control->ShowWindow(command);
    for (int id : {IDC_LOGON_STATUS, IDC_LOGON_LOGIN, IDC_LOGON_SETTINGS})
        m_skin.ShowButton(id, show);
    for (const auto& text : kLogonTexts)
        m_skin.ShowText(text.id, show);
    m_skin.ShowText(kVersionText, show);
    m_skin.ShowEditFrames(show);
    m_skin.ShowImage(LOGON_LOGO_PICTURE, !show);
    m_skin.ShowImage(LOGON_BANNER_PICTURE, show);
    m_progressView = !show;
}

void CLogon::StartAnimation()
{
    // GIF 213, a third of the way down, left of the centre.
    CRect client;
    GetClientRect(&client);
    // The GIF is loaded only on the first login. Later logins reuse its frames.
    if (m_animation.GetFrameCount() == 0 && !m_animation.HasSinglePicture())
        m_animation.LoadGifResource();
    // Example: a client area 259 wide and 570 high puts the 20×20 animation at x 129-68 = 61 and y
    // 190+60 = 250.
    m_animation.MoveWindow(client.Width() / 2 - 68, client.Height() / 3 + 60, 20, 20);
    m_animation.StartPlayback();
    m_animation.ShowWindow(SW_SHOW);
}

void CLogon::RestoreInputView()
{
    // This method is reached from posted events. Once the window has gone, there is nothing to
    // restore.
    if (m_hWnd == NULL)
        return;
    // Clearing the guard lets the next OnLogin proceed.
    m_loginInProgress = FALSE;
    // The dialog returns to LOGON_WIDTH×LOGON_HEIGHT and is centred again, undoing the 265×600
    // progress size.
    MoveWindow(0, 0, LOGON_WIDTH, LOGON_HEIGHT);
    CenterWindow();
    ShowInputControls(TRUE);
    m_animation.StopAnimation();
    m_animation.ShowWindow(SW_HIDE);
    KillTimer(LOGON_TIMER_BLINK);
    Invalidate();
    TraySetIconResource(IDI_TRAY_OFFLINE);
}

void CLogon::SaveLoginConfig(const CString& account, const CString& password)
{
    free(g_clientConfig.defaultAccount);
    g_clientConfig.defaultAccount = account.DupGbk();
    free(g_clientConfig.defaultPassword);
    // The stored password is always dropped first and only written back when "记住密码" is checked, so
    // unchecking the box erases a saved password.
    g_clientConfig.defaultPassword = NULL;
    g_clientConfig.rememberPassword = m_remember.GetCheck() == BST_CHECKED;
    if (g_clientConfig.rememberPassword)
        g_clientConfig.defaultPassword = password.DupGbk();
    g_clientConfig.autoLogin = m_autoLogin.GetCheck() == BST_CHECKED;
    // Every field is taken from the dialog's current state, and the whole record is then written
    // to the configuration file.
    g_clientConfig.loginStatus = m_chosenStatus;
    SaveClientConfigFile();
}

LRESULT CLogon::OnLogin(WPARAM, LPARAM)
{
    // Enter, the login button, the tray menu and the auto-login timer all arrive here. While a
    // login runs, each returns at once.
    if (m_loginInProgress)
        return 1;
    CString account = m_account.GetWindowText();
    if (account.IsEmpty()) {
        ::MessageBoxW(m_hWnd, L"请输入用户名", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    if (account.Find(L'@') < 0) {
        ::MessageBoxW(m_hWnd, L"用户名需要输入邮件地址", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    // A missing server or port opens the settings popup right after the message, and no login
    // starts.
    if (g_clientConfig.defaultServer == NULL || g_clientConfig.defaultServer[0] == 0) {
        ::MessageBoxW(m_hWnd, L"请输入服务器地址", L"Vantri", MB_OK | MB_ICONINFORMATION);
        OnSettingsButton();
        return 1;
    }
    if (g_clientConfig.defaultPort == 0) {
        ::MessageBoxW(m_hWnd, L"请输入服务器端口", L"Vantri", MB_OK | MB_ICONINFORMATION);
        OnSettingsButton();
        return 1;
    }
    CString password = m_password.GetWindowText();
    if (!WideFitsCodePage(CHARSET_GBK, password, -1)) {
        // Converted, such characters would reach the server as "?" and the
        // login would fail as a wrong password, or succeed on another one.
        ::MessageBoxW(m_hWnd, L"密码中含有登录不能使用的字符（如 ä、ß 或表情符号），请检查密码后重新输入",
                      L"Vantri", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    LoginTimingStart();
    // The choices are saved before connecting, so a login that then fails still keeps the account
    // and the options.
    SaveLoginConfig(account, password);

    // The connection starts first: the progress view (the dialog resized,
    // the animation loaded) takes the window's thread 80-250 ms under Wine,
    // which the login on its own thread need not wait for. What it reports
    // comes as posted events, after this handler.
    m_loginInProgress = TRUE;
    g_logonChosenStatus = m_chosenStatus;
    char* gbkAccount = account.DupGbk();
    char* gbkPassword = password.DupGbk();
    // The callbacks are registered before AccountConnect, so they are in place for the first
    // events of this connection.
    RegisterLogonCallbacks();
    RegisterRosterLoadedCallback();
    if (gbkAccount != NULL && gbkPassword != NULL)
        AccountConnect(g_clientContext->account, gbkAccount, gbkPassword);
    // The password's GBK copy is zeroed before it is freed.
    if (gbkPassword != NULL)
        SecureZeroMemory(gbkPassword, strlen(gbkPassword));
    free(gbkAccount);
    free(gbkPassword);

    // The progress view.
    ShowInputControls(FALSE);
    Invalidate();
    // The progress view is a 265×600 window, centred, with the tray icon blinking every 500 ms.
    MoveWindow(0, 0, 265, 600);
    CenterWindow();
    SetTimer(LOGON_TIMER_BLINK, 500);
    StartAnimation();
    return 1;
}

LRESULT CLogon::OnLogonEvent(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case LOGON_EVENT_ROSTER_LOADED:
        // The flag is read through loginSucceeded() once the modal run has ended.
        m_loginSucceeded = TRUE;
        KillTimer(LOGON_TIMER_BLINK);
        EndDialog(IDOK);
        break;
    case LOGON_EVENT_AUTH_FAILED:
        ::MessageBoxW(m_hWnd, L"用户名或密码错误", L"Vantri", MB_OK | MB_ICONWARNING);
        RestoreInputView();
        break;
    case LOGON_EVENT_AUTH_CONFLICT:
        ::MessageBoxW(m_hWnd, L"服务器正在清理上次您非正常退出信息，请过1分钟后再登录", L"Vantri",
                    MB_OK | MB_ICONWARNING);
        RestoreInputView();
        break;
    case LOGON_EVENT_RESTORE_INPUT:
        RestoreInputView();
        break;
    case LOGON_EVENT_LOGIN_IMPOSSIBLE:
        ::MessageBoxW(m_hWnd, LogonFailureText((int)lParam), L"Vantri", MB_OK | MB_ICONWARNING);
        RestoreInputView();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CLogon::OnConnectFailedBox(WPARAM wParam, LPARAM lParam)
{
    // lParam is a heap GBK string that this handler frees after converting it, and wParam is the
    // port.
    char* server = (char*)lParam;
    CString text;
    text.Format(L"连接服务器错误(服务器:%s  端口:%d)", (LPCWSTR)CString::FromGbk(server), (int)wParam);
    free(server);
    ::MessageBoxW(m_hWnd, text, L"Vantri", MB_OK | MB_ICONWARNING);
    return 0;
}

int SaveClientConfigFile(void)
{
    // Both strings are heap-allocated. On a failed allocation ERR_MEMORY is recorded and returned.
    // free accepts the NULL left by a failed allocation, so both paths share the clean-up.
    char* folder = StrPrintf("%s\\conf", g_exeDir);
    char* path = StrPrintf("%s\\conf\\VantriClient.xml", g_exeDir);
    int result = ERR_MEMORY;
    if (folder == NULL || path == NULL) {
        SetError(result, NULL);
        goto cleanup;
    }
    // The conf folder is made first because SaveClientConfig writes into it.
    FolderMake(folder);
    result = SaveClientConfig(&g_clientConfig, path);
cleanup:
    free(folder);
    free(path);
    return result;
}
