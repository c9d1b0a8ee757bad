// Messages waiting in their senders' pending lists on their way to chat
// windows: the tray's double-click shows the first sender's in a shown
// window, then the next sender's; the hand-over when a message arrives
// opens a hidden window that presents itself; an open window takes them;
// what no window takes keeps waiting. The chat windows are stand-ins
// reached through the main window's hooks and the ChatWindowTable.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "shell/chat_bring_up.h"
#include "shell/main_chat_hooks.h"
#include "shell/tests/app/shell_test_support.h"
#include "shell/waiting_messages.h"

namespace {

const char kWaitingRoom[] = "room1@conference.vantri.test";

// What the stand-in windows saw.
struct Opened {
    std::string jid, path, name;
    BOOL isRoom, show;
};
struct Shown {
    ChatWindowRef* chat;
    std::string body;
    BOOL alert;
};
std::vector<Opened> g_opened;
std::vector<Shown> g_shown;
BOOL g_windowsTake = TRUE;
std::set<ChatWindowRef*> g_minimised;    // stand-ins shown minimised
std::vector<ChatWindowRef*> g_broughtUp; // stand-ins restored and shown

// Stand-in chat windows: distinct non-NULL pointers, never dereferenced.
ChatWindowRef* StandInChat(int n) { return reinterpret_cast<ChatWindowRef*>(static_cast<intptr_t>(0x1000 + 16 * n)); }

ChatWindowRef* OpenStandIn(void* owner, const char* jid, const char* path, const char* name, BOOL isRoom, RoomRecord*,
                           BOOL show)
{
    EXPECT_EQ(&g_opened, owner);
    g_opened.push_back({jid, path != NULL ? path : "", name != NULL ? name : "", isRoom, show});
    // Registered as OpenChat registers a window: the next record finds it.
    ChatWindowRef* chat = StandInChat((int)g_opened.size());
    HashPut(ChatWindowTable, jid, chat, ChatWindowTable->flags);
    return chat;
}

BOOL ShowInStandIn(ChatWindowRef* chat, MessageRecord* record, BOOL alert)
{
    if (!g_windowsTake)
        return FALSE;
    g_shown.push_back({chat, record->body != NULL ? record->body : "", alert});
    if (alert)
        g_minimised.insert(chat); // a hidden window presents itself minimised
    return TRUE;
}

BOOL StandInMinimised(ChatWindowRef* chat) { return g_minimised.count(chat) != 0; }

void BringUpStandIn(ChatWindowRef* chat, int how)
{
    EXPECT_EQ(CHAT_UP_BY_USER, how) << "only the user brings a chat up here";
    g_minimised.erase(chat);
    g_broughtUp.push_back(chat);
}

MessageRecord* Message(const char* from, const char* body)
{
    MessageRecord* record = (MessageRecord*)calloc(1, sizeof(MessageRecord));
    record->from = StrDup(from);
    record->body = StrDup(body);
    return record;
}

class WaitingMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ShellTestContext();
        ShellTestAddUser("bob@vantri.test", "王博");
        ShellTestAddUser("carol@vantri.test", "李娜");
    }
    void SetUp() override
    {
        PendingMapInit(&g_pendingMessages);
        saved_ = g_mainChatHooks;
        g_mainChatHooks.showIncomingMessage = ShowInStandIn;
        g_mainChatHooks.isMinimised = StandInMinimised;
        g_mainChatHooks.bringUp = BringUpStandIn;
        g_opened.clear();
        g_shown.clear();
        g_minimised.clear();
        g_broughtUp.clear();
        g_windowsTake = TRUE;
    }
    void TearDown() override
    {
        g_mainChatHooks = saved_;
        for (const char* jid : {"bob@vantri.test", "carol@vantri.test", "x@elsewhere.test", kWaitingRoom}) {
            ListFree(TakePendingMessages(jid), MessageRecordFree);
            HashRemove(ChatWindowTable, jid, ChatWindowTable->flags);
        }
        UnseenChatCount(); // forgets the chats whose windows went
    }
    MainChatHooks saved_;
};

// Two senders waiting: each double-click shows one sender's messages, in
// order, in a window opened shown (alert clear); then nothing is left.
TEST_F(WaitingMessages, EachTrayDoubleClickShowsTheNextSender)
{
    KeepWaitingMessage("bob@vantri.test", Message("bob@vantri.test/r", "one"));
    KeepWaitingMessage("carol@vantri.test", Message("carol@vantri.test/r", "two"));
    KeepWaitingMessage("bob@vantri.test", Message("bob@vantri.test/r", "three"));
    ASSERT_EQ(3, PendingMessageTotal());

    ASSERT_TRUE(ShowFirstWaitingSender(OpenStandIn, &g_opened));
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ("bob@vantri.test", g_opened[0].jid);
    EXPECT_EQ(ShellTestGbk("王博"), g_opened[0].name);
    EXPECT_TRUE(g_opened[0].show);
    EXPECT_FALSE(g_opened[0].isRoom);
    ASSERT_EQ(2u, g_shown.size());
    EXPECT_EQ("one", g_shown[0].body);
    EXPECT_EQ("three", g_shown[1].body);
    for (const Shown& s : g_shown) {
        EXPECT_EQ(StandInChat(1), s.chat);
        EXPECT_FALSE(s.alert) << "the user asked: the window shows itself";
    }
    EXPECT_EQ(1, PendingMessageTotal());

    ASSERT_TRUE(ShowFirstWaitingSender(OpenStandIn, &g_opened));
    ASSERT_EQ(2u, g_opened.size());
    EXPECT_EQ("carol@vantri.test", g_opened[1].jid);
    ASSERT_EQ(3u, g_shown.size());
    EXPECT_EQ("two", g_shown[2].body);
    EXPECT_EQ(0, PendingMessageTotal());

    EXPECT_FALSE(ShowFirstWaitingSender(OpenStandIn, &g_opened)) << "nothing waits: the main window shows";
    EXPECT_EQ(2u, g_opened.size());
}

