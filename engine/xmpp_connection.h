// The XMPP connection's life: XMPPConnectionInit at start-up, then one
// connection thread per login or restart that connects, opens or resumes the
// stream, receives and feeds the splitter, pings a quiet line, reconnects a few
// times after socket errors and, when it ends, marks the client offline.
// Complete stanzas come back from the splitter into the router (xmpp_router.h).
// Threads: Start, Restart and Close are called from the UI, reconnect and
// receive threads; everything else runs on the connection thread it starts.
#ifndef VANTRI_ENGINE_XMPP_CONNECTION_H
#define VANTRI_ENGINE_XMPP_CONNECTION_H

#include <atomic>

#include <windows.h>
#include "engine/xmpp.h"

// Version and build the client announces in its stream header.
#ifndef VANTRI_CLIENT_VERSION
#define VANTRI_CLIENT_VERSION "2.0.0"
#define VANTRI_CLIENT_BUILD "201202021021"
#endif

// Connect attempts in a row within one connection thread whose line failed
// before its session was up (the first connect of the thread included), and
// the pause between them; after that the thread ends and the reconnect loop
// takes over.
#define XMPP_RECONNECT_ATTEMPTS 4
#define XMPP_RECONNECT_PAUSE_MS 2000
// The pause in use (XMPP_RECONNECT_PAUSE_MS; tests may shorten it).
extern std::atomic<DWORD> g_xmppReconnectPauseMs;
// Longest wait of a close for the send queue to write what it holds.
#define XMPP_CLOSE_DRAIN_MS 2000
// Time limit of each step of a session resume ("<<id>>" and its answer), in seconds.
#define XMPP_RESUME_WAIT_SECONDS 3
// The silent-line bound. A line can die without a word (a Wi-Fi change, a NAT
// that forgot it, a laptop that slept): nothing arrives and nothing fails. A
// receive that hears nothing for two quiet waits (2 x 10 s) sends the
// keep-alive ping; when the next receive again hears nothing at all for two
// quiet waits (not even a keep-alive space), the ping has gone unanswered and
// the line is taken for dropped: the connection thread reconnects (resume or a
// new stream, then the reconnect loop), as after a reset. A line is so taken
// for dead at the latest this long after it last carried anything: 40 s, two
// ping periods. Anything written into a dead line is noticed within the same
// bound, since the bound runs from the last thing heard.
#define XMPP_SILENT_LINE_BOUND_MS (4 * XMPP_QUIET_WAIT_MS)

// Results of XMPPOpenStream.
enum { XMPP_OPEN_OK = 0, XMPP_OPEN_RESUME_FAILED = 1, XMPP_OPEN_NO_ACCOUNT = 2 };
// Results of XMPPResumeSession.
enum { XMPP_RESUME_OK = 0, XMPP_RESUME_FAILED = 1, XMPP_RESUME_REFUSED = 2 };
// Results of XMPPReceiveStep.
enum { XMPP_STEP_CONTINUE = 0, XMPP_STEP_STOP = 1, XMPP_STEP_RECONNECT = 2 };

// Initialises the connection: send queue and send thread, splitter (wired to
// the router), empty server name, transport with its three failure hooks
// (event table), stopped = true and every other flag false. Returns 0, or the
// first failure's code (recorded); the connection is usable as far as it got.
int XMPPConnectionInit(XMPPConnection* connection);

// Starts a connection thread for a first login when none runs (stopped):
// clears the ClientContext's reconnecting flag, stores a copy of server, the
// port and the TLS flag. Does nothing while a thread runs. A thread that has
// been stopped but is still ending is waited for first (at most
// XMPP_PREVIOUS_THREAD_WAIT_MS, pumping messages). Returns 0, or
// ERR_BEGIN_THREAD / ERR_MEMORY (recorded; the connection stays stopped).
int XMPPConnectionStart(XMPPConnection* connection, const wchar_t* server, int port, bool tlsAtOnce);

// Restarts the connection thread after a drop (reconnect loop, status
// commands): when stopped, waits for an ending thread as Start does, resets
// the splitter, sets reconnecting and starts the thread; otherwise only
// clears the ClientContext's connThreadActive.
// Returns 0 or the start failure's code.
int XMPPConnectionRestart(XMPPConnection* connection);

// Queues "</stream:stream>" and waits at most XMPP_CLOSE_DRAIN_MS: on the
// connection thread until the send queue has written it, on any other thread
// (while the stream is up) until the connection thread has ended (the server
// answers the stream end and closes the line; a line that fails from now on
// is not resumed). Then sets stopped, wakes a receive waiting on the socket
// and closes the transport; the connection thread then ends. Any thread. On a
// thread that owns windows the wait keeps dispatching their messages
// (SysWaitPumping), so a window procedure may run inside this call: the main
// window's offline and exit commands do not freeze the windows, and an engine
// callback that sends to a window cannot deadlock with the close.
void XMPPConnectionClose(XMPPConnection* connection);

// The transport's local IPv4 address as a new wide text (caller frees with
// free()); empty when unknown; NULL with ERR_MEMORY.
wchar_t* XMPPConnectionGetLocalAddress(XMPPConnection* connection);

// Waits up to milliseconds for the last started connection thread to finish.
// true when no thread runs (any more). For orderly shutdown and tests.
bool XMPPConnectionWaitEnded(XMPPConnection* connection, DWORD milliseconds);

// The connection thread (argument: the XMPPConnection).
DWORD WINAPI XMPPConnectionThreadProc(void* connection);

// Connects the transport to the stored server, switches the socket to
// non-blocking mode, opens the send queue and opens or resumes the stream.
// true when the stream is up.
bool XMPPConnectServer(XMPPConnection* connection, bool reconnect);

// true when the known session may be resumed: it has a session id and its
// login was accepted (a stream whose login never finished is not resumed).
bool XMPPSessionResumable(XMPPConnection* connection);

// Opens the stream: with reconnect and a resumable session (above), resumes
// the session (the own state stays as chosen; only offline becomes online);
// otherwise queues the XML declaration and the stream header.
// Returns XMPP_OPEN_OK, XMPP_OPEN_RESUME_FAILED or XMPP_OPEN_NO_ACCOUNT.
int XMPPOpenStream(XMPPConnection* connection, bool reconnect);

// Sends "<<session id>>" on the raw socket and reads the answer (each within
// XMPP_RESUME_WAIT_SECONDS). Returns XMPP_RESUME_OK ("<<00>>", any case),
// XMPP_RESUME_REFUSED ("<<01>>") or XMPP_RESUME_FAILED (anything else).
int XMPPResumeSession(XMPPConnection* connection);

// One receive: feeds what arrived to the splitter, pings a quiet line.
// Returns XMPP_STEP_CONTINUE, XMPP_STEP_STOP (quit, unparsable stanza) or
// XMPP_STEP_RECONNECT (socket error, or a silent line: nothing heard for two
// quiet waits after a ping, see XMPP_SILENT_LINE_BOUND_MS).
int XMPPReceiveStep(XMPPConnection* connection);

// Clears the session id that the Account and the ClientContext share; the
// text itself is released ten minutes later (DeferRelease), so a thread that
// read it for a log line can still use it.
void XMPPClearSessionId(void);

#endif
