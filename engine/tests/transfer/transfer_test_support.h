// Shared pieces of the file-transfer tests: a chat window stand-in (a plain
// window that collects what the transfer threads post to it), the relay
// (relay_stand_in.h), and waits on state while the calling thread's
// messages are dispatched (a listening port's through tests/support).
#ifndef VANTRI_ENGINE_TESTS_TRANSFER_SUPPORT_H
#define VANTRI_ENGINE_TESTS_TRANSFER_SUPPORT_H

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/transfer/relay_stand_in.h"
#include "engine/transfer.h"
#include "tests/support/port_wait.h"
#include "tests/support/wait.h"

// One report as the window received it.
struct SeenReport {
    int kind;
    bool incoming;
    std::string transferId;
    long long total;
    int size;
    int state;
    std::string text;
    std::string targetPath;
};

// A chat window stand-in: a real window that keeps the reports and the send
// panels posted to it. Its address is the owner the transfer code is given.
class TestChat {
public:
    TestChat(const std::string& peerJid, const std::string& peerName);
    ~TestChat();
    TransferOwner* chat() { return reinterpret_cast<TransferOwner*>(this); }
    // Reports of kind (any transfer when transferId is empty).
    std::vector<SeenReport> Reports(int kind, const std::string& transferId = "") const;
    bool Has(int kind, const std::string& transferId = "") const { return !Reports(kind, transferId).empty(); }
    std::vector<std::string> sendPanels; // transfer ids of the send panels asked for
    std::vector<SeenReport> reports;
    std::string peerJid;
    std::string peerName;
    bool peerOffline = false;
    HWND window;

    // The owner operations that the tests hand to the transfer code.
    static const TransferOwnerOps Ops;
    static bool Lookup(TransferOwner* owner, TransferChatInfo* info);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};

// Adds jid to the contact store (when missing) with its public address
// (NULL: none, so only the relay reaches it).
void AddRosterPeer(const char* jid, const char* publicAddr);

// A file of size bytes of a repeating pattern that depends on seed.
std::string PatternBytes(size_t size, unsigned seed);

#endif
