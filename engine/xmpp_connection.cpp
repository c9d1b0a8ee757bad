// The XMPP object's operations and the connection thread: connect, open or
// resume the stream, receive and feed the splitter, ping a quiet line,
// reconnect after socket errors, and the exit steps that mark the client
// offline. The thread is the engine's receive thread: the router, every iq
// result handler and the event callbacks fired from them run on it.
// Threads: XMPP:: operations come from the UI thread (logon, main window) and
// the login chain; Start/Restart also from the reconnect thread.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <atomic>

#include "engine/xmpp_connection.h"
#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/send_queue.h"
#include "engine/session_id.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_builders.h"
#include "engine/stream_splitter.h"
#include "engine/xmpp_event_table.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_router.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// Handle and id of the last connection thread started (the handle is closed
// when the next starts). Start, restart and the waits of other threads take
// s_threadLock for the handle; a start also checks and clears stopped under it,
// so two threads starting at once cannot run two connection threads.
static SysOnceLock s_threadLock;
static HANDLE s_connectionThread = NULL;
static std::atomic<DWORD> s_connectionThreadId(0);
// Set by XMPPConnectionClose for the running thread: a line that fails from
// then on was ended by this side (or by the server answering the stream end),
// so the thread must not reconnect. Cleared when a thread starts.
static std::atomic<bool> s_closeRequested(false);

// ---------------------------------------------------------------------------
// The XMPP object

XMPP::XMPP()
{
    XMPPConnectionInit(&connection);
}

int XMPP::Connect(const wchar_t* server, int port, bool tlsAtOnce)
{
    XMPPConnectionStart(&connection, server, port, tlsAtOnce);
    return 0;
}

int XMPP::Disconnect()
{
    XMPPConnectionClose(&connection);
    return 0;
}

int XMPP::RequestTls()
{
    connection.tlsRequested = true;
    return 0;
}

int XMPP::RequestCompression()
{
    connection.compressionRequested = true;
    return 0;
}

int XMPP::GetLocalAddress(BSTR* address)
{
    if (address == NULL)
        return 0;
    wchar_t* text = XMPPConnectionGetLocalAddress(&connection);
    *address = SysAllocString(text != NULL ? text : L"");
    free(text);
    return 0;
}

int XMPP::Reserved1(void*) { return 0; }
int XMPP::Reserved2(void*) { return 0; }
int XMPP::Reserved3(void*) { return 0; }
int XMPP::Reserved4(void*) { return 0; }
int XMPP::Reserved5(void*) { return 0; }
int XMPP::Reserved6(void*) { return 0; }
int XMPP::Reserved7(void*) { return 0; }
int XMPP::Reserved8(void*) { return 0; }
int XMPP::Reserved9(void*) { return 0; }
int XMPP::Reserved10(void*) { return 0; }
int XMPP::Reserved11(void*) { return 0; }
int XMPP::Reserved12(void*) { return 0; }

// ---------------------------------------------------------------------------
// Splitter adapters

static void OnHeader(void* owner, const wchar_t* headerText)
{
    (void)owner;
    XMPPOnStreamHeader(headerText);
}

static bool OnStanza(void* owner, const wchar_t* elementName, IXMLDOMDocument2* document)
{
    (void)owner;
    return XMPPRouteStanza(elementName, document);
}

static void OnParseError(void* owner, IXMLDOMDocument2* document, const wchar_t* text)
{
    (void)owner;
    XMPPReportParseError(document, text);
}

static bool Takes(void* owner, const wchar_t* elementName)
{
    (void)owner;
    return XMPPRouterTakes(elementName);
}

// ---------------------------------------------------------------------------
// Connection operations

