/*
 * sockets.h - thin wrappers over Winsock 2 IPv4 TCP sockets with the time-outs
 * and error conventions the engine's transport and the file transfers rely
 * on: creation with fixed options, connect with a time-out, whole-buffer
 * sends (plain and overlapped with a time-out), overlapped receive with a
 * time-out and an empty-read limit, receive through select, one-byte
 * receive, listening and accepting on several sockets, the local address.
 *
 * A socket is the Winsock handle as an int; -1 means none, and every function
 * given -1 returns ERR_BAD_SOCKET at once (not recorded). Time-outs are in
 * seconds. The functions keep no state between calls; a socket is used by
 * one thread at a time for each direction. Overlapped calls create and close
 * their own event, and no operation is left pending on the caller's buffer
 * when they return. Winsock must have been started (SysInit).
 */
#ifndef VANTRI_FOUNDATION_SOCKETS_H
#define VANTRI_FOUNDATION_SOCKETS_H

#include <winsock2.h>
#include <windows.h>

#define SOCK_INVALID (-1)
/* Bytes SockRecvSelect reads at most (its buffer must hold this many). */
#define SOCK_SELECT_CHUNK 1024
/* Sockets AcceptAny watches at most. */
#define SOCK_ACCEPT_MAX 64

/* The Winsock handle of a socket int (SOCK_INVALID gives INVALID_SOCKET). */
SOCKET SockHandle(int sock);

/*
 * New AF_INET stream socket (overlapped when asked) with SockSetOptions
 * applied. -1 with ERR_SOCKET_CREATE recorded when it cannot be made; -1
 * (socket closed) when the options cannot be set.
 */
int SockCreate(bool overlapped);

/* SO_REUSEADDR on, linger off, SO_KEEPALIVE on. 0, or ERR_SETSOCKOPT
 * (recorded) when SO_REUSEADDR cannot be set; the other two never fail it. */
int SockSetOptions(int sock);

/*
 * Connects sock to address within seconds; the socket is left non-blocking.
 * 0 connected; ERR_TIMEOUT ("connect timeout") when the time expires;
 * ERR_CONNECT (recorded) when the connect completes with an error (a closed
 * port); ERR_CREATE_EVENT; -1 when the connect fails at once (not recorded).
 */
int SockConnectWait(int seconds, int sock, const struct sockaddr_in* address);

/* One plain send of the whole buffer. Returns length, 0 when the socket
 * would block, ERR_NETWORK ("after send") on any other failure. */
int SockSend(int sock, const void* buffer, int length);

/* Plain sends until length bytes went out. Returns length, or the negated
 * Winsock error code of the failing send. */
int SockSendAll(const void* buffer, int sock, int length);

/*
 * Overlapped sends until length bytes went out, waiting up to seconds for
 * each part. Returns length; ERR_TIMEOUT ("wait timeout") when a part was
 * not taken in time; ERR_NETWORK when the send or the wait fails (recorded
 * as ERR_NETWORK "socket error", ERR_TIMEOUT "wait fail" or ERR_TIMEOUT
 * "WSAGetOverlappedResult fail").
 */
int SockSendWait(int sock, const void* buffer, int length, int seconds);

/*
 * Sends the whole buffer on a non-blocking socket (as SockConnectWait and
 * the accepts leave it) with plain sends, each taking what the system has
 * room for; when it has none, waits for room and tries again, until nothing
 * went out for seconds. So the limit holds for the time without progress,
 * however large the buffer, and a large buffer costs few calls. Returns length; ERR_TIMEOUT ("send
 * timeout") when nothing went out for seconds; ERR_NETWORK ("after send")
 * when a send fails; ERR_SELECT when the wait fails (all recorded).
 */
int SockSendWhole(int sock, const void* buffer, int length, int seconds);

/*
 * Overlapped receive of at most length bytes, waiting up to seconds.
 * Returns the bytes received; ERR_NET_RECV on a time-out or a failed
 * receive; ERR_NET_EMPTY when the receive keeps completing empty (the peer
 * has closed); ERR_NETWORK when the receive cannot be started (not recorded)
 * or the network is down (recorded).
 */
int SockRecvWait(int sock, void* buffer, int length, int seconds);

/*
 * Receive of at most length bytes on a non-blocking socket (as
 * SockConnectWait and the accepts leave it): what has already arrived is
 * taken with one plain call; when nothing is there yet, waits as
 * SockRecvWait does. A loop that reads a stream in large blocks spends far
 * fewer calls this way. Returns the bytes received; ERR_NET_EMPTY when the
 * peer has closed; otherwise SockRecvWait's results.
 */
int SockRecvSome(int sock, void* buffer, int length, int seconds);

/*
 * Waits up to 10 s for data, then one receive of at most 1024 bytes into
 * buffer (which must hold 1024). Returns the bytes received; ERR_TIMEOUT
 * ("select timeout"); ERR_SELECT; ERR_NETWORK (recorded) when the peer has
 * closed; -1 when the receive fails (not recorded).
 */
int SockRecvSelect(int sock, void* buffer);

/* SockRecvSelect with a wait of milliseconds instead of 10 s. */
int SockRecvSelectWait(int sock, void* buffer, int milliseconds);

/* 1 when one byte arrived in buffer within 10 s, else 0. */
int SockRecvByte(void* buffer, int sock);

/* select for readability on set (changed to the readable ones) within
 * seconds. Returns their number; ERR_TIMEOUT ("select timeout"); ERR_SELECT. */
int SockSelectRead(fd_set* set, int highest, int seconds);

/*
 * Accepts one connection on the listening socket, waiting up to 5 s. The
 * accepted socket is non-blocking with SockSetOptions applied; address and
 * addressLength (in/out) receive the peer's address when not NULL.
 * Returns it, or -1 (recorded: ERR_CREATE_EVENT, ERR_TIMEOUT "accept
 * timeout", ERR_NETWORK "accept error").
 */
int SockAcceptWait(int listener, struct sockaddr* address, int* addressLength);

/*
 * Makes an overlapped socket listening on port on all interfaces with
 * backlog, stored as sockets[0] with *count 1. 0, ERR_SOCKET_BIND (recorded,
 * socket closed), or SockCreate's code.
 */
int ListenOnPort(int* sockets, int port, int backlog, int* count);

/*
 * Waits up to 5 s for any of the listening sockets (duplicates count once, at
 * most 64) and accepts one connection from each ready one into accepted
 * (room for count sockets), setting *acceptedCount. 0, or the error code of
 * the select (ERR_TIMEOUT, ERR_SELECT).
 */
int AcceptAny(const int* sockets, int count, int* accepted, int* acceptedCount);

/* AcceptAny with a wait of the given seconds instead of 5. */
int AcceptAnyWithin(const int* sockets, int count, int seconds, int* accepted, int* acceptedCount);

/* The socket's local IPv4 address and port. 0, or ERR_SOCKNAME (recorded). */
int SockLocalAddr(struct sockaddr_in* address, int sock);

/* New Winsock event, or WSA_INVALID_EVENT with ERR_CREATE_EVENT recorded. */
WSAEVENT SockNewEvent(void);

/* Closes a socket; -1 is ignored. */
void SockClose(int sock);

#endif
