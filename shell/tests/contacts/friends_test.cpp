// Adding friends from a department and deleting one, against the scripted
// server: the dialogs driven with their element messages as the skin sends
// them on a click, the server's roster read back through its control link.
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "foundation/hash_table.h"
#include "engine/tests/login/headless_client.h"
#include "res/resource.h"
#include "shell/contact_dialogs.h"
#include "shell/delete_friend_dlg.h"
#include "shell/find_dlg.h"
#include "shell/get_find_dlg.h"
#include "shell/tests/contacts/contacts_test_support.h"
#include "uikit/skin_dlg.h"
#include "uikit/tests/controls/controls_test_util.h"

// Fixture whose tests all share the one logged-in session of the process, so each test works only
// with server traffic after its own mark and leaves no dialog open behind it.
class AddDeleteFriend : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // A fatal failure in SetUp keeps the test body from running; the reason
        // ContactsSessionReady gave is printed with it.
        ASSERT_TRUE(ContactsSessionReady(&why)) << why;
        // The transcript position before the test; Seen and the transcript reads start here, so
        // earlier tests' traffic on the same session cannot satisfy a check.
        mark_ = ContactsServer().Mark();
    }
    void TearDown() override
    {
        // Both dialogs are reached through their Current() pointers, so one left open by a failed
        // test would otherwise be returned again by ShowAddFriendDialog or FindUsersOf in the next
        // test.
        if (CFind::Current() != NULL)
            CFind::Current()->DestroyWindow();
        if (CGetFind::Current() != NULL)
            CGetFind::Current()->DestroyWindow();
        // Runs the messages posted while the windows were destroyed before the next test starts.
        PumpPostedMessages();
    }

    // alice's friends as the server holds them.
    static std::vector<std::string> ServerFriends()
    {
        // Asks the server's control link for the roster it holds for the own jid; the reply's
        // "friends" array holds jid strings, and a reply without it yields an empty vector.
        Json::Value command;
        command["op"] = "friends";
        command["user"] = CONTACTS_OWN_JID;
        std::vector<std::string> friends;
        Json::Value reply = ContactsServer().Command(command);
        for (const Json::Value& jid : reply["friends"])
            friends.push_back(jid.asString());
        return friends;
    }
    static bool HasFriend(const char* jid)
    {
        for (const std::string& f : ServerFriends())
            if (_stricmp(f.c_str(), jid) == 0)
                return true;
        return false;
    }
    // A transcript entry of the client's since the test began.
    Json::Value Seen(const char* contains, double seconds = 20)
    {
        // Only entries that come in to the server from the own jid and contain the text count; the
        // tests read a null result as not seen within the time allowed.
        return ContactsServer().Wait(OrgServerLink::Match("in", contains, CONTACTS_OWN_JID), mark_, seconds);
    }
    // The tree item whose text is text, searched depth first.
    static HTREEITEM ItemNamed(CTreeCtrlBT& tree, HTREEITEM from, const wchar_t* text)
    {
        // Pre-order walk: each item is checked before its children, then its next sibling. So
        // searching 客户端组 from the root visits 研发部, then its children, and returns before 市场部 is
        // reached; with two equal texts the first in this order wins.
        for (HTREEITEM item = from; item != NULL; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text)
                return item;
            HTREEITEM below = ItemNamed(tree, tree.GetChildItem(item), text);
            if (below != NULL)
                return below;
        }
        return NULL;
    }
    // Opens the add-friend dialog, chooses the department named name and
    // presses "查 找"; the result dialog then waits for the answer.
    static CGetFind* FindUsersOf(const wchar_t* name)
    {
        // Returns the dialog already open, if there is one (the first test checks this), so a
        // result dialog can be reached again through a second call.
        CFind* find = ShowAddFriendDialog(NULL);
        if (find == NULL)
            return NULL;
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(StandsInTheMiddle(find->m_hWnd));
        HTREEITEM item = ItemNamed(find->m_tree, find->m_tree.GetRootItem(), name);
        // NULL when no department item has that text; callers assert on the result.
        if (item == NULL)
            return NULL;
        find->m_tree.SelectItem(item);
        // The element id as the message with 1, 1 is what the skin sends on a click. The
        // add-friend dialog then closes itself and the result dialog is reached through
        // CGetFind::Current().
        find->SendMessage(FIND_ID_FIND_USERS, 1, 1);
        return CGetFind::Current();
    }
    // One text per row of the result list; the tests read names in column 1 and jids in column 2.
    static std::vector<std::wstring> Column(CGetFind* results, int column)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < results->m_list.GetItemCount(); row++)
            texts.push_back((LPCWSTR)results->m_list.GetItemText(row, column));
        return texts;
    }

    int mark_ = 0;
};

