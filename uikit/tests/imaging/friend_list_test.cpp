/*
 * CFriendList on a real window: set-up on subclassing, rows added, row
 * height, rows painted from the program's bitmaps, texts cut with "...",
 * clicks, and right clicks and keys that change nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/support/screen_capture.h"
#include "uikit/friend_list.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// Selected rows keep texts of up to 16 characters and otherwise show the first 8 followed by
// "..."; other rows keep up to 23 and otherwise show the first 22 followed by "...". The
// 19-character wide text follows the same rule by character count.
TEST(FriendListTextTest, LongTextsAreCut)
{
    const struct {
        const wchar_t* text;
        BOOL selected;
        const wchar_t* shown;
    } cases[] = {
        {L"abcdefghijklmnop", TRUE, L"abcdefghijklmnop"},                   // 16
        {L"abcdefghijklmnopq", TRUE, L"abcdefgh..."},                       // 17
        {L"abcdefghijklmnopqrstuvw", FALSE, L"abcdefghijklmnopqrstuvw"},    // 23
        {L"abcdefghijklmnopqrstuvwx", FALSE, L"abcdefghijklmnopqrstuv..."}, // 24
        {L"", TRUE, L""},
        {L"\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20",
         TRUE, L"\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09\x5F20\x4E09..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.shown), FriendListRowText(CString(c.text), c.selected)) << Narrow(c.text);
}

// Each WM_NOTIFY code is recorded before the message is passed on, so RecordingParent's own
// handling still runs.
class NotifyParent : public RecordingParent {
public:
    std::vector<UINT> notifies;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
            notifies.push_back(((NMHDR*)lParam)->code);
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

class FriendListTest : public ::testing::Test {
protected:
    NotifyParent parent;
    CFriendList list;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 250));
        // The control is created as a plain list view and only then subclassed, so whatever set-up
        // CFriendList does happens during SubclassWindow.
        HWND hWnd = ::CreateWindowExW(0, WC_LISTVIEWW, L"",
                                      WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL |
                                          LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                                      10, 10, 200, 200, parent.m_hWnd, (HMENU)10018, NULL, NULL);
        ASSERT_NE((HWND)NULL, hWnd);
        ASSERT_TRUE(list.SubclassWindow(hWnd));
    }
    // Destroying the parent also destroys the child list.
    void TearDown() override { parent.DestroyWindow(); }
    void Paint()
    {
        // UpdateWindow paints the invalidated area at once, so captures taken right after Paint
        // see the new rows.
        list.Invalidate();
        list.UpdateWindow();
    }
    CRect Row(int i)
    {
        CRect r;
        list.GetItemRect(i, &r, LVIR_BOUNDS);
        return r;
    }
};

// The list's client pixels (0x00RRGGBB, top-down) as its window holds them.
std::vector<DWORD> ListColours(HWND list, int* width, int* height)
{
    RECT client;
    ::GetClientRect(list, &client);
    // The device context is released once the client area has been captured.
    HDC dc = ::GetDC(list);
    CapturedPixels shot = CaptureDc(dc, client);
    ::ReleaseDC(list, dc);
    *width = shot.width;
    *height = shot.height;
    return shot.pixels;
}

// The box of the pixels of a row that differ between two captures; empty
// when none differ.
CRect DiffBox(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width, const CRect& row)
{
    // The box starts inverted, so the first differing pixel sets all four edges. right and bottom
    // are exclusive (x + 1, y + 1), and only the row's lines are scanned, across the full width.
    CRect box(INT_MAX, INT_MAX, -1, -1);
    for (int y = row.top; y < row.bottom; y++)
        for (int x = 0; x < width; x++)
            if (a[(size_t)y * width + x] != b[(size_t)y * width + x]) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    // A right edge still below 0 means no pixel differed, so the result is an empty rectangle.
    return box.right < 0 ? CRect() : box;
}

TEST_F(FriendListTest, SubclassingSetsTheListUp)
{
    CRect window;
    list.GetWindowRect(&window);
    EXPECT_EQ(window.Width() - 5, list.GetColumnWidth(0)) << "before the first paint";

    LVCOLUMNW column = {};
    wchar_t name[16] = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = name;
    column.cchTextMax = 16;
    ASSERT_TRUE(list.SendMessage(LVM_GETCOLUMNW, 0, (LPARAM)&column));
    EXPECT_STREQ(L"PID", name);
    EXPECT_EQ(LVCFMT_LEFT, column.fmt & LVCFMT_JUSTIFYMASK);
    EXPECT_EQ(0x422u, list.GetExtendedStyle() & 0x422u);
    EXPECT_NE((HBITMAP)NULL, list.m_bmSelLeft.m_hObject);
    EXPECT_NE((HBITMAP)NULL, list.m_bmTile.m_hObject);
    int cx = 0, cy = 0;
    // The row-height image list is 1 x 21 and is installed as the list's state image list.
    list.m_rowHeightList.GetIconSize(&cx, &cy);
    EXPECT_EQ(1, cx);
    EXPECT_EQ(21, cy);
    EXPECT_EQ((HIMAGELIST)list.m_rowHeightList, (HIMAGELIST)list.SendMessage(LVM_GETIMAGELIST, LVSIL_STATE));
    EXPECT_EQ(-2, list.m_nHoverItem);
}

TEST_F(FriendListTest, RowsAreAddedAtTheEnd22PixelsApart)
{
    const wchar_t* names[] = {L"alice", L"bob", L"carol"};
    for (int i = 0; i < 3; i++) {
        // The hover index is set to 5 before each add to show that AddItem resets it to -2.
        list.m_nHoverItem = 5;
        EXPECT_EQ(i, list.AddItem(names[i]));
        EXPECT_EQ(-2, list.m_nHoverItem);
    }
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(CString(names[i]), list.GetItemText(i, 0));
    // Consecutive rows are 22 pixels apart, and MeasureItem reports the same 22.
    EXPECT_EQ(22, Row(1).top - Row(0).top);
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_LISTVIEW;
    list.MeasureItem(&mis);
    EXPECT_EQ(22u, mis.itemHeight);
}

TEST_F(FriendListTest, RowsArePaintedFromTheirBitmaps)
{
    list.AddItem(L"alice");
    list.AddItem(L"bob");
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Paint();
    CRect normal = Row(0), selected = Row(1);
    CRect client;
    list.GetClientRect(&client);
    // The caps start 2 pixels into the item rectangle, which starts after
    // the one-pixel state image: x 10 is cap column 6.
    EXPECT_EQ(BitmapPixel(list.m_bmLeft.m_hObject, 6, 10), ClientPixel(list.m_hWnd, 10, normal.top + 10));
    EXPECT_EQ(BitmapPixel(list.m_bmSelLeft.m_hObject, 6, 10), ClientPixel(list.m_hWnd, 10, selected.top + 10));
    EXPECT_NE(BitmapPixel(list.m_bmLeft.m_hObject, 6, 10), BitmapPixel(list.m_bmSelLeft.m_hObject, 6, 10))
        << "the two looks differ";
    // The middle of each row repeats m_bmTile, so a spot a whole number of tile widths along the
    // row should show tile column 1.
    int tile = list.m_bmTile.GetSize().cx;
    EXPECT_EQ(BitmapPixel(list.m_bmTile.m_hObject, 1, 10),
              ClientPixel(list.m_hWnd, 30 + 2 + tile * 10 + 1, normal.top + 10));
    // The right cap starts tile + 1 pixels before the client's right edge, so this spot should
    // show cap column 1.
    EXPECT_EQ(BitmapPixel(list.m_bmSelRight.m_hObject, 1, 10),
              ClientPixel(list.m_hWnd, client.Width() - tile - 1 + 1, selected.top + 10));
    EXPECT_EQ(client.Width() - 1, list.GetColumnWidth(0)) << "the paint sets the column width";
}

// Each row's text is drawn grey from 32 pixels right and 5 down of the row,
// and the screen shows the cut text: 8 characters and "..." on the selected
// row past 16, 22 and "..." on the others past 23 (the row looks exactly as
// one whose text is the cut one).
TEST_F(FriendListTest, TextsAreDrawnGreyAt32And5AndCutOnScreen)
{
    const struct {
        const wchar_t* text;
        bool selected;
        const wchar_t* shown;
    } rows[] = {
        {L"abcdefghijklmnop", true, L"abcdefghijklmnop"},
        {L"abcdefghijklmnopq", true, L"abcdefgh..."},
        {L"abcdefghijklmnopqrstuvw", false, L"abcdefghijklmnopqrstuvw"},
        {L"abcdefghijklmnopqrstuvwx", false, L"abcdefghijklmnopqrstuv..."},
    };
    // Row 0 is the one rewritten for every capture; row 1 only keeps a second row in the list.
    list.SetWindowPos((HWND)NULL, 0, 0, 280, 200, SWP_NOMOVE | SWP_NOZORDER);
    list.AddItem(L"");
    list.AddItem(L"x");
    auto capture = [&](const wchar_t* text, bool selected, int* w, int* h) {
        list.SetItemText(0, 0, text);
        list.SetItemState(0, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
        Paint();
        return ListColours(list.m_hWnd, w, h);
    };
    for (const auto& r : rows) {
        int w = 0, h = 0;
        // A capture of the empty text is the baseline, so DiffBox finds only the ink that the text
        // adds.
        std::vector<DWORD> empty = capture(L"", r.selected, &w, &h);
        std::vector<DWORD> shown = capture(r.text, r.selected, &w, &h);
        std::vector<DWORD> reference = capture(r.shown, r.selected, &w, &h);
        EXPECT_TRUE(shown == reference) << Narrow(r.text) << " should look as " << Narrow(r.shown);
        CRect row = Row(0);
        CRect ink = DiffBox(empty, shown, w, row);
        ASSERT_FALSE(ink.IsRectEmpty()) << Narrow(r.text) << ": no text drawn";
        // The ink may start anywhere up to 8 pixels after offset 32.
        EXPECT_GE(ink.left, row.left + 32) << Narrow(r.text);
        EXPECT_LE(ink.left, row.left + 32 + 8) << Narrow(r.text);
        EXPECT_GE(ink.top, row.top + 5) << Narrow(r.text);
        if (!r.selected) {
            // Over the light normal row the darkest ink is the text colour.
            DWORD darkest = 0xFFFFFF;
            for (int y = ink.top; y < ink.bottom; y++)
                for (int x = ink.left; x < ink.right; x++)
                    darkest = std::min<DWORD>(darkest, shown[(size_t)y * w + x] & 0xFF);
            EXPECT_EQ(FRIENDLIST_TEXT_COLOUR & 0xFF, darkest) << Narrow(r.text);
        }
    }
}

TEST_F(FriendListTest, DoubleClickReachesTheOwner)
{
    list.AddItem(L"alice");
    list.AddItem(L"bob");
    Paint();
    CRect row = Row(1);
    LPARAM at = MAKELPARAM(row.left + 40, row.top + 8);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    // Any posted messages are run before the recorded notification codes are checked.
    PumpPostedMessages();
    EXPECT_NE(parent.notifies.end(), std::find(parent.notifies.begin(), parent.notifies.end(), (UINT)NM_DBLCLK));
    // The double click must leave row 1 as the only selection.
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
}

TEST_F(FriendListTest, ResizingWidensTheColumnAtTheNextPaint)
{
    list.AddItem(L"alice");
    Paint();
    list.SetWindowPos((HWND)NULL, 0, 0, 260, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The column takes the new width only when the list is repainted, not at the resize itself.
    Paint();
    CRect client;
    list.GetClientRect(&client);
    EXPECT_EQ(client.Width() - 1, list.GetColumnWidth(0));
}

TEST_F(FriendListTest, LeftClickSelectsRightClickAndKeysDoNot)
{
    list.AddItem(L"alice");
    list.AddItem(L"bob");
    list.AddItem(L"carol");
    Paint();
    CRect row = Row(1);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 40, row.top + 8));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(row.left + 40, row.top + 8));
    PumpPostedMessages();
    // The left click selects row 1 and must also send NM_CLICK to the parent.
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_NE(parent.notifies.end(), std::find(parent.notifies.begin(), parent.notifies.end(), (UINT)NM_CLICK));
    CRect other = Row(2);
    // A right click on row 2 must leave row 1 selected.
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(other.left + 40, other.top + 8));
    list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(other.left + 40, other.top + 8));
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED)) << "right click";
    // Down, Up and Home must not move the selection either.
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    list.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED)) << "keys";
}

} // namespace