int XMPPConnectionInit(XMPPConnection* connection)
{
    int result = 0;
    connection->queuedCount = 0;
    connection->queueOpen = false;
    connection->activeTransport = NULL;
    connection->sendEvent = NULL;
    connection->sendThread = NULL;
    connection->tlsRequested = false;
    connection->compressionRequested = false;
    connection->stopped = true;
    connection->ended = false;
    connection->connected = false;
    connection->sessionLoggedIn = false;
    connection->lineLoggedIn = false;
    connection->tlsAtOnce = false;
    connection->port = 0;
    connection->pingUnanswered = false;
    connection->pingSentAt = 0;
    int code = XMPPSendQueueInit(connection);
    if (code < 0)
        result = code;
    connection->splitter = XMPPStreamSplitterCreate(connection, connection);
    if (connection->splitter != NULL) {
        XMPPStreamSetHandlers(connection->splitter, OnHeader, OnStanza, OnParseError);
        XMPPStreamSetFilter(connection->splitter, Takes);
    } else if (result == 0) {
        result = ERR_MEMORY;
    }
    connection->serverName = (wchar_t*)SysAllocZero((int)sizeof(wchar_t));
    code = XMPPTransportInit(&connection->transport);
    if (code < 0 && result == 0)
        result = code;
    XMPPTransportSetHooks(&connection->transport, XMPPOnTransportConnectFailed, XMPPOnTransportSendFailed,
                          XMPPOnTransportRecvFailed, connection);
    return result;
}

// Starts the thread; s_threadLock is held. The connection is marked running
// first so that a second start finds it busy.
static int StartThread(XMPPConnection* connection)
{
    connection->stopped = false;
    connection->ended = false;
    s_closeRequested = false;
    if (s_connectionThread != NULL) {
        CloseHandle(s_connectionThread);
        s_connectionThread = NULL;
    }
    s_connectionThread = CreateThread(NULL, 0, XMPPConnectionThreadProc, connection, 0, NULL);
    if (s_connectionThread == NULL) {
        connection->stopped = true;
        connection->ended = true;
        if (g_clientContext != NULL)
            g_clientContext->connThreadActive = false;
        SetError(ERR_BEGIN_THREAD, "connection thread");
        return ERR_BEGIN_THREAD;
    }
    return 0;
}

static HANDLE LastThreadHandle(void);

// Longest wait of a start or restart for the last connection thread to end.
#define XMPP_PREVIOUS_THREAD_WAIT_MS 30000

// A thread told to stop (stopped is set as soon as a close is asked for) may
// still be on its way out, testing the stop and close flags and writing the
// connection's state (transport, queue, offline marks) as it goes. Starting
// the next one clears those flags under it: it could then take its failing
// line for a drop and reconnect beside the new one, on the same transport.
// So a start waits (pumping a thread with windows) until the last thread has
// ended, at most XMPP_PREVIOUS_THREAD_WAIT_MS; never on that thread itself.
static void WaitPreviousThreadEnded(XMPPConnection* connection)
{
    if (!connection->stopped || GetCurrentThreadId() == s_connectionThreadId)
        return;
    HANDLE thread = LastThreadHandle();
    if (thread == NULL)
        return;
    if (SysWaitPumping(thread, XMPP_PREVIOUS_THREAD_WAIT_MS) != 0)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_CONNECTION_THREAD_BUSY,
                 "previous connection thread still running");
    CloseHandle(thread);
}

int XMPPConnectionStart(XMPPConnection* connection, const wchar_t* server, int port, bool tlsAtOnce)
{
    int result = 0;
    WaitPreviousThreadEnded(connection);
    SysOnceLockEnter(&s_threadLock);
    if (!connection->stopped)
        goto cleanup;
    if (g_clientContext != NULL)
        g_clientContext->reconnecting = false;
    {
        size_t length = server != NULL ? wcslen(server) : 0;
        wchar_t* copy = (wchar_t*)SysAllocZero((int)((length + 1) * sizeof(wchar_t)));
        if (copy == NULL) {
            result = ERR_MEMORY;
            goto cleanup;
        }
        if (length > 0)
            memcpy(copy, server, length * sizeof(wchar_t));
        free(connection->serverName);
        connection->serverName = copy;
    }
    connection->port = port;
    connection->tlsAtOnce = tlsAtOnce;
    result = StartThread(connection);
cleanup:
    SysOnceLockLeave(&s_threadLock);
    return result;
}

