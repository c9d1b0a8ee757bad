// Where a received chat message goes: the sender's open window, a pending
// list shown afterwards, or the window an action message brings up; and
// which messages wait in a pending list meanwhile. Real contact store, room
// table, ChatWindowTable and pending lists; the windows are stand-ins.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "shell/inbound_message.h"
#include "shell/inbound_route.h"
#include "shell/main_chat_hooks.h"
#include "shell/tests/app/inbound_test_support.h"
#include "shell/tests/app/shell_test_support.h"
#include "shell/waiting_messages.h"

namespace {

const char kBob[] = "rbob@vantri.test";
const char kRouteRoom[] = "route-room@conference.vantri.test";
const char kRouteStranger[] = "x@elsewhere.test";

// A stand-in chat window: a distinct pointer, never dereferenced.
ChatWindowRef* const kWindow = reinterpret_cast<ChatWindowRef*>(static_cast<intptr_t>(0x2000));

BOOL TakeMessage(ChatWindowRef*, MessageRecord*, BOOL) { return TRUE; }

class InboundRoutes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ShellTestContext();
        InboundTestAddUser(kBob, L"王博");
        RoomAdd(kRouteRoom, "team", kBob, NULL, 0);
    }
    void SetUp() override
    {
        PendingMapInit(&g_pendingMessages);
        saved_ = g_mainChatHooks;
        g_mainChatHooks.showIncomingMessage = TakeMessage;
    }
    void TearDown() override
    {
        g_mainChatHooks = saved_;
        for (const char* jid : {kBob, kRouteRoom, kRouteStranger}) {
            ListFree(TakePendingMessages(jid), MessageRecordFree);
            HashRemove(ChatWindowTable, jid, ChatWindowTable->flags);
        }
    }
    MainChatHooks saved_;
};

int Waiting(const char* jid)
{
    ListNode* list = TakePendingMessages(jid);
    int count = 0;
    for (ListNode* node = list; node != NULL; node = node->next)
        count++;
    ListFree(list, MessageRecordFree);
    return count;
}

