// The tests' file-transfer relay on 127.0.0.1, as the relay channel's
// handshake expects one: each side sends one request line
// "<jid>@@<transfer id>*<n>&<size>%S" (the sender) or "...%R" (the
// receiver); a sender and a receiver that name the same transfer id are
// paired, both get the byte "S", and from then on the bytes pass both ways
// until each side has closed. Any number of transfers, one after the other
// or at once; a side whose partner never comes waits until the relay ends.
#ifndef VANTRI_ENGINE_TESTS_RELAY_STAND_IN_H
#define VANTRI_ENGINE_TESTS_RELAY_STAND_IN_H

#include <winsock2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Makes the relay on 127.0.0.1:port the only (so the first) entry of
// RelayServerList.
void BecomeFirstRelayAt(int port);

class RelayStandIn {
public:
    // Listens on 127.0.0.1:port, or on a port the system picks when port is
    // 0; Listening() tells whether that worked.
    explicit RelayStandIn(int port = 0);
    // Stops: closes the listener and every side, joins its threads.
    ~RelayStandIn();
    int port() const { return port_; }
    bool Listening() const { return port_ != 0; }
    // Makes this relay the only (so the first) entry of RelayServerList.
    void BecomeFirstRelay();
    // The request lines of the paired sides, in pairing order, each pair's
    // sender first.
    std::vector<std::string> Lines() const;
    // Pairs whose bytes stopped flowing both ways (both sides closed).
    int Finished() const { return finished_; }
    std::atomic<long long> passed{0}; // bytes copied from senders to receivers

private:
    void AcceptSides();
    void Serve(SOCKET side);
    void Pass(SOCKET sender, SOCKET receiver);
    void CloseSide(SOCKET side);

    SOCKET listener_;
    int port_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> finished_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    // Sides waiting for their partner: transfer id + role ('S'/'R') -> side.
    std::map<std::string, std::pair<SOCKET, std::string>> waiting_;
    std::set<SOCKET> open_;
    std::vector<std::thread> sideThreads_;
    std::thread acceptThread_;
};

#endif