int XMPPConnectionRestart(XMPPConnection* connection)
{
    int result = 0;
    WaitPreviousThreadEnded(connection);
    SysOnceLockEnter(&s_threadLock);
    if (!connection->stopped) {
        if (g_clientContext != NULL)
            g_clientContext->connThreadActive = false;
    } else {
        if (connection->splitter != NULL)
            XMPPStreamReset(connection->splitter);
        if (g_clientContext != NULL)
            g_clientContext->reconnecting = true;
        result = StartThread(connection);
    }
    SysOnceLockLeave(&s_threadLock);
    return result;
}

// A handle of the last connection thread that the caller closes, or NULL when
// none was started (or the handle cannot be duplicated).
static HANDLE LastThreadHandle(void)
{
    HANDLE copy = NULL;
    SysOnceLockEnter(&s_threadLock);
    if (s_connectionThread != NULL &&
        !DuplicateHandle(GetCurrentProcess(), s_connectionThread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        copy = NULL;
    SysOnceLockLeave(&s_threadLock);
    return copy;
}

void XMPPConnectionClose(XMPPConnection* connection)
{
    s_closeRequested = true;
    // A close while a new stream logs in ends it too: the stream end passes
    // the login gate.
    XMPPQueueSendLogin("</stream:stream>", connection);
    if (GetCurrentThreadId() == s_connectionThreadId) {
        // On the connection thread itself (login chain error paths) there is
        // nobody to wait for: let the send thread write what is queued, the
        // stream end included, before the socket goes away under it.
        for (int waited = 0; waited < XMPP_CLOSE_DRAIN_MS; waited += 10) {
            if (!connection->queueOpen || (XMPPSendQueueCount(connection) == 0 && !connection->transport.sending))
                break;
            Sleep(10);
        }
    } else if (connection->queueOpen) {
        // From another thread, give the server the same time to answer the
        // stream end and close the line: the connection thread then ends by
        // itself. A thread with windows (the UI) keeps them alive meanwhile.
        HANDLE thread = LastThreadHandle();
        if (thread != NULL) {
            SysWaitPumping(thread, XMPP_CLOSE_DRAIN_MS);
            CloseHandle(thread);
        }
    }
    // Mark the end: the connection thread must not take the failing receive
    // below for a dropped line and reconnect.
    connection->stopped = true;
    // A receive may wait on the socket for up to 20 s and holds the receive
    // lock meanwhile; shutting the socket down wakes it so the close need not
    // wait for it.
    shutdown(connection->transport.socket, SD_BOTH);
    XMPPTransportClose(&connection->transport);
}

wchar_t* XMPPConnectionGetLocalAddress(XMPPConnection* connection)
{
    return XMPPTransportLocalAddress(&connection->transport);
}

bool XMPPConnectionWaitEnded(XMPPConnection* connection, DWORD milliseconds)
{
    (void)connection;
    HANDLE thread = LastThreadHandle();
    if (thread == NULL)
        return true;
    bool ended = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

void XMPPClearSessionId(void)
{
    if (g_clientContext != NULL)
        g_clientContext->xmpp.connection.sessionLoggedIn = false;
    SessionIdReplace(NULL);
}

// ---------------------------------------------------------------------------
// Connect and stream open

bool XMPPConnectServer(XMPPConnection* connection, bool reconnect)
{
    XMPPTransport* transport = &connection->transport;
    // Nothing goes out until the stream is resumed or its start is queued
    // first: texts written now would precede the resume request, or go into a
    // line that is not there, and be lost.
    XMPPSendQueueHold(connection);
    // A new attempt: the stream start or end of a line that failed must not
    // go out on this one.
    connection->lineLoggedIn = false;
    XMPPSendQueueNewAttempt(connection, false);
    if (XMPPTransportConnect(transport, connection->serverName, connection->port) != 0)
        return false;   // the transport has fired XMPP_EV_CONNECT_FAILED
    if (reconnect)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_CONNECT_RECONNECTED,
                 "success to reconnect to server");
    else
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_CONNECT_RESULT,
                 "success to connect to server");
    if (connection->tlsAtOnce)
        XMPPTransportStartTls(transport);
    XMPPTransportSetNonBlocking(transport, 1);
    connection->pingUnanswered = false;
    connection->queueOpen = true;
    connection->activeTransport = transport;
    // A fresh stream (first connect, or a reconnect without a session to
    // resume) starts with a new header: the splitter must expect its prolog.
    bool resuming = reconnect && XMPPSessionResumable(connection);
    if (!resuming && connection->splitter != NULL)
        XMPPStreamReset(connection->splitter);
    // A resumed stream goes on with whole stanzas: a stanza that the old line
    // cut off would swallow them all.
    if (resuming && connection->splitter != NULL)
        XMPPStreamDropPartial(connection->splitter);
    if (XMPPOpenStream(connection, reconnect) != XMPP_OPEN_OK) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_CONNECT_RESULT,
                 "fail to connect to xmppserver");
        return false;
    }
    XMPPSendQueueRelease(connection);
    return true;
}