TEST_F(InboundRoutes, EachSenderAndActionHasItsWindowAndQueue)
{
    const std::string bobName = InboundTestGbk(L"王博");
    const struct {
        const char* sender;
        int action;
        bool windowOpen;  // a window of the sender is registered
        bool hookMissing; // the chat windows cannot show messages
        int delivery;
        bool queued, restore, showRecord, showQueuedOnOpen;
        const char* key;
        std::string name;
        bool room;
    } cases[] = {
        // An open window takes anything at once; a shake restores it first.
        {kBob, INBOUND_ACTION_NONE, true, false, INBOUND_TO_OPEN_WINDOW, false, false, false, false, kBob, "", false},
        {kBob, INBOUND_ACTION_SHAKE, true, false, INBOUND_TO_OPEN_WINDOW, false, true, false, false, kBob, "", false},
        {kRouteRoom, INBOUND_ACTION_NONE, true, false, INBOUND_TO_OPEN_WINDOW, false, false, false, false, kRouteRoom,
         "", false},
        // A contact without a window: plain messages wait, invitations go to
        // the window, ends and refusals wait in the list and bring it up.
        {kBob, INBOUND_ACTION_NONE, false, false, INBOUND_TO_WAITING, true, false, false, false, kBob, bobName, false},
        {kBob, INBOUND_ACTION_SHAKE, false, false, INBOUND_TO_ACTION_WINDOW, false, false, true, true, kBob, bobName,
         false},
        {kBob, INBOUND_ACTION_VIDEO, false, false, INBOUND_TO_ACTION_WINDOW, false, false, false, true, kBob, bobName,
         false},
        {kBob, INBOUND_ACTION_WHITEBOARD, false, false, INBOUND_TO_ACTION_WINDOW, false, false, false, true, kBob,
         bobName, false},
        {kBob, INBOUND_ACTION_OTHER, false, false, INBOUND_TO_ACTION_WINDOW, true, false, false, true, kBob, bobName,
         false},
        // A discussion group queues everything and shows no record itself.
        {kRouteRoom, INBOUND_ACTION_NONE, false, false, INBOUND_TO_WAITING, true, false, false, false, kRouteRoom,
         ROOM_WINDOW_NAME_GBK, true},
        {kRouteRoom, INBOUND_ACTION_SHAKE, false, false, INBOUND_TO_ACTION_WINDOW, true, false, false, false,
         kRouteRoom, ROOM_WINDOW_NAME_GBK, true},
        // A stranger is known by the address alone.
        {kRouteStranger, INBOUND_ACTION_NONE, false, false, INBOUND_TO_WAITING, true, false, false, false,
         kRouteStranger, kRouteStranger, false},
        {kRouteStranger, INBOUND_ACTION_SHAKE, false, false, INBOUND_TO_ACTION_WINDOW, false, false, true, true,
         kRouteStranger, kRouteStranger, false},
        // Chat windows that cannot show messages: the message waits.
        {kBob, INBOUND_ACTION_NONE, true, true, INBOUND_TO_WAITING, true, false, false, false, kBob, bobName, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << n++ << ": " << c.sender << " action " << c.action);
        if (c.windowOpen)
            HashPut(ChatWindowTable, c.sender, kWindow, ChatWindowTable->flags);
        g_mainChatHooks.showIncomingMessage = c.hookMissing ? nullptr : TakeMessage;
        char sender[64];
        strcpy(sender, c.sender);
        InboundMessage message = {sender, c.action, nullptr, 0};
        MessageRecord* record = InboundTestMessage(c.sender, "text");
        InboundRoute route;
        InboundRouteFor(&message, record, &route);
        EXPECT_EQ(c.delivery, route.delivery);
        EXPECT_EQ(c.queued, route.queued);
        EXPECT_EQ(c.restore, route.restore);
        EXPECT_EQ(c.showRecord, route.showRecord);
        EXPECT_EQ(c.showQueuedOnOpen, route.showQueuedOnOpen);
        EXPECT_STREQ(c.key, route.key);
        if (c.delivery != INBOUND_TO_OPEN_WINDOW) {
            EXPECT_EQ(c.name, route.name);
        }
        EXPECT_EQ(c.room, route.room != nullptr);
        // The window found: the sender's own, or the key's for an action.
        EXPECT_EQ(c.windowOpen && c.delivery != INBOUND_TO_WAITING ? kWindow : nullptr, route.chat);
        EXPECT_EQ(c.queued ? 1 : 0, Waiting(c.key));
        if (!route.queued)
            MessageRecordFree(record);
        HashRemove(ChatWindowTable, c.sender, ChatWindowTable->flags);
    }
}

// A contact's path is its store path, a room's and a stranger's their jid.
TEST_F(InboundRoutes, NewWindowsGetTheSendersPath)
{
    for (const char* sender : {kBob, kRouteRoom, kRouteStranger}) {
        SCOPED_TRACE(sender);
        char copy[64];
        strcpy(copy, sender);
        InboundMessage message = {copy, INBOUND_ACTION_NONE, nullptr, 0};
        InboundRoute route;
        InboundRouteFor(&message, InboundTestMessage(sender, "x"), &route);
        ASSERT_TRUE(route.queued);
        const char* expected = sender == kBob ? RosterFindByJid(kBob)->storePath : sender;
        EXPECT_STREQ(expected, route.path);
    }
}

// An action that finds the key's window open (the chat windows cannot show
// the message itself) brings that window up instead of opening one.
TEST_F(InboundRoutes, AnActionFindsTheKeysOpenWindow)
{
    HashPut(ChatWindowTable, kBob, kWindow, ChatWindowTable->flags);
    g_mainChatHooks.showIncomingMessage = nullptr;
    char sender[64];
    strcpy(sender, kBob);
    InboundMessage message = {sender, INBOUND_ACTION_OTHER, nullptr, 0};
    InboundRoute route;
    InboundRouteFor(&message, InboundTestMessage(kBob, "closevideo"), &route);
    EXPECT_EQ(INBOUND_TO_ACTION_WINDOW, route.delivery);
    EXPECT_EQ(kWindow, route.chat);
    EXPECT_TRUE(route.queued);
}

} // namespace
