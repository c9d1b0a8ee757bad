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
#include "tests/support/wait.h"

namespace {

MessageRecord* Message(const char* from, const char* type, const char* body)
{
    MessageRecord* record = (MessageRecord*)calloc(1, sizeof(MessageRecord));
    record->from = StrDup(from);
    record->type = StrDup(type);
    record->body = StrDup(body);
    return record;
}

// The main window, which takes the engine's messages: each arrives as
// "kind:from" in inbound or headlines, its record freed.
class MainWindow : public HiddenMainWindow {
public:
    std::vector<std::string> inbound, headlines;

protected:
    bool Take(UINT message, WPARAM, LPARAM lParam) override
    {
        switch (message) {
        case WM_IM_MESSAGE:
            inbound.push_back("message:" + std::string(((MessageRecord*)lParam)->from));
            MessageRecordFree((MessageRecord*)lParam);
            return true;
        case WM_IM_PRESENCE:
            inbound.push_back("presence:" + std::string(((PresenceRecord*)lParam)->from));
            PresenceRecordFree((PresenceRecord*)lParam);
            return true;
        case WM_IM_SENDDATA:
            inbound.push_back("senddata:" + std::string(((SendDataRecord*)lParam)->from));
            SendDataRecordFree((SendDataRecord*)lParam);
            return true;
        case WM_IM_HEADLINE:
            headlines.push_back("headline:" + std::string(((MessageRecord*)lParam)->from));
            MessageRecordFree((MessageRecord*)lParam);
            return true;
        default: return false;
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
    // The dispatchers hold them meanwhile. A pause, not a wait: a record
    // they posted now would reach no window and be lost (the arrival check
    // below shows that), and their holding (looking at uiReady again) shows
    // nowhere that a test could wait on.
    Sleep(5 * g_dispatchUiPollMs);

    // Once the main window exists, but before it is ready, nothing is posted:
    // over ten of the dispatchers' looks no message comes.
    MainWindow window;
    ASSERT_NE(nullptr, window.handle());
    EXPECT_FALSE(
        PumpUntil([&] { return !window.inbound.empty() || !window.headlines.empty(); }, 10 * g_dispatchUiPollMs));

    // Ready: all of them come, the inbound ones in the order queued (so the
    // own signal, queued before c@x's offer, would be here by d@x's message).
    context->uiReady = true;
    EXPECT_TRUE(PumpUntil([&] {
        return !window.headlines.empty() && !window.inbound.empty() && window.inbound.back() == "message:d@x";
    }));
    EXPECT_EQ((std::vector<std::string>{"message:a@x", "presence:b@x", "senddata:c@x", "message:d@x"}), window.inbound);
    EXPECT_EQ(std::vector<std::string>{"headline:news@x"}, window.headlines);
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
