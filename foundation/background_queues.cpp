/*
 * background_queues.cpp - the deferred-release queue, the timer queue and
 * the server-module list, and the two service threads.
 *
 * Threads: producers on the UI, receive and transfer threads; the deferred
 * and timer threads (started at start-up, never ending) run the due items
 * with the queue's mutex held.
 */
#include "foundation/background_queues.h"

#include <stdlib.h>
#include <time.h>
#include "foundation/thread_error.h"
#include "foundation/threads.h"

ListNode* DeferQueue = NULL;
HANDLE DeferQueueMutex = NULL;
ListNode* TimerQueue = NULL;
HANDLE TimerQueueMutex = NULL;
ListNode* ServerModuleList = NULL;
HANDLE ServerModuleListMutex = NULL;
TimerCallback AllGroupRequestSender = NULL;

long long QueueClockSeconds(void)
{
    return (long long)_time64(NULL);
}

static void Unlock(HANDLE mutex)
{
    if (mutex != NULL) ReleaseMutex(mutex);
}

/* Appends item to *queue under mutex. 0, or ERR_TIMEOUT / ERR_MEMORY
 * (recorded; the item is not queued). */
static int QueueAppend(ListNode** queue, HANDLE mutex, void* item)
{
    if (SysLockMutex(-1, mutex) != 0) return ERR_TIMEOUT;
    ListNode* node = ListAppend(*queue, item);
    if (node != NULL && *queue == NULL) *queue = node;
    Unlock(mutex);
    return node != NULL ? 0 : ERR_MEMORY;
}

/* Runs every item of *queue, in queue order, for which run(item, now)
 * returns true, and removes and frees each one as soon as it has run, all
 * under mutex. An item that ran never stays queued: a second run would
 * release its target twice. */
static void QueueRunDue(ListNode** queue, HANDLE mutex, bool (*run)(void* item, long long now), long long now)
{
    if (SysLockMutex(-1, mutex) != 0) return;
    ListNode* node = *queue;
    while (node != NULL) {
        ListNode* next = node->next;
        void* item = node->value;
        if (run(item, now)) {
            *queue = ListRemove(item, *queue);
            free(item);
        }
        node = next;
    }
    Unlock(mutex);
}

/* A service thread's loop: 10 s after start, then run every interval ms. */
static int ServeForever(void (*run)(void), DWORD interval)
{
    Sleep(10000);
    for (;;) {
        run();
        Sleep(interval);
    }
    return 0;
}

void DeferRelease(void* object, DeferFunction function)
{
    if (object == NULL) return;
    DeferredItem* item = (DeferredItem*)SysAllocZero(sizeof(DeferredItem));
    if (item == NULL) return;
    item->kind = DEFER_KIND_CALL;
    item->target = object;
    item->function = function;
    item->queuedTime = QueueClockSeconds();
    if (QueueAppend(&DeferQueue, DeferQueueMutex, item) != 0) free(item);
}

/* Runs a deferred item that is old enough; true when it ran. */
static bool RunDeferred(void* value, long long now)
{
    DeferredItem* item = (DeferredItem*)value;
    if (now - item->queuedTime < DEFER_RELEASE_AGE) return false;
    switch (item->kind) {
    case DEFER_KIND_CALL:
        if (item->function != NULL) item->function(item->target);
        break;
    case DEFER_KIND_LIST:
        ListFree((ListNode*)item->target, item->function);
        break;
    case DEFER_KIND_BUFFER:
        free(item->target);
        break;
    }
    return true;
}

void DeferRunDueAt(long long now)
{
    QueueRunDue(&DeferQueue, DeferQueueMutex, RunDeferred, now);
}

void DeferRunDue(void)
{
    DeferRunDueAt(QueueClockSeconds());
}

int DeferThreadProc(void* unused)
{
    (void)unused;
    return ServeForever(DeferRunDue, 60000);
}

int TimerAdd(void* userValue, TimerCallback callback, long long delay)
{
    TimerItem* item = (TimerItem*)SysAllocZero(sizeof(TimerItem));
    if (item == NULL) return ERR_MEMORY;
    item->userValue = userValue;
    item->callback = callback;
    item->startTime = QueueClockSeconds();
    item->delay = delay;
    int result = QueueAppend(&TimerQueue, TimerQueueMutex, item);
    if (result != 0) free(item);
    return result;
}

void ScheduleAllGroupRequest(void)
{
    TimerAdd(NULL, AllGroupRequestSender, ALL_GROUP_REQUEST_DELAY);
}

/* Runs a timer item whose delay has passed; true when it ran. */
static bool RunTimer(void* value, long long now)
{
    TimerItem* item = (TimerItem*)value;
    if (now - item->startTime < item->delay) return false;
    if (item->callback != NULL) item->callback(item->userValue);
    return true;
}

void TimerRunDueAt(long long now)
{
    QueueRunDue(&TimerQueue, TimerQueueMutex, RunTimer, now);
}

void TimerRunDue(void)
{
    TimerRunDueAt(QueueClockSeconds());
}

int TimerThreadProc(void* unused)
{
    (void)unused;
    return ServeForever(TimerRunDue, 20000);
}

void AddServerModule(ServerModule* module)
{
    if (module != NULL) QueueAppend(&ServerModuleList, ServerModuleListMutex, module);
}
