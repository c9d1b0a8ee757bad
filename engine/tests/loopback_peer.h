// A test peer on 127.0.0.1: listens on a free port, accepts one client and
// sends or receives raw bytes with plain blocking Winsock calls.
#ifndef VANTRI_ENGINE_TESTS_LOOPBACK_PEER_H
#define VANTRI_ENGINE_TESTS_LOOPBACK_PEER_H

#include <winsock2.h>

#include <string>

class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    int port() const { return port_; }
    // Accepts the client (waits up to 60 s); false when none came.
    bool Accept();
    void Send(const std::string& bytes);
    // Exactly count bytes (fewer when the client closes first).
    std::string ReceiveBytes(size_t count);
    // Whatever one receive returns (empty when closed).
    std::string ReceiveSome();
    // Closes the client connection in order, or with a reset.
    void CloseClient();
    void ResetClient();
    SOCKET client() const { return client_; }
    // A port on 127.0.0.1 where nothing listens.
    static int UnusedPort();

private:
    SOCKET listener_;
    SOCKET client_;
    int port_;
};

#endif
