// The send queue and its send thread. Callers on any thread append a copy of
// their text under the queue mutex and signal the connection's send event; the
// one send thread takes the oldest text and writes it through the transport.
// The mutex is held only to link or unlink an entry, never during the write,
// so a caller never waits for the network; with one consumer the order on the
// wire is still the order of the XMPPQueueSend calls.
// A text whose write fails is not lost: it goes back first in line and the
// queue holds until the connection thread has resumed the session (or opened
// a new stream) on a new line; then it goes out again. Once a second the send
// thread also has the chat outbox write again what waits too long for its
// receipt.
#include "engine/send_queue.h"

#include <process.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/xmpp.h"
#include "engine/xmpp_transport.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"
#include "foundation/quit_flag.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// How long XMPPSendQueueStop waits for the send thread to end its write.
#define SEND_STOP_WAIT_MS 15000

struct SendEntry {
    SendEntry* next;
    char* text;
    int length;
    bool login;   // passes the login gate
    bool stream;  // a stream start or end: belongs to the connect attempt it was queued in
    LONG attempt; // the connect attempt it was queued in (see XMPPSendQueueNewAttempt)
    LONG session; // the stream it was queued for (login texts)
};

// The texts waiting to be sent, oldest first, with the queue mutex.
struct SendQueue {
    SendEntry* head;
    SendEntry* tail;
    HANDLE mutex;
};

std::atomic<DWORD> g_sendOutboxCheckMs(SEND_OUTBOX_CHECK_MS);

static SendQueue s_queue;
static std::atomic<bool> s_stopping(false);
// Set while nothing may be written (see XMPPSendQueueHold). Written by the
// connection and send threads, read by the send thread under the queue mutex
// and by anyone through XMPPSendQueueHeld: atomic, as every flag that threads
// share.
static std::atomic<bool> s_held(false);
// Counts the releases: a write that failed on a line that has been replaced
// meanwhile must not hold the queue again.
static std::atomic<LONG> s_lineGeneration(0);
// Set while only login texts may be written (see XMPPSendQueueGate).
static std::atomic<bool> s_gated(false);
// The connect attempt and the stream now (XMPPSendQueueNewAttempt): a stream
// start or end of an earlier attempt, and a login text of an earlier stream,
// are dropped wherever they are met, never written. Guarded by the queue mutex.
static LONG s_attempt = 0;
static LONG s_session = 0;

static unsigned __stdcall XMPPSendThread(void* argument);

int XMPPSendQueueInit(XMPPConnection* connection)
{
    if (!s_queue.mutex) s_queue.mutex = SysCreateMutex();
    s_queue.head = s_queue.tail = NULL;
    s_stopping = false;
    connection->queuedCount = 0;
    connection->sendEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (!connection->sendEvent) {
        SetError(ERR_CREATE_EVENT, NULL);
        return ERR_CREATE_EVENT;
    }
    connection->sendThread = (HANDLE)_beginthreadex(NULL, 0, XMPPSendThread, connection, 0, NULL);
    if (!connection->sendThread) {
        SetError(ERR_BEGIN_THREAD, NULL);
        return ERR_BEGIN_THREAD;
    }
    return 0;
}

static const char STREAM_END[] = "</stream:stream>";
static const char STREAM_START[] = "<stream:stream ";
static const char XML_DECLARATION[] = "<?xml ";

// A text that starts or ends a stream: it means something on its own line only.
static bool IsStreamText(const char* text)
{
    return strcmp(text, STREAM_END) == 0 || strncmp(text, STREAM_START, sizeof(STREAM_START) - 1) == 0 ||
           strncmp(text, XML_DECLARATION, sizeof(XML_DECLARATION) - 1) == 0;
}

// Element of the authentication iq whose text derives from the password.
static const char DIGEST_OPEN[] = "<digest>";
static const char DIGEST_CLOSE[] = "</digest>";

static void FreeSendEntry(SendEntry* entry)
{
    // The copy of an authentication text is wiped like its original.
    if (strstr(entry->text, DIGEST_OPEN)) SecureZeroMemory(entry->text, (size_t)entry->length);
    free(entry->text);
    free(entry);
}

