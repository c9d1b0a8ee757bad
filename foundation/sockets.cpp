/*
 * sockets.cpp - socket creation, connect with a time-out, sends and receives.
 *
 * Used by the engine's transport (send thread and connection thread on one
 * socket), the session resume and the file-transfer threads. No state is
 * kept between calls. Overlapped calls wait on their own event and, when
 * they give up, cancel the operation and wait for it to finish, so the
 * caller's buffer is never written after they return.
 */
#include "foundation/sockets.h"

#include "foundation/thread_error.h"

/* Milliseconds of a wait of seconds; a negative value waits without limit. */
static DWORD WaitMs(int seconds)
{
    // A limit of 5 becomes 5000 ms. Any negative limit becomes WSA_INFINITE, which SockSendWhole
    // also uses as a stall limit that in practice never expires.
    return seconds < 0 ? WSA_INFINITE : (DWORD)seconds * 1000;
}

/* Cancels an overlapped operation and waits until it has finished. Returns
 * the bytes it transferred before it ended (0 when cancelled or failed). */
static DWORD CancelOverlapped(SOCKET s, WSAOVERLAPPED* overlapped)
{
    // Cancels only this operation, and the blocking WSAGetOverlappedResult then waits for it to
    // complete, so the system is done with the caller's buffer and OVERLAPPED before return. An
    // operation that completed before the cancel still reports its bytes; a cancelled or failed
    // one gives FALSE and so 0.
    CancelIoEx((HANDLE)s, overlapped);
    DWORD bytes = 0;
    DWORD flags = 0;
    if (!WSAGetOverlappedResult(s, overlapped, &bytes, TRUE, &flags)) return 0;
    return bytes;
}

/* Waits for an overlapped operation's event; completion routines that run
 * during the alertable wait do not end it. */
static DWORD WaitEvent(WSAEVENT event, int seconds)
{
    DWORD result;
    do {
        // The wait is alertable: each time a completion routine runs it returns
        // WSA_WAIT_IO_COMPLETION, and the loop waits again with the full limit, so the total wait
        // can exceed it.
        result = WSAWaitForMultipleEvents(1, &event, FALSE, WaitMs(seconds), TRUE);
    } while (result == WSA_WAIT_IO_COMPLETION);
    return result;
}

WSAEVENT SockNewEvent(void)
{
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT) SetError(ERR_CREATE_EVENT, NULL);
    return event;
}

SOCKET SockHandle(int sock)
{
    return sock == SOCK_INVALID ? INVALID_SOCKET : (SOCKET)(INT_PTR)sock;
}

void SockClose(int sock)
{
    if (sock != SOCK_INVALID) closesocket(SockHandle(sock));
}

int SockSetOptions(int sock)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    BOOL on = TRUE;
    // Only this option is required: its failure fails the call, while the linger and keep-alive
    // settings below are best effort and their results are ignored.
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, (const char*)&on, sizeof(on)) != 0) {
        SetError(ERR_SETSOCKOPT, NULL);
        return ERR_SETSOCKOPT;
    }
    // Linger off: closesocket returns at once and the system closes the connection gracefully in
    // the background.
    struct linger noLinger = {0, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, (const char*)&noLinger, sizeof(noLinger));
    setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, (const char*)&on, sizeof(on));
    return 0;
}

int SockCreate(bool overlapped)
{
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, NULL, 0, overlapped ? WSA_FLAG_OVERLAPPED : 0);
    if (s == INVALID_SOCKET) {
        SetError(ERR_SOCKET_CREATE, NULL);
        return SOCK_INVALID;
    }
    int sock = (int)(INT_PTR)s;
    // SockSetOptions has already set the error record; the new socket is closed so that a failed
    // create leaks no handle.
    if (SockSetOptions(sock) != 0) {
        closesocket(s);
        return SOCK_INVALID;
    }
    return sock;
}

int SockConnectWait(int seconds, int sock, const struct sockaddr_in* address)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    WSAEVENT event = SockNewEvent();
    if (event == WSA_INVALID_EVENT) return ERR_CREATE_EVENT;
    int result = 0;
    /* selecting the event also makes the socket non-blocking */
    WSAEventSelect(s, event, FD_CONNECT);
    if (connect(s, (const struct sockaddr*)address, sizeof(*address)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            result = -1;
        } else if (WaitEvent(event, seconds) != WSA_WAIT_EVENT_0) {
            SetError(ERR_TIMEOUT, "connect timeout");
            result = ERR_TIMEOUT;
        } else {
            WSANETWORKEVENTS events;
            // The event signals both success and failure of the connect, so the FD_CONNECT error
            // code decides. A refused connection, for example, arrives here as a signalled event
            // with a non-zero code.
            if (WSAEnumNetworkEvents(s, event, &events) != 0 ||
                ((events.lNetworkEvents & FD_CONNECT) && events.iErrorCode[FD_CONNECT_BIT] != 0)) {
                SetError(ERR_CONNECT, NULL);
                result = ERR_CONNECT;
            }
        }
    }
    // Clearing the selection before closing the event leaves the socket non-blocking, which is why
    // the plain send and recv calls below handle WSAEWOULDBLOCK.
    WSAEventSelect(s, NULL, 0);
    WSACloseEvent(event);
    return result;
}

