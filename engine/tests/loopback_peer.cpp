// The loopback test peer.
#include "engine/tests/loopback_peer.h"

#include <string.h>

static SOCKET ListenLocal(int* port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    // Port 0 asks the stack for any free ephemeral port; the real number is only known after bind.
    address.sin_port = 0;
    bind(s, (sockaddr*)&address, sizeof(address));
    listen(s, 4);
    int size = sizeof(address);
    // Reads the bound address back, since sin_port still holds 0 until getsockname fills in the
    // chosen port.
    getsockname(s, (sockaddr*)&address, &size);
    *port = ntohs(address.sin_port);
    return s;
}

// The listener exists as soon as the peer is built, so port() is valid before any client connects;
// client_ stays INVALID_SOCKET until Accept succeeds.
LoopbackPeer::LoopbackPeer() : client_(INVALID_SOCKET) { listener_ = ListenLocal(&port_); }

LoopbackPeer::~LoopbackPeer()
{
    if (client_ != INVALID_SOCKET)
        closesocket(client_);
    closesocket(listener_);
}

bool LoopbackPeer::Accept()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval limit = {60, 0}; // an upper bound: a busy machine may take seconds to connect
    // Winsock ignores the first argument of select; a result other than 1 means the wait timed out
    // or failed.
    if (select(0, &readable, NULL, NULL, &limit) != 1)
        return false;
    client_ = accept(listener_, NULL, NULL);
    if (client_ == INVALID_SOCKET)
        return false;
    BOOL on = TRUE;
    // Disables Nagle so small test writes leave at once instead of being held back for coalescing.
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof(on));
    return true;
}

void LoopbackPeer::Send(const std::string& bytes)
{
    size_t done = 0;
    // send may accept fewer bytes than asked, so the loop resends the rest until everything is
    // written or a send fails.
    while (done < bytes.size()) {
        int sent = send(client_, bytes.data() + done, (int)(bytes.size() - done), 0);
        if (sent <= 0)
            return;
        done += sent;
    }
}

std::string LoopbackPeer::ReceiveBytes(size_t count)
{
    std::string bytes;
    bytes.reserve(count);
    char buffer[65536];
    while (bytes.size() < count) {
        size_t want = count - bytes.size();
        // Each recv is capped at the smaller of what is still missing and the buffer size, so it
        // never reads past count.
        int received = recv(client_, buffer, (int)(want < sizeof(buffer) ? want : sizeof(buffer)), 0);
        if (received <= 0)
            break;
        bytes.append(buffer, received);
    }
    return bytes;
}

std::string LoopbackPeer::ReceiveSome()
{
    char buffer[65536];
    int received = recv(client_, buffer, sizeof(buffer), 0);
    return received > 0 ? std::string(buffer, received) : std::string();
}

void LoopbackPeer::CloseClient()
{
    if (client_ == INVALID_SOCKET)
        return;
    // Shutting both directions first ends the connection in order, with a FIN, before the handle
    // is released.
    shutdown(client_, SD_BOTH);
    closesocket(client_);
    client_ = INVALID_SOCKET;
}

void LoopbackPeer::ResetClient()
{
    if (client_ == INVALID_SOCKET)
        return;
    // A linger that is on with a zero timeout makes closesocket abort the connection with a reset
    // instead of a FIN.
    linger hard = {1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, (const char*)&hard, sizeof(hard));
    closesocket(client_);
    client_ = INVALID_SOCKET;
}

// The listener is closed at once, so nothing listens on the returned port when the caller uses it.
int LoopbackPeer::UnusedPort()
{
    int port = 0;
    SOCKET s = ListenLocal(&port);
    closesocket(s);
    return port;
}