TEST_F(AddDeleteFriend, TheDialogShowsTheDepartmentTree)
{
    CFind* find = ShowAddFriendDialog(NULL);
    ASSERT_NE(nullptr, find);
    // A second call while the dialog is open returns the same object instead of creating another.
    EXPECT_EQ(find, ShowAddFriendDialog(NULL)) << "one dialog at a time";
    EXPECT_TRUE(find->IsWindowVisible());
    EXPECT_EQ(L"添加好友", find->GetWindowText());
    EXPECT_EQ(L"添加好友", find->m_skin.m_title);
    CRect window;
    find->GetWindowRect(&window);
    EXPECT_EQ(CSize(407, 347), window.Size());
    CTreeCtrlBT& tree = find->m_tree;
    HTREEITEM first = tree.GetRootItem();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(L"研发部", tree.GetItemText(first));
    EXPECT_EQ(L"市场部", tree.GetItemText(tree.GetNextSiblingItem(first)));
    EXPECT_EQ(0u, tree.GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED) << "two top-level departments: none expanded";
    HTREEITEM client = tree.GetChildItem(first);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(L"客户端组", tree.GetItemText(client));
    TreeBtItem* record = tree.FindItem(client);
    ASSERT_NE(nullptr, record);
    // The tree record keeps the department's full GBK path both as its key and as the text sent in
    // the users query.
    EXPECT_EQ(Gbk(L"/研发部/客户端组"), record->key);
    EXPECT_EQ(Gbk(L"/研发部/客户端组"), record->jid) << "the query text";
    EXPECT_NE(nullptr, find->m_skin.FindButton(FIND_ID_FIND_USERS));
    EXPECT_FALSE(find->m_tree.m_separatorLines);
    EXPECT_FALSE(find->m_tree.m_rowBands);

    // The close element destroys the dialog, and Current() goes back to NULL with it.
    find->SendMessage(SKIN_ID_CLOSE, 1, 1);
    EXPECT_EQ(nullptr, CFind::Current());
}

TEST_F(AddDeleteFriend, FindingWithoutADepartmentSaysSoAndStays)
{
    CFind* find = ShowAddFriendDialog(NULL);
    ASSERT_NE(nullptr, find);
    // Clearing the selection leaves the find command with no department to query.
    find->m_tree.SelectItem(NULL);
    // Made before SendMessage because the message box runs its modal loop inside that call; the
    // watcher thread presses OK from outside it, and Done joins the thread.
    WindowAnswer box(L"请选择要查找的部门");
    find->SendMessage(FIND_ID_FIND_USERS, 1, 1);
    EXPECT_TRUE(box.Done());
    EXPECT_EQ(find, CFind::Current());
    EXPECT_EQ(nullptr, CGetFind::Current());
}

