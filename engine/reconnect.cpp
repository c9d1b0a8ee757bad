// Reconnection and the connection-state callbacks (see reconnect.h). The loop
// state (lock, busy flag, count of loops that entered) is kept here, once per
// process.
#include <stdlib.h>
#include <string.h>

#include "engine/reconnect.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

#define TRAY_ICON_OFFLINE 162
#define TRAY_TIP_OFFLINE "\xD2\xD1\xC0\xEB\xCF\xDF"                                      // "已离线"
#define TRAY_TIP_LOGGED_IN "\xD2\xD1\xB5\xC7\xC2\xBC"                                    // "已登录"
#define TRAY_TIP_RECONNECTING "\xD5\xFD\xD4\xDA\xD6\xD8\xD0\xC2\xB5\xC7\xC2\xBC\x2E\x2E\x2E" // "正在重新登录..."

// Every hook starts NULL and each call site tests its hook, so the engine runs without a UI that
// sets them.
ConnectionUiHooks g_connectionUiHooks = {NULL, NULL, NULL, NULL, NULL, NULL};
// Both values are read on each use, so a new value applies from the next pause or watchdog sleep.
std::atomic<DWORD> g_reconnectLoopPauseMs(RECONNECT_LOOP_PAUSE_MS);
std::atomic<DWORD> g_reconnectWatchdogPeriodMs(RECONNECT_WATCHDOG_PERIOD_MS);

static SysOnceLock s_reconnectLock;              // one loop at a time
static std::atomic<bool> s_reconnectBusy(false); // a loop is running
// Raised under s_reconnectLock when a loop starts and lowered when it ends; ReconnectMain also
// reads it without the lock to return early.
static std::atomic<LONG> s_loopsEntered(0);      // loops that have entered
static std::atomic<LONG> s_threadsStarted(0);
// Raised before CreateThread, lowered by the thread on exit or by StartReconnectThread when
// creation fails.
static std::atomic<LONG> s_threadsRunning(0);        // started and not yet ended

static void SetTip(const char* tip)
{
    if (g_connectionUiHooks.setTrayTip != NULL)
        g_connectionUiHooks.setTrayTip(tip);
}

// Registered without user data; OnConnected is registered separately before each restart, with the
// main window as its user data.
void ReconnectRegisterCallbacks(void)
{
    XMPPSetCallback(OnConnectFailed, NULL, XMPP_EV_CONNECT_FAILED);
    XMPPSetCallback(OnSendFailed, NULL, XMPP_EV_SEND_FAILED);
    XMPPSetCallback(OnRecvFailed, NULL, XMPP_EV_RECV_FAILED);
}

