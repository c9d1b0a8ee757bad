// The inbound and headline queues with their dispatcher threads. The receive
// thread appends parsed records; each dispatcher unlinks the oldest record
// under its queue mutex, waits (outside the mutex) until the main window is
// ready, and posts the record to it. A record the main window cannot take
// (no window, post refused) is freed here instead of being lost with its memory.
#include "engine/dispatch_queues.h"

#include <stdlib.h>
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/client_config.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"
#include "foundation/quit_flag.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// One queued record: exactly one of the three pointers is set.
struct InboundNode {
    InboundNode* next;
    InboundNode* prev;
    MessageRecord* message;
    PresenceRecord* presence;
    SendDataRecord* sendData;
};

struct InboundQueue {
    InboundNode* head;
    InboundNode* tail;
    HANDLE event; // manual reset: signalled while nodes may be waiting
    HANDLE mutex;
};

// The headline queue has the same shape; its nodes hold messages only.
typedef InboundQueue HeadlineQueue;

static InboundQueue s_inbound;
static HeadlineQueue s_headlines;
std::atomic<DWORD> g_dispatchUiPollMs(DISPATCH_UI_POLL_MS);

static const char* Text(const char* text)
{
    return text ? text : "";
}

static void FreeNodeRecord(InboundNode* node)
{
    MessageRecordFree(node->message);
    PresenceRecordFree(node->presence);
    SendDataRecordFree(node->sendData);
}

static int InitQueue(InboundQueue* queue)
{
    queue->head = queue->tail = NULL;
    queue->event = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (!queue->event) {
        SetError(ERR_CREATE_EVENT, NULL);
        return DISPATCH_ERR_EVENT;
    }
    queue->mutex = SysCreateMutex();
    if (!queue->mutex) return DISPATCH_ERR_MUTEX;
    return 0;
}

int InitDispatchQueues(void)
{
    int result = InitQueue(&s_inbound);
    if (result) return result;
    SysStartThread(DispatchThreadProc, NULL);
    result = InitQueue(&s_headlines);
    if (result) return result;
    SysStartThread(HeadlineThreadProc, NULL);
    PendingMapInit(&g_pendingMessages);
    return 0;
}

// Links a node holding one record at the tail of queue and signals it.
static int Enqueue(InboundQueue* queue, MessageRecord* message, PresenceRecord* presence, SendDataRecord* sendData)
{
    InboundNode* node = (InboundNode*)calloc(1, sizeof(InboundNode));
    if (!node) {
        SetError(ERR_MEMORY, NULL);
        InboundNode dropped = {NULL, NULL, message, presence, sendData};
        FreeNodeRecord(&dropped);
        return ERR_MEMORY;
    }
    node->message = message;
    node->presence = presence;
    node->sendData = sendData;
    SysMutexGuard guard(-1, queue->mutex);
    if (!guard.held()) {
        FreeNodeRecord(node);
        free(node);
        return guard.result();
    }
    node->prev = queue->tail;
    if (queue->tail)
        queue->tail->next = node;
    else
        queue->head = node;
    queue->tail = node;
    SetEvent(queue->event);
    return 0;
}

int QueueIncomingMessage(MessageRecord* record)
{
    return record ? Enqueue(&s_inbound, record, NULL, NULL) : 0;
}

int QueueIncomingPresence(PresenceRecord* record)
{
    return record ? Enqueue(&s_inbound, NULL, record, NULL) : 0;
}

int QueueIncomingSendData(SendDataRecord* record)
{
    return record ? Enqueue(&s_inbound, NULL, NULL, record) : 0;
}

int QueueHeadline(MessageRecord* record)
{
    return record ? Enqueue(&s_headlines, record, NULL, NULL) : 0;
}

// Waits for the next node of queue. NULL when the thread must end (quit, or a
// failed mutex wait).
static InboundNode* NextNode(InboundQueue* queue)
{
    while (!QuitFlag) {
        if (WaitForSingleObject(queue->event, DISPATCH_WAIT_MS) == WAIT_TIMEOUT)
            SetError(ERR_TIMEOUT, "wait event timeout");
        if (QuitFlag) break;
        SysMutexGuard guard(-1, queue->mutex);
        if (!guard.held()) return NULL;
        InboundNode* node = queue->head;
        if (node) {
            queue->head = node->next;
            if (queue->head)
                queue->head->prev = NULL;
            else
                queue->tail = NULL;
        } else {
            ResetEvent(queue->event);
        }
        if (node) return node;
    }
    return NULL;
}

// Holds the caller until the main window is ready. false when quitting.
static bool WaitForMainWindow(void)
{
    while (!QuitFlag && !(g_clientContext && g_clientContext->uiReady)) Sleep(g_dispatchUiPollMs);
    return !QuitFlag;
}

static bool Post(UINT message, void* record)
{
    return PostToMainWindow(message, 0, (LPARAM)record) != FALSE;
}

static bool IsHeadline(const MessageRecord* record)
{
    return record->type && StrICompare(record->type, "headline") == 0;
}

static const char* SessionText(void)
{
    return EngineLogSession();
}

// Hands one inbound record on; the node's record is then owned elsewhere or freed.
static void DispatchNode(InboundNode* node)
{
    bool traces = g_clientConfig.detailTraces;
    if (node->message) {
        MessageRecord* record = node->message;
        if (traces)
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, SessionText(), LOG_CODE_DISPATCH_MESSAGE,
                     "start to process message(from:%s)", Text(record->from));
        if (IsHeadline(record))
            QueueHeadline(record);
        else if (!Post(WM_IM_MESSAGE, record))
            MessageRecordFree(record);
    } else if (node->presence) {
        PresenceRecord* record = node->presence;
        if (traces)
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, SessionText(), LOG_CODE_DISPATCH_OTHER,
                     "start to process Presence(from:%s Status:%s Show:%s)", Text(record->from), Text(record->status),
                     Text(record->show));
        if (!Post(WM_IM_PRESENCE, record)) PresenceRecordFree(record);
    } else if (node->sendData) {
        SendDataRecord* record = node->sendData;
        if (traces)
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, SessionText(), LOG_CODE_DISPATCH_OTHER,
                     "start to process XMPPSendData(from:%s)", Text(record->from));
        const Account* account = g_clientContext ? g_clientContext->account : NULL;
        // Signals of another login of the own account are not for this client.
        if ((account && StrICompare(record->from, account->jid) == 0) || !Post(WM_IM_SENDDATA, record))
            SendDataRecordFree(record);
    }
}

// The next node of queue once the main window is ready; NULL when the thread
// must end (a node taken meanwhile is freed with its record).
static InboundNode* NextReadyNode(InboundQueue* queue)
{
    InboundNode* node = NextNode(queue);
    if (node && !WaitForMainWindow()) {
        FreeNodeRecord(node);
        free(node);
        node = NULL;
    }
    return node;
}

int DispatchThreadProc(void* argument)
{
    (void)argument;
    InboundNode* node;
    while ((node = NextReadyNode(&s_inbound)) != NULL) {
        DispatchNode(node);
        free(node);
    }
    return 0;
}

int HeadlineThreadProc(void* argument)
{
    (void)argument;
    SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    InboundNode* node;
    while ((node = NextReadyNode(&s_headlines)) != NULL) {
        MessageRecord* record = node->message;
        if (!record || !IsHeadline(record) || !Post(WM_IM_HEADLINE, record)) FreeNodeRecord(node);
        free(node);
    }
    return 0;
}