TEST_F(AddDeleteFriend, ADepartmentsUsersArriveAndTheTickedOnesBecomeFriends)
{
    ASSERT_FALSE(HasFriend("dave@vantri.test"));
    CGetFind* results = FindUsersOf(L"服务器组");
    ASSERT_NE(nullptr, results);
    EXPECT_EQ(nullptr, CFind::Current()) << "the department dialog closes itself";
    EXPECT_FALSE(Seen("groupusers").isNull()) << "the department's users were asked for";
    // The list fills only when the server's groupusers answer has been handled, so it is polled.
    ASSERT_TRUE(WaitFor([&] { return results->m_list.GetItemCount() > 0; }));
    EXPECT_EQ(L"用户列表", results->GetWindowText());
    EXPECT_EQ(std::vector<std::wstring>{L"王博"}, Column(results, 1));
    EXPECT_EQ(std::vector<std::wstring>{L"bob@vantri.test"}, Column(results, 2));

    // Another department reuses the open result dialog.
    ASSERT_EQ(results, FindUsersOf(L"市场部")) << "top-level departments are searchable";
    EXPECT_EQ(L"用户列表(正在查询...)", results->GetWindowText());
    ASSERT_TRUE(WaitFor([&] { return results->m_list.GetItemCount() > 0; }));
    EXPECT_EQ(std::vector<std::wstring>{L"李娜"}, Column(results, 1));
    EXPECT_EQ(L"用户列表", results->GetWindowText());

    // The tick is set on the list view directly. Row 0 is the one user of 市场部, whose jid the
    // roster check below waits for.
    ListView_SetCheckState(results->m_list.m_hWnd, 0, TRUE);
    results->SendMessage(GET_FIND_ID_ADD, 1, 1);
    EXPECT_EQ(nullptr, CGetFind::Current());
    EXPECT_FALSE(Seen("vt:iq:setuserroster").isNull());
    EXPECT_TRUE(WaitFor([] { return HasFriend("carol@vantri.test"); })) << "carol is on alice's server roster";
}

TEST_F(AddDeleteFriend, AddingWithNothingTickedSendsNothingAndCloses)
{
    CGetFind* results = FindUsersOf(L"客户端组");
    ASSERT_NE(nullptr, results);
    // The title drops its querying suffix once the answer is handled, so the list is complete
    // before CheckedJids is read.
    ASSERT_TRUE(WaitFor([&] { return results->GetWindowText() == L"用户列表"; }));
    // With nothing ticked there is no jid list at all, and the add command below only closes the
    // dialog.
    EXPECT_EQ(nullptr, results->CheckedJids());
    results->SendMessage(GET_FIND_ID_ADD, 1, 1);
    EXPECT_EQ(nullptr, CGetFind::Current());
    // A marker request after it: when it is seen, nothing was sent before it.
    int before = ContactsServer().Mark();
    XMPPRequestUserConfig();
    Json::Value marker = ContactsServer().Wait(OrgServerLink::Match("in", "vt:iq:userconfig", CONTACTS_OWN_JID), before, 20);
    ASSERT_FALSE(marker.isNull());
    // Counted from mark_, the start of the test, so a setuserroster sent at any point of the test
    // would be found.
    Json::Value roster = ContactsServer().Transcript(OrgServerLink::Match("in", "setuserroster", CONTACTS_OWN_JID), mark_);
    EXPECT_EQ(0u, roster.size());
}

TEST_F(AddDeleteFriend, AnAnswerForAClosedDialogIsDropped)
{
    CGetFind* results = FindUsersOf(L"服务器组");
    ASSERT_NE(nullptr, results);
    // Closed before the server's answer arrives, so the answer finds no dialog.
    results->SendMessage(SKIN_ID_CLOSE, 1, 1);
    ASSERT_EQ(nullptr, CGetFind::Current());
    // The answer arrives after the close; the engine hands it to a dialog
    // that is gone: nothing may touch it.
    ASSERT_FALSE(ContactsServer().Wait(OrgServerLink::Match("out", "vt:iq:groupusers", CONTACTS_OWN_JID), mark_, 20).isNull());
    int before = ContactsServer().Mark();
    XMPPRequestUserConfig();
    // The userconfig answer leaves after the groupusers answer on the same link, so once it is out
    // the earlier one has been sent too; the pump then runs whatever the engine posted for it.
    ASSERT_FALSE(ContactsServer().Wait(OrgServerLink::Match("out", "vt:iq:userconfig", CONTACTS_OWN_JID), before, 20).isNull());
    PumpPostedMessages();
    EXPECT_EQ(nullptr, CGetFind::Current());
    // A new search still works.
    CGetFind* again = FindUsersOf(L"服务器组");
    ASSERT_NE(nullptr, again);
    // A fresh result dialog still receives its answer: the one user of 服务器组.
    EXPECT_TRUE(WaitFor([&] { return again->m_list.GetItemCount() == 1; }));
}