bool XMPPSessionResumable(XMPPConnection* connection)
{
    // The id is written by the connection thread and cleared by others
    // (SetOffline): read only under its lock.
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    return account != NULL && SessionIdKnown() && connection->sessionLoggedIn;
}

int XMPPOpenStream(XMPPConnection* connection, bool reconnect)
{
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    if (account == NULL || account->jidParts == NULL)
        return XMPP_OPEN_NO_ACCOUNT;
    if (reconnect && XMPPSessionResumable(connection)) {
        if (XMPPResumeSession(connection) != XMPP_RESUME_OK)
            return XMPP_OPEN_RESUME_FAILED;
        const char* session = EngineLogSession();
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, session, LOG_CODE_RECONNECT_SESSION, "success to reconnect(sessionid:%s)",
                 session != NULL ? session : "");
        // The resumed session is logged in: whatever waited may go. The old
        // line may have swallowed what was written last: chat messages still
        // without their receipt go out again first (the queue is held until
        // the caller releases it).
        XMPPSendQueueGate(connection, false);
        ChatOutboxResend(connection);
        connection->lineLoggedIn = true;
        // The server kept the session with the presence it last had: the
        // user's chosen state (busy, away, ...) is the state again; a line
        // marked offline meanwhile comes back online.
        int offline = ACCOUNT_STATUS_OFFLINE;
        account->status.compare_exchange_strong(offline, ACCOUNT_STATUS_ONLINE);
        ShowLoggedInTip();
        return XMPP_OPEN_OK;
    }
    if (QuitFlag)
        return XMPP_OPEN_OK;
    const char* domain = account->jidParts->domain != NULL ? account->jidParts->domain : "";
    char* escapedDomain = XmlEscape(domain);
    char* header = StrPrintf("<stream:stream to=\"%s\" xml:lang=\"zh-cn\" xmlns=\"jabber:client\" "
                             "xmlns:stream=\"http://etherx.jabber.org/streams\" version=\"1.0\" "
                             "clientversion=\"%s_%s\">",
                             escapedDomain != NULL ? escapedDomain : "", VANTRI_CLIENT_VERSION, VANTRI_CLIENT_BUILD);
    // A new stream: the login texts of the last one are void, and only its
    // own login goes out until the login chain has finished (or the stream
    // ended); what waits keeps its place behind the gate. The server
    // announces the available peers anew after the login.
    XMPPSendQueueNewAttempt(connection, true);
    XMPPSendQueueGate(connection, true);
    ChatOutboxForgetPresences();
    // Ahead of whatever the last stream left in the queue (the queue is held).
    if (header != NULL)
        XMPPQueueSendLoginFirst(header, connection);
    XMPPQueueSendLoginFirst("<?xml version=\"1.0\"?>", connection);
    free(header);
    free(escapedDomain);
    return XMPP_OPEN_OK;
}

