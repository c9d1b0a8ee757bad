// XMPPTransport: the socket layer under the XMPP connection. One TCP socket to
// the server, a receive that returns whole runs of markup, a send, and optional
// TLS (SChannel) and zlib compression on the sending path. The connection
// thread calls connect, receive and close; the send thread calls send. Receive
// and send use separate locks and run at the same time on the one socket;
// connect, close and the TLS/compression starts take both (receive lock first).
#ifndef VANTRI_ENGINE_XMPP_TRANSPORT_H
#define VANTRI_ENGINE_XMPP_TRANSPORT_H

#include <winsock2.h>
#include <windows.h>
#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
#include <security.h>
#include <zlib.h>

#include <atomic>

struct XMPPTransport;

// Failure hook: (user data, transport) -> int.
typedef int (*XMPPTransportHook)(void* userData, XMPPTransport* transport);

// Receive time-out and send time-out set on every socket, in milliseconds.
#define XMPP_TRANSPORT_SOCKET_TIMEOUT_MS 5000
// One quiet wait of a receive, in milliseconds.
#define XMPP_QUIET_WAIT_MS 10000

struct XMPPTransport {
    CRITICAL_SECTION receiveLock;  // held by receive, connect, close, TLS and compression start
    CRITICAL_SECTION sendLock;     // held by send, connect, close, TLS and compression start
    z_stream deflateStream;
    z_stream inflateStream;        // initialised with compression, never used (nothing inbound is compressed)
    unsigned char* compressBuffer; // output of the last compressed send
    std::atomic<bool> connected;   // TCP connect succeeded
    std::atomic<bool> tlsActive;   // handshake completed; sends are encrypted
    std::atomic<bool> compressionActive; // sends are deflated
    CredHandle credentials;
    CtxtHandle securityContext;
    ULONG contextRequestFlags;
    ULONG contextAttributes;
    unsigned char* tlsLeftover;    // application data that came with the last handshake message
    int tlsLeftoverLength;
    SOCKET socket;                 // always a usable socket: a fresh one replaces a closed one
    XMPPTransportHook connectFailedHook;
    void* connectFailedData;
    XMPPTransportHook sendFailedHook;
    void* sendFailedData;
    XMPPTransportHook receiveFailedHook;
    void* receiveFailedData;
    std::atomic<bool> sending;     // a send is in progress (read by receive)
    std::atomic<bool> receiving;   // a receive is in progress
    wchar_t* tlsServerName;        // host name the TLS start validates (copy of the connect name)
    std::atomic<long> line;        // changes whenever the socket is closed or connected anew
    std::atomic<DWORD> heardAt;    // GetTickCount when the line last carried anything in (a keep-alive too)
};

// Construction: locks, cleared flags and hooks, and a fresh socket with the
// 5000 ms send and receive time-outs and SO_REUSEADDR. Returns 0, or
// ERR_SOCKET_CREATE (recorded) when no socket could be made.
int XMPPTransportInit(XMPPTransport* transport);

// Sets the three failure hooks with their user data.
void XMPPTransportSetHooks(XMPPTransport* transport, XMPPTransportHook connectFailed,
                           XMPPTransportHook sendFailed, XMPPTransportHook receiveFailed, void* userData);

// IPv4 address of a host name in network order: dotted form first, else the
// first address of the name lookup; INADDR_NONE when it cannot be resolved.
unsigned long XMPPResolveHost(const wchar_t* server);

// Connects (blocking) to server:port under both locks. Returns 0, or -1 after
// calling the connect-failed hook with (user data, NULL). The socket stays
// usable for another attempt.
int XMPPTransportConnect(XMPPTransport* transport, const wchar_t* server, int port);

// Waits for the next run of markup: gathers 1024-byte chunks until one ends
// with ">" (trailing spaces ignored); a single-space chunk (keep-alive) is
// dropped. Every chunk (the keep-alive too) sets heardAt. Returns the new heap text (caller frees), or NULL with *error set:
// ERR_TIMEOUT after two quiet waits of g_xmppQuietWaitMs, or the socket error (logged,
// receive-failed hook called). A failure while a send is in progress on the
// other thread is ignored and the wait goes on.
char* XMPPTransportReceive(XMPPTransport* transport, int* error);

// The quiet wait of XMPPTransportReceive (XMPP_QUIET_WAIT_MS; tests may
// shorten it).
extern std::atomic<DWORD> g_xmppQuietWaitMs;

// Sends length bytes (deflated first when compression is active, encrypted
// when TLS is active). Returns the count written (> 0), or after the
// send-failed hook was called -1 (TLS) or the negative code of the plain
// send; the failure is recorded.
int XMPPTransportSend(int length, XMPPTransport* transport, const char* bytes);

// The transport's line number: it changes whenever the socket is closed or
// connected anew (both under the send lock).
long XMPPTransportLine(XMPPTransport* transport);

// XMPPTransportSend, but only on the line numbered line: when the socket has
// been replaced since, nothing is written, no hook is called and
// ERR_BAD_SOCKET is returned (recorded). A text meant for the old line must
// not go out first on a new one, before its resume request.
int XMPPTransportSendOnLine(XMPPTransport* transport, long line, int length, const char* bytes);

// Writes one TLS record of the bytes. Returns the bytes written or the SSPI
// internal-error code (SEC_E_INTERNAL_ERROR, negative).
int XMPPTransportTlsSend(XMPPTransport* transport, const char* bytes, int length);

// Ends TLS and compression, shuts down and closes the socket, clears
// `connected` and makes a fresh socket (5000 ms time-outs). Returns the socket
// error of the close (0 when it closed cleanly). Safe on a closed transport.
int XMPPTransportClose(XMPPTransport* transport);

// TLS handshake on the connected socket (SChannel, server certificate chain and
// host name validated). Returns 1 when TLS became active, else 0 (the socket is
// then back in non-blocking mode).
int XMPPTransportStartTls(XMPPTransport* transport);

// Deletes the security context and frees the credentials (when they exist)
// and clears tlsActive; the caller holds both locks.
void XMPPTransportFreeTls(XMPPTransport* transport);

// deflateInit at level 9 and inflateInit; 1 when both succeed (sends are
// compressed from then on), else 0.
int XMPPTransportStartCompression(XMPPTransport* transport);

// New heap wide text "%d.%d.%d.%d" of the socket's local IPv4 address; an empty
// text when it is unknown. The caller frees it. NULL only on ERR_MEMORY.
wchar_t* XMPPTransportLocalAddress(XMPPTransport* transport);

// Local IPv4 address (network order) and port of the socket; 0 or ERR_SOCKNAME.
int XMPPTransportLocalEndpoint(XMPPTransport* transport, unsigned long* address, int* port);

// Switches the socket to non-blocking (1) or blocking (0) mode.
void XMPPTransportSetNonBlocking(XMPPTransport* transport, int nonBlocking);

#endif