TEST_F(AddDeleteFriend, TheConfirmationLooksAsItShould)
{
    CDeleteMyFriendDlg confirm;
    // Created modeless, so the test can inspect it without a modal loop or a watcher thread.
    ASSERT_TRUE(confirm.Create(IDD_DELETE_FRIEND, NULL));
    CRect window;
    confirm.GetWindowRect(&window);
    EXPECT_EQ(CSize(225, 130), window.Size());
    EXPECT_EQ(L"删除好友", confirm.GetWindowText());
    EXPECT_EQ(nullptr, confirm.m_skin.FindButton(SKIN_ID_CLOSE)) << "no caption buttons";
    EXPECT_NE(nullptr, confirm.m_skin.FindButton(DELETE_FRIEND_ID_OK));
    int cancels = 0;
    // Counts the clickable elements carrying the cancel id; each match adds 1 through the bool's
    // conversion.
    for (CControlBase* element : confirm.m_skin.ClickableElements())
        cancels += element->m_id == DELETE_FRIEND_ID_CANCEL;
    EXPECT_EQ(2, cancels) << "the cancel text and the close picture";
    // The two text buttons (the first elements with their ids) carry their
    // caption colour as their value.
    EXPECT_EQ((int)RGB(28, 81, 168), confirm.m_skin.FindButton(DELETE_FRIEND_ID_OK)->m_value);
    EXPECT_EQ((int)RGB(28, 81, 168), confirm.m_skin.FindButton(DELETE_FRIEND_ID_CANCEL)->m_value);
    confirm.DestroyWindow();
}

TEST_F(AddDeleteFriend, CancellingTheConfirmationChangesNothing)
{
    ASSERT_TRUE(HasFriend("bob@vantri.test"));
    struct Way {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } ways[] = {{"cancel text or close picture", DELETE_FRIEND_ID_CANCEL, 1, 1}, {"window close", WM_CLOSE, 0, 0}};
    for (const Way& way : ways) {
        // A new watcher per way, destroyed at the end of its iteration.
        WindowAnswer answer(L"删除好友", way.message, way.wParam, way.lParam);
        EXPECT_FALSE(DeleteFriendWithConfirmation("bob@vantri.test")) << way.what;
        EXPECT_TRUE(answer.Done()) << way.what;
    }
    EXPECT_TRUE(HasFriend("bob@vantri.test"));
    // The contact store is read under its lock; only the lookup runs while it is held, and the
    // assertion comes after the unlock.
    RosterStoreLock();
    bool local = HashFind(MainRosterStore.friendsTable, "bob@vantri.test") != NULL;
    RosterStoreUnlock();
    EXPECT_TRUE(local);
}

TEST_F(AddDeleteFriend, ConfirmingRemovesTheFriendHereAndOnTheServer)
{
    ASSERT_TRUE(HasFriend("bob@vantri.test"));
    WindowAnswer answer(L"删除好友", DELETE_FRIEND_ID_OK, 1, 1);
    // True once confirmed; the local store is checked at once, while the server roster changes
    // only after its request is handled and is polled.
    EXPECT_TRUE(DeleteFriendWithConfirmation("bob@vantri.test"));
    EXPECT_TRUE(answer.Done());
    RosterStoreLock();
    bool local = HashFind(MainRosterStore.friendsTable, "bob@vantri.test") != NULL;
    RosterStoreUnlock();
    EXPECT_FALSE(local) << "gone from the contact store's friends";
    EXPECT_FALSE(Seen("vt:iq:deluserroster").isNull());
    EXPECT_TRUE(WaitFor([] { return !HasFriend("bob@vantri.test"); })) << "gone from alice's server roster";
}
