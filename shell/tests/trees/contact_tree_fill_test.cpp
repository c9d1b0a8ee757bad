/*
 * The main window's contact tree filled from a real contact store (the
 * friends, the departments, the people outside them), and the context menu
 * each kind of row gets.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/contact_menu.h"
#include "shell/contact_tree_fill.h"
#include "shell/tests/trees/trees_test_support.h"
#include "shell/tree_defs.h"

namespace {

// Builds a bare roster contact with its own copies of jid and name; the state number is stored as
// given, and each test reads it back only through the row it produces.
RosterContact* NewContact(const char* jid, const char* name, int state)
{
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = StrDup(name);
    contact->state = state;
    return contact;
}

class ContactTreeFillTest : public ::testing::Test {
protected:
    MenuOwner owner;
    CUserTreeCtrl panel;
    // Bound to the panel's own tree, so it must stay declared after panel, which is constructed
    // first.
    CDifferentHighTreeCtrl& tree = panel.m_tree;

    // Clears the shared test store and state before each test, since the roster calls below add to
    // the process-wide store.
    void SetUp() override { TreesTestReset(); }
    ContactTreeItem* Record(HTREEITEM item) { return tree.FindItem(item); }
};

TEST_F(ContactTreeFillTest, FriendsDepartmentsAndOthersGetTheirRowsAndMenus)
{
    // Sales gets Ann and the own entry, West stays an empty sub-department, Out is a user outside
    // any department, and Fay is a friend; each roster call returns 0 on success.
    AddTestContact("ann@example.com", "Ann", "/Sales");
    AddTestContact(TEST_OWN_JID, "Me", "/Sales");
    RosterAddGroupPath("/Sales/West", &MainRosterStore);
    RosterContact* outsider = NewContact("out@example.com", "Out", 2);
    ASSERT_EQ(0, RosterAddUser(outsider));
    RosterContact* buddy = NewContact("fay@example.com", "Fay", 4);
    buddy->subtype = StrDup("myfriends");
    ASSERT_EQ(0, RosterAddFriend(buddy));
    // The panel's window must exist before the fill, which creates the tree's items in it.
    ASSERT_TRUE(CreatePanel(&owner, &panel, 260, 400));

    // The fill hands back the roots it made, so the test can check rows without searching for
    // them.
    ContactTreeRoots roots = ContactTreeFill(tree);

    ASSERT_NE(nullptr, roots.friends);
    EXPECT_EQ(roots.friends, tree.m_friendsRoot);
    HTREEITEM friendItem = tree.GetChildItem(roots.friends);
    ASSERT_NE(nullptr, friendItem);
    ContactTreeItem* friendRow = Record(friendItem);
    EXPECT_EQ("fay@example.com", friendRow->jid);
    EXPECT_EQ(kFriendRowPath, friendRow->path); // what the friend menu is chosen by
    EXPECT_EQ(TREE_STATE_BUSY, friendRow->state);
    EXPECT_EQ((UINT)IDR_MENU_FRIEND, ContactMenuOf(friendRow, ContactMenuFacts{}));
    // Fay's state counts her as online, so the friends root reads one online of one.
    EXPECT_EQ(CString(L"\x6211\x7684\x597D\x53CB[1/1]"), tree.GetItemText(roots.friends));

    // The one department is opened: its people are rows now, the own entry
    // online with "(我)"; the empty sub-department shows the placeholder.
    HTREEITEM sales = ItemOfPath(&tree, "/Sales");
    ASSERT_NE(nullptr, sales);
    EXPECT_NE(0u, tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Only the own entry is online of the two people in Sales, and the empty West adds nothing to
    // the total.
    EXPECT_EQ(CString(L"Sales[1/2]"), tree.GetItemText(sales));
    ContactTreeItem* own = tree.FindItemByJid(TRUE, TEST_OWN_JID);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(CString(L"Me(\x6211)"), own->displayText);
    EXPECT_TRUE(own->online);
    HTREEITEM west = ItemOfPath(&tree, "/Sales/West");
    ASSERT_NE(nullptr, west);
    ContactTreeItem* placeholder = Record(tree.GetChildItem(west));
    ASSERT_NE(nullptr, placeholder);
    EXPECT_TRUE(placeholder->placeholder);

    // The people outside the departments wait under "其他部门".
    ASSERT_NE(nullptr, roots.otherDepartments);
    EXPECT_EQ(CString(L"\x5176\x4ED6\x90E8\x95E8[1/1]"), tree.GetItemText(roots.otherDepartments));
    ContactTreeItem* other = tree.FindItemByJid(TRUE, "out@example.com");
    ASSERT_NE(nullptr, other);
    // The outsider has a record, found by jid, but no tree item until its root is opened; the menu
    // is still chosen from the record alone.
    EXPECT_EQ(nullptr, other->item);
    EXPECT_EQ((UINT)IDR_MENU_CONTACT, ContactMenuOf(other, ContactMenuFacts{}));
}

// Each case fills only the record fields the menu choice reads, so a failure names the kind of row
// through its label.
TEST(ContactMenuTest, EachKindOfRowGetsItsMenu)
{
    struct Case {
        const char* what;
        BOOL isUser;
        const char* jid;
        const char* path;
        BOOL placeholder;
        ContactMenuFacts facts;
        UINT menu;
    } cases[] = {
        {"a person", TRUE, "ann@x", "/Sales", FALSE, {FALSE, FALSE, FALSE}, IDR_MENU_CONTACT},
        {"a friend", TRUE, "fay@x", "myfriend", FALSE, {FALSE, FALSE, FALSE}, IDR_MENU_FRIEND},
        {"the own entry", TRUE, "me@x", "myfriend", FALSE, {TRUE, FALSE, FALSE}, IDR_MENU_OWN_ENTRY},
        {"a person without jid", TRUE, "", "/Sales", FALSE, {FALSE, FALSE, FALSE}, 0},
        {"the placeholder", TRUE, "", "/Sales", TRUE, {FALSE, TRUE, TRUE}, 0},
        {"a department", FALSE, "", "/Sales", FALSE, {FALSE, TRUE, TRUE}, IDR_MENU_DEPARTMENT},
        {"a department without people", FALSE, "", "/Sales", FALSE, {FALSE, FALSE, TRUE}, 0},
        {"a department, groups barred", FALSE, "", "/Sales", FALSE, {FALSE, TRUE, FALSE}, 0},
    };
    for (const Case& c : cases) {
        ContactTreeItem record;
        record.isUser = c.isUser;
        record.jid = c.jid;
        record.path = c.path;
        record.placeholder = c.placeholder;
        // A user row needs a jid, and a department needs both the second and third facts set, or
        // the menu is 0; with the first fact set, a friend row gets the own-entry menu instead.
        EXPECT_EQ(c.menu, ContactMenuOf(&record, c.facts)) << c.what;
    }
    // A null record yields no menu even when every fact is set.
    EXPECT_EQ(0u, ContactMenuOf(NULL, ContactMenuFacts{TRUE, TRUE, TRUE}));
}

} // namespace
