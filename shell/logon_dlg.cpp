// The logon dialog (see logon_dlg.h).
#include "shell/logon_dlg.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/app_tray.h"
#include "shell/connection_ui.h"
#include "shell/shell_messages.h"
#include "shell/skin_file.h"

std::atomic<int> g_logonChosenStatus(ACCOUNT_STATUS_ONLINE);

// Background of the dialog's body and of its check boxes.
static const COLORREF kLogonBackground = RGB(229, 235, 249);
// The band behind the banner.
static const COLORREF kLogonBand = RGB(0x37, 0x8F, 0xC1);
static const int kBandHeight = 100;

// Texts of the layout: element id, place, text.
struct LogonText {
    int id;
    RECT place;
    const wchar_t* text;
};
static const LogonText kLogonTexts[] = {
    {10, {55, 117, 90, 132}, L"账号："},
    {11, {55, 148, 90, 163}, L"密码："},
    {12, {55, 176, 90, 191}, L"状态："},
};
static const RECT kVersionPlace = {234, 25, 356, 43};
static const RECT kEditFrames[] = {{94, 113, 268, 134}, {94, 144, 268, 165}};

CLogon::CLogon() : CShellDialog(L"登录", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, 227, 160)
{
}

BEGIN_MESSAGE_MAP(CLogon, CShellDialog)
    ON_BN_CLICKED(IDC_LOGON_LOGIN, OnLoginButton)
    ON_COMMAND(ID_LOGON_TRAY_LOGIN, OnLoginButton)
    ON_BN_CLICKED(IDC_LOGON_SETTINGS, OnSettingsButton)
    ON_BN_CLICKED(IDC_LOGON_STATUS, OnStatusButton)
    ON_MESSAGE(32913, OnSettingsSaved)
    ON_COMMAND(ID_LOGON_STATUS_ONLINE, OnStatusOnline)
    ON_COMMAND(ID_LOGON_STATUS_INVISIBLE, OnStatusInvisible)
    ON_COMMAND(ID_LOGON_STATUS_OFFLINE, OnStatusOffline)
    ON_MESSAGE(WM_IM_TRAYNOTIFY, OnTrayNotify)
    ON_COMMAND(ID_LOGON_TRAY_EXIT, OnTrayExit)
    ON_COMMAND(IDC_LOGON_REMEMBER, OnNothing)
    ON_COMMAND(IDC_LOGON_AUTO, OnNothing)
    ON_MESSAGE(WM_SHELL_LOGON_EVENT, OnLogonEvent)
    ON_MESSAGE(WM_SHELL_CONNECT_FAILED, OnConnectFailedBox)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL CLogon::OnInitDialog()
{
    CShellDialog::OnInitDialog();
    g_logonWindow = m_hWnd;
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, LOGON_WIDTH, LOGON_HEIGHT);
    m_font.CreatePointFont(90, L"宋体");
    m_versionFont.CreatePointFont(90, L"Arial");
    LoadSkinImage(m_banner, L"Logon\\logon.png");
    LoadSkinImage(m_logo, L"Logon\\logo.png");

    m_account.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(97, 117, 267, 132), this,
                     IDC_LOGON_ACCOUNT);
    m_password.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, CRect(97, 148, 267, 163),
                      this, IDC_LOGON_PASSWORD);
    m_remember.Create(L"记住密码", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(142, 175, 212, 192),
                      this, IDC_LOGON_REMEMBER);
    m_autoLogin.Create(L"自动登录", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(217, 175, 287, 192),
                       this, IDC_LOGON_AUTO);
    m_remember.m_brush.CreateSolidBrush(kLogonBackground);
    m_autoLogin.m_brush.CreateSolidBrush(kLogonBackground);
    m_loginButton.Create(L"登 录", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(250, 213, 311, 236), this,
                         IDC_LOGON_LOGIN);
    m_settingsButton.Create(L"设 置", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(29, 213, 90, 236),
                            this, IDC_LOGON_SETTINGS);
    for (CSkinBtn* button : {&m_loginButton, &m_settingsButton}) {
        SkinPathText normal(L"ChatDlgSkin\\Normal.png"), hover(L"ChatDlgSkin\\Hover.png"),
            down(L"ChatDlgSkin\\Down.png"), disabled(L"ChatDlgSkin\\Disable.png");
        button->SetImages(normal, hover, down, disabled);
        button->m_captionX = 0;
    }
    m_statusButton.Create(L"在线", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(92, 175, 131, 192), this, IDC_LOGON_STATUS);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_account, &m_password, &m_remember, &m_autoLogin,
                                                     &m_loginButton, &m_settingsButton, &m_statusButton})
        control->SetFont(&m_font);
    SetWindowText(L"登录");

    // The remembered choices.
    if (g_clientConfig.defaultAccount != NULL && g_clientConfig.defaultAccount[0] != 0) {
        m_account.SetWindowText(CString::FromCodePage(CP_ACP, g_clientConfig.defaultAccount));
        m_account.SetFocus();
    }
    if (g_clientConfig.rememberPassword) {
        m_remember.SetCheck(BST_CHECKED);
        if (g_clientConfig.defaultPassword != NULL)
            m_password.SetWindowText(CString::FromCodePage(CP_ACP, g_clientConfig.defaultPassword));
    }
    if (g_clientConfig.autoLogin)
        m_autoLogin.SetCheck(BST_CHECKED);
    if (g_clientConfig.loginStatus == ACCOUNT_STATUS_ONLINE || g_clientConfig.loginStatus == ACCOUNT_STATUS_INVISIBLE ||
        g_clientConfig.loginStatus == ACCOUNT_STATUS_OFFLINE)
        ChooseStatus(g_clientConfig.loginStatus);

    TrayCreateFor(m_hWnd, IDI_TRAY_OFFLINE, L"Vantri");
    g_trayOwnerWindow = m_hWnd;
    if (g_clientConfig.autoLogin)
        SetTimer(LOGON_TIMER_AUTO, 2000);

    SetWindowIcons();
    m_animation.Create(L"", WS_CHILD | SS_CENTER, CRect(20, 20, 40, 40), this, IDC_LOGON_ANIMATION);
    CenterWindow();
    return m_account.GetWindowTextLength() > 0 ? FALSE : TRUE;
}

