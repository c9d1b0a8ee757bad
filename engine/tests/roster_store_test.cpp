// The contact and department stores and the room table: department paths,
// contacts hung into the tree, all users and friends, every lookup, a
// directory of 50,000 users in 2,000 departments read while it fills; rooms
// added with and without invitations, announced to a real hidden window, and
// a failed lock wait of the room table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

namespace {

// Builds a contact from RosterNewContact holding StrDup copies of the given strings. The record
// stays the caller's until a store accepts it, which is why the tests below free rejected ones
// with RosterFreeContact.
RosterContact* Contact(const char* jid, const char* name = NULL, const char* groupPath = NULL)
{
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = StrDup(name);
    contact->groupPath = StrDup(groupPath);
    return contact;
}

// Collects the names of a group's direct children in list order. A NULL group yields an empty
// vector, so a failed lookup shows up as a mismatch in the assertion instead of a crash.
std::vector<std::string> ChildNames(RosterGroup* group)
{
    std::vector<std::string> names;
    for (ListNode* node = group ? group->children : NULL; node; node = node->next)
        names.push_back(((RosterGroup*)node->value)->name);
    return names;
}

// A lock whose every wait fails (a handle that names no object).
HANDLE BrokenMutex()
{
    return (HANDLE)(LONG_PTR)0x7FFFFFF0;
}

class RosterStoreTest : public ::testing::Test {
protected:
    // The tests read and fill the global MainRosterStore, DepartmentStore and room table directly,
    // so each runs after the setup StanzaTestContext performs.
    void SetUp() override { StanzaTestContext(); }
};

TEST_F(RosterStoreTest, DepartmentPathsMakeOneTree)
{
    // Leading, trailing and doubled slashes are ignored. "/Head/Sales/", "Head/Sales" and
    // "Head//Sales/East" all extend one chain Head, Sales, East; "///" adds nothing; each call
    // still returns 0.
    EXPECT_EQ(0, RosterAddGroupPath("/Head/Sales/", &DepartmentStore));
    EXPECT_EQ(0, RosterAddGroupPath("Head/Sales", &DepartmentStore));
    EXPECT_EQ(0, RosterAddGroupPath("Head//Sales/East", &DepartmentStore));
    EXPECT_EQ(0, RosterAddGroupPath("///", &DepartmentStore));
    EXPECT_EQ(ROSTER_ERR_NULL, RosterAddGroupPath(NULL, &DepartmentStore));
    EXPECT_EQ(std::vector<std::string>{"Head"}, ChildNames(DepartmentStore.root));
    // The empty middle part is skipped like a doubled slash, so these three parts reach the group
    // two levels below the root.
    char* parts[] = {(char*)"Head", (char*)"", (char*)"Sales"};
    RosterGroup* sales = RosterFindGroupByParts(3, &DepartmentStore, parts);
    ASSERT_NE(nullptr, sales);
    // The stored full path is canonical: one leading slash and no trailing one, whatever form was
    // added.
    EXPECT_EQ("/Head/Sales", std::string(sales->fullPath));
    EXPECT_EQ(std::vector<std::string>{"East"}, ChildNames(sales));
    // A part count of zero stops before the first step and returns the root itself.
    EXPECT_EQ(DepartmentStore.root, RosterFindGroupByParts(0, &DepartmentStore, parts));
    // "Sales" alone is not a child of the root, so a part list must start from the top of the
    // tree.
    EXPECT_EQ(nullptr, RosterFindGroupByParts(1, &DepartmentStore, &parts[2]));
    // The department store is not the main store.
    EXPECT_EQ(nullptr, RosterFindGroup("/Head/Sales"));
}

TEST_F(RosterStoreTest, ContactsHangInTheTreeAndAreFoundWithOrWithoutResource)
{
    RosterContact* carol = Contact("carol@x", "Carol", "/Dept/Team/");
    EXPECT_EQ(0, RosterAddContactToGroup(carol));
    EXPECT_EQ(0, RosterAddContactToGroup(carol)); // twice: one member
    RosterContact* dave = Contact("dave@x", "Dave", "Dept/Team");
    EXPECT_EQ(0, RosterAddContactToGroup(dave));
    EXPECT_EQ(ROSTER_ERR_NULL, RosterAddContactToGroup(NULL));
    // Jids are compared without regard to case, so "Carol@x" counts as carol already in that group
    // and is refused.
    RosterContact* copy = Contact("Carol@x", "Copy", "Dept/Team");
    // A path of only "/" names no department, and neither does a missing path, so neither contact
    // is placed and neither becomes findable.
    RosterContact* nowhere = Contact("nowhere@x", "N", "/");
    RosterContact* pathless = Contact("pathless@x", "P");
    EXPECT_EQ(ROSTER_NOT_STORED, RosterAddContactToGroup(copy));
    EXPECT_EQ(ROSTER_NOT_STORED, RosterAddContactToGroup(nowhere));
    EXPECT_EQ(ROSTER_NOT_STORED, RosterAddContactToGroup(pathless));
    EXPECT_EQ(nullptr, RosterFindByJid("nowhere@x"));
    RosterFreeContact(copy);
    RosterFreeContact(nowhere);
    RosterFreeContact(pathless);
    // The store path is the group's canonical path, then "//", then the bare jid.
    EXPECT_EQ("/Dept/Team//carol@x", std::string(carol->storePath));
    RosterGroup* team = RosterFindGroup("Dept/Team");
    ASSERT_NE(nullptr, team);
    // Member jids come back joined by ';' in the order the contacts were added.
    EXPECT_EQ("carol@x;dave@x", TakeText(RosterGroupMemberJids(team)));
    EXPECT_EQ(nullptr, RosterGroupMemberJids(RosterFindGroup("/Dept"))); // only a sub-group
    EXPECT_EQ(carol, RosterFindByJid("carol@x"));
    // Lookups drop the resource after '/' and ignore case, so "CAROL@x/Laptop" resolves to carol.
    EXPECT_EQ(carol, RosterFindByJid("CAROL@x/Laptop"));
    EXPECT_EQ(carol, RosterFindDeptContact("carol@x/Laptop"));
    EXPECT_EQ(nullptr, RosterFindByJid("nobody@x"));
    EXPECT_EQ(nullptr, RosterFindByJid(NULL));
}

TEST_F(RosterStoreTest, AllUsersFriendsAndNames)
{
    RosterContact* erin = Contact("erin@x", "Erin");
    RosterContact* again = Contact("ERIN@x", "Other");
    EXPECT_EQ(0, RosterAddUser(erin));
    EXPECT_EQ(ROSTER_NOT_STORED, RosterAddUser(again)); // a known jid: the record stays the caller's
    EXPECT_EQ(0, RosterAddUser(erin));                   // this very record is stored
    EXPECT_EQ(erin, RosterFindByJid("erin@x/r"));
    // erin was stored only through RosterAddUser and never hung into a group, so the department
    // lookup misses her while the jid lookup above finds her.
    EXPECT_EQ(nullptr, RosterFindDeptContact("erin@x")); // not in the tree
    EXPECT_EQ(erin, RosterFindByName("Erin"));
    // Name lookup is case-sensitive, unlike jid lookup. The refused record's name "Other" was
    // never stored.
    EXPECT_EQ(nullptr, RosterFindByName("erin"));
    EXPECT_EQ(nullptr, RosterFindByName("Other"));
    RosterFreeContact(again);

    RosterContact* f1 = Contact("f1@x");
    RosterContact* f2 = Contact("f2@x");
    EXPECT_EQ(0, RosterAddFriend(f1));
    EXPECT_EQ(0, RosterAddFriend(f2));
    EXPECT_EQ(ROSTER_ERR_NULL, RosterAddFriend(NULL));
    RosterRemoveFriend("F2@X"); // the last one
    // Removal matches the jid without regard to case and also takes the entry out of friendsTable.
    EXPECT_FALSE(HashContains(MainRosterStore.friendsTable, "f2@x"));
    RosterContact* f3 = Contact("f3@x");
    EXPECT_EQ(0, RosterAddFriend(f3));
    std::vector<std::string> friends;
    for (ListNode* node = MainRosterStore.friends; node; node = node->next)
        friends.push_back(((RosterContact*)node->value)->jid);
    // Removing the tail keeps the list linked, so f3 is appended right after f1.
    EXPECT_EQ((std::vector<std::string>{"f1@x", "f3@x"}), friends);
    // RosterJidDiffers returns 0 for a match that ignores case, and non-zero for a different jid.
    EXPECT_EQ(0, RosterJidDiffers(f1, "F1@x"));
    EXPECT_NE(0, RosterJidDiffers(f1, "f3@x"));
}

TEST_F(RosterStoreTest, DirectoryOfFiftyThousandUsers)
{
    // 2,000 departments spread over 40 divisions give 50 departments per division. 50,000 users
    // handed out round-robin give 25 users per department.
    const int departments = 2000, users = 50000;
    for (int d = 0; d < departments; d++) {
        std::string path = "/Org/Div" + std::to_string(d % 40) + "/Dep" + std::to_string(d);
        ASSERT_EQ(0, RosterAddGroupPath(path.c_str(), &MainRosterStore));
    }
    // A reader keeps looking up one jid while this thread fills the tables, so lookups run against
    // tables that are still growing.
    std::thread reader([] {
        for (int i = 0; i < 20000; i++) RosterFindByJid("u7@big.example.com/r");
    });
    for (int u = 0; u < users; u++) {
        std::string jid = "u" + std::to_string(u) + "@big.example.com";
        // User u goes to department u % 2000, so Dep7 gets u = 7, 2007, …, 48007, which is 25
        // users.
        int d = u % departments;
        std::string path = "/Org/Div" + std::to_string(d % 40) + "/Dep" + std::to_string(d);
        RosterContact* contact = Contact(jid.c_str(), jid.c_str(), path.c_str());
        ASSERT_EQ(0, RosterAddUser(contact));
        ASSERT_EQ(0, RosterAddContactToGroup(contact));
    }
    reader.join();
    for (int u = 0; u < users; u++) {
        // Each lookup carries a resource. The strncmp below compares only the length of the stored
        // bare jid, so the resource is not part of the match.
        std::string jid = "u" + std::to_string(u) + "@big.example.com/VantriClient";
        RosterContact* contact = RosterFindByJid(jid.c_str());
        ASSERT_NE(nullptr, contact) << jid;
        ASSERT_EQ(0, strncmp(contact->jid, jid.c_str(), strlen(contact->jid)));
    }
    // Lookups go through hash tables with short chains.
    HashTable* table = MainRosterStore.deptTable;
    int longest = 0;
    // Walks every bucket of deptTable and keeps the longest chain of entries.
    for (int b = 0; b < table->bucketCount; b++) {
        int chain = 0;
        for (HashEntry* e = table->buckets[b]; e; e = e->next) chain++;
        if (chain > longest) longest = chain;
    }
    // 16 is the most entries one bucket may hold after 50,000 insertions.
    EXPECT_LE(longest, 16);
    // Dep7 sits in division 7 % 40 = 7 and holds the 25 users worked out above.
    EXPECT_EQ(25, ListCount(RosterFindGroup("/Org/Div7/Dep7")->members));
}

// The main window, which takes the room messages.
struct RoomWindow : HiddenMainWindow {
    // The next posted room message ("" when none is waiting).
    std::string Next()
    {
        MSG msg;
        // Removes one message per call, taken only from the range WM_IM_OPENROOM to
        // WM_IM_OPENROOM_NEW. The lParam is read as a C string naming the room.
        if (!PeekMessageW(&msg, handle(), WM_IM_OPENROOM, WM_IM_OPENROOM_NEW, PM_REMOVE)) return "";
        return std::to_string(msg.message) + " " + (const char*)msg.lParam;
    }
};

TEST_F(RosterStoreTest, RoomsAreAddedOnceAndAnnounced)
{
    WireCapture wire;
    ASSERT_TRUE(wire.connected());
    // The room record keeps this very list, as the pointer comparison below shows.
    ListNode* first = ListAppend(NULL, RoomNewMemberItem("alice@example.com", "owner", "moderator"));
    // The room name passed in is converted before it goes out, so the roomname bytes on the wire
    // differ from the bytes given.
    std::string sent = wire.Sent([&] { RoomAdd("r1@conf.x", "\xcc\xd6", TEST_OWN_JID, first, 1); });
    EXPECT_NE(std::string::npos, sent.find("to=\"r1@conf.x\" roomname=\"\xe8\xae\xa8\"")) << sent;
    // Room lookup ignores case.
    RoomRecord* room = RoomFind("R1@CONF.X");
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(first, room->members);
    EXPECT_EQ("r1@conf.x", std::string(room->roomJid));
    EXPECT_EQ(TEST_OWN_JID, std::string(room->ownerJid));
    // The invite flag is stored as passed.
    EXPECT_EQ(1, room->invite);

    // Known room with a new member list: invited again, record unchanged.
    ListNode* second = ListAppend(NULL, RoomNewMemberItem("zed@x", "member", "participant"));
    sent = wire.Sent([&] { RoomAdd("r1@conf.x", "other", "zed@x", second, 1); });
    // The second invitation goes out with the new name. zed@x is both the owner jid and the only
    // member, so its item is marked owner and moderator. The stored record keeps the first name,
    // owner and members.
    EXPECT_NE(std::string::npos, sent.find("roomname=\"other\"><x xmlns=\"http://jabber.org/protocol/muc\"/><x "
                                         "xmlns='http://jabber.org/protocol/muc#user'><item jid='zed@x' "
                                         "affiliation='owner' role='moderator'/></x>")) << sent;
    EXPECT_EQ(room, RoomFind("r1@conf.x"));
    EXPECT_EQ(first, room->members);
    EXPECT_EQ("\xcc\xd6", std::string(room->roomName));
    // The record still holds the first list, so the test frees the second one itself.
    ListFree(second, RoomFreeMemberItem);

    // Without invitation nothing is sent.
    EXPECT_EQ("", wire.Sent([] { RoomAdd("r2@conf.x", "n", "o@x", NULL, 0); }));
    EXPECT_NE(nullptr, RoomFind("r2@conf.x"));
    // A NULL room jid sends nothing, stores nothing, and finds nothing.
    EXPECT_EQ("", wire.Sent([] { RoomAdd(NULL, "n", "o@x", NULL, 1); }));
    EXPECT_EQ(nullptr, RoomFind(NULL));

    RoomWindow window;
    // A room that is not in the table posts no message.
    RoomNotifyOpen("unknown@conf.x", 1);
    EXPECT_EQ("", window.Next());
    // The flag chooses which message of the range is posted, and the room is matched without case.
    // Messages come out in the order they were posted: 3037 for flag 0, then 3046 for flag 1.
    RoomNotifyOpen("r1@conf.x", 0);
    RoomNotifyOpen("R2@conf.x", 1);
    EXPECT_EQ("3037 r1@conf.x", window.Next());
    EXPECT_EQ("3046 r2@conf.x", window.Next());

    // With the swapped handle, every wait on the room table fails. The saved handle is put back
    // afterwards so the table works again.
    HANDLE saved = RoomTableMutex;
    RoomTableMutex = BrokenMutex();
    EXPECT_EQ("", wire.Sent([] { RoomAdd("r3@conf.x", "n", "o@x", NULL, 1); }));
    // The failed wait is reported as ERR_TIMEOUT in the thread error, and no invitation goes out.
    EXPECT_EQ(ERR_TIMEOUT, GetThreadError()->code);
    // Lookups wait on the same lock, so even the known r1 is not found while the handle is
    // swapped.
    EXPECT_EQ(nullptr, RoomFind("r1@conf.x"));
    RoomTableMutex = saved;
    // r3 was never stored, because its add failed on the lock.
    EXPECT_EQ(nullptr, RoomFind("r3@conf.x"));
}

} // namespace
