// Keeping the client connected after its first login: the reconnect loop that
// restarts the connection thread every 20 s once the thread's own attempts
// failed, the watchdog that starts such a loop every 180 s while the user is
// offline without having chosen it, the event callbacks for connection
// failures and for login acceptance after a reconnect, and the two switches
// of the visible state (offline / logged in).
// The engine runs these headless: everything the user would see (tray tip and
// icon, status caption, offline look of the contact tree, the connect-failure
// message box, the logon dialog's input view, re-sending the requested status)
// goes through ConnectionUiHooks, which the application shell fills at
// start-up; hooks left NULL do nothing.
// Threads: the watchdog and reconnect threads are plain Windows threads; the
// callbacks run on the connection and send threads with the event table's
// mutex held; SetOffline runs on the ending connection thread. The hooks run
// on those engine threads too: they post to the windows and never send to
// them or wait for the UI thread (engine/engine_ui.h).
#ifndef VANTRI_ENGINE_RECONNECT_H
#define VANTRI_ENGINE_RECONNECT_H

#include <windows.h>

#include <atomic>

struct MainWindowRef; // the main window, opaque (engine/client_context.h)

#define RECONNECT_WATCHDOG_PERIOD_MS 180000
#define RECONNECT_LOOP_PAUSE_MS 20000
// The loop's pause looks this often whether it should end early.
#define RECONNECT_PAUSE_SLICE_MS 100
// The loop gives up waiting for a busy connection thread after this many waits.
#define RECONNECT_MAX_BUSY_WAITS 4

// What the user sees of the connection state; each hook may be NULL.
struct ConnectionUiHooks {
    void (*setTrayTip)(const char* tip);             // GBK text, cut to 127 characters by the tray
    void (*setTrayIcon)(int iconResource);           // 162 offline
    void (*showOffline)(MainWindowRef* mainWindow);  // "[离线]" caption and the grey contact tree
    void (*showConnectFailed)(const char* server, int port); // message box before the first login
    void (*restoreLogonInput)(void);                 // the logon dialog's input view
    void (*applyRequestedStatus)(MainWindowRef* mainWindow); // sends the status the user asked for
};

// The hooks in use (all NULL until the shell sets them).
extern ConnectionUiHooks g_connectionUiHooks;

// Pause of the reconnect loop and the watchdog, in milliseconds (the values
// above; tests may shorten them).
extern std::atomic<DWORD> g_reconnectLoopPauseMs;
extern std::atomic<DWORD> g_reconnectWatchdogPeriodMs;

// Registers OnConnectFailed, OnSendFailed and OnRecvFailed for events 5, 6, 7.
void ReconnectRegisterCallbacks(void);

// Watchdog thread: forever, sleep the watchdog period; when the user has not
// chosen offline, a login succeeded once and the client is not online, start a
// reconnect thread.
DWORD WINAPI ReconnectWatchdogProc(void* unused);

// Reconnect thread: runs ReconnectMain unless a loop is busy. Returns 0.
DWORD WINAPI ReconnectThreadProc(void* unused);

// Starts ReconnectThreadProc as a plain Windows thread. Returns 0 or
// ERR_BEGIN_THREAD (recorded).
int StartReconnectThread(void);

// The reconnect loop (see reconnect.cpp).
void ReconnectMain(void);

// Number of reconnect threads started in this run (for traces and tests).
LONG ReconnectThreadsStarted(void);
// Reconnect threads started and not yet ended, and reconnect loops inside
// ReconnectMain now (on any thread); for tests that wait until none is left.
LONG ReconnectThreadsRunning(void);
LONG ReconnectLoopsRunning(void);

// XMPP_EV_CONNECT_FAILED: before the first login the connect-failure box and
// the logon's input view; logs "fail to connect server". Returns 0.
int OnConnectFailed(void* userData, void* argument);
// XMPP_EV_SEND_FAILED: logs "fail to send" and starts a reconnect thread.
int OnSendFailed(void* userData, void* argument);
// XMPP_EV_RECV_FAILED: logs "fail to recv" only.
int OnRecvFailed(void* userData, void* argument);
// XMPP_EV_LOGIN_OK after a restart (user data: the main window or NULL):
// sets online and loggedInOnce, then re-sends the requested status, stores the
// socket's local address and port in the Account, and shows the logged-in tip
// when resuming. Returns 0.
int OnConnected(void* userData, void* argument);

// The client went offline (end of a connection thread): status offline,
// online and session id cleared, offline tip, icon and look, then
// ReconnectMain.
void SetOffline(void);

// Tray tip "<own bare jid>已登录"; clears offlineByChoice.
void ShowLoggedInTip(void);

// Tray tip "正在重新登录...": the connection thread lost its line (a reset or
// a silent line) and tries to get it back.
void ShowReconnectingTip(void);

#endif