// Every watchdog period it starts a reconnect thread while the client has logged in once, is not
// online and offline was not chosen; a thread started while a loop runs ends at the early checks,
// so repeated starts do not stack loops.
DWORD WINAPI ReconnectWatchdogProc(void* unused)
{
    (void)unused;
    HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    for (;;) {
        Sleep(g_reconnectWatchdogPeriodMs);
        ClientContext* context = g_clientContext;
        if (context != NULL && !context->offlineByChoice && context->loggedInOnce && !context->online)
            StartReconnectThread();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

DWORD WINAPI ReconnectThreadProc(void* unused)
{
    (void)unused;
    // A thread that finds a loop busy skips COM and ReconnectMain but still lowers the running
    // count.
    if (!s_reconnectBusy) {
        HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        ReconnectMain();
        if (SUCCEEDED(com))
            CoUninitialize();
    }
    s_threadsRunning--;
    return 0;
}

int StartReconnectThread(void)
{
    // Counted before the thread exists, so the thread's decrement on exit can never come before
    // this increment.
    s_threadsRunning++;
    HANDLE thread = CreateThread(NULL, 0, ReconnectThreadProc, NULL, 0, NULL);
    if (thread == NULL) {
        s_threadsRunning--;
        SetError(ERR_BEGIN_THREAD, "reconnect thread");
        return ERR_BEGIN_THREAD;
    }
    s_threadsStarted++;
    // Closing the handle does not stop the thread; it runs on, tracked only by the counters.
    CloseHandle(thread);
    return 0;
}

LONG ReconnectThreadsStarted(void)
{
    return s_threadsStarted;
}

LONG ReconnectThreadsRunning(void)
{
    return s_threadsRunning;
}

LONG ReconnectLoopsRunning(void)
{
    return s_loopsEntered;
}

// The loop's pause, cut short once the user chose offline or the client
// quits: the loop then ends at once instead of a pause later.
static void ReconnectPause(ClientContext* context)
{
    DWORD started = GetTickCount();
    while (!QuitFlag && !context->offlineByChoice) {
        // The unsigned difference stays right across GetTickCount's wrap; the sleep is cut into
        // slices of at most RECONNECT_PAUSE_SLICE_MS so the flags are checked between them, for
        // instance three sleeps for a 3000 ms pause with 1000 ms slices.
        DWORD elapsed = GetTickCount() - started;
        if (elapsed >= g_reconnectLoopPauseMs)
            return;
        DWORD left = g_reconnectLoopPauseMs - elapsed;
        Sleep(left < RECONNECT_PAUSE_SLICE_MS ? left : RECONNECT_PAUSE_SLICE_MS);
    }
}

void ReconnectMain(void)
{
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return;
    // These checks run without the lock: a connection attempt under way, a loop already entered,
    // no login yet or offline chosen each end the call at once.
    if (context->connThreadActive) {
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECONNECT_ENTER, "in reconntect main");
        return;
    }
    if (s_loopsEntered > 0) {
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECONNECT_RUNNING,
                 "has reconntect thread running");
        return;
    }
    if (!context->loggedInOnce || context->offlineByChoice)
        return;

    SysOnceLockEnter(&s_reconnectLock);
    s_loopsEntered++;
    // The busy flag is tested again under the lock; a caller that finds it set undoes its count
    // and leaves.
    if (s_reconnectBusy) {
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECONNECT_BUSY,
                 "other already in reconect...");
        s_loopsEntered--;
        SysOnceLockLeave(&s_reconnectLock);
        return;
    }
    s_reconnectBusy = true;
    int busyWaits = 0;
    for (;;) {
        if (QuitFlag || context->offlineByChoice)
            break;
        if (context->connThreadActive) {
            LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONNECTION_THREAD_RUNNING,
                     "connection main thread runing...");
            ReconnectPause(context);
            // The count is tested after each pause, so with RECONNECT_MAX_BUSY_WAITS of 3 the loop
            // pauses four times while the connection thread stays busy and gives up after the
            // fourth.
            if (busyWaits > RECONNECT_MAX_BUSY_WAITS - 1) {
                LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECONNECT_TOO_MANY,
                         "try too many times reconnect");
                break;
            }
            busyWaits++;
            continue;
        }
        // Each restart follows a pause, and a line that came up meanwhile ends the loop.
        ReconnectPause(context);
        if (context->xmpp.connection.connected || QuitFlag || context->offlineByChoice)
            break;
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECONNECT, "reconect...");
        SetTip(TRAY_TIP_RECONNECTING);
        // OnConnected is registered and connThreadActive set before the restart, so the login
        // finds the callback and the next pass waits instead of restarting again.
        XMPPSetCallback(OnConnected, context->mainWindow, XMPP_EV_LOGIN_OK);
        context->connThreadActive = true;
        XMPPConnectionRestart(&context->xmpp.connection);
    }
    // Count and busy flag are cleared before the lock is released so the next loop can enter; if
    // the line is still down and neither quit nor offline was chosen, a new thread starts another
    // round, the give-up after too many busy waits included.
    s_loopsEntered--;
    s_reconnectBusy = false;
    SysOnceLockLeave(&s_reconnectLock);
    if (!context->online && !QuitFlag && !context->offlineByChoice)
        StartReconnectThread();
}

