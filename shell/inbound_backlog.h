// The main window's own queue of the engine's records (chat messages,
// presences, file signals), worked through in time slices. The dispatcher
// thread posts one window message a record; handling one (the log row, the
// chat window's append) costs milliseconds, and posted messages come before
// input, painting and timers: a burst of thousands would hold back every
// click and every request to show a window until the last was handled. So
// the handler of a posted record only puts it here, and the window works
// through the backlog from a timer, a slice of a few tens of milliseconds
// at a time: whatever came meanwhile (input, paint, a request to show a
// chat) goes first. The records keep their arrival order among themselves.
// Window-free; UI thread only.
#ifndef VANTRI_SHELL_INBOUND_BACKLOG_H
#define VANTRI_SHELL_INBOUND_BACKLOG_H

#include <windows.h>

#include <deque>

// The milliseconds one slice works for (it ends after the record that
// crosses it), and the timer interval that brings the next slice.
#define INBOUND_BACKLOG_SLICE_MS 30
#define INBOUND_BACKLOG_TIMER_MS 10

// One waiting record: the window message it came in and its record
// (lparam, owned by the backlog until it is handed on).
struct InboundBacklogItem {
    UINT message;
    LPARAM record;
};

struct InboundBacklog {
    std::deque<InboundBacklogItem> items; // oldest first
    bool working = false;                 // a slice is under way (it may run the thread's messages)
};

// Handles one record: owns it from the call on (frees it or hands it on).
typedef void (*InboundBacklogHandler)(void* owner, UINT message, LPARAM record);
// The present time in milliseconds (any steady clock).
typedef double (*InboundBacklogClock)(void);

// Puts record (of message) at the tail; the backlog owns it now. TRUE when
// the backlog was empty before: the caller starts its timer.
BOOL InboundBacklogPut(InboundBacklog* backlog, UINT message, LPARAM record);

// One slice: hands the oldest records, in order, to handle (with owner)
// until the backlog is empty or budgetMs have passed on clock since the
// slice began; at least one record is handled. Records put meanwhile (by
// the handler too) wait at the tail. A call made while a slice is under
// way (a handler that runs the thread's messages) handles nothing.
// Returns how many records were handled.
int InboundBacklogWork(InboundBacklog* backlog, double budgetMs, InboundBacklogClock clock,
                       InboundBacklogHandler handle, void* owner);

// Takes every record out, oldest first, handing each to take (which owns it
// then): at the window's end, so that nothing waits unhandled. Returns the
// count.
int InboundBacklogDrain(InboundBacklog* backlog, InboundBacklogHandler take, void* owner);

// Whether records wait.
inline bool InboundBacklogWaiting(const InboundBacklog* backlog) { return !backlog->items.empty(); }

#endif
