/*
 * menu_test.cpp - owner-drawn menu items reach the object of their menu.
 */
#include <gtest/gtest.h>

#include <vector>

#include "classlib/tests/test_windows.h"

namespace {

// Each menu object records the item ids that reach it. MeasureItem also sets a fixed size, so the
// caller can tell that it ran.
class DrawingMenu : public CMenu {
public:
    std::vector<UINT> measured;
    std::vector<UINT> drawn;

    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        measured.push_back(mis->itemID);
        mis->itemWidth = 120;
        mis->itemHeight = 22;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(dis->itemID); }
};

TEST(Menu, OwnerDrawnItemsGoToTheMenuThatHoldsThem)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    DrawingMenu top, sub;
    ASSERT_TRUE(top.CreatePopupMenu());
    ASSERT_TRUE(sub.CreatePopupMenu());
    top.AppendMenu(MF_OWNERDRAW, 501);
    sub.AppendMenu(MF_OWNERDRAW, 601);
    // The popup entry is itself owner-drawn, and its submenu handle serves as its item id.
    top.AppendMenu(MF_OWNERDRAW | MF_POPUP, (UINT_PTR)sub.m_hMenu);
    // A CMenu that creates its menu is registered as the permanent object for that handle.
    EXPECT_EQ(&top, CMenu::FromHandlePermanent(top.m_hMenu));

    // The message carries only item id 601 and no menu handle, so the window must find that sub
    // holds the item and send it there.
    MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 601, 0, 0, 0};
    EXPECT_TRUE(wnd.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&mis));
    EXPECT_EQ(120u, mis.itemWidth);
    EXPECT_EQ(22u, mis.itemHeight);
    // For the popup entry the itemID is sub's handle. The entry lives in top, so top measures it,
    // not sub.
    MEASUREITEMSTRUCT popupItem = {ODT_MENU, 0, (UINT)(UINT_PTR)sub.m_hMenu, 0, 0, 0};
    wnd.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&popupItem);
    EXPECT_EQ((std::vector<UINT>{601}), sub.measured);
    EXPECT_EQ((std::vector<UINT>{(UINT)(UINT_PTR)sub.m_hMenu}), top.measured);

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 501;
    // For menu drawing, hwndItem carries the menu handle, so the draw goes to top alone.
    dis.hwndItem = (HWND)top.m_hMenu;
    EXPECT_TRUE(wnd.SendMessage(WM_DRAWITEM, 0, (LPARAM)&dis));
    EXPECT_EQ((std::vector<UINT>{501}), top.drawn);
    EXPECT_TRUE(sub.drawn.empty());
    wnd.DestroyWindow();
}

TEST(Menu, BorrowedOrDestroyedMenusAreNotRouted)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    HMENU raw = ::CreatePopupMenu();
    ::AppendMenuW(raw, MF_OWNERDRAW, 701, NULL);
    {
        CMenuHandle borrowed(raw);
        // A CMenuHandle does not register its menu, so an owner-drawn item in a borrowed menu has
        // no object. In that case WM_MEASUREITEM returns FALSE.
        EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(raw));
    }
    EXPECT_TRUE(::IsMenu(raw));
    MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 701, 0, 0, 0};
    EXPECT_FALSE(wnd.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&mis));
    ::DestroyMenu(raw);

    HMENU gone;
    {
        DrawingMenu menu;
        menu.CreatePopupMenu();
        gone = menu.m_hMenu;
    }
    // A destroyed DrawingMenu leaves no registration behind for its old handle.
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(gone));
    wnd.DestroyWindow();
}

} // namespace

namespace {

const UINT ID_COPY = 32806;
const UINT ID_SELECT_ALL = 32808;

class UpdatingWindow : public CWnd {
public:
    bool canCopy = false;

protected:
    // Enable(false) grays the item, so its state follows canCopy on each update.
    void OnUpdateCopy(CCmdUI* ui) { ui->Enable(canCopy); }
    void OnUpdateSelectAll(CCmdUI* ui)
    {
        ui->SetCheck(1);
        ui->SetText(L"全选");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdatingWindow, CWnd)
    ON_UPDATE_COMMAND_UI(ID_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(ID_SELECT_ALL, OnUpdateSelectAll)
END_MESSAGE_MAP()

TEST(Menu, UpdateHandlersSetTheStateOfTheirItems)
{
    UpdatingWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_COPY, L"复制");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_SELECT_ALL, L"select all");
    menu.AppendMenu(MF_STRING, 40000, L"nobody answers");

    // The count is 2, for the copy and select-all items that have handlers. The separator and item
    // 40000 have no handler and are not counted.
    EXPECT_EQ(2, UpdateMenuItems(&wnd, menu));
    EXPECT_TRUE(menu.GetMenuState(ID_COPY, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(ID_SELECT_ALL, MF_BYCOMMAND) & MF_CHECKED);
    CString text;
    menu.GetMenuString(ID_SELECT_ALL, text, MF_BYCOMMAND);
    EXPECT_EQ(CString(L"全选"), text);
    // An item with no handler is left neither grayed nor checked.
    EXPECT_EQ(0u, menu.GetMenuState(40000, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED));

    wnd.canCopy = true;
    UpdateMenuItems(&wnd, menu);
    EXPECT_FALSE(menu.GetMenuState(ID_COPY, MF_BYCOMMAND) & MF_GRAYED);
    wnd.DestroyWindow();
}

TEST(Menu, ASubMenuFollowsTheHandlerOfItsFirstCommand)
{
    UpdatingWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    CMenu menu, sub, quiet;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(sub.CreatePopupMenu());
    ASSERT_TRUE(quiet.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, ID_COPY, L"复制");
    sub.AppendMenu(MF_STRING, ID_SELECT_ALL, L"select all");
    quiet.AppendMenu(MF_STRING, 40001, L"nobody answers");
    menu.AppendMenu(MF_STRING, ID_SELECT_ALL, L"select all");
    // Detach hands the HMENU to the parent menu, so the local CMenu does not destroy it at the end
    // of the scope.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), L"编辑");
    menu.AppendMenu(MF_POPUP, (UINT_PTR)quiet.Detach(), L"other");

    // The plain item and the "编辑" entry (through its first command) answer.
    EXPECT_EQ(2, UpdatePopupMenuItems(&wnd, menu));
    // The popup at position 1 is grayed because its first command, ID_COPY, is disabled while
    // canCopy is false. The popup at position 2 has no handler for 40001 and stays enabled.
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
    wnd.canCopy = true;
    UpdatePopupMenuItems(&wnd, menu);
    EXPECT_FALSE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    wnd.DestroyWindow();
}

} // namespace