BOOL CLogon::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) {
        OnLogin();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CLogon::OnClose()
{
    EndDialog(IDCANCEL);
}

void CLogon::OnDestroy()
{
    g_logonWindow = NULL;
    if (g_trayOwnerWindow == m_hWnd)
        g_trayOwnerWindow = NULL;
    Default();
}

BOOL CLogon::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CLogon::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (IsIconic()) {
        dc.DrawIcon((client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2,
                    (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2, m_icon);
        return;
    }
    dc.FillSolidRect(&client, kLogonBackground);
    dc.FillSolidRect(0, 0, client.Width(), kBandHeight, kLogonBand);
    if (!m_progressView) {
        m_banner.Draw(dc.m_hDC, 54, 45);
        dc.SetBkMode(TRANSPARENT);
        HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, m_font.m_hObject);
        dc.SetTextColor(RGB(0, 0, 0));
        for (const LogonText& text : kLogonTexts) {
            CRect place(text.place);
            dc.DrawText(CString(text.text), &place, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        ::SelectObject(dc.m_hDC, m_versionFont.m_hObject);
        dc.SetTextColor(RGB(255, 255, 255));
        CRect version(kVersionPlace);
        CString versionText;
        versionText.Format(L"%s（%s）", L"2.0.0", L"201202021021");
        dc.DrawText(versionText, &version, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc.m_hDC, oldFont);
        HBRUSH frame = ::CreateSolidBrush(RGB(123, 158, 189));
        for (const RECT& r : kEditFrames) {
            ::FillRect(dc.m_hDC, &r, (HBRUSH)::GetStockObject(WHITE_BRUSH));
            ::FrameRect(dc.m_hDC, &r, frame);
        }
        ::DeleteObject(frame);
    } else {
        m_logo.Draw(dc.m_hDC, (client.Width() - m_logo.GetWidth()) / 2, 95);
    }
    // Two one-pixel lines above the buttons.
    int bottom = client.Height();
    dc.FillSolidRect(0, bottom - 39, client.Width(), 1, RGB(183, 196, 222));
    dc.FillSolidRect(0, bottom - 38, client.Width(), 1, RGB(255, 255, 255));
}

HBRUSH CLogon::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_EDIT) {
        dc->SetBkColor(RGB(255, 255, 255));
        return (HBRUSH)::GetStockObject(WHITE_BRUSH);
    }
    return (HBRUSH)Default();
}

void CLogon::ChooseStatus(int status)
{
    static const wchar_t* const kNames[] = {L"", L"离线", L"在线", L"隐身"};
    if (status < ACCOUNT_STATUS_OFFLINE || status > ACCOUNT_STATUS_INVISIBLE)
        return;
    m_chosenStatus = status;
    g_logonChosenStatus = status;
    if (m_statusButton.m_hWnd != NULL)
        m_statusButton.SetWindowText(kNames[status]);
}

void CLogon::OnStatusOnline() { ChooseStatus(ACCOUNT_STATUS_ONLINE); }
void CLogon::OnStatusInvisible() { ChooseStatus(ACCOUNT_STATUS_INVISIBLE); }
void CLogon::OnStatusOffline() { ChooseStatus(ACCOUNT_STATUS_OFFLINE); }

void CLogon::OnStatusButton()
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MENU_LOGON_STATUS));
    if (menu == NULL)
        return;
    CRect place;
    m_statusButton.GetWindowRect(&place);
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, place.left, place.top + 17, 0, m_hWnd, NULL);
    ::DestroyMenu(menu);
}

void CLogon::OnSettingsButton()
{
    // The server settings popup is not part of this program yet.
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), 3710, "logon: server settings asked for");
}

LRESULT CLogon::OnSettingsSaved(WPARAM, LPARAM)
{
    // The settings popup leaves its texts in the application object; until it
    // exists there is nothing new to store, and the record is written as is.
    SaveClientConfigFile();
    return 1;
}

