// File-transfer channels: the TCP connection that carries a file between two
// clients after the transfer was agreed over XMPP. Opened directly peer to
// peer (the sender connects, the receiver listens) or through a relay server
// from the list the server sends at login; each function returns a connected
// socket after a short handshake that proves both ends mean the same
// transfer. The data phase belongs to the transfer threads.
// Threads: called from the file-transfer threads; the relay list is written
// only during login (receive thread) and read without a lock.
#ifndef VANTRI_ENGINE_TRANSFER_CHANNELS_H
#define VANTRI_ENGINE_TRANSFER_CHANNELS_H

#include <atomic>

struct ListNode;

// Time limits of the handshakes, in seconds.
#define P2P_CONNECT_SECONDS 5
#define P2P_ANSWER_SECONDS 5
#define RELAY_CONNECT_SECONDS 30
// How long the receiver waits for the sender's direct connection before it
// goes to the relay.
#define P2P_ACCEPT_SECONDS 5
// Most bytes read for an id or an answer.
#define P2P_READ_MAX 255

// One relay server.
struct RelayServer {
    char* host;
    int port;
    bool flag;   // read from the list, not used further
};

// The relay servers announced at each login (never emptied); the channels
// always use the first.
extern ListNode* RelayServerList;

// The receiver's direct-connection wait in use (P2P_ACCEPT_SECONDS; tests
// that go through the relay may shorten it).
extern std::atomic<int> g_p2pAcceptSeconds;

// Appends the entries of a "host:port:flag;host:port:flag" text to
// RelayServerList. Entries with another number of parts or an empty part are
// skipped; a host "all" (any case) stands for the XMPP server of this login.
void TransProxyParseList(const char* text);

// Every failure closes what was opened, records its code and returns it (a
// negative ERR_* code; a socket is never negative):
//   ERR_CONNECT          no usable address, no relay, or the connect failed
//   ERR_TIMEOUT          the connect or a wait ran out of time
//   ERR_SOCKET_CREATE    no socket could be made
//   ERR_SOCKET_BIND      the listening port could not be taken
//   ERR_NETWORK, ERR_NET_RECV, ERR_NET_EMPTY
//                        a send or receive failed, or the peer closed
//   ERR_INVALID_MESSAGE  the peer answered something else than expected
//   ERR_MEMORY           out of memory

// Sender side of a direct transfer: connects to the peer (its LAN address and
// port when both sides share one public address, else its public address and
// port), sends the transfer id and expects exactly "ok". Returns the connected
// socket (the caller closes it) or a code above.
int P2PConnectPeer(const char* transferId, int port, const char* peerJid);

// Receiving side: listens on port, accepts one connection, expects exactly the
// transfer id and answers "ok". Returns the connected socket (the caller
// closes it) or a code above.
int P2PAcceptPeer(const char* transferId, int port);
// The same in two steps, so that the peer is told the port only once it
// listens: P2PListen returns the socket listening on port or a code above;
// P2PAcceptOn takes it (closes it in every case) and does the rest.
int P2PListen(int port);
int P2PAcceptOn(int listener, const char* transferId);

// Connects to the first relay and asks it to pair this side (sender or
// receiver) of the transfer; returns the socket (the caller closes it) once
// the relay answered "S", else a code above.
int TransProxy(const char* transferId, int fileSize, bool sender);

#endif