// A text holding a digest as the send trace writes it: the digest's value
// replaced by "***" (the session id it is made with is on every log line, so
// the log would otherwise allow guessing the password at leisure). NULL with
// ERR_MEMORY.
static char* MaskDigest(const char* text, const char* open)
{
    const char* value = open + sizeof(DIGEST_OPEN) - 1;
    const char* close = strstr(value, DIGEST_CLOSE);
    const char* rest = close ? close : value + strlen(value);
    size_t head = (size_t)(value - text);
    size_t tail = strlen(rest);
    char* masked = (char*)calloc(head + 3 + tail + 1, 1);
    if (!masked) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    memcpy(masked, text, head);
    memcpy(masked + head, "***", 3);
    memcpy(masked + head + 3, rest, tail);
    return masked;
}

void XMPPSendQueueStop(XMPPConnection* connection)
{
    s_stopping = true;
    if (connection->sendEvent) SetEvent(connection->sendEvent);
    if (connection->sendThread) {
        if (WaitForSingleObject(connection->sendThread, SEND_STOP_WAIT_MS) != WAIT_OBJECT_0)
            TerminateThread(connection->sendThread, 0);
        CloseHandle(connection->sendThread);
        connection->sendThread = NULL;
    }
    if (connection->sendEvent) CloseHandle(connection->sendEvent);
    connection->sendEvent = NULL;
    while (s_queue.head) {
        SendEntry* entry = s_queue.head;
        s_queue.head = entry->next;
        FreeSendEntry(entry);
    }
    s_queue.tail = NULL;
    connection->queuedCount = 0;
}

// Links a new copy of text at the tail, or at the head when first is set;
// login marks a text that passes the login gate.
static void QueueCopy(const char* text, int length, XMPPConnection* connection, bool first, bool login = false)
{
    if (!text || !connection || !connection->queueOpen) return;
    if (length < 0) length = (int)strlen(text);
    SendEntry* entry = (SendEntry*)calloc(1, sizeof(SendEntry));
    char* copy = (char*)malloc((size_t)length + 1);
    if (!entry || !copy) {
        free(entry);
        free(copy);
        SetError(ERR_MEMORY, NULL);
        return;
    }
    memcpy(copy, text, (size_t)length);
    copy[length] = 0;
    entry->text = copy;
    entry->length = length;
    entry->login = login;
    entry->stream = IsStreamText(copy);
    SysMutexGuard guard(-1, s_queue.mutex);
    if (!guard.held()) {
        FreeSendEntry(entry);
        return;
    }
    entry->attempt = s_attempt;
    entry->session = s_session;
    if (first) {
        entry->next = s_queue.head;
        s_queue.head = entry;
        if (!s_queue.tail) s_queue.tail = entry;
    } else {
        if (s_queue.tail)
            s_queue.tail->next = entry;
        else
            s_queue.head = entry;
        s_queue.tail = entry;
    }
    connection->queuedCount++;
    SetEvent(connection->sendEvent);
}

void XMPPQueueSendLength(const char* text, int length, XMPPConnection* connection)
{
    QueueCopy(text, length, connection, false);
}

void XMPPQueueSend(const char* text, XMPPConnection* connection)
{
    QueueCopy(text, -1, connection, false);
}

void XMPPQueueSendFirst(const char* text, XMPPConnection* connection)
{
    QueueCopy(text, -1, connection, true);
}

void XMPPQueueSendLogin(const char* text, XMPPConnection* connection)
{
    QueueCopy(text, -1, connection, false, true);
}

void XMPPQueueSendLoginFirst(const char* text, XMPPConnection* connection)
{
    QueueCopy(text, -1, connection, true, true);
}

void XMPPSendQueueGate(XMPPConnection* connection, bool closed)
{
    // Under the queue mutex, as the release: an opening cannot fall between
    // the send thread's test of the gate and its reset of the event.
    // (A failed wait does not keep the gate as it was.)
    SysMutexGuard guard(-1, s_queue.mutex);
    s_gated = closed;
    if (!closed && connection && connection->sendEvent) SetEvent(connection->sendEvent);
}

