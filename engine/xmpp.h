// The XMPP client object embedded first in the ClientContext, and its single
// XMPPConnection: the server address, the send queue's counters with its send
// thread, the inbound stream splitter and the socket transport. The records are
// laid out here; the operations (XMPP:: methods, XMPPConnection* functions) are
// written by the connection code. The connection thread, the send thread and
// the UI thread all touch these fields; the flags, the count and the
// transport pointer are atomics.
#ifndef VANTRI_ENGINE_XMPP_H
#define VANTRI_ENGINE_XMPP_H

#include <windows.h>
#include <oleauto.h>

#include <atomic>

#include "engine/xmpp_transport.h"

struct XMPPStreamSplitter;

struct XMPPConnection {
    std::atomic<LONG> queuedCount;               // texts waiting in the send queue
    std::atomic<bool> queueOpen;                 // the stream is up and the send queue accepts texts
    std::atomic<XMPPTransport*> activeTransport; // the transport below once connected (remembered by the connect)
    HANDLE sendEvent;                            // manual-reset event of the send queue
    HANDLE sendThread;                           // the one send thread
    XMPPStreamSplitter* splitter;                // inbound stream splitter, made by XMPPConnectionInit, never freed
    wchar_t* serverName;                         // as given to XMPP::Connect (heap copy)
    int port;
    bool tlsAtOnce;
    std::atomic<bool> tlsRequested;         // set by XMPP::RequestTls, taken by the connection thread
    std::atomic<bool> compressionRequested; // set by XMPP::RequestCompression
    std::atomic<bool> stopped;              // no connection thread runs (initially true)
    std::atomic<bool> ended;                // the last connection thread has finished
    XMPPTransport transport;                // the one transport of the process
    std::atomic<bool> connected;            // outcome of the thread's first connect attempt
    std::atomic<bool> sessionLoggedIn;      // the session of the known session id was logged in (or resumed):
                                            // only such a session is resumed; cleared with the session id
    std::atomic<bool> lineLoggedIn;         // the present line carries a logged-in session (cleared by each
                                            // connect attempt): a line that fails before is a failed attempt
    bool pingUnanswered;                    // a keep-alive ping went out and nothing came since (connection thread)
    DWORD pingSentAt;                       // GetTickCount when that ping was queued
};

// The XMPP client. 17 virtual operations, each returning 0. Only Connect and
// Disconnect have callers in the client.
class XMPP {
public:
    XMPP();  // XMPPConnectionInit on the embedded connection
    // Copies the server name and calls XMPPConnectionStart.
    virtual int Connect(const wchar_t* server, int port, bool tlsAtOnce);
    // XMPPConnectionClose.
    virtual int Disconnect();
    // Sets the connection's TLS request flag.
    virtual int RequestTls();
    // Sets the connection's compression request flag.
    virtual int RequestCompression();
    // The transport's local address as a new system string (BSTR) in *address.
    virtual int GetLocalAddress(BSTR* address);
    virtual int Reserved1(void* argument);
    virtual int Reserved2(void* argument);
    virtual int Reserved3(void* argument);
    virtual int Reserved4(void* argument);
    virtual int Reserved5(void* argument);
    virtual int Reserved6(void* argument);
    virtual int Reserved7(void* argument);
    virtual int Reserved8(void* argument);
    virtual int Reserved9(void* argument);
    virtual int Reserved10(void* argument);
    virtual int Reserved11(void* argument);
    virtual int Reserved12(void* argument);

    XMPPConnection connection;
};

#endif
