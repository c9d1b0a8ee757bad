/*
 * The tree panel: the bar shows only while the content is higher than the
 * panel, the offset follows the scroll requests and is clamped when the
 * content shrinks, steps move 25 px; after clicks and expands that scroll the
 * tree view's own rows the drawing still starts at the top; the wheel steps
 * the panel.
 */
#include <gtest/gtest.h>

#include "shell/tests/trees/trees_test_support.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

class UserTreePanelTest : public ::testing::Test {
protected:
    MenuOwner owner;
    CUserTreeCtrl panel;
    CDifferentHighTreeCtrl& tree = panel.m_tree;

    void SetUp() override
    {
        TreesTestReset();
        ASSERT_TRUE(CreatePanel(&owner, &panel, 200, 400));
    }
    // count top-level groups of 25 px: the content height is 25 * count.
    void Groups(int count)
    {
        tree.DeleteAllItems();
        for (int i = 0; i < count; i++) {
            std::string path = "/G" + std::to_string(i);
            CString text;
            text.Format(L"G%d", i);
            tree.InsertItem(text, NULL, path.c_str(), NULL, NULL, FALSE);
        }
        panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    }
    // count top-level groups of members users each (waiting: the users wait
    // for their group's first opening).
    void GroupsWithUsers(int count, int members, bool waiting = false)
    {
        tree.DeleteAllItems();
        for (int i = 0; i < count; i++) {
            std::string path = "/G" + std::to_string(i);
            CString text;
            text.Format(L"G%d", i);
            HTREEITEM group = tree.InsertItem(text, NULL, path.c_str(), NULL, NULL, FALSE);
            for (int j = 0; j < members; j++) {
                std::string jid = "u" + std::to_string(i) + "_" + std::to_string(j) + "@example.com";
                CString name;
                name.Format(L"U%d_%d", i, j);
                if (waiting)
                    tree.AddWaitingUser(group, name, jid.c_str(), name);
                else
                    tree.InsertItem(name, group, path.c_str(), jid.c_str(), name, TRUE);
            }
        }
        tree.RecountAll();
        panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    }
    void Scroll(int code) { panel.SendMessage(WM_VSCROLL, code, (LPARAM)panel.m_scrollBar.m_hWnd); }
};

TEST_F(UserTreePanelTest, ContentThatFitsHasNoBarAndTheFullWidth)
{
    Groups(12); // 300 px
    EXPECT_FALSE(panel.m_scrollBar.IsWindowVisible());
    CRect rect;
    tree.GetClientRect(&rect);
    EXPECT_EQ(200, rect.Width());
    EXPECT_EQ(400, rect.Height());
    EXPECT_EQ(0, panel.m_scrollOffset);
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(0, panel.m_scrollOffset);
}

TEST_F(UserTreePanelTest, ScrolledToTheBottomTheOffsetShrinksWithTheContent)
{
    Groups(40); // 1000 px
    EXPECT_TRUE(panel.m_scrollBar.IsWindowVisible());
    CRect rect, bar;
    tree.GetClientRect(&rect);
    EXPECT_EQ(200 - USER_TREE_BAR_WIDTH, rect.Width());
    panel.m_scrollBar.GetWindowRect(&bar);
    panel.ScreenToClient(&bar);
    EXPECT_EQ(CRect(186, 0, 200, 400), bar);
    Scroll(SB_BOTTOM);
    EXPECT_EQ(600, panel.m_scrollOffset);
    EXPECT_EQ(600, tree.m_scrollOffset);
    EXPECT_EQ(CString(L"G39"), tree.FindItem(tree.HitTest(5, 399))->displayText);
    EXPECT_EQ(CString(L"G24"), tree.FindItem(tree.HitTest(5, 0))->displayText);
    Groups(28); // 700 px
    EXPECT_EQ(300, panel.m_scrollOffset);
    EXPECT_EQ(300, tree.m_scrollOffset);
    Groups(10); // fits again
    EXPECT_EQ(0, panel.m_scrollOffset);
    EXPECT_FALSE(panel.m_scrollBar.IsWindowVisible());
}

