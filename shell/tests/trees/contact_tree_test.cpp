/*
 * The contact tree on a real window: items and their order, row heights,
 * group counts, presence changes, photos, clicks at item coordinates, the
 * right click to the panel's owner, double-clicks and bad input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/tests/trees/trees_test_support.h"
#include "shell/tree_actions.h"
#include "uikit/browser_link.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "shell/webmail_key_task.h"

namespace {

const char* kSales = "/Sales";
const char* kSalesEast = "/Sales/East";

class ContactTreeTest : public ::testing::Test {
protected:
    MenuOwner owner;
    CUserTreeCtrl panel;
    CDifferentHighTreeCtrl& tree = panel.m_tree;

    void SetUp() override
    {
        TreesTestReset();
        g_treeActions = TreeActionHooks{};
    }
    void TearDown() override { g_treeActions = TreeActionHooks{}; }

    // Sales: alice, bob, carol, me; Sales/East: dave; Sales/West (empty); Dev: erin.
    void MakeDirectory()
    {
        AddTestContact("alice@example.com", "Alice", kSales);
        AddTestContact("bob@example.com", "Bob", kSales);
        AddTestContact("carol@example.com", "Carol", kSales);
        AddTestContact(TEST_OWN_JID, "Me", kSales);
        AddTestContact("dave@example.com", "Dave", kSalesEast);
        RosterAddGroupPath("/Sales/West", &MainRosterStore);
        AddTestContact("erin@example.com", "Erin", "/Dev");
    }
    void Show(int width = 260, int height = 400)
    {
        ASSERT_TRUE(CreatePanel(&owner, &panel, width, height));
        FillTreeFromStore(&tree);
        panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    }
    void ExpandPath(const char* path)
    {
        tree.Expand(ItemOfPath(&tree, path), TVE_EXPAND);
        tree.RebuildDrawList();
        panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    }
    std::vector<CString> Shown()
    {
        std::vector<CString> texts;
        for (HTREEITEM item : tree.DrawList())
            texts.push_back(tree.FindItem(item)->displayText);
        return texts;
    }
    CString GroupText(const char* path) { return tree.GetItemText(ItemOfPath(&tree, path)); }
    void Paint()
    {
        tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    }
};

TEST_F(ContactTreeTest, RowsFollowTheTreeInDepthFirstOrderWithTheirHeights)
{
    MakeDirectory();
    Show();
    EXPECT_EQ((std::vector<CString>{L"\x6211\x7684\x597D\x53CB", L"Sales", L"Dev", L"\x5176\x4ED6\x90E8\x95E8"}),
              Shown());
    EXPECT_EQ(4 * CONTACT_TREE_GROUP_ROW, tree.TotalHeight());
    ExpandPath(kSales);
    // Members first in store order (the own entry counts online and leads),
    // then the child groups.
    EXPECT_EQ((std::vector<CString>{L"\x6211\x7684\x597D\x53CB", L"Sales", L"Me(\x6211)", L"Alice", L"Bob", L"Carol",
                                    L"East", L"West", L"Dev", L"\x5176\x4ED6\x90E8\x95E8"}),
              Shown());
    EXPECT_EQ(6 * CONTACT_TREE_GROUP_ROW + 4 * CONTACT_TREE_USER_ROW, tree.TotalHeight());
    // Hit tests at row borders: groups 25 px, users 35 px.
    const struct {
        int y;
        const wchar_t* text;
    } rows[] = {{0, L"\x6211\x7684\x597D\x53CB"}, {24, L"\x6211\x7684\x597D\x53CB"}, {25, L"Sales"}, {49, L"Sales"},
                {50, L"Me(\x6211)"}, {84, L"Me(\x6211)"}, {85, L"Alice"}, {190, L"East"}};
    for (const auto& row : rows) {
        HTREEITEM item = tree.HitTest(10, row.y);
        ASSERT_NE(nullptr, item) << row.y;
        EXPECT_EQ(CString(row.text), tree.FindItem(item)->displayText) << row.y;
    }
    EXPECT_EQ(nullptr, tree.HitTest(10, tree.TotalHeight()));
    // Indents: 16 at the top, + 16 a level.
    EXPECT_EQ(16, tree.FindItem(ItemOfPath(&tree, kSales))->indent);
    EXPECT_EQ(32, tree.FindItemByJid(TRUE, "alice@example.com")->indent);
    EXPECT_EQ(48, tree.FindItemByJid(TRUE, "dave@example.com")->indent);
}

TEST_F(ContactTreeTest, GroupsShowOnlineAndTotalCountsThatAddUp)
{
    MakeDirectory();
    Show();
    // Own entry online: Sales has 4 direct + 1 in East.
    EXPECT_EQ(CString(L"Sales[1/5]"), GroupText(kSales));
    EXPECT_EQ(CString(L"East[0/1]"), GroupText(kSalesEast));
    // An empty group gets its placeholder and no counts.
    EXPECT_EQ(CString(L"West"), GroupText("/Sales/West"));
    tree.SetUserState("dave@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"East[1/1]"), GroupText(kSalesEast));
    EXPECT_EQ(CString(L"Sales[2/5]"), GroupText(kSales));
    tree.SetUserState("ALICE@example.com", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"Sales[3/5]"), GroupText(kSales));
    tree.SetUserState("dave@example.com", TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
    EXPECT_EQ(CString(L"Sales[2/5]"), GroupText(kSales));
    tree.SetAllOffline();
    EXPECT_EQ(CString(L"Sales[0/5]"), GroupText(kSales));
    EXPECT_EQ(TREE_STATE_OFFLINE, tree.FindItemByJid(TRUE, TEST_OWN_JID)->state);
}

TEST_F(ContactTreeTest, OneUserUnderTwoGroupsChangesInBoth)
{
    MakeDirectory();
    Show();
    std::string friendsPath = Gbk(L"/\x6211\x7684\x597D\x53CB");
    HTREEITEM friendItem = tree.InsertItem(L"Bob", tree.m_friendsRoot, "myfriend", "bob@example.com", L"Bob", TRUE);
    tree.UpdateGroupCounts(TRUE, friendItem);
    EXPECT_EQ(CString(L"\x6211\x7684\x597D\x53CB[0/1]"), tree.GetItemText(tree.m_friendsRoot));
    tree.SetUserState("bob@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"\x6211\x7684\x597D\x53CB[1/1]"), tree.GetItemText(tree.m_friendsRoot));
    EXPECT_EQ(CString(L"Sales[2/5]"), GroupText(kSales));
    EXPECT_TRUE(tree.FindItem(friendItem)->online);
    EXPECT_EQ(friendsPath, tree.FindItem(friendItem)->parentPath);
}

TEST_F(ContactTreeTest, PresenceReordersUsersOnlineThenBusyThenAway)
{
    MakeDirectory();
    Show();
    ExpandPath(kSales);
    tree.SetUserState(TEST_OWN_JID, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
    tree.SetUserState("carol@example.com", TREE_STATE_AWAY, TREE_PRESENCE_ONLINE);
    tree.SetUserState("bob@example.com", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE);
    tree.SetUserState("alice@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    std::vector<CString> shown = Shown();
    std::vector<CString> users(shown.begin() + 2, shown.begin() + 6);
    EXPECT_EQ((std::vector<CString>{L"Alice", L"Bob", L"Carol", L"Me(\x6211)"}), users);
    EXPECT_EQ((UINT)IDB_STATE_AWAY, tree.FindItemByJid(TRUE, "carol@example.com")->stateMark);
    // Invisible counts as offline for the order.
    tree.SetUserState("alice@example.com", TREE_STATE_INVISIBLE, TREE_PRESENCE_OFFLINE);
    shown = Shown();
    EXPECT_EQ(CString(L"Bob"), shown[2]);
    EXPECT_EQ(CString(L"Alice"), shown[4]);
}

// The photo column: pixels in the middle of a row's photo, offline gray and
// online in colour; the default pictures when there is no photo.
TEST_F(ContactTreeTest, PhotosAreGrayWhileOfflineAndColouredOnline)
{
    MakeDirectory();
    Show();
    ExpandPath(kSales);
    tree.ReloadAvatars();
    ContactTreeItem* bob = tree.FindItemByJid(TRUE, "bob@example.com");
    ASSERT_NE(nullptr, bob->avatar); // the skin's default photo
    Paint();
    CRect row = tree.RowRect(bob->item);
    int px = bob->indent + 13, py = row.top + 17;
    auto isGray = [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
    int grayPixels = 0, colourPixels = 0;
    for (int dx = -8; dx <= 8; dx += 4) {
        COLORREF c = ClientPixel(tree.m_hWnd, px + dx, py);
        grayPixels += isGray(c);
    }
    EXPECT_EQ(5, grayPixels);
    tree.SetUserState("bob@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    Paint();
    row = tree.RowRect(bob->item); // online: first among the users
    py = row.top + 17;
    for (int dx = -8; dx <= 8; dx += 4)
        colourPixels += !isGray(ClientPixel(tree.m_hWnd, px + dx, py));
    EXPECT_GT(colourPixels, 0);
    // The four corners of a photo take the panel's corner colour.
    int pictureTop = row.top + (CONTACT_TREE_USER_ROW - bob->avatar->height) / 2;
    EXPECT_EQ(RGB(242, 246, 251), ClientPixel(tree.m_hWnd, bob->indent, pictureTop));
}

TEST_F(ContactTreeTest, DefaultPicturesFollowPresenceWithoutPhoto)
{
    MakeDirectory();
    Show();
    ContactTreeItem* erin = tree.FindItemByJid(TRUE, "erin@example.com");
    EXPECT_EQ(240u, erin->defaultPicture);
    tree.SetUserState("erin@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(239u, erin->defaultPicture);
    tree.SetUserState("erin@example.com", TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
    EXPECT_EQ(240u, erin->defaultPicture);
}

TEST_F(ContactTreeTest, PhotoFilesMissingOrCorruptFallBackOrKeepTheOldPicture)
{
    MakeDirectory();
    Show();
    std::string roster = TreesTestProgramDir() + "\\users\\" TEST_OWN_JID "\\roster\\";
    // alice: avatar.xml names a file that is not there -> the skin's photo.
    ASSERT_TRUE(WriteBytes(roster + "alice@example.com\\avatar.xml",
                           "<avatar><type>image/png</type><photo>avatar.png</photo></avatar>"));
    // bob: a picture that is no picture.
    ASSERT_TRUE(WriteBytes(roster + "bob@example.com\\avatar.xml",
                           "<avatar><type>image/png</type><photo>avatar.png</photo></avatar>"));
    ASSERT_TRUE(WriteBytes(roster + "bob@example.com\\avatar.png", std::string("\x89PNG\r\n\x1a\n garbage", 17)));
    // carol: a real picture (a 40 x 20 red bitmap).
    std::wstring red = WriteSolidBmp(L"trees_red.bmp", 40, 20, RGB(255, 0, 0));
    std::string carolPhoto = roster + "carol@example.com\\avatar.bmp";
    ASSERT_TRUE(WriteBytes(roster + "carol@example.com\\avatar.xml",
                           "<avatar><type>image/bmp</type><photo>avatar.bmp</photo></avatar>"));
    ASSERT_TRUE(CopyFileW(red.c_str(), CString::FromGbk(carolPhoto.c_str()), FALSE));

    CString skinPhoto = tree.AvatarPathOf("erin@example.com");
    EXPECT_NE(-1, skinPhoto.Find(L"manbig_online.jpg"));
    EXPECT_EQ(skinPhoto, tree.AvatarPathOf("alice@example.com"));
    tree.ReloadAvatars();
    ContactTreeItem* alice = tree.FindItemByJid(TRUE, "alice@example.com");
    ContactTreeItem* bob = tree.FindItemByJid(TRUE, "bob@example.com");
    ContactTreeItem* carol = tree.FindItemByJid(TRUE, "carol@example.com");
    ASSERT_NE(nullptr, alice->avatar);
    EXPECT_EQ(nullptr, bob->avatar); // nothing loaded, nothing replaced
    ASSERT_NE(nullptr, carol->avatar);
    EXPECT_EQ(27, carol->avatar->width); // 40 x 20 scaled to 27 on the longer side
    EXPECT_EQ(13, carol->avatar->height);
    // A corrupt picture set later leaves the old one.
    TreeAvatar* before = carol->avatar;
    std::wstring junk = WriteSolidBmp(L"trees_junk.png", 2, 2, 0);
    WriteBytes(Gbk(junk.c_str()), "not a picture");
    tree.SetUserAvatar("carol@example.com", junk.c_str());
    EXPECT_EQ(before, carol->avatar);
    tree.SetUserAvatar("carol@example.com", red.c_str());
    EXPECT_NE(nullptr, carol->avatar);
    // Photos are shared by file: thousands of rows, a handful of bitmaps.
    EXPECT_EQ(alice->avatar, tree.FindItemByJid(TRUE, "erin@example.com")->avatar);
}

TEST_F(ContactTreeTest, ClickOnAGroupTogglesItAndTellsThePanelTheNewHeight)
{
    MakeDirectory();
    Show(260, 150);
    EXPECT_FALSE(panel.m_scrollBar.IsWindowVisible());
    CRect sales = tree.RowRect(ItemOfPath(&tree, kSales));
    ClickAt(tree.m_hWnd, 40, sales.top + 5);
    EXPECT_EQ(ItemOfPath(&tree, kSales), tree.m_currentItem);
    EXPECT_TRUE(tree.GetItemState(ItemOfPath(&tree, kSales), TVIS_EXPANDED) & TVIS_EXPANDED);
    // 6 groups and 4 users no longer fit 150 px: the bar shows.
    EXPECT_EQ(6 * 25 + 4 * 35, panel.m_scrollRange);
    EXPECT_TRUE(panel.m_scrollBar.IsWindowVisible());
    CRect treeRect;
    tree.GetClientRect(&treeRect);
    EXPECT_EQ(260 - USER_TREE_BAR_WIDTH, treeRect.Width());
    ClickAt(tree.m_hWnd, 40, sales.top + 5);
    EXPECT_FALSE(tree.GetItemState(ItemOfPath(&tree, kSales), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(4 * 25, panel.m_scrollRange);
    EXPECT_FALSE(panel.m_scrollBar.IsWindowVisible());
}

TEST_F(ContactTreeTest, RightClickReachesTheOwnerAndMakesTheRowCurrent)
{
    MakeDirectory();
    Show();
    ExpandPath(kSales);
    HTREEITEM bob = ItemOfJid(&tree, "bob@example.com");
    CRect row = tree.RowRect(bob);
    ClickAt(tree.m_hWnd, 60, row.top + 10, TRUE);
    ASSERT_EQ(1u, owner.menus.size());
    EXPECT_EQ(1u, owner.menus[0].first);
    EXPECT_EQ(1, owner.menus[0].second);
    EXPECT_EQ(bob, tree.m_currentItem);
    // The current user row is drawn in its band colour.
    Paint();
    EXPECT_EQ(RGB(252, 233, 160), ClientPixel(tree.m_hWnd, 2, row.top + 2));
    EXPECT_EQ(RGB(242, 248, 251), ClientPixel(tree.m_hWnd, 2, tree.TotalHeight() + 5));
}

struct ChatCall {
    std::string jid, path;
    CString name;
    BOOL room;
};
std::vector<ChatCall> g_chats;
std::vector<std::string> g_histories;
std::vector<std::wstring> g_urls;

TEST_F(ContactTreeTest, DoubleClickOpensByModeAndIgnoresOwnEntryAndPlaceholder)
{
    MakeDirectory();
    Show();
    ExpandPath(kSales);
    ExpandPath("/Sales/West");
    g_chats.clear();
    g_histories.clear();
    g_urls.clear();
    g_treeActions.openChat = [](const char* jid, const char* path, const CString& name, BOOL room) {
        g_chats.push_back({jid, path, name, room});
    };
    g_treeActions.showHistory = [](const char* jid) { g_histories.push_back(jid); };
    SetBrowserOpenFunction([](const wchar_t* url) -> INT_PTR {
        g_urls.push_back(url);
        return 33;
    });
    SetWebmailKeySource([]() -> char* { return _strdup("0123abcd"); });
    auto rowOf = [&](const char* jid) { return tree.RowRect(ItemOfJid(&tree, jid)); };

    DoubleClickAt(tree.m_hWnd, 60, rowOf("alice@example.com").top + 10);
    ASSERT_EQ(1u, g_chats.size());
    EXPECT_EQ("alice@example.com", g_chats[0].jid);
    EXPECT_EQ(kSales, g_chats[0].path);
    EXPECT_EQ(CString(L"Alice"), g_chats[0].name);
    EXPECT_FALSE(g_chats[0].room);
    DoubleClickAt(tree.m_hWnd, 60, rowOf(TEST_OWN_JID).top + 10);        // own entry
    DoubleClickAt(tree.m_hWnd, 60, tree.RowRect(ItemOfPath(&tree, kSales)).top + 5); // a group
    HTREEITEM west = ItemOfPath(&tree, "/Sales/West");
    HTREEITEM placeholder = tree.GetChildItem(west);
    ASSERT_TRUE(tree.FindItem(placeholder)->placeholder);
    DoubleClickAt(tree.m_hWnd, 60, tree.RowRect(placeholder).top + 10);
    EXPECT_EQ(1u, g_chats.size());
    // The tree view never saw the double-clicks: no group toggled.
    EXPECT_TRUE(tree.GetItemState(ItemOfPath(&tree, kSales), TVIS_EXPANDED) & TVIS_EXPANDED);

    tree.m_doubleClickMode = TREE_MODE_HISTORY;
    DoubleClickAt(tree.m_hWnd, 60, rowOf("bob@example.com").top + 10);
    EXPECT_EQ(std::vector<std::string>{"bob@example.com"}, g_histories);

    tree.m_doubleClickMode = TREE_MODE_WEBMAIL;
    g_clientContext->account->webmailServer = _strdup("mail.example.com");
    g_clientContext->account->webmailPort = 8080;
    DoubleClickAt(tree.m_hWnd, 60, rowOf("bob@example.com").top + 10);
    // The key comes from a worker; the address opens when it is back here.
    ASSERT_TRUE(WaitFor([] { return WebmailKeyFetchesPending() == 0; }));
    SetWebmailKeySource(NULL);
    SetBrowserOpenFunction(NULL);
    ASSERT_EQ(1u, g_urls.size());
    EXPECT_EQ(0u, g_urls[0].find(L"http://mail.example.com:8080/mailmain?type=login&md5sid=0123abcd&uid=me&"
                                 L"domain=example.com&"));
    EXPECT_NE(std::wstring::npos, g_urls[0].find(L"&mbtype=%2FSales"));

    tree.m_doubleClickMode = TREE_MODE_CHAT;
    tree.m_roomEntries = TRUE;
    DoubleClickAt(tree.m_hWnd, 60, rowOf("carol@example.com").top + 10);
    ASSERT_EQ(2u, g_chats.size());
    EXPECT_EQ(kSales, g_chats[1].jid);
    EXPECT_TRUE(g_chats[1].room);
}

TEST_F(ContactTreeTest, StatusTextsAreKeptPerJidAndClearingEmptiesTheTree)
{
    MakeDirectory();
    Show();
    panel.SetItemText("bob@example.com", L"\x5F00\x4F1A\x4E2D");
    EXPECT_EQ(CString(L"\x5F00\x4F1A\x4E2D"), tree.FindItemByJid(TRUE, "bob@example.com")->statusText);
    EXPECT_TRUE(tree.FindItemByJid(TRUE, "alice@example.com")->statusText.IsEmpty());
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(nullptr, tree.FindItemByJid(TRUE, "bob@example.com"));
    EXPECT_EQ(0, tree.TotalHeight());
    panel.SendMessage(WM_TREE_CONTENT_HEIGHT, 0, 1);
    EXPECT_EQ(0, panel.m_scrollRange);
    Paint();
    EXPECT_EQ(RGB(242, 248, 251), ClientPixel(tree.m_hWnd, 5, 5));
}

// A department's users wait in its record until it is first opened: they
// count, follow presence and status texts, and become rows (ahead of the
// child groups, in the order added) at the first opening only, whether a
// click, the tree view's own key or a TVM_EXPAND opens it.
TEST_F(ContactTreeTest, WaitingUsersCountFollowPresenceAndBecomeRowsOnTheFirstOpening)
{
    ASSERT_TRUE(CreatePanel(&owner, &panel, 260, 400));
    HTREEITEM sales = tree.InsertItem(L"Sales", NULL, kSales, NULL, NULL, FALSE);
    HTREEITEM east = tree.InsertItem(L"East", sales, kSalesEast, NULL, NULL, FALSE);
    HTREEITEM dev = tree.InsertItem(L"Dev", NULL, "/Dev", NULL, NULL, FALSE);
    const struct {
        HTREEITEM group;
        const char* jid;
        const wchar_t* name;
    } users[] = {{sales, "alice@example.com", L"Alice"}, {sales, "bob@example.com", L"Bob"},
                 {sales, "carol@example.com", L"Carol"}, {east, "dave@example.com", L"Dave"},
                 {dev, "erin@example.com", L"Erin"}};
    for (const auto& user : users)
        ASSERT_NE(nullptr, tree.AddWaitingUser(user.group, user.name, user.jid, user.name)) << user.jid;
    EXPECT_EQ(nullptr, tree.AddWaitingUser(NULL, L"Nobody", "nobody@example.com", L"Nobody"));
    EXPECT_EQ(nullptr, tree.AddWaitingUser(dev, L"No jid", NULL, L"No jid"));
    HTREEITEM west = tree.InsertItem(L"West", sales, "/Sales/West", NULL, NULL, FALSE);
    tree.RecountAll();
    panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);

    // Only the groups are tree items; each department shows its button.
    EXPECT_EQ(4u, tree.GetCount());
    EXPECT_EQ(9, tree.RecordCount());
    EXPECT_EQ(nullptr, tree.GetChildItem(dev));
    TVITEMW button = {};
    button.mask = TVIF_HANDLE | TVIF_CHILDREN;
    button.hItem = dev;
    ASSERT_TRUE(tree.GetItem(&button));
    EXPECT_EQ(1, button.cChildren);
    EXPECT_FALSE(tree.GroupIsEmpty(dev));
    EXPECT_TRUE(tree.GroupIsEmpty(west));
    EXPECT_EQ(CString(L"Sales[0/4]"), GroupText(kSales));
    EXPECT_EQ(CString(L"East[0/1]"), GroupText(kSalesEast));
    ContactTreeItem* alice = tree.FindItemByJid(TRUE, "alice@example.com");
    ASSERT_NE(nullptr, alice);
    EXPECT_EQ(nullptr, alice->item);
    EXPECT_EQ(32, alice->indent);
    EXPECT_EQ(48, tree.FindItemByJid(TRUE, "dave@example.com")->indent);
    EXPECT_EQ(kSales, alice->path);

    // Presence and status before the opening: the counts follow at once.
    tree.SetUserState("ALICE@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"Sales[1/4]"), GroupText(kSales));
    tree.SetUserState("dave@example.com", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"East[1/1]"), GroupText(kSalesEast));
    EXPECT_EQ(CString(L"Sales[2/4]"), GroupText(kSales));
    panel.SetItemText("bob@example.com", L"\x5F00\x4F1A\x4E2D");
    EXPECT_EQ((std::vector<std::string>{"alice@example.com", "dave@example.com"}), tree.OnlineUserJids());
    EXPECT_EQ((std::vector<CString>{L"Sales", L"Dev"}), Shown());

    // A click opens Sales: its users go in ahead of East and West, as they were.
    ClickAt(tree.m_hWnd, 40, tree.RowRect(sales).top + 5);
    ASSERT_TRUE(tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED);
    auto childTexts = [&](HTREEITEM group) {
        std::vector<CString> texts;
        for (HTREEITEM item = tree.GetChildItem(group); item != NULL; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    };
    EXPECT_EQ((std::vector<CString>{L"Alice", L"Bob", L"Carol", L"East[1/1]", L"West"}), childTexts(sales));
    EXPECT_EQ((std::vector<CString>{L"Sales", L"Alice", L"Bob", L"Carol", L"East", L"West", L"Dev"}), Shown());
    EXPECT_EQ(alice, tree.FindItem(alice->item)); // the same record, now a row
    EXPECT_TRUE(alice->online);
    EXPECT_EQ(CString(L"\x5F00\x4F1A\x4E2D"), tree.FindItemByJid(TRUE, "bob@example.com")->statusText);
    EXPECT_EQ(CString(L"Sales[2/4]"), GroupText(kSales));
    EXPECT_EQ(9, tree.RecordCount());
    EXPECT_EQ(4 * 25 + 3 * 35, panel.m_scrollRange);
    // Closed and opened again: nothing goes in twice.
    ClickAt(tree.m_hWnd, 40, tree.RowRect(sales).top + 5);
    ClickAt(tree.m_hWnd, 40, tree.RowRect(sales).top + 5);
    EXPECT_EQ(5u, childTexts(sales).size());
    EXPECT_EQ(7u, tree.GetCount());

    // Presence after the opening: the row and the counts.
    tree.SetUserState("carol@example.com", TREE_STATE_AWAY, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"Sales[3/4]"), GroupText(kSales));
    EXPECT_EQ((UINT)IDB_STATE_AWAY, tree.FindItemByJid(TRUE, "carol@example.com")->stateMark);

    // East opened by the tree view's own key (its notification fills it).
    tree.SelectItem(east);
    tree.SendMessage(WM_KEYDOWN, VK_ADD, 0);
    ASSERT_TRUE(tree.GetItemState(east, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ((std::vector<CString>{L"Dave"}), childTexts(east));
    ContactTreeItem* dave = tree.FindItemByJid(TRUE, "dave@example.com");
    ASSERT_NE(nullptr, dave->item);
    EXPECT_EQ((UINT)IDB_STATE_BUSY, dave->stateMark);

    // Photos: rows loaded before Dev opens; its user reads its own at the
    // row's first paint.
    tree.ReloadAvatars();
    EXPECT_EQ(nullptr, tree.FindItemByJid(TRUE, "erin@example.com")->avatar);
    tree.Expand(dev, TVE_EXPAND);
    ContactTreeItem* erin = tree.FindItemByJid(TRUE, "erin@example.com");
    ASSERT_NE(nullptr, erin->item);
    EXPECT_EQ(nullptr, erin->avatar);
    Paint();
    EXPECT_EQ(alice->avatar, erin->avatar);
    EXPECT_NE(nullptr, erin->avatar);
    EXPECT_EQ(0, tree.RecordCount() - (int)tree.GetCount());

    tree.SetAllOffline();
    EXPECT_EQ(CString(L"Sales[0/4]"), GroupText(kSales));
    EXPECT_TRUE(tree.OnlineUserJids().empty());
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(nullptr, tree.FindItemByJid(TRUE, "erin@example.com"));
    EXPECT_EQ(0, tree.RecordCount());
}

// Users that wait in an unopened department count and follow presence in
// their department and every department above it, and a user waiting in two
// places changes in both; clearing the tree lets them all go.
TEST_F(ContactTreeTest, WaitingUsersUnderTwoGroupsChangeInBoth)
{
    ASSERT_TRUE(CreatePanel(&owner, &panel, 260, 400));
    HTREEITEM sales = tree.InsertItem(L"Sales", NULL, kSales, NULL, NULL, FALSE);
    HTREEITEM east = tree.InsertItem(L"East", sales, kSalesEast, NULL, NULL, FALSE);
    HTREEITEM other = tree.InsertItem(L"Other", NULL, "/Other", NULL, NULL, FALSE);
    ASSERT_NE(nullptr, tree.AddWaitingUser(east, L"Bob", "bob@example.com", L"Bob"));
    ASSERT_NE(nullptr, tree.AddWaitingUser(other, L"Bob", "bob@example.com", L"Bob"));
    tree.RecountAll();
    tree.SetUserState("bob@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"East[1/1]"), GroupText(kSalesEast));
    EXPECT_EQ(CString(L"Sales[1/1]"), GroupText(kSales));
    EXPECT_EQ(CString(L"Other[1/1]"), GroupText("/Other"));
    EXPECT_EQ((std::vector<std::string>{"bob@example.com", "bob@example.com"}), tree.OnlineUserJids());
    tree.Expand(other, TVE_EXPAND);
    tree.SetUserState("bob@example.com", TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
    EXPECT_EQ(CString(L"Sales[0/1]"), GroupText(kSales));
    EXPECT_EQ(CString(L"Other[0/1]"), GroupText("/Other"));
    EXPECT_FALSE(tree.FindItem(tree.GetChildItem(other))->online);
}

// Thousands of contacts: 5,000 users in 200 departments, all expanded; the
// last rows paint after scrolling to the bottom.
struct MapReader {
    CDifferentHighTreeCtrl* tree;
    HTREEITEM item;
    ContactTreeItem* found;
};

DWORD WINAPI ReadMapOnOtherThread(LPVOID argument)
{
    MapReader* reader = (MapReader*)argument;
    reader->found = reader->tree->FindItem(reader->item); // waits for the map's mutex
    return 0;
}

TEST_F(ContactTreeTest, AFillHoldsTheMapOnceAndLetsItGoAtItsEnd)
{
    MakeDirectory();
    Show();
    ASSERT_TRUE(tree.BeginFill());
    ASSERT_TRUE(tree.BeginFill()); // nested
    HTREEITEM group = tree.InsertItem(L"Ops", NULL, "/Ops", NULL, NULL, FALSE);
    HTREEITEM user = tree.InsertItem(L"Fay", group, "/Ops", "fay@example.com", L"Fay", TRUE);
    tree.UpdateGroupCounts(TRUE, user);
    EXPECT_NE(nullptr, tree.FindItem(user)); // the filling thread goes on inside its own hold
    tree.EndFill();
    tree.EndFill();
    tree.EndFill(); // one too many: nothing to let go
    EXPECT_EQ(CString(L"Ops[0/1]"), tree.GetItemText(group));
    MapReader reader = {&tree, user, NULL};
    HANDLE thread = CreateThread(NULL, 0, ReadMapOnOtherThread, &reader, 0, NULL);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    ASSERT_NE(nullptr, reader.found);
    EXPECT_EQ("fay@example.com", reader.found->jid);
}

// The process's log written to a folder of its own for one test, with the
// detail traces on; the log as it was comes back afterwards.
class TraceLog {
public:
    TraceLog() : saved_(g_moduleLog), traces_(g_clientConfig.detailTraces)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "vt_tree_trace_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), NULL);
        CreateDirectoryA((folder_ + "\\logs").c_str(), NULL);
        // Process ids come round again: a day file an earlier run left in a
        // folder of the same name would be counted too.
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\logs\\imclient\\*.log").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder_ + "\\logs\\imclient\\" + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
        SysSnprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", folder_.c_str());
        g_moduleLog.threadsStarted = 1; // written here, synchronously
        g_clientConfig.detailTraces = true;
        opened_ = LogOpenFile(&g_moduleLog) == 0;
    }
    ~TraceLog() { Close(); }
    bool Opened() const { return opened_; }
    // Closes the file and gives the log back; the lines stay readable.
    void Close()
    {
        if (!opened_)
            return;
        opened_ = false;
        FileClose(g_moduleLog.file);
        CloseHandle(g_moduleLog.mutex);
        CloseHandle(g_moduleLog.event);
        g_moduleLog = saved_;
        g_clientConfig.detailTraces = traces_;
    }
    // Occurrences of line (a whole line) in the day's file, once closed.
    int Count(const std::string& line) const
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\logs\\imclient\\*.log").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return -1;
        FindClose(search);
        char* bytes = ReadWholeFile((folder_ + "\\logs\\imclient\\" + found.cFileName).c_str());
        std::string text = bytes != NULL ? bytes : "";
        free(bytes);
        int count = 0;
        for (size_t at = text.find("\t" + line + "\r\n"); at != std::string::npos;
             at = text.find("\t" + line + "\r\n", at + 1))
            count++;
        return count;
    }

private:
    ModuleLog saved_;
    bool traces_;
    std::string folder_;
    bool opened_ = false;
};

// A fill is one guarded section: it writes the three trace lines once, and
// the items, counts and finds inside it write none (each line is a flushed
// write). Outside a fill every insert is a section of its own.
TEST_F(ContactTreeTest, AFillWritesItsTraceLinesOnce)
{
    MakeDirectory();
    Show();
    TraceLog log;
    ASSERT_TRUE(log.Opened());
    ASSERT_TRUE(tree.BeginFill());
    HTREEITEM group = tree.InsertItem(L"Ops", NULL, "/Ops", NULL, NULL, FALSE);
    for (int i = 0; i < 5; i++) {
        std::string jid = "ops" + std::to_string(i) + "@example.com";
        HTREEITEM user = tree.InsertItem(L"Ops user", group, "/Ops", jid.c_str(), L"Ops user", TRUE);
        tree.UpdateGroupCounts(TRUE, user);
        EXPECT_NE(nullptr, tree.FindItem(user));
    }
    tree.EndFill();
    tree.InsertItem(L"Late", group, "/Ops", "late@example.com", L"Late", TRUE);
    log.Close();
    EXPECT_EQ(2, log.Count("SysLockMutex 1 b")) << "the fill's and the late insert's";
    EXPECT_EQ(2, log.Count("SysLockMutex 1"));
    EXPECT_EQ(2, log.Count("SysLockMutex 1 end"));
    EXPECT_EQ(0, log.Count("SysLockMutex 4 b")) << "no counts' lines inside the fill";
}

TEST_F(ContactTreeTest, ThousandsOfContactsFillScrollAndPaint)
{
    for (int d = 0; d < 200; d++) {
        std::string path = "/Dept" + std::to_string(d);
        for (int u = 0; u < 25; u++) {
            std::string jid = "u" + std::to_string(d * 25 + u) + "@example.com";
            AddTestContact(jid.c_str(), ("User " + std::to_string(d * 25 + u)).c_str(), path.c_str());
        }
    }
    Show(260, 400);
    for (HTREEITEM item = tree.GetRootItem(); item != NULL; item = tree.GetNextSiblingItem(item))
        tree.Expand(item, TVE_EXPAND);
    tree.RebuildDrawList();
    panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    EXPECT_EQ(202 * 25 + 5000 * 35, tree.TotalHeight());
    EXPECT_EQ(CString(L"Dept7[0/25]"), tree.GetItemText(ItemOfPath(&tree, "/Dept7")));
    tree.SetUserState("u4999@example.com", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
    EXPECT_EQ(CString(L"Dept199[1/25]"), tree.GetItemText(ItemOfPath(&tree, "/Dept199")));
    panel.SendMessage(WM_VSCROLL, SB_BOTTOM, (LPARAM)panel.m_scrollBar.m_hWnd);
    EXPECT_EQ(tree.TotalHeight() - 400, panel.m_scrollOffset);
    EXPECT_EQ(panel.m_scrollOffset, tree.m_scrollOffset);
    // The last visible rows: "其他部门" at the bottom, above it Dept199's users.
    HTREEITEM last = tree.HitTest(10, 399);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(CString(L"\x5176\x4ED6\x90E8\x95E8"), tree.FindItem(last)->displayText);
    Paint();
    CRect lastRow = tree.RowRect(last);
    EXPECT_EQ(400, lastRow.bottom);
    // Background drawn down there (the paint reached the bottom rows).
    EXPECT_EQ(RGB(242, 248, 251), ClientPixel(tree.m_hWnd, 3, lastRow.top + 2));
    // The user row above it shows its name: dark text pixels right of the photo.
    CRect user = tree.RowRect(tree.HitTest(10, lastRow.top - 1));
    int dark = 0;
    for (int x = 90; x < 160; x++)
        for (int y = user.top + 10; y < user.bottom - 10; y++)
            dark += GetRValue(ClientPixel(tree.m_hWnd, x, y)) < 100;
    EXPECT_GT(dark, 10);
}

} // namespace
