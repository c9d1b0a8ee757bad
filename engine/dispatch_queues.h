// The inbound dispatch queues: parsed messages, presences and file-transfer
// signals reach the main window (UI thread) through two queues with one
// dispatcher thread each. The receive thread appends a record and returns at
// once; the dispatcher holds every record until the ClientContext's uiReady is
// set, then posts it to the main window (WM_IM_MESSAGE, WM_IM_PRESENCE,
// WM_IM_SENDDATA; headlines through the headline queue as WM_IM_HEADLINE),
// which owns and frees it from then on.
// Threads: producers are the receive thread and the inbound dispatcher (for
// headlines); one dispatcher thread per queue consumes.
#ifndef VANTRI_ENGINE_DISPATCH_QUEUES_H
#define VANTRI_ENGINE_DISPATCH_QUEUES_H

#include <atomic>

#include <windows.h>

struct MessageRecord;
struct PresenceRecord;
struct SendDataRecord;

// Results of InitDispatchQueues.
#define DISPATCH_ERR_EVENT 10
#define DISPATCH_ERR_MUTEX 11

// Wait of the dispatchers for a record, and their pause while the main window
// is not ready, in milliseconds.
#define DISPATCH_WAIT_MS 20000
#define DISPATCH_UI_POLL_MS 2000
// The pause in use (DISPATCH_UI_POLL_MS; tests may shorten it).
extern std::atomic<DWORD> g_dispatchUiPollMs;

// Creates the inbound event, list and mutex and starts DispatchThreadProc,
// then the same for the headline queue and HeadlineThreadProc, then the
// pending-message map. Returns 0, DISPATCH_ERR_EVENT (ERR_CREATE_EVENT
// recorded) or DISPATCH_ERR_MUTEX (ERR_CREATE_MUTEX recorded). Called once.
int InitDispatchQueues(void);

// Append a record at the tail of the inbound queue and signal it. Return 0,
// or ERR_TIMEOUT when the mutex wait fails, or ERR_MEMORY; on failure the
// record is freed.
int QueueIncomingMessage(MessageRecord* record);
int QueueIncomingPresence(PresenceRecord* record);
int QueueIncomingSendData(SendDataRecord* record);

// The same for the headline queue.
int QueueHeadline(MessageRecord* record);

// Thread functions (started through SysStartThread).
int DispatchThreadProc(void* argument);
int HeadlineThreadProc(void* argument);

#endif
