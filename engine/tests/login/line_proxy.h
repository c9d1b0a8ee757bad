// A TCP relay on 127.0.0.1 between a client and the scripted server whose
// lines can go silent: a line dies without a word (a Wi-Fi change, a NAT that
// forgot it, a laptop that slept) when every byte sent either way is dropped
// and nothing is closed. It can also refuse lines as a proxy in front of a
// server that is down does: it accepts each and closes it at once. The tests point the client at the relay's port.
// One thread relays every line; the controlling thread calls the rest.
#ifndef VANTRI_ENGINE_TESTS_LOGIN_LINE_PROXY_H
#define VANTRI_ENGINE_TESTS_LOGIN_LINE_PROXY_H

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class LineProxy {
public:
    LineProxy() = default;
    ~LineProxy() { Stop(); }
    LineProxy(const LineProxy&) = delete;
    LineProxy& operator=(const LineProxy&) = delete;

    // Listens on a port of the system's choice and relays each accepted line
    // to 127.0.0.1:targetPort. false when it could not listen.
    bool Start(int targetPort);
    int port() const { return port_; }

    // From now on the lines open now carry nothing either way (what arrives
    // is read and dropped; nothing is closed). With newLinesToo, lines
    // accepted later are silent from the start too (never relayed). Returns
    // once the relay has applied it: nothing written after it passes.
    void Silence(bool newLinesToo);
    // Lines accepted from now on are relayed again. The relay's side of the
    // silent lines toward the server is closed (the server, which has been
    // writing into them, sees them end as a dead line ends at last); their
    // client side stays silent until the client closes it.
    void Heal();

    // From now on (refusing) the lines open now are closed and every line
    // accepted later is closed at once, before anything is read from it; or
    // (not refusing) lines accepted from now on are relayed again. Returns
    // once the relay has closed the open lines.
    void Refuse(bool refusing);

    // Lines accepted so far, and the GetTickCount of the last acceptance.
    int Accepted() const { return accepted_; }
    DWORD LastAcceptedAt() const { return lastAcceptedAt_; }
    // The GetTickCount of every acceptance so far, in order.
    std::vector<DWORD> AcceptedAt();

    void Stop();

private:
    struct Line {
        SOCKET client;
        SOCKET server;   // INVALID_SOCKET when never or no longer connected
        bool silent;
    };
    static DWORD WINAPI Run(void* self);
    void Loop();
    void Accept();
    // Moves what is readable on from to to (or drops it when silent); false
    // when from has ended.
    bool Pass(SOCKET from, SOCKET to, bool silent);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    int targetPort_ = 0;
    HANDLE thread_ = NULL;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> silenceNew_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<int> accepted_{0};
    std::atomic<DWORD> lastAcceptedAt_{0};
    std::mutex lock_;   // lines_ and the commands below
    std::condition_variable applied_;   // the loop has applied the commands
    std::vector<Line> lines_;
    bool silenceAll_ = false;   // a Silence not yet applied by the loop
    bool heal_ = false;         // a Heal not yet applied by the loop
    bool closeAll_ = false;     // a Refuse not yet applied by the loop
    std::vector<DWORD> acceptedAt_;
};

#endif