int SockSend(int sock, const void* buffer, int length)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    int sent = send(SockHandle(sock), (const char*)buffer, length, 0);
    if (sent == SOCKET_ERROR) {
        // A full send buffer on a non-blocking socket is reported as 0 bytes sent, not as an
        // error, so 0 means try later and a negative value means failure.
        if (WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        SetError(ERR_NETWORK, "after send");
        return ERR_NETWORK;
    }
    return sent;
}

int SockSendAll(const void* buffer, int sock, int length)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    const char* bytes = (const char*)buffer;
    int total = 0;
    while (total < length) {
        int sent = send(SockHandle(sock), bytes + total, length - total, 0);
        // Returns the negated Winsock code, e.g. -10054 for a reset connection; bytes already sent
        // in earlier passes are not reported.
        if (sent == SOCKET_ERROR) return -WSAGetLastError();
        total += sent;
    }
    return length;
}

int SockSendWait(int sock, const void* buffer, int length, int seconds)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    WSAEVENT event = SockNewEvent();
    if (event == WSA_INVALID_EVENT) return ERR_CREATE_EVENT;
    const char* bytes = (const char*)buffer;
    int total = 0;
    int result = 0;
    // Each pass issues one overlapped WSASend for the bytes still unsent and gets its own limit,
    // so a slow peer that keeps taking parts never times out.
    while (total < length) {
        WSAOVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        WSABUF part;
        part.len = (ULONG)(length - total);
        part.buf = (char*)bytes + total;
        DWORD sent = 0;
        // Immediate success and WSA_IO_PENDING both end with the event signalled, so both go on to
        // the same wait.
        if (WSASend(s, &part, 1, &sent, 0, &overlapped, NULL) != 0 && WSAGetLastError() != WSA_IO_PENDING) {
            SetError(ERR_NETWORK, "socket error");
            result = ERR_NETWORK;
            break;
        }
        DWORD wait = WaitEvent(event, seconds);
        if (wait == WSA_WAIT_TIMEOUT) {
            CancelOverlapped(s, &overlapped);
            SetError(ERR_TIMEOUT, "wait timeout");
            result = ERR_TIMEOUT;
            break;
        }
        if (wait != WSA_WAIT_EVENT_0) {
            CancelOverlapped(s, &overlapped);
            SetError(ERR_TIMEOUT, "wait fail");
            result = ERR_NETWORK;
            break;
        }
        DWORD flags = 0;
        if (!WSAGetOverlappedResult(s, &overlapped, &sent, FALSE, &flags)) {
            CancelOverlapped(s, &overlapped);
            SetError(ERR_TIMEOUT, "WSAGetOverlappedResult fail");
            result = ERR_NETWORK;
            break;
        }
        total += (int)sent;
        // WSACreateEvent makes a manual-reset event; without this reset the next pass's wait would
        // return at once.
        WSAResetEvent(event);
    }
    WSACloseEvent(event);
    // Bytes sent before a failure are dropped: the caller gets only the error code.
    return result < 0 ? result : total;
}

int SockRecvWait(int sock, void* buffer, int length, int seconds)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    WSAEVENT event = SockNewEvent();
    if (event == WSA_INVALID_EVENT) return ERR_CREATE_EVENT;
    // Counts the passes of this call; a receive that completes with 0 bytes, as a graceful close
    // does, only moves the count on.
    int empty = 0;
    int result;
    for (;;) {
        WSAOVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        WSABUF part;
        part.len = (ULONG)length;
        part.buf = (char*)buffer;
        DWORD received = 0;
        DWORD flags = 0;
        bool pending = false;
        if (WSARecv(s, &part, 1, &received, &flags, &overlapped, NULL) != 0) {
            if (WSAGetLastError() != WSA_IO_PENDING) {
                result = ERR_NETWORK;
                break;
            }
            pending = true;
        } else if (received > 0) {
            result = (int)received;
            break;
        }
        /* the fourth receive of this call without data at once: the peer has closed */
        if (++empty > 3) {
            // A pending receive is cancelled first; bytes it took before the cancel are still
            // returned, and only a count of none gives ERR_NET_EMPTY.
            result = pending ? (int)CancelOverlapped(s, &overlapped) : 0;
            if (result == 0) result = ERR_NET_EMPTY;
            break;
        }
        DWORD wait = WaitEvent(event, seconds);
        // Any result but the event itself, a timeout or a failed wait, ends the call.
        if (wait == WSA_WAIT_TIMEOUT || wait != WSA_WAIT_EVENT_0) {
            /* bytes that arrived while cancelling are still handed over */
            result = (int)CancelOverlapped(s, &overlapped);
            if (result > 0) break;
            if (wait == WSA_WAIT_TIMEOUT) {
                result = ERR_NET_RECV;
            } else {
                SetError(ERR_NETWORK, "WSAWaitForMultipleEvents failed");
                result = ERR_NETWORK;
            }
            break;
        }
        // A failed receive is also cancelled so that the buffer is free on return; only a
        // network-down error sets the error record.
        if (!WSAGetOverlappedResult(s, &overlapped, &received, FALSE, &flags)) {
            int error = WSAGetLastError();
            CancelOverlapped(s, &overlapped);
            if (error == WSAENETDOWN) {
                SetError(ERR_NETWORK, "WSAGetOverlappedResult network shutdown");
                result = ERR_NETWORK;
            } else {
                result = ERR_NET_RECV;
            }
            break;
        }
        if (received > 0) {
            result = (int)received;
            break;
        }
        // Rearms the manual-reset event before the next pass, which offers the whole buffer again
        // from its start.
        WSAResetEvent(event);
    }
    WSACloseEvent(event);
    return result;
}