TEST_F(UserTreePanelTest, TheBarShownWhenTheContentGrowsIsPainted)
{
    Groups(12); // fits: the tree covers the panel and paints it all
    ASSERT_TRUE(WaitFor([&] { return !GetUpdateRect(tree.m_hWnd, NULL, FALSE); }));
    COLORREF background = ClientPixel(tree.m_hWnd, 195, 200);
    Groups(40); // the bar shows where the tree's pixels are
    ASSERT_TRUE(panel.m_scrollBar.IsWindowVisible());
    // The message loop paints the panel (the strip the tree gave up) before
    // its children: its paint must not take the bar's turn.
    ASSERT_TRUE(WaitFor([&] {
        return !GetUpdateRect(panel.m_hWnd, NULL, FALSE) && !GetUpdateRect(tree.m_hWnd, NULL, FALSE) &&
               !GetUpdateRect(panel.m_scrollBar.m_hWnd, NULL, FALSE);
    }));
    int painted = 0;
    for (int y = 30; y < 370; y += 10)
        painted += ClientPixel(panel.m_scrollBar.m_hWnd, 7, y) != background;
    EXPECT_EQ(34, painted);
}

TEST_F(UserTreePanelTest, ScrollRequestsMoveTheOffsetWithinTheRange)
{
    Groups(40);
    const struct {
        int start, code, want;
    } cases[] = {
        {500, SB_PAGEDOWN, 600}, {500, SB_PAGEUP, 100}, {100, SB_PAGEUP, 0},   {0, SB_LINEDOWN, 25},
        {300, SB_LINEUP, 275},   {10, SB_LINEUP, 0},    {590, SB_LINEDOWN, 600}, {300, SB_TOP, 0},
        {0, SB_BOTTOM, 600},     {300, SB_ENDSCROLL, 300},
    };
    for (const auto& c : cases) {
        panel.m_scrollOffset = tree.m_scrollOffset = c.start;
        Scroll(c.code);
        EXPECT_EQ(c.want, panel.m_scrollOffset) << c.start << " code " << c.code;
        EXPECT_EQ(c.want, tree.m_scrollOffset) << c.start << " code " << c.code;
    }
    // A line step also sets the bar's state.
    panel.m_scrollOffset = tree.m_scrollOffset = 0;
    Scroll(SB_LINEDOWN);
    EXPECT_EQ(25, panel.m_scrollBar.State().nPos);
    EXPECT_EQ(1000, panel.m_scrollBar.State().nMax);
    EXPECT_EQ(400u, panel.m_scrollBar.State().nPage);
}

TEST_F(UserTreePanelTest, ThumbTrackingBeyondSixteenBitsKeepsItsPosition)
{
    Groups(4000); // 100,000 px: more than a request's 16-bit position holds
    panel.m_scrollBar.m_info.nTrackPos = 90000;
    panel.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 90000 & 0xFFFF), (LPARAM)panel.m_scrollBar.m_hWnd);
    EXPECT_EQ(90000, panel.m_scrollOffset);
    EXPECT_EQ(CString(L"G3600"), tree.FindItem(tree.HitTest(5, 0))->displayText);
}

TEST_F(UserTreePanelTest, StepMessagesMoveTwentyFivePixelsWhileTheBarShows)
{
    Groups(12);
    panel.SendMessage(WM_TREE_SCROLL_STEP, 0, 0);
    EXPECT_EQ(0, panel.m_scrollOffset); // no bar: nothing
    Groups(40);
    panel.SendMessage(WM_TREE_SCROLL_STEP, 0, 0);
    EXPECT_EQ(25, panel.m_scrollOffset);
    panel.SendMessage(WM_TREE_SCROLL_STEP, 0, 0);
    EXPECT_EQ(50, panel.m_scrollOffset);
    panel.SendMessage(WM_TREE_SCROLL_STEP, 1, 0);
    EXPECT_EQ(25, panel.m_scrollOffset);
    EXPECT_EQ(25, panel.m_scrollBar.State().nPos);
    EXPECT_TRUE(g_treePanelScrollPending.pending);
    EXPECT_EQ(25, g_treePanelScrollPending.position);
}

// The column at x of the tree's drawn pixels.
std::vector<COLORREF> PixelColumn(HWND tree, int x, int height)
{
    std::vector<COLORREF> column;
    for (int y = 0; y < height; y++)
        column.push_back(ClientPixel(tree, x, y));
    return column;
}