// A sender known neither as a contact nor as a room: its address is jid,
// path and name; a discussion group opens its own window named "讨论组".
TEST_F(WaitingMessages, UnknownSendersAndRoomsAreOpenedByTheirAddress)
{
    KeepWaitingMessage("x@elsewhere.test", Message("x@elsewhere.test/r", "hi"));
    ASSERT_TRUE(ShowFirstWaitingSender(OpenStandIn, &g_opened));
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ("x@elsewhere.test", g_opened[0].path);
    EXPECT_EQ("x@elsewhere.test", g_opened[0].name);

    const char* room = kWaitingRoom;
    RoomAdd(room, "team", "bob@vantri.test", NULL, 0);
    ASSERT_NE(nullptr, RoomFind(room));
    KeepWaitingMessage(room, Message("room1@conference.vantri.test/bob", "in the room"));
    ASSERT_TRUE(ShowFirstWaitingSender(OpenStandIn, &g_opened));
    ASSERT_EQ(2u, g_opened.size());
    EXPECT_EQ(room, g_opened[1].jid);
    EXPECT_TRUE(g_opened[1].isRoom);
    EXPECT_EQ(std::string(ROOM_WINDOW_NAME_GBK), g_opened[1].name);
}

// On arrival: no window open, one is opened hidden and the message comes
// with the alert set; an open window takes the next ones (alert clear);
// a record no window takes stays waiting.
TEST_F(WaitingMessages, ArrivalHandOverAndRecordsNoWindowTakes)
{
    WaitingSender bob = {"bob@vantri.test", "/dept", "bob", FALSE, NULL};
    KeepWaitingMessage(bob.jid, Message("bob@vantri.test/r", "first"));
    EXPECT_EQ(1, ShowWaitingMessages(&bob, FALSE, OpenStandIn, &g_opened));
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_FALSE(g_opened[0].show);
    EXPECT_EQ("/dept", g_opened[0].path);
    ASSERT_EQ(1u, g_shown.size());
    EXPECT_TRUE(g_shown[0].alert);

    // The window it opened takes the next ones.
    KeepWaitingMessage(bob.jid, Message("bob@vantri.test/r", "second"));
    EXPECT_EQ(1, ShowWaitingMessages(&bob, FALSE, OpenStandIn, &g_opened));
    EXPECT_EQ(1u, g_opened.size()) << "no second window";
    ASSERT_EQ(2u, g_shown.size());
    EXPECT_EQ(StandInChat(1), g_shown[1].chat);
    EXPECT_FALSE(g_shown[1].alert);

    g_windowsTake = FALSE;
    KeepWaitingMessage(bob.jid, Message("bob@vantri.test/r", "third"));
    EXPECT_EQ(0, ShowWaitingMessages(&bob, TRUE, OpenStandIn, &g_opened));
    EXPECT_EQ(1, PendingMessageTotal()) << "it waits for the next try";
}

// A message that came while no window was open went to a window made for
// it, which presents itself minimised: it has left the pending list, yet it
// waits unseen. The tray blinks for it and the double-click brings that
// window up; a window the user opened (or closed) waits no more.
TEST_F(WaitingMessages, AMessageInAMinimisedWindowWaitsForTheTray)
{
    WaitingSender bob = {"bob@vantri.test", "/dept", "bob", FALSE, NULL};
    WaitingSender carol = {"carol@vantri.test", "/dept", "carol", FALSE, NULL};
    KeepWaitingMessage(bob.jid, Message("bob@vantri.test/r", "first"));
    ASSERT_EQ(1, ShowWaitingMessages(&bob, FALSE, OpenStandIn, &g_opened));
    KeepWaitingMessage(carol.jid, Message("carol@vantri.test/r", "second"));
    ASSERT_EQ(1, ShowWaitingMessages(&carol, FALSE, OpenStandIn, &g_opened));
    EXPECT_EQ(0, PendingMessageTotal());
    EXPECT_EQ(2, UnseenChatCount()) << "both windows wait minimised";

    ASSERT_TRUE(ShowFirstWaitingSender(OpenStandIn, &g_opened));
    ASSERT_EQ(1u, g_broughtUp.size());
    EXPECT_EQ(StandInChat(1), g_broughtUp[0]) << "bob's, the older";
    EXPECT_EQ(2u, g_opened.size()) << "no window opened for it";
    EXPECT_EQ(1, UnseenChatCount());

    // carol's window opened by the user: nothing waits any more.
    g_minimised.erase(StandInChat(2));
    EXPECT_EQ(0, UnseenChatCount());
    EXPECT_FALSE(ShowFirstWaitingSender(OpenStandIn, &g_opened)) << "nothing waits: the main window shows";
    EXPECT_EQ(1u, g_broughtUp.size());
}

} // namespace