/* How long SockSendWhole waits for room before it tries again: the system
 * reports room only once much of its buffer is free, but takes smaller
 * parts before that. */
#define SEND_WHOLE_STEP_MS 100

int SockSendWhole(int sock, const void* buffer, int length, int seconds)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    const char* bytes = (const char*)buffer;
    int total = 0;
    // The limit counts from the last part the system took, not from the start. With seconds 5, a
    // large buffer that drains steadily never times out, but five seconds without progress do.
    DWORD progressed = GetTickCount();
    while (total < length) {
        int sent = send(s, bytes + total, length - total, 0);
        if (sent > 0) {
            total += sent;
            progressed = GetTickCount();
            continue;
        }
        if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            SetError(ERR_NETWORK, "after send");
            return ERR_NETWORK;
        }
        if (GetTickCount() - progressed >= WaitMs(seconds)) {
            SetError(ERR_TIMEOUT, "send timeout");
            return ERR_TIMEOUT;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        struct timeval step = {0, SEND_WHOLE_STEP_MS * 1000};
        // Waits at most SEND_WHOLE_STEP_MS for room; a timeout here returns 0 and the loop simply
        // tries send again.
        if (select(0, NULL, &set, NULL, &step) == SOCKET_ERROR) {
            SetError(ERR_SELECT, NULL);
            return ERR_SELECT;
        }
    }
    return length;
}

int SockRecvSome(int sock, void* buffer, int length, int seconds)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    int received = recv(SockHandle(sock), (char*)buffer, length, 0);
    if (received > 0) return received;
    // A 0 return with a non-empty buffer is a graceful close; a zero-length receive goes on to the
    // overlapped path.
    if (received == 0 && length > 0) return ERR_NET_EMPTY;
    /* would block (or failed): the overlapped receive waits, or reports it */
    return SockRecvWait(sock, buffer, length, seconds);
}

/* SockSelectRead with the wait in milliseconds. */
static int SelectReadMs(fd_set* set, int highest, int milliseconds)
{
    struct timeval limit;
    // 2500 ms, for example, becomes 2 s and 500000 microseconds.
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    int ready = select(highest + 1, set, NULL, NULL, &limit);
    if (ready == 0) {
        SetError(ERR_TIMEOUT, "select timeout");
        return ERR_TIMEOUT;
    }
    if (ready == SOCKET_ERROR) {
        SetError(ERR_SELECT, NULL);
        return ERR_SELECT;
    }
    return ready;
}

int SockSelectRead(fd_set* set, int highest, int seconds)
{
    return SelectReadMs(set, highest, seconds * 1000);
}

int SockRecvSelect(int sock, void* buffer)
{
    return SockRecvSelectWait(sock, buffer, 10000);
}

int SockRecvSelectWait(int sock, void* buffer, int milliseconds)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    int ready = SelectReadMs(&set, sock, milliseconds);
    if (ready < 0) return ready;
    // Reads up to SOCK_SELECT_CHUNK bytes whatever the caller's buffer is, so the buffer must hold
    // that many.
    int received = recv(s, (char*)buffer, SOCK_SELECT_CHUNK, 0);
    if (received == 0) {
        SetError(ERR_NETWORK, NULL);
        return ERR_NETWORK;
    }
    // A closed connection sets ERR_NETWORK, but a failed recv returns -1 without setting the
    // record.
    return received == SOCKET_ERROR ? -1 : received;
}

int SockRecvByte(void* buffer, int sock)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET s = SockHandle(sock);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    struct timeval limit = {10, 0};
    // Timeout, failure and a closed peer all give 0, so the caller can tell only whether one byte
    // came.
    if (select(sock + 1, &set, NULL, NULL, &limit) != 1) return 0;
    return recv(s, (char*)buffer, 1, 0) == 1 ? 1 : 0;
}

int SockLocalAddr(struct sockaddr_in* address, int sock)
{
    if (sock == SOCK_INVALID) return ERR_BAD_SOCKET;
    // getsockname takes the size as an in-out int; a return of 0 means address holds the bound
    // local address and port.
    int size = sizeof(*address);
    if (getsockname(SockHandle(sock), (struct sockaddr*)address, &size) != 0) {
        SetError(ERR_SOCKNAME, NULL);
        return ERR_SOCKNAME;
    }
    return 0;
}

// This file's own macros end here (sources may be compiled in batches).
#undef SEND_WHOLE_STEP_MS
