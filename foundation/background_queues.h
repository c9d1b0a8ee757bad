/*
 * background_queues.h - three small process-wide lists, each with its own
 * mutex: the deferred-release queue (release functions run no sooner than
 * 600 s after queuing, so objects that windows or threads may still hold are
 * freed safely later), the timer queue (a callback runs once after a delay
 * in seconds), and the list of server modules announced at login.
 *
 * Threads: DeferRelease from the transfer threads and the UI thread,
 * ScheduleAllGroupRequest from the UI thread, AddServerModule from the
 * receive thread; DeferThreadProc and TimerThreadProc run the due items.
 * Each list is touched only under its mutex (made at start-up; NULL runs
 * unlocked); callbacks and release functions run with that mutex held and
 * must not queue items of their own queue.
 */
#ifndef VANTRI_FOUNDATION_BACKGROUND_QUEUES_H
#define VANTRI_FOUNDATION_BACKGROUND_QUEUES_H

#include <winsock2.h>
#include <windows.h>
#include "foundation/list.h"

/* Age in seconds at which a deferred item runs. */
#define DEFER_RELEASE_AGE 600
/* Delay of the all-groups request after login, in seconds. */
#define ALL_GROUP_REQUEST_DELAY 5

/* Kinds of a DeferredItem. */
enum {
    DEFER_KIND_NEW = -1,   /* fresh item before its kind is set */
    DEFER_KIND_LIST = 0,   /* ListFree(target, function) */
    DEFER_KIND_BUFFER = 2, /* free(target) */
    DEFER_KIND_CALL = 3    /* function(target): the only kind queued by the client */
};

typedef void (*DeferFunction)(void* target);
typedef void (*TimerCallback)(void* userValue);

typedef struct DeferredItem {
    int kind;             /* DEFER_KIND_* */
    void* target;
    DeferFunction function;
    long long queuedTime; /* seconds since 1970 */
} DeferredItem;

typedef struct TimerItem {
    void* userValue;
    TimerCallback callback;
    long long startTime; /* seconds since 1970 */
    long long delay;     /* seconds */
} TimerItem;

/* One server module announced at login; kept for the whole run. */
typedef struct ServerModule {
    char* id;
    char* name;
    char* desc;
    unsigned char flag;
    char* url;
    char* icon;  /* base64 picture text */
    bool cas;    /* single-sign-on */
} ServerModule;

/* The lists (ListNode lists of item pointers) and their mutexes. */
extern ListNode* DeferQueue;
extern HANDLE DeferQueueMutex;
extern ListNode* TimerQueue;
extern HANDLE TimerQueueMutex;
extern ListNode* ServerModuleList;
extern HANDLE ServerModuleListMutex;

/* The engine's all-groups request sender (the vt:iq:allgroup get), set at
 * start-up; ScheduleAllGroupRequest queues it. */
extern TimerCallback AllGroupRequestSender;

/* Queues function(object) to run 600 s or more from now; a NULL object
 * queues nothing. ERR_MEMORY or ERR_TIMEOUT recorded when it cannot queue. */
void DeferRelease(void* object, DeferFunction function);

/* Runs and removes every item queued 600 s or more before now (DeferRunDueAt
 * with the current time). */
void DeferRunDue(void);
void DeferRunDueAt(long long now);

/* Thread: sleeps 10 s, then runs DeferRunDue every 60 s, forever. */
int DeferThreadProc(void* unused);

/* Queues callback(userValue) to run once delay seconds from now. 0, or
 * ERR_MEMORY / ERR_TIMEOUT (recorded). */
int TimerAdd(void* userValue, TimerCallback callback, long long delay);

/* TimerAdd(NULL, AllGroupRequestSender, 5): the all-groups request after login. */
void ScheduleAllGroupRequest(void);

/* Runs and removes every timer item whose delay has passed at now. */
void TimerRunDue(void);
void TimerRunDueAt(long long now);

/* Thread: sleeps 10 s, then runs TimerRunDue every 20 s, forever. */
int TimerThreadProc(void* unused);

/* Appends module to the module list (kept for the whole run). */
void AddServerModule(ServerModule* module);

/* Seconds since 1970 as the queues count them. */
long long QueueClockSeconds(void);

#endif
