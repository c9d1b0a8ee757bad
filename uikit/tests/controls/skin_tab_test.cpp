/*
 * Skinned tab strip on a real window: hover and click messages, the drawing
 * order of the selected item, the item limit and missing icon files.
 */
#include <gtest/gtest.h>

#include "uikit/skin_colour.h"
#include "uikit/skin_tab.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Gives each test a shown parent that records what the strip reports, and a strip of three stacked
// 80 x 30 items: item 0 at y 0-30, item 1 at 30-60 and item 2 at 60-90.
class SkinTabTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CSkinTab tab;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 300));
        ASSERT_TRUE(tab.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 130), &parent, 77));
        // SS_NOTIFY is not in the style passed above, so this checks that Create adds it.
        EXPECT_TRUE(tab.GetStyle() & SS_NOTIFY);
        tab.SetItemCount(3);
        for (int i = 0; i < 3; i++)
            tab.m_itemRects[i] = CRect(0, i * 30, 80, i * 30 + 30);
        // The strip reports to m_owner, so this is what fills parent.hovers and parent.selects.
        tab.m_owner = parent.m_hWnd;
        tab.Invalidate();
        tab.UpdateWindow();
    }
    void TearDown() override { parent.DestroyWindow(); }
    void Move(int x, int y) { tab.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Click(int x, int y) { tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
};

TEST_F(SkinTabTest, MovingOntoAnotherItemSendsHoverOnce)
{
    // (40, 40) lies in item 1, and both fields of the first record carry that index.
    Move(40, 40);
    ASSERT_EQ(1u, parent.hovers.size());
    EXPECT_EQ(1u, parent.hovers[0].first);
    EXPECT_EQ(1, parent.hovers[0].second);
    Move(45, 50);
    EXPECT_EQ(1u, parent.hovers.size()) << "moving within the hovered item sends nothing";
    Move(45, 70);
    ASSERT_EQ(2u, parent.hovers.size());
    EXPECT_EQ(2u, parent.hovers[1].first);
    EXPECT_EQ(2, tab.m_hovered);
    tab.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(-1, tab.m_hovered);
}

TEST_F(SkinTabTest, ClickSelectsAndPostsOnlyForAnotherItem)
{
    Click(20, 5);
    // The selection is posted, so the queue is pumped before the records are counted.
    PumpPostedMessages();
    ASSERT_EQ(1u, parent.selects.size());
    EXPECT_EQ(0u, parent.selects[0].first);
    EXPECT_EQ(0, parent.selects[0].second);
    EXPECT_EQ(0, tab.m_selected);
    Click(20, 6);
    PumpPostedMessages();
    EXPECT_EQ(1u, parent.selects.size()) << "clicking the selected item posts nothing";
    Click(20, 65);
    PumpPostedMessages();
    ASSERT_EQ(2u, parent.selects.size());
    EXPECT_EQ(2, parent.selects[1].second);
}

TEST_F(SkinTabTest, SelectedItemIsDrawnLastOverItsNeighboursExtension)
{
    tab.m_selected = 2;
    tab.Invalidate(FALSE);
    tab.UpdateWindow();
    const int x = 40;
    COLORREF selectedBody = ClientPixel(tab.m_hWnd, x, 75);
    COLORREF overlap = ClientPixel(tab.m_hWnd, x, 62); // item 1's box runs to 64
    COLORREF ordinaryBody = ClientPixel(tab.m_hWnd, x, 45);
    // Colours of the washes: column x of 80 over the skin colour.
    int selectedAlpha = 179 + (243 - 179) * x / 80, ordinaryAlpha = 77 + (179 - 77) * x / 80;
    // At x 40 the alphas are 179 + 64 * 40 / 80 = 211 for the selected wash and 77 + 102 * 40 / 80
    // = 128 for the ordinary one; y 75 lies in item 2 only and y 45 in item 1 only.
    EXPECT_TRUE(NearColour(BlendWhite(GetAppSkinColour(), selectedAlpha), selectedBody)) << std::hex << selectedBody;
    EXPECT_TRUE(NearColour(BlendWhite(GetAppSkinColour(), ordinaryAlpha), ordinaryBody)) << std::hex << ordinaryBody;
    // Item 1's 4-pixel extension lies under item 2's box: both washes.
    EXPECT_TRUE(NearColour(BlendWhite(BlendWhite(GetAppSkinColour(), ordinaryAlpha), selectedAlpha), overlap, 4))
        << std::hex << overlap;
    // Item 1's wash lies beneath the selected one at y 62, so that pixel differs from the selected
    // body.
    EXPECT_NE(selectedBody, overlap);
    // Below every box: the plain skin colour.
    EXPECT_TRUE(NearColour(GetAppSkinColour(), ClientPixel(tab.m_hWnd, x, 110)));
}

TEST_F(SkinTabTest, ItemCountStopsAtTwentyAndMissingIconsDrawNothing)
{
    // Counts above 20 are clamped, which leaves indexes 0 to 19.
    tab.SetItemCount(25);
    EXPECT_EQ(20, tab.m_itemCount);
    tab.m_itemRects[19] = CRect(0, 0, 80, 30);
    // The file does not exist, so the slot stays null.
    tab.SetItemIcon(19, L"C:\\no\\such\\icon.ico");
    tab.SetItemIcon(20, L"C:\\no\\such\\icon.ico"); // outside the strip: ignored
    tab.SetItemWideIcon(-1, L"C:\\no\\such\\icon.ico");
    EXPECT_EQ(nullptr, tab.m_icons[19]);
    tab.Invalidate(FALSE);
    tab.UpdateWindow();
    // With no items, the move and the click below find no item, and item 19's rectangle is
    // emptied.
    tab.SetItemCount(0);
    Move(10, 10);
    Click(10, 10);
    EXPECT_TRUE(parent.hovers.empty());
    EXPECT_EQ(CRect(), tab.m_itemRects[19]);
}

TEST_F(SkinTabTest, ItemToolTipsComeFromTheTextMap)
{
    tab.SetItemTipText(1, L"联系人");
    TOOLINFOW info = {sizeof(info)};
    // (10, 40) is in item 1, so the item index comes back as the tool id together with that item's
    // rectangle.
    EXPECT_EQ(1, tab.OnToolHitTest(CPoint(10, 40), &info));
    EXPECT_EQ(CRect(0, 30, 80, 60), CRect(info.rect));
    EXPECT_EQ(-1, tab.OnToolHitTest(CPoint(10, 10), &info)) << "no text for item 0";
    NMTTDISPINFOW need = {};
    need.hdr.code = TTN_NEEDTEXTW;
    need.hdr.idFrom = 1;
    LRESULT result = 0;
    ASSERT_TRUE(tab.OnToolTipText(&need.hdr, &result));
    EXPECT_STREQ(L"联系人", need.szText);
}

} // namespace

