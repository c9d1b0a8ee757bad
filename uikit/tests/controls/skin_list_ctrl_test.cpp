/*
 * Skinned list and header on a real window: selected-row colours, thumb
 * drags, cell tool tips, the header's band, and the memory DC.
 */
#include <gtest/gtest.h>

#include "uikit/skin_list_ctrl.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/white_wash.h"

namespace {

// Expected pixels follow content = client * (max + 1) / page. Here 400 * 100 / 20 is 2000, so two
// of 100 rows move 2 * 2000 / 100 = 40 px, negative when moving up. A page of 0 makes each row one
// pixel, a max of -1 leaves no range, and an unchanged position moves nothing.
TEST(SkinListMathTest, ThumbDragPixels)
{
    const struct {
        int oldPos, newPos, max, page, client, want;
    } cases[] = {
        {10, 12, 99, 20, 400, 40},   // 2 * 2000 / 100
        {12, 10, 99, 20, 400, -40},
        {0, 5, 99, 0, 400, 5},       // page 0: content = (max + 1) rows of one pixel each
        {0, 5, -1, 0, 400, 0},
        {3, 3, 99, 20, 400, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, SkinListThumbScrollPixels(c.oldPos, c.newPos, c.max, c.page, c.client))
            << c.oldPos << "->" << c.newPos;
}

// The alpha is 255 minus 255 * p / 100 in integer division. For example, 30 gives 255 - 76 = 179,
// 5 gives 255 - 12 = 243 and 50 gives 128. Percentages below 0 or above 100 clamp to 255 and 0.
TEST(WhiteWashTest, AlphaOfAPercentage)
{
    const int cases[][2] = {{100, 0}, {0, 255}, {30, 179}, {5, 243}, {70, 77}, {50, 128}, {-5, 255}, {120, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], WashAlpha(c[0])) << c[0];
}

TEST(SkinMemDCTest, CopiesItsRectangleBackAtTheSamePlace)
{
    CClientDC screen(NULL);
    CDC target;
    CBitmap bitmap;
    // The target is a memory DC holding a 50 by 50 bitmap filled black, so any pixel CSkinMemDC
    // copies back can be read directly.
    ASSERT_TRUE(target.CreateCompatibleDC(screen.m_hDC));
    ASSERT_TRUE(bitmap.CreateDIB32(50, 50));
    HBITMAP old = target.SelectObject(bitmap.m_hObject);
    CRect all(0, 0, 50, 50);
    target.FillSolidRect(&all, RGB(0, 0, 0));
    {
        // Drawing goes into the buffer covering (10, 10) to (30, 30). Only when the buffer leaves
        // scope is that rectangle copied to the same place on the target.
        CSkinMemDC buffer(&target, CRect(10, 10, 30, 30));
        CRect inner(10, 10, 20, 20);
        buffer.FillSolidRect(&inner, RGB(255, 0, 0));
        EXPECT_EQ(RGB(0, 0, 0), target.GetPixel(12, 12)) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(12, 12));
    EXPECT_EQ(RGB(0, 0, 0), target.GetPixel(5, 5)) << "outside the rectangle";
    {
        // A zero-width, an inverted and a targetless buffer are each built and destroyed. None may
        // write to the target, which the check at (5, 20), on the zero-width rectangle's edge,
        // confirms by finding it still black.
        CSkinMemDC empty(&target, CRect(5, 5, 5, 40)); // zero width
        CRect r(0, 0, 50, 50);
        empty.FillSolidRect(&r, RGB(0, 255, 0));
        CSkinMemDC inverted(&target, CRect(30, 30, 10, 10));
        CSkinMemDC noTarget(nullptr, CRect(0, 0, 10, 10));
    }
    EXPECT_EQ(RGB(0, 0, 0), target.GetPixel(5, 20));
    target.SelectObject(old);
}

class SkinListCtrlTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CSkinListCtrl list;

    void SetUp() override
    {
        // A hundred rows in a list about 420 px tall make it scroll vertically, which the thumb
        // test needs.
        ASSERT_TRUE(parent.CreateShown(400, 460));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 360, 430),
                                &parent, 1200));
        // Creating the list also attaches the skinned header, so m_header already has a window
        // here.
        ASSERT_NE(nullptr, list.m_header.m_hWnd) << "the header is skinned";
        list.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        list.InsertColumn(0, L"标题", LVCFMT_LEFT, 150);
        list.InsertColumn(1, L"发布人", LVCFMT_LEFT, 100);
        list.InsertColumn(2, L"日期", LVCFMT_LEFT, 80);
        for (int i = 0; i < 100; i++) {
            CString text;
            text.Format(L"row %d", i);
            list.InsertItem(i, text);
            list.SetItemText(i, 1, L"someone");
            list.SetItemText(i, 2, L"2026-12-15");
        }
        list.UpdateWindow();
    }
    void TearDown() override { parent.DestroyWindow(); }
};

