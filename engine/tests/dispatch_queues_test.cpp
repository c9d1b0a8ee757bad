// The inbound and headline dispatchers with a real hidden main window (under
// Xvfb): records queued before the main window exists or is ready wait, then arrive in
// order as their window messages; headlines take their own queue; signals of
// the own account are dropped. And the per-sender pending-message lists.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>

#include "engine/client_context.h"
#include "engine/dispatch_queues.h"
#include "engine/pending_messages.h"
#include "engine/stanza_records.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "foundation/list.h"
#include "foundation/strings.h"

namespace {

MessageRecord* Message(const char* from, const char* type, const char* body)
{
    MessageRecord* record = (MessageRecord*)calloc(1, sizeof(MessageRecord));
    record->from = StrDup(from);
    record->type = StrDup(type);
    record->body = StrDup(body);
    return record;
}

// The main window, which takes the engine's messages.
class MainWindow : public HiddenMainWindow {
public:
    // Takes the engine's messages that arrived; "kind:from" each, records freed.
    void Drain(std::vector<std::string>* inbound, std::vector<std::string>* headlines)
    {
        MSG msg;
        while (PeekMessageW(&msg, handle(), 0, 0, PM_REMOVE)) {
            switch (msg.message) {
            case WM_IM_MESSAGE:
                inbound->push_back("message:" + std::string(((MessageRecord*)msg.lParam)->from));
                MessageRecordFree((MessageRecord*)msg.lParam);
                break;
            case WM_IM_PRESENCE:
                inbound->push_back("presence:" + std::string(((PresenceRecord*)msg.lParam)->from));
                PresenceRecordFree((PresenceRecord*)msg.lParam);
                break;
            case WM_IM_SENDDATA:
                inbound->push_back("senddata:" + std::string(((SendDataRecord*)msg.lParam)->from));
                SendDataRecordFree((SendDataRecord*)msg.lParam);
                break;
            case WM_IM_HEADLINE:
                headlines->push_back("headline:" + std::string(((MessageRecord*)msg.lParam)->from));
                MessageRecordFree((MessageRecord*)msg.lParam);
                break;
            default:
                DispatchMessageW(&msg);
            }
        }
    }
};

TEST(DispatchQueues, RecordsWaitForTheMainWindowThenArriveInOrder)
{
    ClientContext* context = StanzaTestContext();
    context->uiReady = false;
    g_dispatchUiPollMs = 100; // each quiet stretch below spans several of the dispatchers' looks
    ASSERT_EQ(nullptr, g_mainWindowHandle); // records arrive before any main window exists
    ASSERT_EQ(0, InitDispatchQueues());

    EXPECT_EQ(0, QueueIncomingMessage(Message("a@x", "chat", "one")));
    PresenceRecord* presence = (PresenceRecord*)calloc(1, sizeof(PresenceRecord));
    presence->from = StrDup("b@x");
    EXPECT_EQ(0, QueueIncomingPresence(presence));
    EXPECT_EQ(0, QueueIncomingMessage(Message("news@x", "Headline", "notice")));
    SendDataRecord* own = SendDataRecordNew();
    own->from = StrDup("ALICE@example.com"); // another login of the own account
    EXPECT_EQ(0, QueueIncomingSendData(own));
    SendDataRecord* offer = SendDataRecordNew();
    offer->from = StrDup("c@x");
    offer->result = SEND_DATA_START;
    EXPECT_EQ(0, QueueIncomingSendData(offer));
    EXPECT_EQ(0, QueueIncomingMessage(Message("d@x", NULL, "two")));
    EXPECT_EQ(0, QueueIncomingMessage(NULL));
    Sleep(5 * g_dispatchUiPollMs); // the dispatchers hold them meanwhile

    // Once the main window exists, but before it is ready, nothing is posted.
    MainWindow window;
    ASSERT_NE(nullptr, window.handle());
    std::vector<std::string> inbound, headlines;
    for (int i = 0; i < 10; i++) {
        window.Drain(&inbound, &headlines);
        Sleep(g_dispatchUiPollMs);
    }
    EXPECT_TRUE(inbound.empty());
    EXPECT_TRUE(headlines.empty());

    context->uiReady = true;
    DWORD started = GetTickCount();
    while ((inbound.size() < 4 || headlines.empty()) && GetTickCount() - started < 30000) {
        window.Drain(&inbound, &headlines);
        Sleep(50);
    }
    for (int i = 0; i < 10; i++) { // anything else (the own signal) would arrive meanwhile
        window.Drain(&inbound, &headlines);
        Sleep(50);
    }
    EXPECT_EQ((std::vector<std::string>{"message:a@x", "presence:b@x", "senddata:c@x", "message:d@x"}), inbound);
    EXPECT_EQ(std::vector<std::string>{"headline:news@x"}, headlines);
    context->uiReady = false;
    g_dispatchUiPollMs = DISPATCH_UI_POLL_MS;
}

TEST(PendingMessages, OneListPerSenderInAnyCase)
{
    PendingMapInit(&g_pendingMessages);
    MessageRecord* first = Message("Bob@X/r", "chat", "1");
    MessageRecord* second = Message("bob@x/r", "chat", "2");
    EXPECT_EQ(0, AddPendingMessage("Bob@X", first));
    EXPECT_EQ(0, AddPendingMessage("bob@x", second));
    EXPECT_EQ(0, AddPendingMessage("carol@x", Message("carol@x", "chat", "3")));
    EXPECT_EQ(0, AddPendingMessage(NULL, first)); // nothing stored
    PendingMessageList* bob = FindPendingList("BOB@x");
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ(2, bob->count);
    EXPECT_EQ("Bob@X", std::string(bob->senderJid));
    EXPECT_EQ(3, PendingMessageTotal());

    ListNode* taken = TakePendingMessages("bob@X");
    ASSERT_EQ(2, ListCount(taken));
    EXPECT_EQ(first, taken->value);
    EXPECT_EQ(second, taken->next->value);
    ListFree(taken, MessageRecordFree);
    EXPECT_EQ(0, bob->count);
    EXPECT_EQ(bob, FindPendingList("bob@x")); // entries stay for the run
    EXPECT_EQ(1, PendingMessageTotal());
    EXPECT_EQ(nullptr, TakePendingMessages("nobody@x"));
    EXPECT_EQ(nullptr, FindPendingList(NULL));
}

// The first sender with records, in the order the entries were made; an
// emptied entry is passed over.
TEST(PendingMessages, FirstSenderWithRecords)
{
    PendingMapInit(&g_pendingMessages);
    EXPECT_EQ(nullptr, PendingFirstSender());
    ASSERT_EQ(0, AddPendingMessage("Bob@X", Message("bob@x/r", "chat", "1")));
    ASSERT_EQ(0, AddPendingMessage("carol@x", Message("carol@x/r", "chat", "2")));
    ASSERT_EQ(0, AddPendingMessage("bob@x", Message("bob@x/r", "chat", "3")));
    const char* expected[] = {"Bob@X", "carol@x", NULL};
    for (const char* sender : expected) {
        char* first = PendingFirstSender();
        if (sender == NULL) {
            EXPECT_EQ(nullptr, first);
            break;
        }
        ASSERT_NE(nullptr, first);
        EXPECT_STREQ(sender, first);
        ListFree(TakePendingMessages(first), MessageRecordFree);
        free(first);
    }
    EXPECT_EQ(0, PendingMessageTotal());
}

} // namespace
