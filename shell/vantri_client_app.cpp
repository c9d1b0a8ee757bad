// The application object (see vantri_client_app.h).
#include "shell/vantri_client_app.h"

#include <winsock2.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <objbase.h>
#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_request_table.h"
#include "engine/message_db.h"
#include "engine/reconnect.h"
#include "engine/stanza_builders.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_connection.h"
#include "foundation/foundation.h"
#include "shell/app_tray.h"
#include "shell/chat_log_text.h"
#include "shell/connection_ui.h"
#include "shell/logon_dlg.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/own_account.h"
#include "uikit/skin_app_state.h"
#include "foundation/log_codes.h"

extern HANDLE g_openChatMutex;

static CVantriClientApp* g_vantriApp = NULL;

CVantriClientApp* VantriApp()
{
    return g_vantriApp;
}

CVantriClientApp::CVantriClientApp() : CWinApp(L"VantriClient")
{
    g_vantriApp = this;
    SetConfigDefaults();
}

CVantriClientApp::~CVantriClientApp()
{
    RtcInvitationSetPeerJid(NULL);
    if (g_vantriApp == this)
        g_vantriApp = NULL;
}

UINT RegisterSmileyControl(void)
{
    CString folder = CString::FromGbk(g_exeDir);
    CString command;
    command.Format(L"regsvr32 /s \"%s\\Blinkface.dll\"", (LPCWSTR)folder);
    wchar_t previous[MAX_PATH];
    DWORD had = GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    UINT result = 0;
    if (CreateProcessW(NULL, command.GetBuffer(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        result = 33; // what WinExec answers for a started program
    }
    command.ReleaseBuffer();
    if (had > 0 && had < MAX_PATH)
        SetCurrentDirectoryW(previous);
    return result;
}

// Reads "conf\VantriClient.xml" below the program folder; a missing or
// broken file leaves the defaults.
static void ReadConfigFile(void)
{
    char* path = StrPrintf("%s\\conf\\VantriClient.xml", g_exeDir);
    char* text = path != NULL ? ReadWholeFile(path) : NULL;
    if (text != NULL)
        LoadClientConfig(text);
    free(text);
    free(path);
}

// The longest wait for an accepted file a test may set: the sender's own.
const int TRANSFER_ACCEPT_WAIT_LONGEST_MS = 60000;

// The milliseconds in the environment variable name when they are a whole
// number from low to high; false (nothing changed) otherwise.
static bool WaitFromEnvironment(const char* name, DWORD low, DWORD high, DWORD* milliseconds)
{
    char text[16] = "";
    DWORD length = GetEnvironmentVariableA(name, text, sizeof(text));
    if (length == 0 || length >= sizeof(text))
        return false;
    char* end = NULL;
    unsigned long value = strtoul(text, &end, 10);
    if (*end != '\0' || value < low || value > high)
        return false;
    *milliseconds = (DWORD)value;
    return true;
}

// The end-to-end tests shorten the reconnect pauses (the loop's 20 s and the
// connection thread's own 2 s) through the environment variable
// VANTRI_RECONNECT_PAUSE_MS (100 to 20000) and the receive's quiet wait (10 s,
// which sets when a quiet line is pinged and a silent one given up) through
// VANTRI_QUIET_WAIT_MS (100 to 10000); anything else leaves them as they are.
// (The sender's wait for an accept, 60 s, is shortened through
// VANTRI_TRANSFER_ACCEPT_WAIT_MS, 100 to 60000, as the chat windows start.)
static void ApplyTestWaitsFromEnvironment()
{
    DWORD pause = 0;
    if (WaitFromEnvironment("VANTRI_RECONNECT_PAUSE_MS", 100, RECONNECT_LOOP_PAUSE_MS, &pause)) {
        g_reconnectLoopPauseMs = pause;
        g_xmppReconnectPauseMs = pause;
    }
    DWORD quiet = 0;
    if (WaitFromEnvironment("VANTRI_QUIET_WAIT_MS", 100, XMPP_QUIET_WAIT_MS, &quiet))
        g_xmppQuietWaitMs = quiet;
}

// The timer queue's all-groups request, five seconds after a login.
static void SendAllGroupRequest(void*)
{
    XMPPRequestAllGroups();
}

BOOL CVantriClientApp::StartUp()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                                           ICC_COOL_CLASSES | ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS |
                                                           ICC_NATIVEFNTCTL_CLASS | ICC_STANDARD_CLASSES |
                                                           ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    SetRegistryKey(L"VantriClient");

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 0), &wsa) != 0) {
        MessageBoxW(NULL, L"Failed to initialize Winsock 2.0", L"Failed to load program", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    SysInit();
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    OleInitialize(NULL); // rich edits with OLE objects (the chat windows)
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, NULL);

    g_clientContext = new ClientContext();
    XmlDomPreload(); // loads while the person types the password
    RegisterSmileyControl();

    InitClientTables();
    InitGlobals();
    g_openChatMutex = SysCreateMutex();
    XMPPInitCallbacks();
    InitDispatchQueues();
    if (g_mainChatHooks.startUp != NULL) {
        DWORD acceptWait = 0;
        WaitFromEnvironment("VANTRI_TRANSFER_ACCEPT_WAIT_MS", 100, TRANSFER_ACCEPT_WAIT_LONGEST_MS, &acceptWait);
        g_mainChatHooks.startUp(&m_chatFont, acceptWait);
    }
    InstallConnectionUi();
    SetOwnAvatarPathSource(OwnAvatarPath);
    ReadConfigFile();
    ApplyTestWaitsFromEnvironment();
    XMPPInitRequests();
    ServerModuleListMutex = SysCreateMutex();
    AllGroupRequestSender = SendAllGroupRequest;
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, NULL, LOG_CODE_CLIENT_START, "VantriClient(%s:%s) start...",
             VANTRI_CLIENT_VERSION, VANTRI_CLIENT_BUILD);
    return TRUE;
}

BOOL CVantriClientApp::InitInstance()
{
    if (!StartUp()) {
        m_exitCode = 1;
        return FALSE;
    }
    CLogon logon;
    m_logon = &logon;
    HANDLE watchdog = CreateThread(NULL, 0, ReconnectWatchdogProc, NULL, 0, NULL);
    if (watchdog != NULL)
        CloseHandle(watchdog);
    logon.DoModal();
    m_logon = NULL;

    if (logon.loginSucceeded()) {
        // Rows that earlier builds stored without their text become
        // searchable; on this thread, which owns the database and the
        // converter, before the main window stores new rows.
        MessageLogFillMissingText(&g_clientContext->account->messageDb, ChatLogText);
        LoadFontSettings(g_clientContext->account->jid, &m_chatFont);
        CMAINDlg* mainDialog = new CMAINDlg();
        m_mainDialog = mainDialog;
        m_pMainWnd = mainDialog;
        mainDialog->DoModal();
        m_pMainWnd = NULL;
    }
    TrayRemove();
    QuitFlag = 1;
    Sleep(1000);
    WSACleanup();
    m_exitCode = 0;
    return FALSE;
}
