/*
 * skin_frame_test.cpp - frame geometry and colours: the corner cut of the
 * window region, the frame-mode hit test, edge-relative rectangles.
 */
#include <gtest/gtest.h>

#include "uikit/skin_frame.h"

namespace {

TEST(SkinFrame, RegionCutsThreeTwoAndOnePixelsAtEachCorner)
{
    const int w = 40, h = 30;
    // A cut of 3 removes 3, 2 and 1 pixels from the first three rows at the top-left corner,
    // mirrored at the other three corners.
    HRGN region = SkinCreateWindowRegion(w, h, 3);
    ASSERT_NE((HRGN)NULL, region);
    struct Case {
        int x, y;
        BOOL inside;
    } cases[] = {
        {0, 0, FALSE}, {2, 0, FALSE}, {3, 0, TRUE},       // row 0: 3 cut
        {1, 1, FALSE}, {2, 1, TRUE},                       // row 1: 2 cut
        {0, 2, FALSE}, {1, 2, TRUE},                       // row 2: 1 cut
        {0, 3, TRUE},                                      // row 3: whole
        {w - 3, 0, FALSE}, {w - 4, 0, TRUE},               // top right
        {w - 1, h - 1, FALSE}, {w - 4, h - 1, TRUE},       // bottom right, row 0 from the bottom
        {0, h - 3, FALSE}, {0, h - 4, TRUE},               // bottom left, row 2 from the bottom
        {w / 2, h / 2, TRUE}, {w, 5, FALSE},
    };
    // The region covers columns 0 to w - 1, so the case at x equal to w lies just past the right
    // edge.
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, ::PtInRegion(region, c.x, c.y)) << c.x << "," << c.y;
    ::DeleteObject(region);

    HRGN square = SkinCreateWindowRegion(w, h, 0); // maximised or frameless: no cut
    EXPECT_TRUE(::PtInRegion(square, 0, 0));
    // With no cut, even the outermost corner pixels lie inside the region.
    EXPECT_TRUE(::PtInRegion(square, w - 1, h - 1));
    ::DeleteObject(square);
    // A zero or negative width or height gives no region at all.
    EXPECT_EQ((HRGN)NULL, SkinCreateWindowRegion(0, 10, 3));
    EXPECT_EQ((HRGN)NULL, SkinCreateWindowRegion(10, -5, 3));
}

TEST(SkinFrame, HitTestOfResizableAndOtherSkins)
{
    // The window spans 100 to 500 across and 200 to 500 down in screen coordinates; each case
    // gives a point and the skin state.
    const RECT window = {100, 200, 500, 500};
    struct Case {
        int x, y;
        BOOL resizable, maximised, frameless;
        LRESULT hit;
    } cases[] = {
        {100, 200, TRUE, FALSE, FALSE, HTTOPLEFT},
        {104, 496, TRUE, FALSE, FALSE, HTBOTTOMLEFT},
        {102, 300, TRUE, FALSE, FALSE, HTLEFT},
        {105, 300, TRUE, FALSE, FALSE, HTCAPTION},    // 5 inside the left edge
        {498, 201, TRUE, FALSE, FALSE, HTTOPRIGHT},
        {500, 500, TRUE, FALSE, FALSE, HTBOTTOMRIGHT},
        {496, 300, TRUE, FALSE, FALSE, HTRIGHT},
        {300, 204, TRUE, FALSE, FALSE, HTTOP},
        {300, 495, TRUE, FALSE, FALSE, HTBOTTOM},     // 5 above the bottom
        {300, 494, TRUE, FALSE, FALSE, HTCAPTION},
        {100, 200, FALSE, FALSE, FALSE, HTCAPTION},   // fixed size
        {100, 200, TRUE, TRUE, FALSE, HTCAPTION},     // maximised
        {300, 300, FALSE, FALSE, TRUE, HTNOWHERE},    // frameless
        {100, 200, TRUE, FALSE, TRUE, HTNOWHERE},     // frameless is never resizable
    };
    for (const Case& c : cases) {
        // 99 is neither TRUE nor FALSE. If a call left onBorder unwritten, the check below would
        // fail for the caption and nowhere cases.
        BOOL onBorder = 99;
        POINT p = {c.x, c.y};
        EXPECT_EQ(c.hit, SkinHitTest(window, p, c.resizable, c.maximised, c.frameless, &onBorder))
            << c.x << "," << c.y;
        // onBorder must be set exactly when the hit is a resize edge or corner, and never for
        // caption or nowhere.
        EXPECT_EQ(c.hit != HTCAPTION && c.hit != HTNOWHERE, onBorder != FALSE) << c.x << "," << c.y;
    }
}

TEST(SkinFrame, NegativeCoordinatesCountFromTheFarEdges)
{
    // A negative coordinate counts back from the far edge: left -27 becomes 400 - 27 = 373, and
    // right -5 becomes 395. Positive coordinates stay as they are.
    CRect close = SkinResolveRect(CRect(-27, 5, -5, 25), 400, 300);
    EXPECT_EQ(CRect(373, 5, 395, 25), close);
    CRect bottom = SkinResolveRect(CRect(10, -40, -10, -2), 400, 300);
    // The vertical works the same way: -40 and -2 against a height of 300 give 260 and 298, and
    // right -10 against a width of 400 gives 390.
    EXPECT_EQ(CRect(10, 260, 390, 298), bottom);
    CRect plain = SkinResolveRect(CRect(0, 0, 0, 0), 400, 300); // zero stays zero
    EXPECT_EQ(CRect(0, 0, 0, 0), plain);
}

TEST(SkinFrame, ColoursFollowTheSkinColour)
{
    // The default skin colour has a mean of 130; the border and caption expectations below are
    // fixed outputs for given colours.
    EXPECT_EQ(130, SkinColorMean(SKIN_DEFAULT_COLOR));
    EXPECT_EQ(RGB(5, 93, 143), SkinBorderColor(SKIN_DEFAULT_COLOR));
    EXPECT_EQ(RGB(0, 0, 10), SkinBorderColor(RGB(20, 49, 60)));
    EXPECT_EQ((COLORREF)0x774907, SkinCaptionTextColor(RGB(150, 150, 150)));
    // Caption text switches between grey 150 and grey 149: 150 gets the dark caption colour, while
    // 149 and darker get white.
    EXPECT_EQ(RGB(255, 255, 255), SkinCaptionTextColor(RGB(149, 149, 149)));
    EXPECT_EQ(RGB(255, 255, 255), SkinCaptionTextColor(SKIN_DEFAULT_COLOR));
    const COLORREF dark = 0x7B1C00;
    EXPECT_EQ(dark, SkinElementTextColor(SKIN_DEFAULT_COLOR, dark, 79));
    EXPECT_EQ(dark, SkinElementTextColor(SKIN_DEFAULT_COLOR, dark, 129)); // 130 > 129
    // Element text stays dark while the colour's mean exceeds the threshold: 100 > 79 keeps it
    // dark, and 100 < 129 gives white.
    EXPECT_EQ(dark, SkinElementTextColor(RGB(100, 100, 100), dark, 79));
    EXPECT_EQ(RGB(255, 255, 255), SkinElementTextColor(RGB(100, 100, 100), dark, 129));
}

} // namespace