int XMPPResumeSession(XMPPConnection* connection)
{
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    char* id = account != NULL ? SessionIdCopy() : NULL;
    char* request = id != NULL ? StrPrintf("<<%s>>", id) : NULL;
    free(id);
    if (request == NULL)
        return XMPP_RESUME_FAILED;
    int sock = (int)connection->transport.socket;
    int sent = SockSendWait(sock, request, (int)strlen(request), XMPP_RESUME_WAIT_SECONDS);
    free(request);
    if (sent <= 0)
        return XMPP_RESUME_FAILED;
    char answer[7];
    memset(answer, 0, sizeof(answer));
    int received = SockRecvWait(sock, answer, 6, XMPP_RESUME_WAIT_SECONDS);
    if (received <= 0)
        return XMPP_RESUME_FAILED;
    if (StrICompare(answer, "<<00>>") == 0)
        return XMPP_RESUME_OK;
    if (StrICompare(answer, "<<01>>") == 0)
        return XMPP_RESUME_REFUSED;
    return XMPP_RESUME_FAILED;
}

// ---------------------------------------------------------------------------
// Receiving

int XMPPReceiveStep(XMPPConnection* connection)
{
    if (QuitFlag)
        return XMPP_STEP_STOP;
    int error = 0;
    char* text = XMPPTransportReceive(&connection->transport, &error);
    if (text == NULL) {
        if (error == ERR_TIMEOUT) {
            // Nothing heard for two quiet waits. When that follows a ping
            // that nothing has answered since, the line is dead.
            DWORD heard = connection->transport.heardAt;
            if (connection->pingUnanswered && (LONG)(heard - connection->pingSentAt) < 0) {
                connection->pingUnanswered = false;
                LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SOCKET_RECV_CLOSED,
                         "line silent: nothing heard for %lu ms after the ping",
                         (unsigned long)(GetTickCount() - connection->pingSentAt));
                return XMPP_STEP_RECONNECT;
            }
            connection->pingSentAt = GetTickCount();
            connection->pingUnanswered = true;
            XMPPSendPing();
            return XMPP_STEP_CONTINUE;
        }
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SOCKET_RECV_ERROR, "socket recv error(%d)",
                 error);
        return XMPP_STEP_RECONNECT;
    }
    connection->pingUnanswered = false;
    if (QuitFlag) {
        free(text);
        return XMPP_STEP_STOP;
    }
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    wchar_t* wide = wideLength > 0 ? (wchar_t*)SysAllocZero(wideLength * (int)sizeof(wchar_t)) : NULL;
    if (wide == NULL) {
        free(text);
        return XMPP_STEP_CONTINUE;   // nothing could be made of it; the stream goes on
    }
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, wideLength);
    // The log is kept in the ANSI code page.
    char* logged = g_clientConfig.syncLogging ? XMPPWideToAnsi(wide, -1) : NULL;
    if (logged != NULL)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RECV, "recv:%s", logged);
    bool fed = connection->splitter != NULL ? XMPPStreamFeed(connection->splitter, wide, -1) : true;
    int result = XMPP_STEP_CONTINUE;
    if (!fed) {
        if (logged != NULL)
            LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_XML_PARSE_FAILED,
                     "fail to parse xml(%s)", logged);
        result = XMPP_STEP_STOP;
    }
    free(logged);
    free(wide);
    free(text);
    return result;
}

std::atomic<DWORD> g_xmppReconnectPauseMs(XMPP_RECONNECT_PAUSE_MS);

// New connections after the line failed, each resuming the session when a
// logged-in one is known, until one is up or XMPP_RECONNECT_ATTEMPTS attempts
// in a row have failed. *failed counts the failed attempts so far: a line that
// was connected but failed before its session was up (a peer that accepts and
// closes at once) is one of them, so the attempts stay g_xmppReconnectPauseMs
// apart. true when a line is up again.
static bool ReconnectInThread(XMPPConnection* connection, int* failed)
{
    ShowReconnectingTip();
    while (*failed < XMPP_RECONNECT_ATTEMPTS) {
        if (*failed > 0) {
            Sleep(g_xmppReconnectPauseMs);
            if (connection->stopped || s_closeRequested || QuitFlag)
                return false;
        }
        XMPPTransportClose(&connection->transport);
        if (XMPPConnectServer(connection, true))
            return true;
        (*failed)++;
    }
    return false;
}

