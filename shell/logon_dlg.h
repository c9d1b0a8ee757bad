// CLogon: the first window a user sees (dialog 183 on the skin). The
// account (e-mail form) and the password, the presence to log in with,
// "记住密码" and "自动登录", the server settings; Enter or the login button
// start the login through the engine, whose callbacks (logon_events.cpp)
// post the outcome back here. The dialog then either closes itself with
// success (the roster arrived) or returns to its input view. Run modally by
// the application object on the UI thread; it owns the tray icon while it is up.
#ifndef VANTRI_SHELL_LOGON_DLG_H
#define VANTRI_SHELL_LOGON_DLG_H

#include <atomic>

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/picture_ex.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_logon_btn.h"

// Element ids of the dialog (they are also the messages a click sends).
#define IDC_LOGON_LOGIN 12301
#define IDC_LOGON_SETTINGS 15100
#define IDC_LOGON_STATUS 15300
#define IDC_LOGON_ANIMATION 65535
#define LOGON_BANNER_PICTURE 31
#define LOGON_LOGO_PICTURE 11
#define LOGON_TIMER_BLINK 2
#define LOGON_TIMER_AUTO 200
#define LOGON_WIDTH 340
#define LOGON_HEIGHT 245

// The presence chosen in the dialog, read by the login-accepted callback
// (an engine thread) when the server accepts the login.
extern std::atomic<int> g_logonChosenStatus;

class CLogon : public CDialog {
public:
    CLogon();

    // Set when the roster arrived and the dialog closed itself.
    BOOL loginSucceeded() const { return m_loginSucceeded; }
    // The input view again: sizes, controls, stopped blink, offline tray icon.
    // Nothing when the dialog has no window.
    void RestoreInputView();
    // The login steps (Enter, the login button, the tray's login, automatic
    // login). Returns 1.
    LRESULT OnLogin(WPARAM = 0, LPARAM = 0);
    // Whether the progress view is up (the input controls hidden).
    BOOL InProgressView() const { return m_progressView; }

    int m_chosenStatus = 2;
    BOOL m_loginInProgress = FALSE;
    int m_blinkCount = 1;
    CSkinDlg m_skin;
    CMapStringToString m_tips;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose();
    void OnDestroy();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnTrayLogin() { OnLogin(); }
    LRESULT OnSettingsButton(WPARAM = 0, LPARAM = 0);
    LRESULT OnStatusButton(WPARAM, LPARAM);
    LRESULT OnSkinClose(WPARAM, LPARAM);
    void OnStatusOnline();
    void OnStatusInvisible();
    void OnStatusOffline();
    void OnTrayExit();
    void OnNothing() {}
    LRESULT OnSettingsSaved(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnLogonEvent(WPARAM, LPARAM);
    LRESULT OnConnectFailedBox(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void AddElements();
    void ChooseStatus(int status);
    void ShowInputControls(BOOL show);
    void SaveLoginConfig(const CString& account, const CString& password);
    void StartAnimation();
    BOOL m_loginSucceeded = FALSE;
    CEdit m_account, m_password;
    CSkinLogonBtn m_remember, m_autoLogin;
    CPictureEx m_animation;
    BOOL m_progressView = FALSE;
    BOOL m_enterDown = FALSE; // Enter went down in the dialog and is not released yet
};

// Writes the configuration record to "conf\VantriClient.xml" below the
// program folder (the folder made when missing). 0 or SaveClientConfig's
// error (recorded).
int SaveClientConfigFile(void);

// Registers the logon's callbacks for events 0, 51, 1, 2 and 13 (login
// accepted, connection ended, authentication refused, in conflict, and a
// login the server cannot complete) and for event 4 (roster loaded). They
// post to g_logonWindow (logon_events.cpp).
void RegisterLogonCallbacks(void);
void RegisterRosterLoadedCallback(void);

#endif