bool XMPPSendQueueGated(void)
{
    return s_gated;
}

void XMPPSendQueueHold(XMPPConnection* connection)
{
    (void)connection;
    s_held = true;
}

void XMPPSendQueueRelease(XMPPConnection* connection)
{
    // Under the queue mutex: the send thread tests the hold and resets the
    // event under it, so the signal below cannot fall between the two.
    SysMutexGuard guard(-1, s_queue.mutex);
    s_lineGeneration++;
    s_held = false;
    if (connection && connection->sendEvent) SetEvent(connection->sendEvent);
}

// Unlinks entry (prev is the one before it or NULL); the mutex is held.
static void UnlinkEntry(SendEntry* prev, SendEntry* entry)
{
    if (prev)
        prev->next = entry->next;
    else
        s_queue.head = entry->next;
    if (s_queue.tail == entry) s_queue.tail = prev;
    entry->next = NULL;
}

// An entry of a line or a stream that is over; the mutex is held.
static bool IsStale(const SendEntry* entry, const char* unused)
{
    (void)unused;
    return (entry->stream && entry->attempt != s_attempt) || (entry->login && entry->session != s_session);
}

// An entry that begins with prefix, or a login text when prefix is NULL.
static bool BeginsWith(const SendEntry* entry, const char* prefix)
{
    return prefix ? strncmp(entry->text, prefix, strlen(prefix)) == 0 : entry->login;
}

// Frees every entry for which test(entry, prefix) holds; the mutex is held.
static void DropWhere(XMPPConnection* connection, bool (*test)(const SendEntry*, const char*), const char* prefix)
{
    SendEntry* prev = NULL;
    for (SendEntry* entry = s_queue.head; entry;) {
        SendEntry* next = entry->next;
        if (test(entry, prefix)) {
            UnlinkEntry(prev, entry);
            connection->queuedCount--;
            FreeSendEntry(entry);
        } else {
            prev = entry;
        }
        entry = next;
    }
}

void XMPPSendQueueNewAttempt(XMPPConnection* connection, bool newStream)
{
    if (!connection) return;
    SysMutexGuard guard(-1, s_queue.mutex);
    if (!guard.held()) return;
    s_attempt++;
    if (newStream) s_session++;
    DropWhere(connection, IsStale, NULL);
}

// Removes the entries that begin with prefix, or every login text when
// prefix is NULL.
static void DiscardWhere(const char* prefix, XMPPConnection* connection)
{
    if (!connection) return;
    SysMutexGuard guard(-1, s_queue.mutex);
    if (guard.held()) DropWhere(connection, BeginsWith, prefix);
}

void XMPPSendQueueDiscard(const char* prefix, XMPPConnection* connection)
{
    if (prefix) DiscardWhere(prefix, connection);
}

void XMPPSendQueueDiscardLogin(XMPPConnection* connection)
{
    DiscardWhere(NULL, connection);
}

bool XMPPSendQueueHeld(void)
{
    return s_held;
}

// Puts an entry whose write failed back first in line, unless it belonged
// to a line or stream that is over meanwhile.
static void PutBack(SendEntry* entry, XMPPConnection* connection)
{
    SysMutexGuard guard(-1, s_queue.mutex);
    if (!guard.held() || IsStale(entry, NULL)) {
        FreeSendEntry(entry);
        return;
    }
    entry->next = s_queue.head;
    s_queue.head = entry;
    if (!s_queue.tail) s_queue.tail = entry;
    connection->queuedCount++;
}

int XMPPSendRaw(const char* text)
{
    if (!text) return 1;
    if (QuitFlag || !g_clientContext) return 0;
    XMPPQueueSend(text, &g_clientContext->xmpp.connection);
    return 0;
}

int XMPPSendLoginRaw(const char* text)
{
    if (!text) return 1;
    if (QuitFlag || !g_clientContext) return 0;
    XMPPQueueSendLogin(text, &g_clientContext->xmpp.connection);
    return 0;
}

int XMPPSendQueueCount(XMPPConnection* connection)
{
    return connection ? (int)connection->queuedCount : 0;
}

