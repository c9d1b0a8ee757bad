/*
 * The buddy tree on a real window: records, rows of 25 px, clicks that open
 * and close groups, bands of the selected and hovered rows, double-clicks by
 * mode, the flat look.
 */
#include <gtest/gtest.h>

#include "res/resource.h"
#include "shell/tests/trees/trees_test_support.h"
#include "shell/tree_actions.h"
#include "shell/tree_ctrl_bt.h"
#include "shell/tree_defs.h"
#include "uikit/browser_link.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "shell/webmail_key_task.h"

namespace {

// Each hook call lands here as "chat:", "room:" or "history:" followed by the jid, so a test can
// compare exactly what a double-click opened; SetUp and every double-click case clear it first.
std::vector<std::string> g_opened;

// The fixture holds a shown owner window and a tree view control subclassed as CTreeCtrlBT. The
// group Sales starts collapsed and holds Alice (offline bitmap), the own account Me, and the
// subgroup Empty, whose only row is the placeholder.
class TreeCtrlBtTest : public ::testing::Test {
protected:
    MenuOwner owner;
    CTreeCtrlBT tree;
    HTREEITEM sales = NULL, alice = NULL, me = NULL, empty = NULL, placeholder = NULL;

    void SetUp() override
    {
        // This sets the own jid to TEST_OWN_JID, which is what makes the row Me count as the
        // user's own.
        TreesTestReset();
        g_opened.clear();
        // Hooks are reset before new ones are set, so hooks from an earlier test never fire here;
        // TearDown resets them again.
        g_treeActions = TreeActionHooks{};
        g_treeActions.openChat = [](const char* jid, const char*, const CString&, BOOL room) {
            g_opened.push_back(std::string(room ? "room:" : "chat:") + jid);
        };
        g_treeActions.showHistory = [](const char* jid) { g_opened.push_back(std::string("history:") + jid); };
        ASSERT_TRUE(owner.CreateShown(260, 300));
        // Owners bind the tree to a control of their dialog (rows of an odd
        // height need TVS_NONEVENHEIGHT, or the tree view rounds them down).
        HWND control = ::CreateWindowExW(0, WC_TREEVIEWW, NULL,
                                         WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_HASBUTTONS | TVS_LINESATROOT |
                                             TVS_NONEVENHEIGHT,
                                         0, 0, 240, 280, owner.m_hWnd, (HMENU)1014, NULL, NULL);
        // Subclassing routes the control's messages to the tree object, so clicks posted later
        // reach its handlers.
        ASSERT_TRUE(tree.SubclassWindow(control));
        tree.InitImages(RGB(240, 246, 248));
        sales = tree.AddItem(L"Sales", NULL, "/Sales", NULL, NULL, FALSE, 0);
        alice = tree.AddItem(L"Alice", sales, "/Sales//alice@example.com", "alice@example.com", L"Alice", TRUE,
                             IDB_PERSON_OFFLINE);
        me = tree.AddItem(L"Me", sales, "/Sales//" TEST_OWN_JID, TEST_OWN_JID, L"Me", TRUE, 0);
        empty = tree.AddItem(L"Empty", sales, "/Sales/Empty", NULL, NULL, FALSE, 0);
        // The placeholder has an empty key and no jid; it keeps Empty expandable without a person
        // in it.
        placeholder = tree.AddItem(TREE_PLACEHOLDER_TEXT, empty, "", NULL, NULL, TRUE, 0);
    }
    void TearDown() override { g_treeActions = TreeActionHooks{}; }
    // FALSE asks for the whole line rather than the text only, so x=230 probes still fall inside
    // the row.
    CRect RowOf(HTREEITEM item)
    {
        CRect r;
        tree.GetItemRect(item, &r, FALSE);
        return r;
    }
    // The repaint is synchronous, so ClientPixel reads what was just drawn.
    void Paint() { tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW); }
};

