// A chat window's transfer side in real windows, for the chat-side tests and
// the transfer benchmark: a chat stand-in window with a real conversation
// view and panel host, and its CChatTransfers fed by the window's messages.
// What the transfer side asks of the window (headers, notices, tabs) is
// recorded as text.
#ifndef VANTRI_CONVERSATION_TESTS_CHATSIDE_TRANSFER_RIG_H
#define VANTRI_CONVERSATION_TESTS_CHATSIDE_TRANSFER_RIG_H

#include <string>
#include <vector>

#include "conversation/chat_transfers.h"
#include "conversation/ole_rich_edit.h"
#include "conversation/tests/chatside/chatside_test_support.h"
#include "conversation/transfer_panels.h"

// The calls the transfer side makes of its chat window, recorded; the view
// and the panel host are real.
class ViewStandIn : public ChatTransferView {
public:
    HWND TransferWindow() override { return window; }
    CSendFileCtrl* TransferList() override { return &host; }
    COleRichEditCtrl* ConversationView() override { return &view; }
    void AppendTransferNotice(const char* text) override { calls.push_back("notice:" + std::string(text)); }
    void AppendOwnHeader() override { calls.push_back("own header"); }
    void AppendPeerHeader() override { calls.push_back("peer header"); }
    void AppendOwnBody(const char* text) override { calls.push_back("body:" + std::string(text)); }
    void ShowTransferTab() override { calls.push_back("transfer tab"); }
    void ShowHistoryTab() override { calls.push_back("history tab"); }
    // True when call was made.
    bool Called(const std::string& call) const;
    HWND window = NULL;
    CSendFileCtrl host;
    COleRichEditCtrl view;
    std::vector<std::string> calls;
};

// One chat window's transfer side at screen x (300 x 260 pixels).
struct Rig {
    Rig(const std::string& peerJid, const std::string& peerName, int x);
    ~Rig();
    // The conversation view's text.
    std::wstring ViewText();
    // A peer's signal of kind result about transferId as the main window
    // hands it on (fileName GBK, for offers); the handler's result.
    int Signal(int result, const char* transferId, const std::string& fileName = "", int size = 0, int port = 0);

    ChatStandIn chat;
    CWnd parent;
    ViewStandIn stand;
    CChatTransfers* transfers = nullptr;
    bool ok = false; // the view and the host were created
};

// Presses a panel's button as a click would.
void PressPanelButton(CChildWindow* panel, int id);

#endif
