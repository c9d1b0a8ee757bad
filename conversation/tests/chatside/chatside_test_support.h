// Shared pieces of the chat-side tests: a chat window stand-in (a real
// window that keeps what panels and hosts send or post to it, and is the
// owner the transfer operations answer for), registry records made for it,
// and a message pump that waits on state.
#ifndef VANTRI_CONVERSATION_TESTS_CHATSIDE_SUPPORT_H
#define VANTRI_CONVERSATION_TESTS_CHATSIDE_SUPPORT_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/tests/transfer/transfer_test_support.h"
#include "engine/transfer.h"
#include "tests/support/wait.h"

// One message the stand-in received.
struct SeenMessage {
    UINT message;
    WPARAM wParam;
    std::string text; // lparam read as a transfer id text (empty for 0)
    LPARAM lParam;
};

class ChatStandIn {
public:
    explicit ChatStandIn(const std::string& peerJid = "bob@vantri.test/Vantri", const std::string& peerName = "bob");
    ~ChatStandIn();
    TransferOwner* chat() { return reinterpret_cast<TransferOwner*>(this); }
    // Messages of number message, in arrival order.
    std::vector<SeenMessage> Seen(UINT message) const;
    std::vector<SeenMessage> seen;
    HWND window;
    std::string peerJid;
    std::string peerName;
    // When set, sees every message first; returning true ends its handling.
    std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)> route;

    // Registry records of this window (removed and freed by the destructor).
    OutgoingTransfer* AddOutgoing(const char* transferId);
    IncomingTransfer* AddIncoming(const char* transferId, const char* fileName, int size);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static bool Lookup(TransferOwner* owner, TransferChatInfo* info);
    static HWND Window(TransferOwner* owner);
    std::vector<OutgoingTransfer*> outgoing_;
    std::vector<IncomingTransfer*> incoming_;
};

// PumpUntil and PumpPending: tests/support/wait.h; WaitListening: the
// transfer tests'.

#endif