int OnConnectFailed(void* userData, void* argument)
{
    (void)userData;
    (void)argument;
    ClientContext* context = g_clientContext;
    // Only before the first login does a failed connect show the server and port and give the
    // logon input back; later failures are left to the reconnect loop and watchdog.
    bool beforeFirstLogin = context == NULL || !context->loggedInOnce;
    if (beforeFirstLogin && g_connectionUiHooks.showConnectFailed != NULL) {
        // A copy: the settings dialog may replace (and free) the text meanwhile.
        char* server = ConfigDefaultServerCopy();
        g_connectionUiHooks.showConnectFailed(server != NULL ? server : "", g_clientConfig.defaultPort);
        free(server);
    }
    if (g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_RECONNECT_CONNECT_FAIL,
                 "fail to connect server");
    if (beforeFirstLogin && g_connectionUiHooks.restoreLogonInput != NULL)
        g_connectionUiHooks.restoreLogonInput();
    return 0;
}

int OnSendFailed(void* userData, void* argument)
{
    (void)userData;
    (void)argument;
    if (g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_RECONNECT_IO_FAIL, "fail to send");
    // A send failure starts a reconnect thread at once, while OnRecvFailed only logs.
    StartReconnectThread();
    return 0;
}

int OnRecvFailed(void* userData, void* argument)
{
    (void)userData;
    (void)argument;
    if (g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_RECONNECT_IO_FAIL, "fail to recv");
    return 0;
}

int OnConnected(void* userData, void* argument)
{
    (void)argument;
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return 0;
    // Marked online before the main window hears of it: what it shows
    // again (status, chat captions) reads the line as up.
    context->online = true;
    // loggedInOnce is what lets the watchdog and ReconnectMain try again after a drop.
    context->loggedInOnce = true;
    MainWindowRef* mainWindow = (MainWindowRef*)userData;
    if (mainWindow != NULL && g_connectionUiHooks.applyRequestedStatus != NULL)
        g_connectionUiHooks.applyRequestedStatus(mainWindow);
    Account* account = context->account;
    if (account != NULL) {
        unsigned long address = 0;
        int port = 0;
        // The four bytes of address are printed in memory order as a dotted quad; the old
        // localAddress is replaced only when the new text was made.
        if (XMPPTransportLocalEndpoint(&context->xmpp.connection.transport, &address, &port) == 0) {
            const unsigned char* octets = (const unsigned char*)&address;
            char* text = StrPrintf("%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
            if (text != NULL) {
                free(account->localAddress);
                account->localAddress = text;
                account->localPort = port;
            }
        }
    }
    // The logged-in tip shows here only when reconnecting is set.
    if (context->reconnecting)
        ShowLoggedInTip();
    return 0;
}

void SetOffline(void)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_SET_OFFLINE, "app set offline");
    SetTip(TRAY_TIP_OFFLINE);
    ClientContext* context = g_clientContext;
    if (context != NULL) {
        if (context->account != NULL)
            context->account->status = ACCOUNT_STATUS_OFFLINE;
        context->online = false;
        // The session id is shared with the Account; the connection thread has
        // cleared both already, or clears both here.
        XMPPClearSessionId();
    }
    if (g_connectionUiHooks.setTrayIcon != NULL)
        g_connectionUiHooks.setTrayIcon(TRAY_ICON_OFFLINE);
    if (context != NULL && context->mainWindow != NULL && g_connectionUiHooks.showOffline != NULL)
        g_connectionUiHooks.showOffline(context->mainWindow);
    // ReconnectMain runs on the calling thread, so SetOffline returns only when the loop ends or
    // an early check returns.
    ReconnectMain();
}

void ShowReconnectingTip(void)
{
    SetTip(TRAY_TIP_RECONNECTING);
}

void ShowLoggedInTip(void)
{
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return;
    Account* account = context->account;
    const char* bare = account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
    // The tip is the bare JID followed directly by the logged-in text, or that text alone when
    // there is no JID.
    char* tip = StrPrintf("%s" TRAY_TIP_LOGGED_IN, bare != NULL ? bare : "");
    if (tip != NULL)
        SetTip(tip);
    free(tip);
    // Showing the tip also clears offlineByChoice, so a later drop is reconnected again.
    context->offlineByChoice = false;
}

// This file's own macros end here (sources may be compiled in batches).
#undef TRAY_ICON_OFFLINE
#undef TRAY_TIP_OFFLINE
#undef TRAY_TIP_LOGGED_IN
#undef TRAY_TIP_RECONNECTING