TEST_F(SkinListCtrlTest, SelectedRowInItsOwnColoursAndStillSelected)
{
    list.SetFocus();
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_EQ((UINT)LVIS_SELECTED, list.GetItemState(1, LVIS_SELECTED));
    // The row's text background and text in the list's own colours; an
    // ordinary row has neither.
    auto rowHas = [this](int item, COLORREF colour) {
        CRect row;
        list.GetItemRect(item, &row, LVIR_LABEL);
        for (int y = row.top; y < row.bottom; y++)
            for (int x = row.left; x < row.right; x++)
                if (ClientPixel(list.m_hWnd, x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(rowHas(1, SKINLIST_SELECTED_BACK));
    EXPECT_TRUE(rowHas(1, SKINLIST_SELECTED_TEXT));
    EXPECT_FALSE(rowHas(3, SKINLIST_SELECTED_BACK));
    EXPECT_FALSE(rowHas(1, ::GetSysColor(COLOR_HIGHLIGHT))) << "not the system highlight";
}

TEST_F(SkinListCtrlTest, ThumbTrackScrollsByTheDraggedRows)
{
    SCROLLINFO v = {sizeof(v), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(list.m_hWnd, SB_VERT, &v));
    ASSERT_GT(v.nPage, 0u);
    CRect client, row;
    list.GetClientRect(&client);
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    // The list turns the pixels into whole rows.
    int pixels = SkinListThumbScrollPixels(0, 10, v.nMax, v.nPage, client.Height());
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
    int top = list.GetTopIndex();
    EXPECT_NEAR(pixels / row.Height(), top, 1) << pixels << " px, rows of " << row.Height();
    EXPECT_GT(top, 0);
    pixels = SkinListThumbScrollPixels(top, top + 2, v.nMax, v.nPage, client.Height());
    // SB_THUMBPOSITION scrolls the same way, here by two more rows measured from the current top.
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, top + 2), 0);
    EXPECT_NEAR(top + pixels / row.Height(), list.GetTopIndex(), 1);
    top = list.GetTopIndex();
    // Horizontal thumb tracking leaves the vertical top index where it was.
    list.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_EQ(top, list.GetTopIndex()) << "the other axis does not move";
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(top + 1, list.GetTopIndex()) << "other codes: the list's own handling";
}

TEST_F(SkinListCtrlTest, CellToolTipsByItemAndSubItem)
{
    // A tip is set for item 3, column 2 only.
    list.SetCellTipText(3, 2, L"发布于 2026-12-15");
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(3, 2, LVIR_LABEL, &cell));
    CPoint inside = cell.CenterPoint();
    TOOLINFOW info = {sizeof(info)};
    // Hit testing the cell's centre returns tool id 302 for that item and column, and writes the
    // same id into info.uId.
    EXPECT_EQ(302, list.OnToolHitTest(inside, &info));
    EXPECT_EQ((UINT_PTR)302, info.uId);
    EXPECT_EQ(CString(L"发布于 2026-12-15"), list.TipTextAt(inside));
    CRect client, last;
    list.GetClientRect(&client);
    // With a single row left, a point 30 px below it lies in the empty part of the client area;
    // the assertion below keeps it inside the list.
    list.DeleteAllItems();
    list.InsertItem(0, L"only row");
    list.GetItemRect(0, &last, LVIR_BOUNDS);
    CPoint below(20, last.bottom + 30);
    ASSERT_LT(below.y, client.bottom);
    EXPECT_EQ(-1, list.OnToolHitTest(below, &info)) << "no tool over the empty area";
    EXPECT_TRUE(list.TipTextAt(below).IsEmpty());
    // The one row's first column shows its label, but no tip was set for it, so no text comes
    // back.
    EXPECT_TRUE(list.TipTextAt(CPoint(10, last.top + 2)).IsEmpty()) << "a cell without text";
}

TEST_F(SkinListCtrlTest, HeaderBandLightensDownwardsWithWhiteSeparators)
{
    CRect header;
    list.m_header.GetClientRect(&header);
    ASSERT_GT(header.Height(), 4);
    list.m_header.Invalidate();
    list.m_header.UpdateWindow();
    int h = header.Height();
    COLORREF top = ClientPixel(list.m_header.m_hWnd, 60, 0);
    COLORREF bottom = ClientPixel(list.m_header.m_hWnd, 60, h - 1);
    // The band runs from BlendWhite at 127 on the top row to 127 + 77 * (h - 1) / h on the bottom
    // row. For a 20 px header that is 127 + 73 = 200, so the band gets whiter going down.
    EXPECT_TRUE(NearColour(BlendWhite(0xC18F37, 127), top)) << std::hex << top;
    EXPECT_TRUE(NearColour(BlendWhite(0xC18F37, 127 + 77 * (h - 1) / h), bottom)) << std::hex << bottom;
    CRect item;
    list.m_header.GetItemRect(0, &item);
    // The separator sits in the last column of the first item and starts two rows below its top:
    // it is white at top + 3 but not at top + 1.
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(list.m_header.m_hWnd, item.right - 1, item.top + 2 + 1));
    EXPECT_NE(RGB(255, 255, 255), ClientPixel(list.m_header.m_hWnd, item.right - 1, item.top + 1));
}

} // namespace