TEST_F(TreeCtrlBtTest, RecordsCarryKeysJidsAndFlags)
{
    EXPECT_EQ(TREE_BT_ROW_HEIGHT, tree.GetItemHeight());
    TreeBtItem* record = tree.FindItem(alice);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ("/Sales//alice@example.com", record->key);
    EXPECT_EQ("/Sales", record->parentKey);
    EXPECT_TRUE(record->offline);
    EXPECT_TRUE(record->leaf);
    EXPECT_NE(nullptr, record->icon);
    EXPECT_FALSE(tree.FindItem(me)->offline);
    EXPECT_EQ(nullptr, tree.FindItem(me)->icon);
    EXPECT_TRUE(tree.FindItem(placeholder)->placeholder);
    // The jid lookup ignores case. A NULL jid or NULL item gives nullptr rather than a match.
    EXPECT_EQ(record, tree.FindItemByJid("ALICE@EXAMPLE.COM"));
    EXPECT_EQ(nullptr, tree.FindItemByJid("nobody@example.com"));
    EXPECT_EQ(nullptr, tree.FindItemByJid(NULL));
    EXPECT_EQ(nullptr, tree.FindItem(NULL));
    // The glyph width of 9 is the one the flat-look test uses to place its probe.
    EXPECT_EQ(9, tree.m_glyphWidth);
    tree.SetItemIcon(me, IDB_PERSON_OFFLINE);
    EXPECT_NE(nullptr, tree.FindItem(me)->icon);
    // An id with no bitmap clears an icon that was set before.
    tree.SetItemIcon(me, 9999); // no such bitmap: no icon
    EXPECT_EQ(nullptr, tree.FindItem(me)->icon);
}

TEST_F(TreeCtrlBtTest, ClickOnAGroupOpensAndClosesIt)
{
    // The click lands 12 px into the row at x=60, on the text and to the right of the glyph, so it
    // is the click handler and not the button that toggles.
    CRect row = RowOf(sales);
    ClickAt(tree.m_hWnd, 60, row.top + 12);
    EXPECT_EQ(sales, tree.m_lastClicked);
    EXPECT_TRUE(tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED);
    ClickAt(tree.m_hWnd, 60, row.top + 12);
    EXPECT_FALSE(tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED);
    // A person does not toggle anything.
    tree.Expand(sales, TVE_EXPAND);
    ClickAt(tree.m_hWnd, 60, RowOf(alice).top + 12);
    EXPECT_EQ(alice, tree.m_lastClicked);
    EXPECT_TRUE(tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(TreeCtrlBtTest, SelectedAndHoveredRowsHaveTheirBands)
{
    tree.Expand(sales, TVE_EXPAND);
    tree.SelectItem(alice);
    // A direct WM_MOUSEMOVE updates m_hoverItem without a real cursor.
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, RowOf(me).top + 12));
    EXPECT_EQ(me, tree.m_hoverItem);
    Paint();
    CRect a = RowOf(alice), m = RowOf(me);
    // The probes are 3 px below the top, clear of the separator, and at x=230 in the 240 px
    // control, which shows the band spans the row past its text.
    EXPECT_EQ(RGB(255, 231, 169), ClientPixel(tree.m_hWnd, 230, a.top + 3));
    EXPECT_EQ(RGB(218, 240, 255), ClientPixel(tree.m_hWnd, 230, m.top + 3));
    // The separator along each row's last line.
    EXPECT_EQ(RGB(235, 235, 235), ClientPixel(tree.m_hWnd, 230, a.bottom - 1));
    // A group row: the band runs from the band colour at the left.
    EXPECT_TRUE(NearColour(RGB(128, 160, 255), ClientPixel(tree.m_hWnd, 0, RowOf(sales).top + 3), 4));
    // Below the rows: white over the skin colour (blend 6).
    COLORREF wash = BlendWhite(0xC18F37, (100 - 6) * 255 / 100);
    EXPECT_TRUE(NearColour(wash, ClientPixel(tree.m_hWnd, 100, 270), 3));
}

