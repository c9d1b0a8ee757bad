/*
 * office_xp_menu_test.cpp - the owner-drawn menus: the tree built from a
 * menu resource, accelerator alignment, measuring, the flat look's pixels,
 * and a real pop-up tracked with keys whose items the menu object measures
 * and draws.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "classlib/tests/test_windows.h"
#include "uikit/office_xp_menu.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/shell/shell_test_ids.h"
#include "uikit/tests/shell/shell_test_util.h"
#include "tests/support/wait.h"

namespace {

int MenuTextWidth(const CString& text)
{
    HDC dc = ::GetDC(NULL);
    HFONT font = COfficeXPMenu::CreateSystemMenuFont();
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(NULL, dc);
    return size.cx;
}

UINT ItemType(HMENU menu, int position)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.fType;
}

ULONG_PTR ItemData(HMENU menu, int position)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    ::GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.dwItemData;
}

TEST(OfficeXPMenu, MissingMenuResourceLoadsNothing)
{
    COfficeXPMenu menu;
    EXPECT_FALSE(menu.LoadMenu(IDM_TEST_MISSING));
    EXPECT_EQ(nullptr, menu.m_hMenu);
    EXPECT_FALSE(menu.LoadMenu(L"NO_SUCH_MENU"));
    EXPECT_EQ(nullptr, menu.m_hMenu);
    EXPECT_TRUE(menu.GetItemData().empty());
    // A failed load after a good one frees the old tree.
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    HMENU old = menu.m_hMenu;
    EXPECT_FALSE(menu.LoadMenu(IDM_TEST_MISSING));
    EXPECT_FALSE(::IsMenu(old));
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(old));
}

TEST(OfficeXPMenu, BuildsAnOwnerDrawnTreeFromTheResource)
{
    HMENU top, status, more;
    {
        COfficeXPMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
        top = menu.m_hMenu;
        ASSERT_EQ(2, ::GetMenuItemCount(top));
        // The top level is plain strings again.
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ((UINT)MFT_STRING, ItemType(top, i) & (MFT_OWNERDRAW | MFT_SEPARATOR)) << i;
            EXPECT_EQ(0x410u, menu.GetItemData()[i]->flags);
        }
        CString title;
        menu.GetMenuString(0, title, MF_BYPOSITION);
        EXPECT_EQ(CString(L"状态"), title);

        ASSERT_EQ(2u, menu.GetSubMenus().size());
        COfficeXPMenu* statusMenu = menu.GetSubMenus()[0];
        status = statusMenu->m_hMenu;
        EXPECT_EQ(status, ::GetSubMenu(top, 0));
        EXPECT_TRUE(statusMenu->IsSubMenu());
        EXPECT_EQ(statusMenu, CMenu::FromHandlePermanent(status));
        ASSERT_EQ(6, ::GetMenuItemCount(status));
        const auto& items = statusMenu->GetItemData();
        ASSERT_EQ(6u, items.size());
        for (int i = 0; i < 6; i++) {
            EXPECT_TRUE(ItemType(status, i) & MFT_OWNERDRAW) << i;
            EXPECT_EQ((ULONG_PTR)items[i], ItemData(status, i)) << i;
        }
        // Id 0 is a separator; states come from the resource.
        EXPECT_EQ(0x900u, items[2]->flags);
        EXPECT_TRUE(ItemType(status, 2) & MFT_SEPARATOR);
        EXPECT_TRUE(::GetMenuState(status, IDC_TEST_ONLINE, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_TRUE(::GetMenuState(status, IDC_TEST_INVISIBLE, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_EQ((UINT_PTR)IDC_TEST_AWAY, items[1]->id);
        EXPECT_EQ(CString(L"隐身"), items[3]->text);
        EXPECT_EQ(CString(L"退出"), items[5]->text);

        ASSERT_EQ(1u, statusMenu->GetSubMenus().size());
        COfficeXPMenu* moreMenu = statusMenu->GetSubMenus()[0];
        more = moreMenu->m_hMenu;
        EXPECT_EQ(more, ::GetSubMenu(status, 4));
        EXPECT_EQ((UINT_PTR)more, items[4]->id);
        EXPECT_TRUE(items[4]->flags & MF_POPUP);
        EXPECT_EQ(moreMenu, CMenu::FromHandlePermanent(more));
        ASSERT_EQ(2u, moreMenu->GetItemData().size());
        EXPECT_EQ(CString(L"设置"), moreMenu->GetItemData()[0]->text);
    }
    // Every level is unregistered and destroyed with the object.
    for (HMENU gone : {top, status, more}) {
        EXPECT_FALSE(::IsMenu(gone));
        EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(gone));
    }
}

TEST(OfficeXPMenu, AcceleratorsOfAPopupAreAlignedToOneWidth)
{
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    const auto& items = menu.GetSubMenus()[0]->GetItemData();
    // The target: the widest "part before the tab + blank" of the pop-up.
    int target = 0;
    for (const COfficeXPMenuData* item : items) {
        int tab = item->text.Find(L'\t');
        CString left = tab >= 0 ? item->text.Left(tab) : item->text;
        if (tab < 0)
            target = std::max(target, MenuTextWidth(left + L" "));
    }
    const wchar_t* accelerators[] = {L"Ctrl+O", L"Alt+A"};
    const wchar_t* names[] = {L"在线", L"离开一会儿"};
    for (int i = 0; i < 2; i++) {
        const CString& text = items[i]->text;
        int tab = text.Find(L'\t');
        ASSERT_GT(tab, 0) << i;
        EXPECT_EQ(CString(accelerators[i]), text.Mid(tab + 1));
        CString left = text.Left(tab);
        EXPECT_EQ(0, left.Find(names[i]));
        target = std::max(target, MenuTextWidth(CString(names[i]) + L" "));
    }
    for (int i = 0; i < 2; i++) {
        CString left = items[i]->text.Left(items[i]->text.Find(L'\t'));
        EXPECT_GE(MenuTextWidth(left), target) << i;
        // Padded with blanks only as far as needed.
        if (left.GetLength() > (int)wcslen(names[i])) {
            EXPECT_LT(MenuTextWidth(left.Left(left.GetLength() - 1)), target) << i;
        }
    }
    // Both padded parts have the width of the wider one (within one blank).
    int a = MenuTextWidth(items[0]->text.Left(items[0]->text.Find(L'\t')));
    int b = MenuTextWidth(items[1]->text.Left(items[1]->text.Find(L'\t')));
    EXPECT_LE(std::abs(a - b), MenuTextWidth(L" "));
}

TEST(OfficeXPMenu, MeasuresSeparatorsAndTextsThroughTheOwnerWindow)
{
    CWnd owner;
    ASSERT_TRUE(CreateTestWindow(&owner));
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    const auto& items = menu.GetSubMenus()[0]->GetItemData();
    int menuHeight = ::GetSystemMetrics(SM_CYMENU);

    MEASUREITEMSTRUCT separator = {ODT_MENU, 0, 0, 0, 0, (ULONG_PTR)items[2]};
    EXPECT_TRUE(owner.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&separator));
    EXPECT_EQ(0u, separator.itemWidth);
    EXPECT_EQ((UINT)(menuHeight / 2), separator.itemHeight);

    MEASUREITEMSTRUCT exitItem = {ODT_MENU, 0, IDC_TEST_EXIT, 0, 0, (ULONG_PTR)items[5]};
    EXPECT_TRUE(owner.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&exitItem));
    EXPECT_EQ((UINT)(MenuTextWidth(L"退出") + 2 * 16 + 1), exitItem.itemWidth);
    EXPECT_EQ((UINT)std::max(menuHeight, 19), exitItem.itemHeight);
    owner.DestroyWindow();
}

// Draws one item of the status pop-up into a fresh surface.
struct DrawnItem {
    int index;
    UINT state;
    int height;
};

void DrawInto(PixelSurface& surface, COfficeXPMenu* popup, const DrawnItem& drawn, int width)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    const COfficeXPMenuData* item = popup->GetItemData()[drawn.index];
    dis.itemID = (UINT)item->id;
    dis.itemState = drawn.state;
    dis.hwndItem = (HWND)popup->m_hMenu;
    dis.hDC = surface.Dc();
    dis.rcItem = CRect(0, 0, width, drawn.height);
    dis.itemData = (ULONG_PTR)item;
    popup->DrawItem(&dis);
}

TEST(OfficeXPMenu, FlatLookPixels)
{
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    COfficeXPMenu::SetFlatLook(TRUE, TRUE);
    COfficeXPMenu* popup = menu.GetSubMenus()[0];
    ASSERT_NE(COfficeXPMenu::BAND_COLOUR, ::GetSysColor(COLOR_MENU));
    const COLORREF menuColour = ::GetSysColor(COLOR_MENU);
    const COLORREF band = COfficeXPMenu::BAND_COLOUR;
    const COLORREF checkFill = COfficeXPMenu::LightenColour(0xC6A684, 0.85);
    const int W = 220, H = 24;

    // Plain item: band on the left, menu colour elsewhere, text in menu text colour.
    {
        PixelSurface s(W, H);
        DrawInto(s, popup, {5, 0, H}, W);
        EXPECT_EQ(band, s.Pixel(2, 12));
        EXPECT_EQ(band, s.Pixel(20, 12));
        EXPECT_EQ(menuColour, s.Pixel(21, 12));
        EXPECT_EQ(menuColour, s.Pixel(W - 2, 12));
        EXPECT_NE(-1, s.RightmostOther(25, 1, W - 1, H - 1, menuColour)) << "text drawn";
    }
    // Selected: the light fill inside a frame, no band.
    {
        PixelSurface s(W, H);
        DrawInto(s, popup, {5, ODS_SELECTED, H}, W);
        EXPECT_EQ(COfficeXPMenu::SELECT_FRAME_COLOUR, s.Pixel(0, 0));
        EXPECT_EQ(COfficeXPMenu::SELECT_FRAME_COLOUR, s.Pixel(W - 1, H - 1));
        EXPECT_EQ(COfficeXPMenu::SELECT_FILL_COLOUR, s.Pixel(2, 12));
    }
    // Grayed under the pointer: drawn unselected, text in the gray colour.
    {
        PixelSurface s(W, H);
        DrawInto(s, popup, {3, ODS_SELECTED | ODS_GRAYED, H}, W);
        EXPECT_EQ(band, s.Pixel(2, 12));
        EXPECT_EQ(menuColour, s.Pixel(W - 2, 12));
        EXPECT_TRUE(s.Contains(CRect(25, 0, W, H), ::GetSysColor(COLOR_GRAYTEXT)));
        EXPECT_FALSE(s.Contains(CRect(0, 0, W, H), COfficeXPMenu::SELECT_FILL_COLOUR));
    }
    // Checked: the framed box with the tick (o = (24 - 19) / 2 = 2).
    {
        PixelSurface s(W, H);
        DrawInto(s, popup, {0, ODS_CHECKED, H}, W);
        CRect box(2, 4, 18, 4 + 15 + 1);
        EXPECT_EQ(COfficeXPMenu::SELECT_FRAME_COLOUR, s.Pixel(box.left, box.top));
        EXPECT_EQ(COfficeXPMenu::SELECT_FRAME_COLOUR, s.Pixel(box.right - 1, box.bottom - 1));
        EXPECT_EQ(checkFill, s.Pixel(box.left + 1, box.top + 1));
        COLORREF mark = ::GetSysColor(COLOR_MENUTEXT);
        int x = box.left + 5, y = box.top + 4;
        const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; i++) {
            EXPECT_EQ(mark, s.Pixel(x + i, y + starts[i])) << i;
            EXPECT_EQ(mark, s.Pixel(x + i, y + starts[i] + 2)) << i;
            EXPECT_EQ(checkFill, s.Pixel(x + i, y + starts[i] + 3)) << i;
        }
    }
    // Separator: an etched line along the middle, right of the band.
    {
        const int h = ::GetSystemMetrics(SM_CYMENU) / 2;
        PixelSurface s(W, h);
        DrawInto(s, popup, {2, 0, h}, W);
        EXPECT_EQ(band, s.Pixel(2, h / 2));
        EXPECT_EQ(menuColour, s.Pixel(22, h / 2)) << "gap between band and line";
        EXPECT_NE(menuColour, s.Pixel(40, h / 2));
        EXPECT_EQ(menuColour, s.Pixel(40, 0));
    }
    // Accelerator right-aligned 16 pixels from the right edge.
    {
        PixelSurface s(W, H);
        DrawInto(s, popup, {1, 0, H}, W);
        int right = s.RightmostOther(25, 1, W - 1, H - 1, menuColour);
        EXPECT_LE(right, W - 16);
        EXPECT_GT(right, W - 16 - 8);
    }
}

TEST(OfficeXPMenu, MenuColourEqualToTheBandTurnsWhite)
{
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    COfficeXPMenu* popup = menu.GetSubMenus()[0];
    int index = COLOR_MENU;
    COLORREF saved = ::GetSysColor(COLOR_MENU);
    COLORREF tinted = COfficeXPMenu::BAND_COLOUR;
    ASSERT_TRUE(::SetSysColors(1, &index, &tinted));
    PixelSurface plain(200, 24), selected(200, 24);
    DrawInto(plain, popup, {5, 0, 24}, 200);
    DrawInto(selected, popup, {5, ODS_SELECTED, 24}, 200);
    ::SetSysColors(1, &index, &saved);

    EXPECT_EQ(RGB(255, 255, 255), plain.Pixel(190, 12));
    COLORREF lighter = COfficeXPMenu::LightenColour(COfficeXPMenu::BAND_COLOUR, 0.35);
    EXPECT_EQ(lighter, plain.Pixel(2, 12));
    EXPECT_EQ(COfficeXPMenu::LightenColour(0xC6A684, 0.85), selected.Pixel(2, 12));
}

TEST(OfficeXPMenu, LightenColourMovesChannelsTowardsWhite)
{
    struct Case {
        COLORREF in;
        double factor;
        COLORREF out;
    } cases[] = {
        {RGB(0, 100, 255), 0.5, RGB(127, 177, 255)},
        {RGB(10, 20, 30), 1.0, RGB(255, 255, 255)},
        {RGB(10, 20, 30), 0.0, RGB(10, 20, 30)},
        {RGB(10, 20, 30), 1.5, RGB(10, 20, 30)},
        {0xD7B780, 0.35, RGB(128 + 44, 183 + 25, 215 + 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, COfficeXPMenu::LightenColour(c.in, c.factor)) << c.factor;
}

// An owner window that counts the menu's measure and draw requests, then
// lets the class library route them to the menu object; a timer drives the
// tracked pop-up with keys once it shows.
class MenuOwner : public CWnd {
public:
    std::set<CString> measuredTexts;
    std::set<CString> drawnTexts;
    std::set<CString> drawnSelected;
    int measured = 0;
    int drawn = 0;
    int separatorsMeasured = 0;
    std::vector<UINT> commands;
    int step = 0;
    bool submenuShot = false;
    bool gaveUp = false;
    CString selected;      // the item last drawn selected
    CString selectedAtKey; // what was selected when the last down key went
    DWORD started = ::GetTickCount();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MEASUREITEM && ((MEASUREITEMSTRUCT*)lParam)->CtlType == ODT_MENU) {
            auto* data = (const COfficeXPMenuData*)((MEASUREITEMSTRUCT*)lParam)->itemData;
            measured++;
            if (data != NULL) {
                measuredTexts.insert(data->text);
                separatorsMeasured += (data->flags & MF_SEPARATOR) != 0;
            }
        }
        if (message == WM_DRAWITEM && ((DRAWITEMSTRUCT*)lParam)->CtlType == ODT_MENU) {
            auto* dis = (DRAWITEMSTRUCT*)lParam;
            auto* data = (const COfficeXPMenuData*)dis->itemData;
            drawn++;
            if (data != NULL) {
                drawnTexts.insert(data->text);
                if (dis->itemState & ODS_SELECTED) {
                    drawnSelected.insert(data->text);
                    selected = data->text;
                }
            }
        }
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        if (message == WM_TIMER && wParam == 1) {
            Drive();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Menu windows on screen, in z-order.
    static std::vector<HWND> MenuWindows()
    {
        std::vector<HWND> found;
        for (HWND w = ::FindWindowExW(NULL, NULL, L"#32768", NULL); w != NULL;
             w = ::FindWindowExW(NULL, w, L"#32768", NULL))
            if (::IsWindowVisible(w))
                found.push_back(w);
        return found;
    }

    void PostKey(UINT key)
    {
        PostMessage(WM_KEYDOWN, key, 1);
        PostMessage(WM_KEYUP, key, 0xC0000001);
    }

    // Down to "更多", open it, and choose its first item, each key once the
    // menu shows what the one before did. Each down key waits for the
    // selection to move, so the keys find "更多" wherever the selection
    // started (the pointer may have moved it before the first key).
    void Drive()
    {
        // A menu that never reaches the next step is closed, so the test
        // fails on what it saw instead of waiting in the menu for ever.
        if (::GetTickCount() - started > TEST_WAIT_MS) {
            gaveUp = true;
            ::EndMenu();
            return;
        }
        std::vector<HWND> menus = MenuWindows();
        if (step == 0 && menus.size() == 1 && drawnTexts.count(L"退出")) {
            step = 1;
            PostDown();
        } else if (step == 1 && menus.size() == 1 && selected != selectedAtKey) {
            if (selected == L"更多") {
                step = 2;
                PostKey(VK_RIGHT);
            } else {
                PostDown();
            }
        } else if (step == 2 && menus.size() == 2 && selected == L"设置") {
            step = 3;
            RECT all = {}, r;
            for (HWND w : menus) {
                ::GetWindowRect(w, &r);
                ::UnionRect(&all, &all, &r);
            }
            SaveScreenShot(all, L"office_xp_menu");
            submenuShot = true;
            PostKey(VK_RETURN);
        }
    }

    void PostDown()
    {
        selectedAtKey = selected;
        PostKey(VK_DOWN);
    }
};

TEST(OfficeXPMenu, TrackedPopupIsMeasuredAndDrawnByTheMenuObject)
{
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1)),
                               L"menu owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, NULL, NULL));
    COfficeXPMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_TEST_STATUS));
    COfficeXPMenu::SetFlatLook(TRUE, TRUE);
    CMenuHandle popup(menu.GetSubMenu(0));
    // The keys move the selection from where it is; the pointer, which an
    // earlier test of the session may have left over the menu's place, would
    // move it too.
    MoveMouseTo(1200, 1000);
    ASSERT_TRUE(PumpUntil([] {
        POINT at = {};
        return ::GetCursorPos(&at) && at.x == 1200 && at.y == 1000;
    }));
    owner.started = ::GetTickCount();
    owner.SetTimer(1, 30);
    UINT chosen = popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 120, 120, &owner);
    owner.KillTimer(1);

    EXPECT_FALSE(owner.gaveUp) << "the menu stopped at step " << owner.step;
    EXPECT_EQ((UINT)IDC_TEST_SETTINGS, chosen);
    EXPECT_TRUE(owner.submenuShot);
    // Six items of the pop-up and two of the sub-menu, one a separator.
    EXPECT_GE(owner.measured, 8);
    EXPECT_EQ(1, owner.separatorsMeasured);
    for (const wchar_t* text : {L"隐身", L"更多", L"退出", L"设置", L"关于"}) {
        EXPECT_TRUE(owner.measuredTexts.count(text));
        EXPECT_TRUE(owner.drawnTexts.count(text));
    }
    EXPECT_TRUE(owner.drawnSelected.count(L"隐身")) << "grayed items are passed through the selection";
    EXPECT_TRUE(owner.drawnSelected.count(L"更多"));
    owner.DestroyWindow();
}

} // namespace
