/*
 * socket_accept.cpp - listening on a port and accepting connections on one
 * or several listening sockets, each wait limited to 5 s (AcceptAnyWithin:
 * the caller's limit).
 *
 * Used by the receiving side of a direct file transfer (its transfer
 * thread). No state is kept between calls.
 */
#include "foundation/sockets.h"

#include "foundation/thread_error.h"

int SockAcceptWait(int listener, struct sockaddr* address, int* addressLength)
{
    if (listener == SOCK_INVALID) return ERR_BAD_SOCKET;
    SOCKET l = SockHandle(listener);
    WSAEVENT event = SockNewEvent();
    if (event == WSA_INVALID_EVENT) return SOCK_INVALID;
    /* the event is selected before the first accept: it makes the listener
     * non-blocking, so an accept with nothing pending cannot hang */
    WSAEventSelect(l, event, FD_ACCEPT);
    SOCKET s = accept(l, address, addressLength);
    if (s == INVALID_SOCKET && WSAGetLastError() == WSAEWOULDBLOCK) {
        if (WSAWaitForMultipleEvents(1, &event, FALSE, 5000, FALSE) == WSA_WAIT_EVENT_0)
            s = accept(l, address, addressLength);
        else
            SetError(ERR_TIMEOUT, "accept timeout");
    }
    WSAEventSelect(l, NULL, 0);
    WSACloseEvent(event);
    if (s == INVALID_SOCKET) return SOCK_INVALID;

    /* the accepted socket inherits the listener's event selection: drop it,
     * then make it non-blocking */
    int sock = (int)(INT_PTR)s;
    u_long nonBlocking = 1;
    if (WSAEventSelect(s, NULL, 0) != 0 || ioctlsocket(s, FIONBIO, &nonBlocking) != 0 || SockSetOptions(sock) != 0) {
        closesocket(s);
        SetError(ERR_NETWORK, "accept error");
        return SOCK_INVALID;
    }
    return sock;
}

int ListenOnPort(int* sockets, int port, int backlog, int* count)
{
    int sock = SockCreate(true);
    if (sock == SOCK_INVALID) {
        ThreadError* record = GetThreadError();
        return record != NULL && record->code < 0 ? record->code : ERR_SOCKET_CREATE;
    }
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons((u_short)port);
    SOCKET s = SockHandle(sock);
    if (bind(s, (struct sockaddr*)&address, sizeof(address)) != 0 || listen(s, backlog) != 0) {
        SetError(ERR_SOCKET_BIND, NULL);
        closesocket(s);
        return ERR_SOCKET_BIND;
    }
    sockets[0] = sock;
    *count = 1;
    return 0;
}

int AcceptAny(const int* sockets, int count, int* accepted, int* acceptedCount)
{
    return AcceptAnyWithin(sockets, count, 5, accepted, acceptedCount);
}

int AcceptAnyWithin(const int* sockets, int count, int seconds, int* accepted, int* acceptedCount)
{
    *acceptedCount = 0;
    int distinct[SOCK_ACCEPT_MAX];
    int distinctCount = 0;
    int highest = 0;
    fd_set set;
    FD_ZERO(&set);
    for (int i = 0; i < count && distinctCount < SOCK_ACCEPT_MAX; i++) {
        if (sockets[i] == SOCK_INVALID) return ERR_BAD_SOCKET;
        bool seen = false;
        for (int j = 0; j < distinctCount && !seen; j++) seen = distinct[j] == sockets[i];
        if (seen) continue;
        distinct[distinctCount++] = sockets[i];
        FD_SET(SockHandle(sockets[i]), &set);
        if (sockets[i] > highest) highest = sockets[i];
    }
    int ready = SockSelectRead(&set, highest, seconds);
    if (ready < 0) return ready;
    /* one connection from each ready socket, each socket once */
    for (int i = 0; i < distinctCount; i++) {
        if (!FD_ISSET(SockHandle(distinct[i]), &set)) continue;
        int sock = SockAcceptWait(distinct[i], NULL, NULL);
        if (sock >= 0) accepted[(*acceptedCount)++] = sock;
    }
    return 0;
}
