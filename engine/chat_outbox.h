// The chat outbox: one-to-one chat messages this client wrote to peers that
// answer receipts (they run this client) whose receipt has not come back yet.
// No message may vanish without the sender being told: it is delivered later,
// or the sender's chat window is told that it was not (chat_delivery.h).
//
// The policy:
// - After a session resume, the unanswered messages written within
//   CHAT_OUTBOX_RESEND_WINDOW_MS before it go out again, ahead of what waited
//   in the send queue (the dropped line may have swallowed them).
// - The receipts this client wrote within that window before a resume go out
//   again as well (its peers drop the repeats): a receipt swallowed by the
//   dropped line would make its sender give up a message that arrived.
// - While the peer is available (its last presence since the stream began was
//   not "unavailable"), a written message whose receipt is overdue goes out
//   again: after CHAT_OUTBOX_RECEIPT_WAIT_MS, then after twice that, then
//   four times (15 s, 30 s, 60 s), CHAT_OUTBOX_MAX_WRITES writes in all. When
//   the last write's wait ends without a receipt, the message is given up and
//   its chat window says so.
// - A given-up message is written once more when the peer is next seen (its
//   available presence, or a message or receipt from it): its writes may
//   have gone into the peer's dead line. A receipt that comes after the
//   give-up still puts the mark on the line, and the chat window says that
//   the message arrived after all.
// - Each message's receipt is passed on to its chat window once: a copy
//   written again is answered again by the peer (its first receipt may be
//   what a dropped line swallowed), and those repeats are dropped here.
// - While the peer is away (an unavailable presence, or none since the stream
//   began), nothing is written again and nothing is given up: the server holds
//   a copy for the peer, and further copies would only be stored beside it.
//   When the peer's next available presence arrives, the messages written at
//   least CHAT_OUTBOX_PRESENCE_GRACE_MS before it go out again at once (the
//   peer may have missed them), one write beyond the timer's count at most.
// - A server's error answer to a message keeps it for the next try (the
//   waits above, or the peer's next presence); its chat window is told. When
//   its writes are used up it is given up at once.
// - Beyond CHAT_OUTBOX_LIMIT kept messages the oldest is given up.
// The receiving engine drops a copy it already has (chat_duplicates.h) and
// answers its receipt again.
// Threads: Add from any thread that builds a chat message, Written and
// ResendOverdue from the send thread, the rest from the connection thread;
// one lock. Reports go out after the lock is left.
#ifndef VANTRI_ENGINE_CHAT_OUTBOX_H
#define VANTRI_ENGINE_CHAT_OUTBOX_H

#include <windows.h>

#include <atomic>

struct XMPPConnection;

// How long before a resume an unanswered message may have been written to go
// out again; older ones wait for the receipt timer.
#define CHAT_OUTBOX_RESEND_WINDOW_MS 60000
// Most messages kept (a burst of a few seconds' writing while a line is
// silent must fit); beyond it the oldest is given up, and its window told.
#define CHAT_OUTBOX_LIMIT 10000
// The first wait for a receipt (doubled after every write), and how often a
// message is written at most.
#define CHAT_OUTBOX_RECEIPT_WAIT_MS 15000
#define CHAT_OUTBOX_MAX_WRITES 4
// How long before a peer's available presence a message must have been
// written to go out again at that presence (a younger one's receipt may be on
// its way).
#define CHAT_OUTBOX_PRESENCE_GRACE_MS 3000
// Ids of answered messages remembered to know a repeated receipt (a receipt
// comes again within the writes' span of a few minutes).
#define CHAT_OUTBOX_REACHED_REMEMBERED 16384
// Receipts written last that are kept to be written again after a resume.
#define CHAT_OUTBOX_RECEIPTS_KEPT 4096

// What a receipt was to the outbox.
enum ChatReceiptKind {
    CHAT_RECEIPT_UNKNOWN = 0, // not a kept message (a peer not watched): pass it on
    CHAT_RECEIPT_FIRST,       // the first receipt of a kept message: pass it on
    CHAT_RECEIPT_LATE,        // the first receipt of a given-up message: pass it on (the window was told)
    CHAT_RECEIPT_REPEAT,      // answered before: drop it
};

// The first receipt wait and the presence grace in use
// (CHAT_OUTBOX_RECEIPT_WAIT_MS, CHAT_OUTBOX_PRESENCE_GRACE_MS; tests may
// shorten them).
extern std::atomic<DWORD> g_chatOutboxReceiptWaitMs;
extern std::atomic<DWORD> g_chatOutboxPresenceGraceMs;

// How long a message written writes times waits for its receipt after its
// last write: the first wait, doubled for every write before the last.
DWORD ChatOutboxReceiptWait(int writes);

// Keeps a copy of the stanza text of message id (its peer is the stanza's
// "to"). Nothing happens for a NULL or empty id or text, or when memory runs
// out (ERR_MEMORY recorded).
void ChatOutboxAdd(const char* id, const char* text);

// The send thread wrote text: when it is a kept chat message, its time of
// writing is noted and its writes counted (only written messages can have
// been swallowed); a delivery receipt is kept with its time.
void ChatOutboxWritten(const char* text);

// The receipt of message id came back: a kept or given-up message is
// forgotten (its id remembered for a repeat). For a given-up one its chat
// window is told that it arrived after all (ChatDeliveryReportArrived).
// Returns what the receipt was; only a repeat is to be dropped.
ChatReceiptKind ChatOutboxReached(const char* id);

// After a resume: queues again, first in line and in their order, the kept
// messages written within the window and still unanswered, then the
// receipts written within the window. Returns how many messages.
int ChatOutboxResend(XMPPConnection* connection);

// Queues again, at the tail, the kept messages to available peers whose
// receipt wait has ended, and gives up those whose writes are used up (their
// chat windows are told). Nothing while the connection's queue is closed.
// Returns how many went out.
int ChatOutboxResendOverdue(XMPPConnection* connection);

// A presence of peer (any jid form) arrived: available, or unavailable. An
// available presence queues again the peer's messages written at least the
// grace before it (one write beyond the timer's at most) and, once, its
// given-up messages. Returns how many went out.
int ChatOutboxPeerPresence(const char* peer, bool available, XMPPConnection* connection);

// Something came from peer (any jid form): its given-up messages not yet
// written again go out once more. Returns how many.
int ChatOutboxPeerActive(const char* peer, XMPPConnection* connection);

// A new stream begins: no peer counts as available until its presence comes
// (the server announces the available ones after the login).
void ChatOutboxForgetPresences(void);

// The server answered message id with an error (condition, may be NULL).
// Returns true when id is a kept message: it stays for its next try (or is
// given up when its writes are used up) and its chat window is told. false
// for any other id (nothing is reported).
bool ChatOutboxFailed(const char* id, const char* condition);

// Messages kept now (for tests and traces).
int ChatOutboxCount(void);

#endif