LRESULT CLogon::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == WM_LBUTTONDBLCLK) {
        ShowWindow(SW_SHOWNORMAL);
    } else if (lParam == WM_RBUTTONUP) {
        SetForegroundWindow();
        HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(210));
        if (menu != NULL) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, NULL);
            ::DestroyMenu(menu);
        }
    }
    return 0;
}

void CLogon::OnTrayExit()
{
    SendMessage(WM_CLOSE);
}

void CLogon::OnTimer(UINT_PTR id)
{
    if (id == LOGON_TIMER_BLINK) {
        m_blinkCount++;
        TraySetIconResource(m_blinkCount % 2 != 0 ? IDI_TRAY_OFFLINE : IDI_TRAY_ONLINE);
    } else if (id == LOGON_TIMER_AUTO) {
        KillTimer(LOGON_TIMER_AUTO);
        OnLogin();
    }
    Default();
}

void CLogon::ShowInputControls(BOOL show)
{
    int command = show ? SW_SHOW : SW_HIDE;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_account, &m_password, &m_statusButton, &m_loginButton,
                                                     &m_settingsButton, &m_remember, &m_autoLogin})
        control->ShowWindow(command);
    m_progressView = !show;
}

void CLogon::StartAnimation()
{
    // The logging-in animation: the GIF picture control is not part of this
    // program yet; its place shows a plain marker.
    CRect client;
    GetClientRect(&client);
    m_animation.MoveWindow(client.Width() / 2 - 68, client.Height() / 3 + 60, 20, 20);
    m_animation.ShowWindow(SW_SHOW);
}

void CLogon::RestoreInputView()
{
    if (m_hWnd == NULL)
        return;
    m_loginInProgress = FALSE;
    MoveWindow(0, 0, LOGON_WIDTH, LOGON_HEIGHT);
    CenterWindow();
    ShowInputControls(TRUE);
    m_animation.ShowWindow(SW_HIDE);
    KillTimer(LOGON_TIMER_BLINK);
    Invalidate();
    TraySetIconResource(IDI_TRAY_OFFLINE);
}

void CLogon::SaveLoginConfig(const CString& account, const CString& password)
{
    free(g_clientConfig.defaultAccount);
    g_clientConfig.defaultAccount = account.DupCodePage(CP_ACP);
    free(g_clientConfig.defaultPassword);
    g_clientConfig.defaultPassword = NULL;
    g_clientConfig.rememberPassword = m_remember.GetCheck() == BST_CHECKED;
    if (g_clientConfig.rememberPassword)
        g_clientConfig.defaultPassword = password.DupCodePage(CP_ACP);
    g_clientConfig.autoLogin = m_autoLogin.GetCheck() == BST_CHECKED;
    g_clientConfig.loginStatus = m_chosenStatus;
    SaveClientConfigFile();
}

LRESULT CLogon::OnLogin(WPARAM, LPARAM)
{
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
    SaveLoginConfig(account, password);

    // The progress view.
    ShowInputControls(FALSE);
    Invalidate();
    MoveWindow(0, 0, 265, 600);
    CenterWindow();
    SetTimer(LOGON_TIMER_BLINK, 500);
    StartAnimation();

    m_loginInProgress = TRUE;
    g_logonChosenStatus = m_chosenStatus;
    char* ansiAccount = account.DupCodePage(CP_ACP);
    char* ansiPassword = password.DupCodePage(CP_ACP);
    RegisterLogonCallbacks();
    RegisterRosterLoadedCallback();
    if (ansiAccount != NULL && ansiPassword != NULL)
        AccountConnect(g_clientContext->account, ansiAccount, ansiPassword);
    if (ansiPassword != NULL)
        SecureZeroMemory(ansiPassword, strlen(ansiPassword));
    free(ansiAccount);
    free(ansiPassword);
    return 1;
}

LRESULT CLogon::OnLogonEvent(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case LOGON_EVENT_ROSTER_LOADED:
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
    default:
        break;
    }
    return 0;
}

LRESULT CLogon::OnConnectFailedBox(WPARAM wParam, LPARAM lParam)
{
    char* server = (char*)lParam;
    CString text;
    text.Format(L"连接服务器错误(服务器:%s  端口:%d)", (LPCWSTR)CString::FromCodePage(CP_ACP, server), (int)wParam);
    free(server);
    ::MessageBoxW(m_hWnd, text, L"Vantri", MB_OK | MB_ICONWARNING);
    return 0;
}

int SaveClientConfigFile(void)
{
    char* folder = StrPrintf("%s\\conf", g_exeDir);
    char* path = StrPrintf("%s\\conf\\VantriClient.xml", g_exeDir);
    int result = ERR_MEMORY;
    if (folder == NULL || path == NULL) {
        SetError(result, NULL);
        goto cleanup;
    }
    CreateDirectoryA(folder, NULL);
    result = SaveClientConfig(&g_clientConfig, path);
cleanup:
    free(folder);
    free(path);
    return result;
}
