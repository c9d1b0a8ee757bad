// CVantriClientApp: the client's application object. Its InitInstance is the
// whole life of the program: platform and engine start-up, the logon dialog,
// then the main window as the main loop, and the shutdown when it closes. It
// also carries the state several windows share (skin colour, chat font, the
// video and whiteboard invitation state, the long-lived dialogs). One static
// instance exists (program/client_main.cpp). UI thread.
#ifndef VANTRI_SHELL_VANTRI_CLIENT_APP_H
#define VANTRI_SHELL_VANTRI_CLIENT_APP_H

#include <windows.h>

#include "classlib/classlib.h"
#include "shell/rtc_invitation.h"
#include "shell/font_settings.h"
#include "uikit/system_tray.h"

class CMAINDlg;
class CLogon;
struct RtcClient;

// Version and build the client reports.
#define VANTRI_CLIENT_VERSION "2.0.0"
#define VANTRI_CLIENT_BUILD "201202021021"

class CVantriClientApp : public CWinApp {
public:
    CVantriClientApp();
    ~CVantriClientApp() override;

    // Start-up, logon, main loop and shutdown; returns FALSE (the program
    // ends without the class library's message loop).
    BOOL InitInstance() override;
    int ExitInstance() override { return m_exitCode; }

    CSystemTray m_tray;
    COLORREF m_skinColour = 0xC18F37;
    COLORREF m_sampledColour = 0xC18F37;
    BYTE m_sliderFlag = 0;
    BYTE m_imageButtonFlag = 0;
    // The video and whiteboard invitation state: the one record
    // (shell/rtc_invitation.h) under the names the application object uses.
    CString& m_inviteWaitingText = RtcInvitationFields().waitingText;
    CString& m_invitePeerLabel = RtcInvitationFields().peerLabel;
    char*& m_invitePeerJid = RtcInvitationFields().peerJid;
    BYTE& m_rtcRunning = RtcInvitationFields().sessionRunning;
    BYTE& m_whiteboard = RtcInvitationFields().whiteboard;
    BYTE& m_videoSession = RtcInvitationFields().videoSession;
    BYTE& m_inviteReceived = RtcInvitationFields().incoming;
    BYTE& m_inviteSent = RtcInvitationFields().inviteSent;
    BYTE m_treeScrollPending = 0;
    int m_treeScrollPos = 0;
    BYTE m_transferScrollPending = 0;
    int m_transferScrollPos = 0;
    BYTE m_historyAppended = 1;
    CString m_sharedServerText, m_sharedPortText;
    RtcClient* m_rtcClient = NULL;     // the RTC client, NULL when none
    CDialog* m_addFriendDialog = NULL;
    CDialog* m_groupUsersDialog = NULL;
    CMAINDlg* m_mainDialog = NULL;
    CDialog* m_bulletinListDialog = NULL;
    CDialog* m_noticesDialog = NULL;
    CString m_avatarText1, m_avatarText2;
    CWnd* m_openNotifier = NULL;
    ChatFont m_chatFont;
    CLogon* m_logon = NULL;

private:
    // Steps 1-10 of the start-up; FALSE when Winsock could not start.
    BOOL StartUp();
    int m_exitCode = 0;
};

// The application object (NULL before it is constructed).
CVantriClientApp* VantriApp();

// Runs "regsvr32 /s Blinkface.dll" hidden in the program folder without
// waiting (the folder as a wide path, whatever the system's code page).
// Returns a value above 31 when it started, 0 when it could not start.
UINT RegisterSmileyControl(void);

#endif