TEST_F(UserTreePanelTest, OpeningGroupsLeavesTheRowsDrawnFromTheTop)
{
  for (bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "users waiting for the first opening" : "users inserted at once");
    GroupsWithUsers(6, 10, waiting);
    tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    // A press on the fourth group opens it; an expand by message opens the
    // fifth: the tree view brings their children into its own view of
    // uniform rows, moving the drawn pixels.
    ClickAt(tree.m_hWnd, 40, 3 * CONTACT_TREE_GROUP_ROW + 12);
    HTREEITEM fourth = tree.HitTest(40, 3 * CONTACT_TREE_GROUP_ROW + 12);
    ASSERT_NE(nullptr, fourth);
    EXPECT_EQ(CString(L"G3"), tree.FindItem(fourth)->displayText);
    EXPECT_TRUE(tree.GetItemState(fourth, TVIS_EXPANDED) & TVIS_EXPANDED);
    tree.Expand(tree.GetNextSiblingItem(fourth), TVE_EXPAND);
    EXPECT_NE(tree.GetRootItem(), tree.GetFirstVisibleItem()); // the view did scroll itself
    // Drawn again once more after the message: the view's moving of the
    // pixels can land after the first paint in a running program.
    MSG later;
    EXPECT_TRUE(PeekMessageW(&later, tree.m_hWnd, WM_TREE_REDRAW_LATER, WM_TREE_REDRAW_LATER, PM_NOREMOVE));
    tree.UpdateWindow();
    EXPECT_EQ(0, panel.m_scrollOffset);
    EXPECT_EQ(CString(L"G0"), tree.FindItem(tree.HitTest(40, 5))->displayText);
    // What is drawn now is what a full paint from the top draws: group rows
    // with their glyphs at the left, user rows indented.
    std::vector<COLORREF> shown = PixelColumn(tree.m_hWnd, 4, 400);
    tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(PixelColumn(tree.m_hWnd, 4, 400), shown);
    // A press on a row further down changes nothing either.
    ClickAt(tree.m_hWnd, 40, 390);
    tree.UpdateWindow();
    shown = PixelColumn(tree.m_hWnd, 4, 400);
    tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(PixelColumn(tree.m_hWnd, 4, 400), shown);
    EXPECT_EQ(0, panel.m_scrollOffset);
    // The first row drawn is G0's: its glyph column is not the background.
    int ink = 0;
    for (int y = 0; y < CONTACT_TREE_GROUP_ROW; y++)
        for (int x = 16; x < 60; x++)
            ink += ClientPixel(tree.m_hWnd, x, y) != RGB(242, 248, 251);
    EXPECT_GT(ink, 10);
  }
}

TEST_F(UserTreePanelTest, TheWheelStepsThePanelNotTheTreeView)
{
    GroupsWithUsers(6, 10);
    for (HTREEITEM item = tree.GetRootItem(); item != NULL; item = tree.GetNextSiblingItem(item))
        tree.Expand(item, TVE_EXPAND);
    tree.RebuildDrawList();
    panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
    ASSERT_TRUE(panel.m_scrollBar.IsWindowVisible());
    HTREEITEM first = tree.GetFirstVisibleItem();
    const struct {
        int delta, want;
    } notches[] = {{-WHEEL_DELTA, 25}, {-WHEEL_DELTA, 50}, {WHEEL_DELTA, 25}, {WHEEL_DELTA, 0}, {WHEEL_DELTA, 0}};
    for (const auto& notch : notches) {
        tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)notch.delta), MAKELPARAM(40, 40));
        EXPECT_EQ(notch.want, panel.m_scrollOffset) << notch.delta;
        EXPECT_EQ(notch.want, tree.m_scrollOffset) << notch.delta;
        EXPECT_EQ(first, tree.GetFirstVisibleItem()) << notch.delta; // the view itself did not scroll
    }
}

TEST(UserTreePanelEarlyTest, MessagesBeforeTheTreeExistsDoNothing)
{
    TreesTestReset();
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateShown(200, 200));
    CUserTreeCtrl panel;
    ASSERT_TRUE(panel.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &owner, 10040));
    EXPECT_EQ(1, panel.SendMessage(WM_TREE_CONTENT_HEIGHT, 500, 1));
    EXPECT_EQ(0, panel.SendMessage(WM_TREE_SCROLL_STEP, 0, 0));
    panel.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(0, panel.m_scrollOffset);
    // Made once: a second call keeps the first tree.
    ASSERT_TRUE(panel.CreateContents(&owner));
    HWND first = panel.m_tree.m_hWnd;
    EXPECT_FALSE(panel.CreateContents(&owner));
    EXPECT_EQ(first, panel.m_tree.m_hWnd);
    EXPECT_EQ(USER_TREE_ID, ::GetDlgCtrlID(first));
    EXPECT_EQ(USER_TREE_BAR_ID, ::GetDlgCtrlID(panel.m_scrollBar.m_hWnd));
}

} // namespace
