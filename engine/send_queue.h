// The SendQueue: everything the client writes on the XMPP stream goes through
// this one queue and its one send thread. A caller queues a copy of its text
// and returns at once; the send thread writes the texts oldest first through
// the transport. The queue's count, event and thread live in the
// XMPPConnection; the list and its mutex are this module's.
// Threads: XMPPQueueSend is called from the UI, receive, reconnect and
// transfer threads; the send thread is the only consumer.
#ifndef VANTRI_ENGINE_SEND_QUEUE_H
#define VANTRI_ENGINE_SEND_QUEUE_H

#include <windows.h>

#include <atomic>

struct XMPPConnection;

// How often the send thread has the chat outbox write again the messages
// whose receipt is overdue (chat_outbox.h), busy or idle; 0: never (tests
// that drive the outbox themselves).
#define SEND_OUTBOX_CHECK_MS 1000
extern std::atomic<DWORD> g_sendOutboxCheckMs;


// Creates the queue mutex (ERR_CREATE_MUTEX recorded when it cannot be made;
// the queue then runs unlocked), an empty list, count 0, the send event
// (manual reset, not signalled) and starts the send thread. Returns 0,
// ERR_CREATE_EVENT or ERR_BEGIN_THREAD (recorded).
int XMPPSendQueueInit(XMPPConnection* connection);

// Stops the send thread (it ends after its current write), waits for it and
// closes its handles; texts still queued are freed.
void XMPPSendQueueStop(XMPPConnection* connection);

// Queues a copy of text (length bytes; -1: up to the NUL) unless the
// connection's queueOpen is false (then it is dropped silently). The caller
// keeps its text. A failed allocation records ERR_MEMORY, a failed lock wait
// ERR_TIMEOUT; the text is dropped in both cases.
void XMPPQueueSend(const char* text, XMPPConnection* connection);
void XMPPQueueSendLength(const char* text, int length, XMPPConnection* connection);

// Queues a ready text on the ClientContext's connection unless QuitFlag is
// set. Returns 1 for a NULL text, else 0.
int XMPPSendRaw(const char* text);

// Queues a copy of text ahead of everything waiting (the start of a new
// stream must precede what the last stream left). As XMPPQueueSend otherwise.
void XMPPQueueSendFirst(const char* text, XMPPConnection* connection);

// The login gate. While a new stream logs in, the server takes only the
// login's own stanzas: anything else written before the login chain has
// finished (a chat message, a receipt, a presence queued meanwhile or left by
// the last stream) is refused or lost. While the gate is closed the send
// thread writes only texts queued as login texts (stream start and end, the
// login chain's requests, pings and their answers); the others keep their
// order and go out once the gate opens. The connection thread closes it when
// it opens a new stream and opens it when a session is resumed or the login
// chain has finished. Any thread.
void XMPPSendQueueGate(XMPPConnection* connection, bool closed);
bool XMPPSendQueueGated(void);

// XMPPQueueSend and XMPPQueueSendFirst for login texts (they pass the gate).
void XMPPQueueSendLogin(const char* text, XMPPConnection* connection);
void XMPPQueueSendLoginFirst(const char* text, XMPPConnection* connection);
// XMPPSendRaw for a login text.
int XMPPSendLoginRaw(const char* text);
// Removes every queued login text: they belong to the stream that ended.
void XMPPSendQueueDiscardLogin(XMPPConnection* connection);

// Holds the send thread: texts are queued and kept, nothing is written until
// XMPPSendQueueRelease. The connection thread holds the queue while it
// connects, resumes or opens a stream, so that nothing goes out ahead of the
// resume request and nothing is written into a line that is not up yet. A
// failed write holds the queue too (its text is kept first in line) until the
// connection thread has the line back. Any thread.
void XMPPSendQueueHold(XMPPConnection* connection);
void XMPPSendQueueRelease(XMPPConnection* connection);
bool XMPPSendQueueHeld(void);

// A new connect attempt begins (every connect of the connection thread, the
// first and each reconnect): the stream starts and ends queued for an
// earlier attempt are dropped, and with newStream (the attempt opens a new
// stream instead of resuming the session) also the login texts of the
// earlier stream. What such a line left behind never reaches the next one,
// not even a text the send thread had taken and puts back after its write
// failed. Any thread.
void XMPPSendQueueNewAttempt(XMPPConnection* connection, bool newStream);

// Removes every queued text that begins with prefix (a stream end or a
// stream start still waiting when its connection is over must not end or
// restart the next stream). Any thread.
void XMPPSendQueueDiscard(const char* prefix, XMPPConnection* connection);

// Number of texts waiting in the queue (for tests and traces).
int XMPPSendQueueCount(XMPPConnection* connection);

#endif
