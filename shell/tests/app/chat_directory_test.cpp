// The directory of chats without windows: what each request for a jid's chat
// does (use the open window, wait for the one being made, open one, drop),
// whom a new window is made for, the windows being made and what waits for
// them. Real contact store, room table and ChatWindowTable; the windows are
// stand-ins.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "shell/chat_bring_up.h"
#include "shell/chat_directory.h"
#include "shell/tests/app/inbound_test_support.h"
#include "shell/tests/app/shell_test_support.h"
#include "shell/waiting_messages.h"

namespace {

const char kDirBob[] = "dbob@vantri.test";
const char kDirRoom[] = "dir-room@conference.vantri.test";
const char kDirInvitedRoom[] = "dir-invited@conference.vantri.test";
const char kDirStranger[] = "y@elsewhere.test";

// A stand-in chat window: a distinct pointer, never dereferenced.
ChatWindowRef* const kWindow = reinterpret_cast<ChatWindowRef*>(static_cast<intptr_t>(0x3000));

class ChatDirectory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ShellTestContext();
        InboundTestAddUser(kDirBob, L"丁博");
        RoomAdd(kDirRoom, "team", kDirBob, NULL, 0);
        // Made by this client with an invitation: the invitation presence
        // goes nowhere without a line.
        RoomAdd(kDirInvitedRoom, "plan", kDirBob, NULL, 1);
    }
    void TearDown() override
    {
        ChatDirectoryReset();
        for (const char* jid : {kDirBob, kDirRoom, kDirInvitedRoom, kDirStranger})
            HashRemove(ChatWindowTable, jid, ChatWindowTable->flags);
    }
};

enum Situation { NO_WINDOW, WINDOW_OPEN, BEING_MADE };
enum Peer { CONTACT, ROOM, INVITED_ROOM, STRANGER };

const char* JidOf(Peer peer)
{
    return peer == CONTACT ? kDirBob : peer == ROOM ? kDirRoom : peer == INVITED_ROOM ? kDirInvitedRoom : kDirStranger;
}