TEST_F(TreeCtrlBtTest, DoubleClickActsOnThePersonByMode)
{
    tree.Expand(sales, TVE_EXPAND);
    tree.Expand(empty, TVE_EXPAND);
    // Only Alice acts in chat mode; Me is the own jid, and Sales and the placeholder are not
    // people. With room entries the room is opened by the row's key, not by the jid.
    const struct {
        HTREEITEM* item;
        int mode;
        BOOL rooms;
        const char* want; // NULL: nothing
    } cases[] = {
        {&alice, TREE_MODE_CHAT, FALSE, "chat:alice@example.com"},
        {&me, TREE_MODE_CHAT, FALSE, NULL},
        {&sales, TREE_MODE_CHAT, FALSE, NULL},
        {&placeholder, TREE_MODE_CHAT, FALSE, NULL},
        {&alice, TREE_MODE_HISTORY, FALSE, "history:alice@example.com"},
        {&alice, TREE_MODE_CHAT, TRUE, "room:/Sales//alice@example.com"},
    };
    for (const auto& c : cases) {
        g_opened.clear();
        tree.m_doubleClickMode = c.mode;
        tree.m_roomEntries = c.rooms;
        tree.SelectItem(*c.item);
        // Sales' state is taken before the double-click; an unchanged state afterwards shows the
        // handler consumed the message.
        BOOL wasExpanded = (tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        // Only WM_LBUTTONDBLCLK is posted, with no clicks before it, so any effect comes from the
        // double-click handler alone.
        DoubleClickAt(tree.m_hWnd, 60, RowOf(*c.item).top + 12);
        if (c.want == NULL)
            EXPECT_TRUE(g_opened.empty()) << g_opened[0];
        else
            EXPECT_EQ(std::vector<std::string>{c.want}, g_opened);
        // Consumed: the tree view never toggles on it.
        EXPECT_EQ(wasExpanded, (tree.GetItemState(sales, TVIS_EXPANDED) & TVIS_EXPANDED) != 0);
    }
}

TEST_F(TreeCtrlBtTest, WebmailModeWithoutKeyOpensNothing)
{
    // The counter is static because the browser hook below is a lambda without captures.
    static int opens = 0;
    opens = 0;
    SetWebmailKeySource([]() -> char* { return NULL; });
    SetBrowserOpenFunction([](const wchar_t*) -> INT_PTR { return ++opens, 33; });
    tree.Expand(sales, TVE_EXPAND);
    tree.m_doubleClickMode = TREE_MODE_WEBMAIL;
    tree.SelectItem(alice);
    DoubleClickAt(tree.m_hWnd, 60, RowOf(alice).top + 12);
    // The key fetch counts as pending until it ends; checking opens before the count reaches zero
    // could miss a late open.
    ASSERT_TRUE(WaitFor([] { return WebmailKeyFetchesPending() == 0; }));
    // Both sources go back to their defaults so later tests see no stubs.
    SetWebmailKeySource(NULL);
    SetBrowserOpenFunction(NULL);
    EXPECT_EQ(0, opens);
}

TEST_F(TreeCtrlBtTest, FlatTreeDrawsNoGlyphsAndNormalTopLevelText)
{
    Paint();
    CRect text;
    tree.GetItemRect(sales, &text, TRUE);
    // With text.left = 40 this gives glyphX = 40 - 4 - 9 + 4 = 31. glyphY is the middle of the 25
    // px row, and the probe 1 px right and 3 px up sits inside the glyph's box.
    int glyphX = text.left - 4 - 9 + 4, glyphY = text.top + 12;
    // The glyph's white box shows left of a group in the normal look.
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(tree.m_hWnd, glyphX + 1, glyphY - 3));
    // In the flat look the glyph is not drawn, so the same pixel is not white.
    tree.m_flat = TRUE;
    Paint();
    EXPECT_NE(RGB(255, 255, 255), ClientPixel(tree.m_hWnd, glyphX + 1, glyphY - 3));
}

TEST_F(TreeCtrlBtTest, ClearingDropsEveryRecord)
{
    // Clearing drops records too: the old handle and jid no longer resolve. A later AddItem still
    // records normally.
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(nullptr, tree.FindItem(alice));
    EXPECT_EQ(nullptr, tree.FindItemByJid("alice@example.com"));
    HTREEITEM again = tree.AddItem(L"X", NULL, "k", "x@example.com", L"X", TRUE, 0);
    EXPECT_NE(nullptr, tree.FindItem(again));
}

} // namespace
