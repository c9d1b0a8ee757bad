// The chat outbox: one-to-one chat messages this client wrote to peers that
// answer receipts (they run this client) whose receipt has not come back yet.
// A line that drops may swallow what was written just before on either side
// (bytes in a socket that the other end never read): after this client's
// session is resumed on a new line, the unanswered messages written within
// CHAT_OUTBOX_RESEND_WINDOW_MS go out again, ahead of what waited in the send
// queue; and a message whose receipt is overdue (the peer's line may have
// dropped) goes out again, up to CHAT_OUTBOX_MAX_WRITES writes in all. The
// receiving engine drops a copy it already has (chat_duplicates.h) and
// answers its receipt again.
// Threads: Add from any thread that builds a chat message, Written from the
// send thread, Reached and the resends from the connection thread; one lock.
#ifndef VANTRI_ENGINE_CHAT_OUTBOX_H
#define VANTRI_ENGINE_CHAT_OUTBOX_H

#include <windows.h>

struct XMPPConnection;

// How long before a resume an unanswered message may have been written to go
// out again; older ones are forgotten (the peer may not answer receipts).
#define CHAT_OUTBOX_RESEND_WINDOW_MS 60000
// Most messages kept; the oldest go first.
#define CHAT_OUTBOX_LIMIT 2000
// How long a written message waits for its receipt before it goes out again,
// and how often a message is written at most.
#define CHAT_OUTBOX_RECEIPT_WAIT_MS 15000
#define CHAT_OUTBOX_MAX_WRITES 4

// The receipt wait in use (CHAT_OUTBOX_RECEIPT_WAIT_MS; tests may shorten it).
extern volatile DWORD g_chatOutboxReceiptWaitMs;

// Keeps a copy of the stanza text of message id. Nothing happens for a NULL
// or empty id or text, or when memory runs out (ERR_MEMORY recorded).
void ChatOutboxAdd(const char* id, const char* text);

// The send thread wrote text: when it is a kept chat message, its time of
// writing is noted (only written messages can have been swallowed).
void ChatOutboxWritten(const char* text);

// The receipt of message id came back: it is forgotten.
void ChatOutboxReached(const char* id);

// After a resume: queues again, first in line and in their order, the kept
// messages written within the window and still unanswered. Returns how many.
int ChatOutboxResend(XMPPConnection* connection);

// Queues again, at the tail, the kept messages whose last write is older than
// the receipt wait and that were written fewer than CHAT_OUTBOX_MAX_WRITES
// times; those written that often are forgotten. Returns how many went out.
int ChatOutboxResendOverdue(XMPPConnection* connection);

// Messages kept now (for tests and traces).
int ChatOutboxCount(void);

#endif