TEST_F(ChatDirectory, EachRequestFindsWaitsOpensOrDrops)
{
    const std::string bobName = InboundTestGbk(L"丁博");
    const struct {
        int request;
        Peer peer;
        Situation situation;
        int step;
        int show;
    } cases[] = {
        // The user opens anyone's chat and brings an open one up.
        {CHAT_FOR_USER, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_BY_USER},
        {CHAT_FOR_USER, CONTACT, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_USER, ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_USER, STRANGER, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_USER, CONTACT, BEING_MADE, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A link names known contacts only.
        {CHAT_FOR_LINK, CONTACT, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_LINK, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_BY_USER},
        {CHAT_FOR_LINK, STRANGER, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        {CHAT_FOR_LINK, ROOM, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A notice's click opens a contact's chat and leaves an open one.
        {CHAT_FOR_NOTIFIER, CONTACT, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_NOTIFIER, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_HIDDEN},
        {CHAT_FOR_NOTIFIER, STRANGER, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A file signal waits for a window being made; a stranger's is dropped.
        {CHAT_FOR_FILE_SIGNAL, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_FOR_PEER},
        {CHAT_FOR_FILE_SIGNAL, CONTACT, BEING_MADE, CHAT_STEP_WAIT, CHAT_UP_HIDDEN},
        {CHAT_FOR_FILE_SIGNAL, CONTACT, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_FOR_PEER},
        {CHAT_FOR_FILE_SIGNAL, STRANGER, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A failed delivery reaches anyone's window, which shows the notice.
        {CHAT_FOR_FAILED_DELIVERY, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_HIDDEN},
        {CHAT_FOR_FAILED_DELIVERY, STRANGER, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_FOR_PEER},
        {CHAT_FOR_FAILED_DELIVERY, ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_FOR_PEER},
        {CHAT_FOR_FAILED_DELIVERY, STRANGER, BEING_MADE, CHAT_STEP_WAIT, CHAT_UP_HIDDEN},
        // A peer's action shows its window, opened when none is.
        {CHAT_FOR_PEER_ACTION, CONTACT, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_FOR_PEER},
        {CHAT_FOR_PEER_ACTION, ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_FOR_PEER},
        {CHAT_FOR_PEER_ACTION, STRANGER, BEING_MADE, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A waiting message opens its window hidden (it presents itself).
        {CHAT_FOR_WAITING, CONTACT, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_HIDDEN},
        {CHAT_FOR_WAITING, ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_HIDDEN},
        {CHAT_FOR_WAITING, CONTACT, BEING_MADE, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        // A room's presence lists it; its window is made when first needed,
        // except that a room made with an invitation comes up as the
        // user's; contacts and strangers are no rooms.
        {CHAT_FOR_ROOM_SEEN, ROOM, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        {CHAT_FOR_ROOM_SEEN, ROOM, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_HIDDEN},
        {CHAT_FOR_ROOM_SEEN, INVITED_ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
        {CHAT_FOR_ROOM_SEEN, INVITED_ROOM, WINDOW_OPEN, CHAT_STEP_FOUND, CHAT_UP_BY_USER},
        {CHAT_FOR_ROOM_SEEN, CONTACT, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        {CHAT_FOR_ROOM_SEEN, STRANGER, NO_WINDOW, CHAT_STEP_DROP, CHAT_UP_HIDDEN},
        {CHAT_FOR_ROOM_INVITED, ROOM, NO_WINDOW, CHAT_STEP_OPEN, CHAT_UP_BY_USER},
    };
    int n = 0;
    for (const auto& c : cases) {
        const char* jid = JidOf(c.peer);
        SCOPED_TRACE(::testing::Message() << "case " << n++ << ": request " << c.request << " for " << jid);
        if (c.situation == WINDOW_OPEN)
            HashPut(ChatWindowTable, jid, kWindow, ChatWindowTable->flags);
        if (c.situation == BEING_MADE)
            ChatDirectoryBeginMaking(jid);
        ChatDecision decision;
        ChatDirectoryDecide(jid, c.request, &decision);
        EXPECT_EQ(c.step, decision.step);
        EXPECT_EQ(c.show, decision.show);
        EXPECT_EQ(jid, decision.key);
        EXPECT_EQ(c.step == CHAT_STEP_FOUND ? kWindow : nullptr, decision.chat);
        // A room request names the room to list.
        bool roomRequest = c.request == CHAT_FOR_ROOM_SEEN || c.request == CHAT_FOR_ROOM_INVITED;
        EXPECT_EQ(roomRequest && (c.peer == ROOM || c.peer == INVITED_ROOM), decision.room != nullptr);
        if (c.step == CHAT_STEP_OPEN) {
            EXPECT_STREQ(jid, decision.address.jid);
            const std::string name = c.peer == CONTACT  ? bobName
                                     : c.peer == STRANGER ? std::string(kDirStranger)
                                                          : std::string(ROOM_WINDOW_NAME_GBK);
            EXPECT_EQ(name, decision.address.name);
            EXPECT_EQ(c.peer == ROOM || c.peer == INVITED_ROOM, decision.address.room != nullptr);
            const char* path = c.peer == CONTACT ? RosterFindByJid(kDirBob)->storePath : jid;
            EXPECT_EQ(path == NULL ? std::string("(null)") : std::string(path),
                      decision.address.path == NULL ? std::string("(null)") : std::string(decision.address.path));
        }
        ChatDirectoryEndMaking(jid, NULL);
        HashRemove(ChatWindowTable, jid, ChatWindowTable->flags);
    }
}

// A full jid is asked about by its bare jid; an unparsable or absent one and
// an unknown request open nothing.
TEST_F(ChatDirectory, AFullJidIsTakenBareAndNothingIsOpenedForNothing)
{
    ChatDecision decision;
    ChatDirectoryDecide("dbob@vantri.test/VantriClient", CHAT_FOR_FILE_SIGNAL, &decision);
    EXPECT_EQ(CHAT_STEP_OPEN, decision.step);
    EXPECT_EQ(kDirBob, decision.key);
    EXPECT_STREQ(kDirBob, decision.address.jid);
    ChatDirectoryDecide(NULL, CHAT_FOR_USER, &decision);
    EXPECT_EQ(CHAT_STEP_DROP, decision.step);
    EXPECT_EQ("", decision.key);
    ChatDirectoryDecide(kDirBob, 0, &decision);
    EXPECT_EQ(CHAT_STEP_DROP, decision.step);
}

TEST_F(ChatDirectory, AddressesFollowWhomARequestMayOpen)
{
    const struct {
        const char* jid;
        int whom;
        bool found;
        bool room;
    } cases[] = {
        {kDirBob, CHAT_OPEN_NOBODY, false, false},  {kDirBob, CHAT_OPEN_CONTACT, true, false},
        {kDirBob, CHAT_OPEN_ROOM, false, false},    {kDirBob, CHAT_OPEN_ANYONE, true, false},
        {kDirRoom, CHAT_OPEN_CONTACT, false, false}, {kDirRoom, CHAT_OPEN_ROOM, true, true},
        {kDirRoom, CHAT_OPEN_ANYONE, true, true},    {kDirStranger, CHAT_OPEN_ROOM, false, false},
        {kDirStranger, CHAT_OPEN_ANYONE, true, false}, {NULL, CHAT_OPEN_ANYONE, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.jid != NULL ? c.jid : "(null)") << " whom " << c.whom);
        ChatAddress address;
        EXPECT_EQ(c.found, ChatAddressOf(c.jid, c.whom, &address));
        EXPECT_EQ(c.room, address.room != nullptr);
        if (!c.found) {
            EXPECT_EQ(nullptr, address.jid);
        }
    }
}

TEST_F(ChatDirectory, AMadeWindowIsRegisteredAndAFailedOneIsNot)
{
    ChatDirectoryBeginMaking(kDirBob);
    EXPECT_TRUE(ChatDirectoryBeingMade(kDirBob));
    EXPECT_TRUE(ChatDirectoryBeingMade("DBOB@vantri.test")); // jids compare without case
    ChatDirectoryEndMaking(kDirBob, kWindow);
    EXPECT_FALSE(ChatDirectoryBeingMade(kDirBob));
    EXPECT_EQ(kWindow, ChatDirectoryFind(kDirBob));
    std::vector<ChatWindowRef*> windows = ChatDirectoryWindows();
    EXPECT_EQ(1, std::count(windows.begin(), windows.end(), kWindow));

    ChatDirectoryBeginMaking(kDirStranger);
    ChatDirectoryEndMaking(kDirStranger, NULL);
    EXPECT_FALSE(ChatDirectoryBeingMade(kDirStranger));
    EXPECT_EQ(nullptr, ChatDirectoryFind(kDirStranger));
}

// Making one window may ask for another (its messages run meanwhile): each
// is made while the outer one is still being made.
TEST_F(ChatDirectory, NestedMakingsKeepTheOuterOneBeingMade)
{
    ChatDirectoryBeginMaking(kDirBob);
    ChatDirectoryBeginMaking(kDirRoom);
    EXPECT_TRUE(ChatDirectoryBeingMade(kDirBob));
    EXPECT_TRUE(ChatDirectoryBeingMade(kDirRoom));
    ChatDirectoryEndMaking(kDirRoom, NULL);
    EXPECT_TRUE(ChatDirectoryBeingMade(kDirBob));
    EXPECT_FALSE(ChatDirectoryBeingMade(kDirRoom));
    ChatDirectoryEndMaking(kDirBob, NULL);
    EXPECT_FALSE(ChatDirectoryBeingMade(kDirBob));
}

std::vector<int> g_freed;
void NoteFreed(void* record) { g_freed.push_back((int)(intptr_t)record); }

// What waits for a window comes back once that window is no longer being
// made, oldest first; what waits for another stays.
TEST_F(ChatDirectory, WaitersComeBackOnceTheirWindowIsMade)
{
    g_freed.clear();
    ChatDirectoryBeginMaking(kDirBob);
    ChatDirectoryBeginMaking(kDirStranger);
    ChatDirectoryKeepWaiting(kDirBob, {100, 1, NoteFreed});
    ChatDirectoryKeepWaiting(kDirStranger, {101, 2, NoteFreed});
    ChatDirectoryKeepWaiting(kDirBob, {102, 3, NoteFreed});
    EXPECT_TRUE(ChatDirectoryTakeReady().empty());
    ChatDirectoryEndMaking(kDirBob, kWindow);
    std::vector<ChatWaiter> ready = ChatDirectoryTakeReady();
    ASSERT_EQ(2u, ready.size());
    EXPECT_EQ(100u, ready[0].message);
    EXPECT_EQ(1, ready[0].record);
    EXPECT_EQ(102u, ready[1].message);
    EXPECT_TRUE(ChatDirectoryTakeReady().empty());
    // The main window going frees what still waits.
    ChatDirectoryReset();
    EXPECT_EQ(std::vector<int>{2}, g_freed);
    EXPECT_FALSE(ChatDirectoryBeingMade(kDirStranger));
}

} // namespace