DWORD WINAPI XMPPConnectionThreadProc(void* argument)
{
    XMPPConnection* connection = (XMPPConnection*)argument;
    s_connectionThreadId = GetCurrentThreadId();
    HRESULT com = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    ClientContext* context = g_clientContext;
    if (context != NULL)
        context->connThreadActive = true;
    connection->tlsRequested = false;
    connection->compressionRequested = false;
    bool exhausted = false;
    int failed = 0;   // connect attempts in a row whose line failed before its session was up

    bool up = XMPPConnectServer(connection, false);
    if (context != NULL)
        context->loginRefused = false;
    connection->connected = up;
    if (connection->stopped) {
        XMPPClearSessionId();
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_DISCONNECTED_BY_OTHER,
                 "disconnect by other");
    } else {
        while (connection->connected) {
            if (QuitFlag) {
                LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_SYSTEM_QUIT, "system quit");
                break;
            }
            if (connection->tlsRequested) {
                connection->tlsRequested = false;
                XMPPTransportStartTls(&connection->transport);
            } else if (connection->compressionRequested) {
                connection->compressionRequested = false;
                XMPPTransportStartCompression(&connection->transport);
            } else {
                int step = XMPPReceiveStep(connection);
                if (step == XMPP_STEP_STOP) {
                    XMPPClearSessionId();
                    LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_CONNECT_FINISHED,
                             "finish connect");
                    break;
                }
                // A line that fails after a close was asked for ended as asked.
                if (step == XMPP_STEP_RECONNECT && s_closeRequested)
                    connection->stopped = true;
                if (step == XMPP_STEP_RECONNECT)
                    failed = connection->lineLoggedIn ? 0 : failed + 1;
                if (step == XMPP_STEP_RECONNECT && !connection->stopped && !ReconnectInThread(connection, &failed)) {
                    if (!connection->stopped) {
                        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_RECONNECT_FAILED,
                                 "fail to reconnect");
                        XMPPClearSessionId();
                        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_CONNECT_FINISHED,
                                 "finish connect");
                        exhausted = true;
                        break;
                    }
                }
            }
            if (connection->stopped) {
                XMPPClearSessionId();
                LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_DISCONNECTED_BY_OTHER,
                         "disconnect by other");
                break;
            }
        }
    }

    // Exit steps. The stream end goes out only through XMPPConnectionClose and
    // the login chain's error paths.
    connection->queueOpen = false;
    // What else waits goes out on the next connection; a stream end or start
    // that could not be written belonged to this one (a close while connecting
    // leaves the header queued: sent again after the next one's header, the
    // server would take the stream for broken and the login would stall).
    XMPPSendQueueDiscard("</stream:stream>", connection);
    XMPPSendQueueDiscard("<?xml ", connection);
    XMPPSendQueueDiscard("<stream:stream ", connection);
    // So does what its login queued (requests, pings and their answers).
    XMPPSendQueueDiscardLogin(connection);
    if (connection->splitter != NULL)
        XMPPStreamReset(connection->splitter);
    XMPPTransportClose(&connection->transport);
    connection->stopped = true;
    connection->ended = true;
    connection->connected = false;
    SetOffline();
    LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_DISCONNECT_OFFLINE,
             "disconnect,then set offline");
    XMPPFireCallback(NULL, XMPP_EV_CONNECTION_END);
    if (context != NULL)
        context->connThreadActive = false;
    if (exhausted)
        StartReconnectThread();
    // The thread's DOM class factory belongs to its COM apartment.
    XmlDomThreadRelease();
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

// This file's own macros end here (sources may be compiled in batches).
#undef XMPP_PREVIOUS_THREAD_WAIT_MS
