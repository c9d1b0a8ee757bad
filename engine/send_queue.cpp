// The send queue and its send thread. Callers on any thread append a copy of
// their text under the queue mutex and signal the connection's send event; the
// one send thread takes the oldest text and writes it through the transport.
// The mutex is held only to link or unlink an entry, never during the write,
// so a caller never waits for the network; with one consumer the order on the
// wire is still the order of the XMPPQueueSend calls.
#include "engine/send_queue.h"

#include <process.h>
#include <stdlib.h>
#include <string.h>
#include "engine/client_context.h"
#include "engine/xmpp.h"
#include "engine/xmpp_transport.h"
#include "foundation/log.h"
#include "foundation/quit_flag.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

#define SEND_LOG_CODE 851
#define SEND_LOG_LEVEL 4
// How long XMPPSendQueueStop waits for the send thread to end its write.
#define SEND_STOP_WAIT_MS 15000

struct SendEntry {
    SendEntry* next;
    char* text;
    int length;
};

static HANDLE s_mutex = NULL;
static SendEntry* s_head = NULL;
static SendEntry* s_tail = NULL;
static volatile LONG s_stopping = 0;

static unsigned __stdcall XMPPSendThread(void* argument);

int XMPPSendQueueInit(XMPPConnection* connection)
{
    if (!s_mutex) s_mutex = SysCreateMutex();
    s_head = s_tail = NULL;
    s_stopping = 0;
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

static void FreeEntry(SendEntry* entry)
{
    free(entry->text);
    free(entry);
}

void XMPPSendQueueStop(XMPPConnection* connection)
{
    InterlockedExchange(&s_stopping, 1);
    if (connection->sendEvent) SetEvent(connection->sendEvent);
    if (connection->sendThread) {
        if (WaitForSingleObject(connection->sendThread, SEND_STOP_WAIT_MS) != WAIT_OBJECT_0)
            TerminateThread(connection->sendThread, 0);
        CloseHandle(connection->sendThread);
        connection->sendThread = NULL;
    }
    if (connection->sendEvent) CloseHandle(connection->sendEvent);
    connection->sendEvent = NULL;
    while (s_head) {
        SendEntry* entry = s_head;
        s_head = entry->next;
        FreeEntry(entry);
    }
    s_tail = NULL;
    connection->queuedCount = 0;
}

void XMPPQueueSendLength(const char* text, int length, XMPPConnection* connection)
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
    if (SysLockMutex(-1, s_mutex) != 0) {
        FreeEntry(entry);
        return;
    }
    if (s_tail)
        s_tail->next = entry;
    else
        s_head = entry;
    s_tail = entry;
    InterlockedIncrement(&connection->queuedCount);
    SetEvent(connection->sendEvent);
    if (s_mutex) ReleaseMutex(s_mutex);
}

void XMPPQueueSend(const char* text, XMPPConnection* connection)
{
    XMPPQueueSendLength(text, -1, connection);
}

int XMPPSendRaw(const char* text)
{
    if (!text) return 1;
    if (QuitFlag || !g_clientContext) return 0;
    XMPPQueueSend(text, &g_clientContext->xmpp.connection);
    return 0;
}

int XMPPSendQueueCount(XMPPConnection* connection)
{
    return connection ? (int)connection->queuedCount : 0;
}

// Takes the oldest entry, or NULL when there is nothing to send now (the
// event is then reset under the mutex, so no signal can be lost).
// *failed is set when the mutex wait fails.
static SendEntry* TakeOldest(XMPPConnection* connection, bool* failed)
{
    *failed = false;
    if (SysLockMutex(-1, s_mutex) != 0) {
        *failed = true;
        return NULL;
    }
    SendEntry* entry = NULL;
    if (!connection->queueOpen || !s_head) {
        ResetEvent(connection->sendEvent);
    } else {
        entry = s_head;
        s_head = entry->next;
        if (!s_head) s_tail = NULL;
        if (InterlockedDecrement(&connection->queuedCount) <= 0) {
            connection->queuedCount = 0;
            if (!s_head) ResetEvent(connection->sendEvent);
        }
    }
    if (s_mutex) ReleaseMutex(s_mutex);
    return entry;
}

static unsigned __stdcall XMPPSendThread(void* argument)
{
    XMPPConnection* connection = (XMPPConnection*)argument;
    while (!QuitFlag && !s_stopping) {
        if (WaitForSingleObject(connection->sendEvent, INFINITE) != WAIT_OBJECT_0) break;
        if (QuitFlag || s_stopping) break;
        bool failed = false;
        SendEntry* entry = TakeOldest(connection, &failed);
        if (failed) break;
        if (!entry) continue;
        XMPPTransport* transport = connection->activeTransport ? connection->activeTransport : &connection->transport;
        int written = XMPPTransportSend(entry->length, transport, entry->text);
        if (written > 0) {
            LogWrite(&g_moduleLog, SEND_LOG_LEVEL, g_clientContext ? g_clientContext->sessionId : NULL, SEND_LOG_CODE,
                     "send success:%s", entry->text);
        } else {
            // A failed text is not retried; the failure hook starts a reconnect.
            Sleep(SEND_QUEUE_FAILURE_PAUSE_MS);
        }
        FreeEntry(entry);
    }
    return 0;
}