namespace {

// A 20 x 20 icon of one colour (the strip owns and destroys it).
HICON SolidIcon(COLORREF colour)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, 20, 1, 32, BI_RGB};
    void* bits = NULL;
    HBITMAP image = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    // A 32-bit DIB pixel reads 0xAARRGGBB as a DWORD, while a COLORREF keeps red in its low byte,
    // so the channels are reordered; alpha 0xFF keeps every pixel opaque.
    for (int i = 0; i < 400; i++)
        ((DWORD*)bits)[i] = 0xFF000000 | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    HBITMAP mask = CreateBitmap(20, 20, 1, 1, NULL);
    ICONINFO icon = {TRUE, 0, 0, mask, image};
    HICON made = CreateIconIndirect(&icon);
    // CreateIconIndirect copies the bitmaps, so both can be deleted here.
    DeleteObject(image);
    DeleteObject(mask);
    return made;
}

// Side by side (the chat window's strip: items 81 x 22), each icon stands
// whole in the middle of its own item; stacked, 8 pixels below the item's top.
TEST_F(SkinTabTest, IconsStandInTheirOwnItems)
{
    const COLORREF colours[3] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200)};
    tab.MoveWindow(10, 10, 243, 22);
    tab.m_vertical = 0;
    tab.m_iconStyle = 1;
    for (int i = 0; i < 3; i++) {
        tab.m_itemRects[i] = CRect(81 * i, 0, 81 * (i + 1), 22);
        tab.m_icons[i] = SolidIcon(colours[i]);
    }
    for (int i = 0; i < 3; i++) {
        // A 20 x 20 icon in an 81 x 22 item starts (81 - 20) / 2 = 30 pixels in and (22 - 20) / 2
        // = 1 pixel down.
        CRect icon = tab.IconRect(i);
        EXPECT_EQ(CRect(81 * i + 30, 1, 81 * i + 50, 21), icon) << i;
    }
    tab.Invalidate(FALSE);
    tab.UpdateWindow();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(colours[i], ClientPixel(tab.m_hWnd, 81 * i + 40, 11)) << "middle of item " << i;
        // Right and bottom edges are exclusive, so (81i+49, 20) is the icon's last pixel.
        EXPECT_EQ(colours[i], ClientPixel(tab.m_hWnd, 81 * i + 49, 20)) << "bottom right of its icon " << i;
    }
    // Stacked, as the main window's strip: the place is kept.
    tab.m_vertical = 1;
    for (int i = 0; i < 3; i++)
        tab.m_itemRects[i] = CRect(0, i * 30, 80, i * 30 + 30);
    // Item 1 is (0, 30, 80, 60), so x is (80 - 20) / 2 = 30 and y is its top 30 plus 8.
    EXPECT_EQ(CRect(30, 38, 50, 58), tab.IconRect(1));
    tab.m_iconStyle = 0;
    EXPECT_TRUE(tab.IconRect(1).IsRectEmpty());
    EXPECT_TRUE(tab.IconRect(7).IsRectEmpty());
}

} // namespace