// Where the send thread writes.
static XMPPTransport* SendTransport(XMPPConnection* connection)
{
    XMPPTransport* transport = connection->activeTransport;
    return transport ? transport : &connection->transport;
}

// Takes the oldest entry, or NULL when there is nothing to send now (the
// event is then reset under the mutex, so no signal can be lost).
// *failed is set when the mutex wait fails. *transport and its *line are
// where the entry may be written, *generation the release count, all read
// before the hold is tested: a new line is connected only after the hold is
// set, so a line that changes after that test is refused by the write.
static SendEntry* TakeOldest(XMPPConnection* connection, bool* failed, XMPPTransport** transport, long* line,
                             LONG* generation)
{
    *failed = false;
    SysMutexGuard guard(-1, s_queue.mutex);
    if (!guard.held()) {
        *failed = true;
        return NULL;
    }
    *transport = SendTransport(connection);
    *line = XMPPTransportLine(*transport);
    *generation = s_lineGeneration;
    SendEntry* entry = NULL;
    SendEntry* prev = NULL;
    if (connection->queueOpen && !s_held) {
        entry = s_queue.head;
        // Behind a closed gate only a login text may go; the others wait in
        // their order.
        if (s_gated)
            for (; entry && !entry->login; entry = entry->next) prev = entry;
    }
    if (!entry) {
        ResetEvent(connection->sendEvent);
    } else {
        UnlinkEntry(prev, entry);
        if (--connection->queuedCount <= 0) connection->queuedCount = 0;
        if (!s_queue.head) ResetEvent(connection->sendEvent);
    }
    return entry;
}

static unsigned __stdcall XMPPSendThread(void* argument)
{
    XMPPConnection* connection = (XMPPConnection*)argument;
    DWORD lastOutboxCheck = GetTickCount();
    while (!QuitFlag && !s_stopping) {
        DWORD period = g_sendOutboxCheckMs;
        DWORD waited = WaitForSingleObject(connection->sendEvent, period ? period : INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_TIMEOUT) break;
        if (QuitFlag || s_stopping) break;
        // Chat messages whose receipt is overdue go out again: looked at
        // here, busy or idle, whatever the line brings in.
        period = g_sendOutboxCheckMs;   // switched off meanwhile?
        if (period && GetTickCount() - lastOutboxCheck >= period) {
            lastOutboxCheck = GetTickCount();
            ChatOutboxResendOverdue(connection);
        }
        if (waited == WAIT_TIMEOUT) continue;
        bool failed = false;
        XMPPTransport* transport = NULL;
        long line = 0;
        LONG lineBefore = 0;
        SendEntry* entry = TakeOldest(connection, &failed, &transport, &line, &lineBefore);
        if (failed) break;
        if (!entry) continue;
        int written = XMPPTransportSendOnLine(transport, line, entry->length, entry->text);
        if (written >= 0) {
            const char* digest = strstr(entry->text, DIGEST_OPEN);
            char* masked = digest ? MaskDigest(entry->text, digest) : NULL;
            const char* logged = digest ? (masked ? masked : "(authentication)") : entry->text;
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_SEND,
                     "send success:%s", logged);
            free(masked);
            ChatOutboxWritten(entry->text);
            FreeSendEntry(entry);
        } else {
            // The line is gone (the failure hook has logged it and asked for a
            // reconnect; the receive fails on it too), or was replaced after
            // the text was taken (then nothing was written): keep the text first in
            // line and hold until the connection thread has a line again.
            // When it already has one (it released the queue during this
            // write), go on at once.
            // A stream end is not kept: the stream it ended is gone.
            if (strcmp(entry->text, STREAM_END) == 0)
                FreeSendEntry(entry);
            else
                PutBack(entry, connection);
            if (s_lineGeneration == lineBefore) {
                s_held = true;
                if (s_lineGeneration != lineBefore)
                    s_held = false;   // released meanwhile
            }
        }
    }
    return 0;
}

// This file's own macros end here (sources may be compiled in batches).
#undef SEND_STOP_WAIT_MS
