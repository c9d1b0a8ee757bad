/*
 * The element and anchor API on a real skinned dialog: clicks sent as the
 * element id, hover messages, the pixels of areas, gradients, lines,
 * pictures, buttons and the check box, labels replaced by id, anchors after
 * a resize with the splitter clamps, the avatar, and pictures that are
 * missing or corrupt.
 */
#include <gtest/gtest.h>

#include "uikit/skin_check_box.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_image_button.h"
#include "uikit/skin_normal_button.h"
#include "uikit/skin_app_state.h"
#include "uikit/white_wash.h"
#include "uikit/tests/skin/skin_test_util.h"
#include "uikit/tests/skin/skinned_dialog_fixture.h"

namespace {

// The test colours are chosen far from the skin colour and from one another, so exact pixel checks
// cannot confuse them.
const COLORREF kSkin = SKIN_DEFAULT_COLOR;
const COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 180, 0), kBlue = RGB(0, 0, 190), kGrey = RGB(90, 90, 90);

// Builds on SkinnedDialogTest with kSkin as the application's skin colour, which supplies dialog,
// skin and At.
class SkinElementsTest : public SkinnedDialogTest {
protected:
    SkinElementsTest() : SkinnedDialogTest(kSkin) {}
};

TEST_F(SkinElementsTest, ClickSendsTheIdWithOneAndOne)
{
    // The click at (60,60) lands inside the button, which spans 50..110 by 50..74.
    skin.AddNormalButton(29016, 50, 50, 60, 24, L"", 0, 0, L"发送", 6, 5);
    ClickAt(dialog.m_hWnd, 60, 60);
    EXPECT_EQ(1, dialog.Count(29016, 1, 1));
    // Entering the button sends one hover message carrying its id and 1.
    EXPECT_EQ(1, dialog.Count(SKIN_MSG_HOVER, 29016, 1)) << "the hovered id on the way in";
    skin.DisableButton(29016, TRUE);
    // A disabled element ignores the click, so the count stays at 1.
    ClickAt(dialog.m_hWnd, 62, 62);
    EXPECT_EQ(1, dialog.Count(29016)) << "a disabled element sends nothing";
    skin.DisableButton(29016, FALSE);
    skin.ShowButton(29016, FALSE);
    // Moves away first to clear the hover left by the earlier click, so the hidden element's state
    // is tested from rest.
    MouseMoveTo(dialog.m_hWnd, 200, 200);
    ClickAt(dialog.m_hWnd, 64, 64);
    EXPECT_EQ(1, dialog.Count(29016)) << "a hidden element is not even hovered";
    EXPECT_EQ(nullptr, skin.HoveredElement());
}

TEST_F(SkinElementsTest, ReleaseOutsideClicksNothingAndMovesWithinSendNoSecondHover)
{
    skin.AddNormalButton(29016, 50, 50, 60, 24, L"", 0, 0, L"", 0, 0);
    MouseMoveTo(dialog.m_hWnd, 60, 60);
    // A second move inside the same element sends no second hover.
    MouseMoveTo(dialog.m_hWnd, 70, 62);
    EXPECT_EQ(1, dialog.Count(SKIN_MSG_HOVER));
    // Client mode stays on while an element is hovered.
    EXPECT_TRUE(skin.IsClientMode());
    MouseDown(dialog.m_hWnd, 70, 62);
    // The press captures the mouse, so the release outside the button still reaches the skin.
    EXPECT_EQ(dialog.m_hWnd, ::GetCapture());
    MouseMoveTo(dialog.m_hWnd, 200, 200);
    // Releasing at (200,200), outside the button, sends no click, releases the capture, and drops
    // both the hover and client mode.
    MouseUp(dialog.m_hWnd, 200, 200);
    EXPECT_EQ(0, dialog.Count(29016));
    EXPECT_EQ(NULL, ::GetCapture());
    EXPECT_EQ(nullptr, skin.HoveredElement());
    EXPECT_FALSE(skin.IsClientMode());
}

TEST_F(SkinElementsTest, FirstAddedOfOverlappingElementsIsHovered)
{
    // The two buttons overlap: x 40..140 and x 60..160. x 80 lies in both.
    skin.AddTextButton(5301, 40, 40, 100, L"一", 4, 4, 7);
    skin.AddTextButton(5302, 60, 40, 100, L"二", 4, 4, 8);
    ClickAt(dialog.m_hWnd, 80, 50);
    EXPECT_EQ(1, dialog.Count(5301));
    EXPECT_EQ(0, dialog.Count(5302));
    // After the click, the text button holds its value 7 with m_valueChanged set. Its height is 21
    // whatever text it carries.
    EXPECT_EQ(7, skin.FindButton(5301)->m_value);
    EXPECT_EQ(1, skin.FindButton(5301)->m_valueChanged);
    EXPECT_EQ(21, skin.FindButton(5302)->m_rect.Height());
}

TEST_F(SkinElementsTest, AreaGradientAndLinePixels)
{
    // Transparency 50 gives a white wash at alpha 128.
    skin.AddArea(10, 40, 110, 50, 50, 50);
    // The wash runs from transparency 0 to 100, top to bottom, over rows 60..69. Row i has alpha
    // 255 - 255*i/10, so row 9 gets 25.
    skin.AddArea(10, 60, 110, 70, 0, 100);
    // The gradient runs from transparency 100 to 0, by rows for TRUE and by columns for FALSE. Row
    // 0 and column 0 are left untouched. Row 19 of 20 gets alpha 255*19/20, and column 9 of 10
    // gets 255*9/10.
    skin.AddGradientRect(5, 150, 40, 200, 60, TRUE, 100, 0);
    skin.AddGradientRect(6, 210, 40, 220, 60, FALSE, 100, 0);
    // Row 100 is expected as an opaque skin-colour line, and row 101 as its white highlight.
    skin.AddLine(7, 10, 100, 110, 101, 0, TRUE, TRUE, FALSE);
    // At transparency 50, a skin-colour line over the skin colour leaves it unchanged, and this
    // line has no highlight.
    skin.AddLine(8, 10, 110, 110, 111, 50, TRUE, FALSE, FALSE);
    // A vertical line at x 120, whose highlight falls at x 119.
    skin.AddLine(9, 120, 100, 121, 140, 0, FALSE, TRUE, TRUE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 128), At(50, 45)));
    EXPECT_EQ(RGB(255, 255, 255), At(50, 60)) << "row 0 of 0..100 is pure white";
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 255 - 255 * 9 / 10), At(50, 69)));
    EXPECT_TRUE(NearColour(kSkin, At(160, 40))) << "gradient row 0: transparency 100";
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 255 * 19 / 20), At(160, 59)));
    EXPECT_TRUE(NearColour(kSkin, At(210, 50))) << "by columns";
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 255 * 9 / 10), At(219, 50)));
    EXPECT_EQ(kSkin, At(50, 100)) << "opaque line in the skin colour";
    EXPECT_EQ(RGB(255, 255, 255), At(50, 101)) << "highlight below it";
    EXPECT_EQ(kSkin, At(50, 110)) << "the skin colour at half transparency over itself";
    EXPECT_EQ(kSkin, At(50, 111)) << "no highlight";
    EXPECT_EQ(RGB(255, 255, 255), At(119, 120)) << "vertical highlight before (left)";
}

TEST_F(SkinElementsTest, PicturesNaturalStretchedHiddenAndMissing)
{
    std::wstring red = WriteSkinBmp(L"pic_red.bmp", 10, 8, kRed);
    // A 10-by-8 red picture at (0,40), drawn at its natural size: red through (9,47) and skin
    // colour at x 10.
    skin.AddImage(1, red.c_str(), 0, 40, 0, 0);
    // The last two arguments give 30 rows and 40 columns, so the picture ends at (89,69).
    skin.AddImage(2, red.c_str(), 50, 40, 30, 40);
    // Negative positions count back from the right and bottom edges.
    skin.AddImage(3, red.c_str(), -30, -30, 0, 0);
    // A missing file and a junk file each load nothing and draw nothing, and the other pictures
    // still draw.
    skin.AddImage(4, L"vt_test\\no_such_picture.png", 150, 40, 0, 0);
    skin.AddImage(5, WriteSkinJunk(L"junk.png").c_str(), 170, 40, 0, 0);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kRed, At(0, 40)) << "a picture at x 0 starts at the left edge";
    EXPECT_EQ(kRed, At(9, 47));
    EXPECT_EQ(kSkin, At(10, 47));
    EXPECT_EQ(kRed, At(89, 69)) << "stretched to 40 x 30";
    EXPECT_EQ(kRed, At(370, 270)) << "counted from the edges";
    EXPECT_EQ(kSkin, At(152, 42)) << "a missing picture draws nothing";
    EXPECT_EQ(kSkin, At(172, 42)) << "a corrupt picture draws nothing";
    skin.ShowImage(1, FALSE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kSkin, At(5, 45));
}

TEST_F(SkinElementsTest, LabelsCountFromTheEdgeAtZeroAndReplaceById)
{
    // Label 40 is drawn in blue in 20..200 by 50..80.
    skin.AddText(40, L"████", 20, 50, 200, 80, L"SimSun", 24, kBlue, 400);
    RepaintNow(dialog.m_hWnd);
    // Counts pixels of exactly colour c, sampling every second column.
    auto countColour = [this](const CRect& r, COLORREF c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; y += 1)
            for (int x = r.left; x < r.right; x += 2)
                n += At(x, y) == c;
        return n;
    };
    EXPECT_GT(countColour(CRect(20, 50, 200, 80), kBlue), 50);
    // The same id 40 replaces the earlier label. This replacement, with left 0 and right -200,
    // draws nothing in 0..200.
    skin.AddText(40, L"████", 0, 100, -200, 130, L"SimSun", 24, kRed, 700);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(0, countColour(CRect(20, 50, 200, 80), kBlue)) << "no second label";
    EXPECT_EQ(0, countColour(CRect(0, 100, 200, 130), kRed)) << "left 0 starts at the right edge";
    // With left 10, the replacement label draws inside the checked range.
    skin.AddText(40, L"████", 10, 100, 200, 130, L"SimSun", 24, kRed, 700);
    RepaintNow(dialog.m_hWnd);
    EXPECT_GT(countColour(CRect(10, 100, 200, 130), kRed), 50);
    skin.ShowText(40, FALSE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(0, countColour(CRect(10, 100, 200, 130), kRed));
}

TEST_F(SkinElementsTest, ImageButtonStatesAndSingleImage)
{
    std::wstring n = WriteSkinBmp(L"ib_n.bmp", 40, 20, kRed), h = WriteSkinBmp(L"ib_h.bmp", 40, 20, kGreen),
                 d = WriteSkinBmp(L"ib_d.bmp", 40, 20, kBlue), x = WriteSkinBmp(L"ib_x.bmp", 40, 20, kGrey);
    // Four state pictures: normal red, hover green, pressed blue and disabled grey.
    skin.AddImageButton(501, 50, 50, 40, 20, n.c_str(), h.c_str(), d.c_str(), x.c_str(), L"", 0, 0);
    // A button with only the normal picture; the other three paths are empty.
    skin.AddImageButton(502, 150, 50, 40, 20, n.c_str(), L"", L"", L"", L"", 0, 0);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kRed, At(60, 60));
    MouseMoveTo(dialog.m_hWnd, 60, 60);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kGreen, At(60, 60));
    MouseDown(dialog.m_hWnd, 60, 60);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kBlue, At(60, 60));
    // Releases the mouse before disabling, so the disabled picture is not masked by the pressed
    // one.
    MouseUp(dialog.m_hWnd, 60, 60);
    skin.DisableButton(501, TRUE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kGrey, At(60, 60));
    // Only a normal image: the same in every state.
    MouseMoveTo(dialog.m_hWnd, 160, 60);
    MouseDown(dialog.m_hWnd, 160, 60);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kRed, At(160, 60));
    MouseUp(dialog.m_hWnd, 160, 60);
    skin.DisableButton(502, TRUE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kRed, At(160, 60));
}

TEST_F(SkinElementsTest, NegativeHeightIsTheBottomFromTheEdge)
{
    // A height of -30 puts the bottom 30 above the client bottom, giving 270 here. After the
    // window grows by 50, the bottom becomes 320.
    CImageButton* b = skin.AddImageButton(503, 10, 200, 40, -30, L"", L"", L"", L"", L"", 0, 0);
    EXPECT_EQ(CRect(10, 200, 50, 270), b->m_rect);
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 400, 350, SWP_NOMOVE | SWP_NOZORDER);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(320, b->m_rect.bottom) << "resolved again after the resize";
}

TEST_F(SkinElementsTest, NormalButtonBoxWhenHoveredAndPressed)
{
    // The button's box is drawn only while it is hovered or pressed.
    skin.AddNormalButton(5601, 50, 50, 80, 40, L"", 0, 0, L"", 0, 0);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kSkin, At(90, 60)) << "no box at rest";
    MouseMoveTo(dialog.m_hWnd, 90, 70);
    RepaintNow(dialog.m_hWnd);
    // Hovered: upper half washed 40 -> 90 (row 0 at alpha 153), lower 90 -> 90.
    // Row 53 is row 2 of the 19 rows of the upper half (51..69).
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 153 + (25 - 153) * 2 / 19), At(90, 53)));
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, WashAlpha(90)), At(90, 80)));
    MouseDown(dialog.m_hWnd, 90, 70);
    RepaintNow(dialog.m_hWnd);
    // Pressed: upper 80 -> 90, lower 90 -> 40 (its first row, 70, at alpha 25).
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 51 + (25 - 51) * 2 / 19), At(90, 53)));
    // Row 70 is the first row of the lower half.
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, WashAlpha(90)), At(90, 70)));
    // Row 86 is row 16 of the lower half's 19 rows, ramping from alpha 25 towards 153.
    EXPECT_TRUE(NearColour(BlendWhite(kSkin, 25 + (153 - 25) * 16 / 19), At(90, 86)));
    MouseUp(dialog.m_hWnd, 90, 70);
    EXPECT_EQ(1, dialog.Count(5601, 1, 1));
}

TEST_F(SkinElementsTest, FrameBoxEdgesAndCorners)
{
    // Draws onto a 20-by-20 32-bit DIB filled with the skin colour, calling DrawFrameBox directly
    // with no window involved.
    CDC dc;
    dc.CreateCompatibleDC(NULL);
    CBitmap bitmap;
    void* bits = NULL;
    ASSERT_TRUE(bitmap.CreateDIB32(20, 20, &bits));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 20, 20, kSkin);
    CControlBase::DrawFrameBox(CRect(0, 0, 20, 20), dc, NULL, 100, 100);  // no wash
    auto blend = [](COLORREF under, COLORREF over, int a) {
        auto mix = [a](int d, int s) { return (s * a + d * (255 - a)) / 255; };
        return RGB(mix(GetRValue(under), GetRValue(over)), mix(GetGValue(under), GetGValue(over)),
                   mix(GetBValue(under), GetBValue(over)));
    };
    COLORREF lower = BlendWhite(kSkin, WashAlpha(90));
    // Black is blended at 32 on the corner pixel, 64 on its two neighbours along the edges, and 96
    // along straight edges. Row 1, under the top edge, is white at 96.
    EXPECT_TRUE(NearColour(blend(kSkin, 0, 32), dc.GetPixel(0, 0)));
    EXPECT_TRUE(NearColour(blend(kSkin, 0, 64), dc.GetPixel(1, 0)));
    EXPECT_TRUE(NearColour(blend(kSkin, 0, 64), dc.GetPixel(0, 1)));
    EXPECT_TRUE(NearColour(blend(kSkin, 0, 96), dc.GetPixel(10, 0)));
    EXPECT_TRUE(NearColour(blend(kSkin, RGB(255, 255, 255), 96), dc.GetPixel(10, 1)));
    EXPECT_TRUE(NearColour(blend(kSkin, 0, 96), dc.GetPixel(0, 15)));
    EXPECT_TRUE(NearColour(kSkin, dc.GetPixel(10, 5))) << "upper half at transparency 100";
    // The lower half is washed at WashAlpha(90).
    EXPECT_TRUE(NearColour(lower, dc.GetPixel(10, 15)));
}

TEST_F(SkinElementsTest, WhiteGradientRowsOnEveryKindOfTarget)
{
    // Top-down and bottom-up 32-bit sections, a 24-bit one, a device bitmap,
    // and a DC whose origin is shifted: the wash lands on the same rows.
    const struct {
        const char* name;
        int height;  // negative: top-down
        int bits;
        bool device;
        // Viewport offset applied before the wash, in device rows.
        int originY;
    } cases[] = {{"top-down 32", -10, 32, false, 0},
                 {"bottom-up 32", 10, 32, false, 0},
                 {"bottom-up 24", 10, 24, false, 0},
                 {"device bitmap", 10, 32, true, 0},
                 {"shifted origin", -10, 32, false, 3}};
    for (const auto& c : cases) {
        HDC screen = ::GetDC(NULL);
        CDC dc;
        dc.CreateCompatibleDC(screen);
        HBITMAP bitmap;
        if (c.device) {
            // A device-dependent bitmap, 10 by 13, in place of a DIB section.
            bitmap = ::CreateCompatibleBitmap(screen, 10, 13);
        } else {
            BITMAPINFO info = {};
            // 13 rows: 10 are washed and 3 stay untouched, to catch any writes past the washed
            // band.
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), 10, c.height < 0 ? -13 : 13, 1, (WORD)c.bits, BI_RGB};
            void* bits = NULL;
            bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        }
        ::ReleaseDC(NULL, screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        // A black fill makes each grey level equal to the wash alpha.
        dc.FillSolidRect(0, 0, 10, 13, RGB(0, 0, 0));
        // Logical row 0 maps to device row originY.
        dc.SetViewportOrg(0, c.originY);
        BlendWhiteGradient(CRect(0, 0, 10, 10), dc, NULL, 100, 0);
        BlendWhiteGradient(CRect(5, 5, 5, 9), dc, NULL, 0, 0);  // empty: nothing
        BlendWhiteGradient(CRect(8, 8, 2, 2), dc, NULL, 0, 0);  // negative: nothing
        dc.SetViewportOrg(0, 0);
        for (int i = 0; i < 10; i++) {
            // Row i gets alpha 255*i/10, so row 5 is 127.
            int alpha = 0 + (255 - 0) * i / 10;
            EXPECT_TRUE(NearColour(RGB(alpha, alpha, alpha), dc.GetPixel(5, i + c.originY), 1)) << c.name << " " << i;
        }
        // The first untouched row stays black: row 12 normally, or row 1 when the origin is
        // shifted by 3.
        EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(5, c.originY == 0 ? 12 : 1)) << c.name;
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
    }
}

TEST_F(SkinElementsTest, CheckBoxFacesAndState)
{
    // The check box is placed at (20,37,76,57) with the fixed id 32939.
    CControlBase* box = skin.AddCheckBox(L"记住密码", 20, 6);
    EXPECT_EQ(CRect(20, 37, 76, 57), box->m_rect);
    EXPECT_EQ(32939, box->m_id);
    RepaintNow(dialog.m_hWnd);
    std::vector<COLORREF> unchecked;
    // Samples the box face along a 13-pixel diagonal starting at (23,42).
    for (int i = 0; i < 13; i++)
        unchecked.push_back(At(23 + i, 42 + i));
    ClickAt(dialog.m_hWnd, 26, 45);
    EXPECT_EQ(1, dialog.Count(32939, 1, 1));
    // The click sends the id but does not toggle the state.
    EXPECT_EQ(0, ((CCheckBoxButton*)box)->m_checkedFlag) << "the dialog sets the state";
    skin.SetCheckBoxState(TRUE);
    // Moves away so the checked face is compared at rest, not hovered.
    MouseMoveTo(dialog.m_hWnd, 200, 200);
    RepaintNow(dialog.m_hWnd);
    std::vector<COLORREF> checked;
    for (int i = 0; i < 13; i++)
        checked.push_back(At(23 + i, 42 + i));
    EXPECT_NE(unchecked, checked);
    skin.DisableButton(32939, TRUE);
    RepaintNow(dialog.m_hWnd);
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(kSkin, At(23 + i, 42 + i)) << "a disabled check box draws no box";
}

TEST_F(SkinElementsTest, CaptionColoursByMean)
{
    CNormalButton* plain = skin.AddNormalButton(700, 10, 40, 100, 30, L"", 0, 0, L"x", 0, 0);
    CNormalButton* status = skin.AddNormalButton(14600, 10, 80, 100, 30, L"", 0, 0, L"x", 0, 0);
    // CaptionColour(def, threshold) returns def when the skin's mean is above the threshold.
    EXPECT_EQ(SKIN_ELEMENT_DARK_TEXT, plain->CaptionColour(SKIN_ELEMENT_DARK_TEXT, 79));
    EXPECT_EQ(SKIN_ELEMENT_DARK_TEXT, status->CaptionColour(SKIN_ELEMENT_DARK_TEXT, 129)) << "mean 130 > 129";
    SetAppSkinColour(RGB(100, 100, 100));
    EXPECT_EQ(SKIN_ELEMENT_DARK_TEXT, plain->CaptionColour(SKIN_ELEMENT_DARK_TEXT, 79));
    // A mean of 100 is not above 129, so the status button turns white, while 100 is still above
    // the plain button's 79.
    EXPECT_EQ(RGB(255, 255, 255), status->CaptionColour(SKIN_ELEMENT_DARK_TEXT, 129));
    plain->m_disabled = TRUE;
    // A disabled element returns grey text whatever the mean.
    EXPECT_EQ(SKIN_ELEMENT_GREY_TEXT, plain->CaptionColour(SKIN_ELEMENT_DARK_TEXT, 79));
    SetAppSkinColour(kSkin);
}

TEST_F(SkinElementsTest, ZeroAndNegativeRectangles)
{
    // A zero-width area and an inverted area draw nothing.
    skin.AddArea(50, 50, 50, 80, 0, 0);
    skin.AddArea(90, 90, 60, 60, 0, 0);
    // Buttons with zero or negative sizes are never hovered.
    skin.AddNormalButton(801, 100, 100, 0, 0, L"", 0, 0, L"x", 0, 0);
    skin.AddNormalButton(802, 150, 150, -10, -10, L"", 0, 0, L"x", 0, 0);
    skin.AddGradientRect(3, 200, 200, 150, 150, TRUE, 0, 0);
    skin.AddLine(4, 10, 250, 5, 250, 0, TRUE, TRUE, FALSE);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(kSkin, At(50, 60));
    EXPECT_EQ(kSkin, At(75, 75));
    MouseMoveTo(dialog.m_hWnd, 100, 100);
    EXPECT_EQ(nullptr, skin.HoveredElement());
}

TEST_F(SkinElementsTest, FindAndDisabledImageOfButtons)
{
    // Calls with an id that no element has change nothing.
    EXPECT_EQ(nullptr, skin.FindButton(12345));
    skin.ShowButton(12345, FALSE);  // ids no element has do nothing
    skin.DisableButton(12345, TRUE);
    skin.SetButtonDisabledImage(12345, L"x.png");
    std::wstring grey = WriteSkinBmp(L"dis.bmp", 16, 16, kGrey);
    // The Ex variant builds an opaque button whose background is the skin colour.
    CNormalButton* b = skin.AddNormalButtonEx(901, 50, 50, 60, 24, L"", 4, L"", 0, 0, L"");
    EXPECT_EQ(0, b->m_transparent);
    EXPECT_EQ(kSkin, b->m_bkColor);
    skin.SetButtonDisabledImage(901, grey.c_str());
    skin.DisableButton(901, TRUE);
    RepaintNow(dialog.m_hWnd);
    // The disabled picture is drawn at the icon offset at its natural size, so x 71 is past its
    // right edge.
    EXPECT_EQ(kGrey, At(55, 51)) << "the disabled image at the icon offset, natural size";
    EXPECT_EQ(kSkin, At(71, 51));
}

TEST_F(SkinElementsTest, AnchorsFollowTheEdgesAfterResize)
{
    CWnd edit, tab, scroll;
    ASSERT_TRUE(edit.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1001));
    ASSERT_TRUE(tab.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1002));
    ASSERT_TRUE(scroll.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1003));
    // Negative right and bottom values count from the client edges: (10,40,390,250) at a client
    // size of 400 by 300.
    skin.AnchorEdit(&edit, 1, 10, 40, -10, -50);
    // Left -120 and right -20 are both counted from the right edge, giving 280..380, with top and
    // bottom fixed at 30..60.
    skin.AnchorTab(&tab, 2, -120, 30, -20, 60);
    // Top -40 and bottom -5 are counted from the bottom, giving 260..295.
    skin.AnchorScrollWnd(&scroll, 3, 5, -40, 100, -5);
    auto rectOf = [this](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    };
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(CRect(10, 40, 390, 250), rectOf(edit));
    EXPECT_EQ(CRect(280, 30, 380, 60), rectOf(tab));
    EXPECT_EQ(CRect(5, 260, 100, 295), rectOf(scroll));
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(CRect(10, 40, 590, 450), rectOf(edit));
    EXPECT_EQ(CRect(480, 30, 580, 60), rectOf(tab));
    EXPECT_EQ(CRect(5, 460, 100, 495), rectOf(scroll));
    // Key 1 already exists, so only its rectangle changes and the edit window keeps the entry; the
    // tab is not moved.
    skin.AnchorEdit(&tab, 1, 0, 0, 50, 50);  // same key: only the rectangle changes
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(CRect(0, 0, 50, 50), rectOf(edit));
    EXPECT_EQ(&edit, skin.FindAnchor(1)->Window());
}

TEST_F(SkinElementsTest, SplitterClampsAreStored)
{
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 590, 400, SWP_NOMOVE | SWP_NOZORDER);
    CWnd ySplitter, ySplitterFromEdge, xSplitter;
    ASSERT_TRUE(ySplitter.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1001));
    ASSERT_TRUE(ySplitterFromEdge.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1002));
    ASSERT_TRUE(xSplitter.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1003));
    // A top of 292 in a 400-high dialog is clamped, giving 165..173, eight rows high, with left 1.
    skin.AnchorYSplitter(&ySplitter, 20, 292, -1, 300);
    // A top counted from the bottom edge is left as it is.
    skin.AnchorYSplitter(&ySplitterFromEdge, 21, -8, -1, -1);
    // The x-splitter is stored under key 10031.
    skin.AnchorXSplitter(&xSplitter);
    RepaintNow(dialog.m_hWnd);
    const SkinAnchor* y = skin.FindAnchor(20);
    EXPECT_EQ(165, y->rect.top);
    EXPECT_EQ(173, y->rect.bottom);
    EXPECT_EQ(1, y->rect.left);
    EXPECT_EQ(-8, skin.FindAnchor(21)->rect.top) << "a bottom counted from the edge is never clamped";
    const SkinAnchor* x = skin.FindAnchor(10031);
    EXPECT_EQ(182, x->rect.left) << "590 - 408: 400 pixels stay right of it";
    EXPECT_EQ(190, x->rect.right);
    CRect r;
    xSplitter.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    // The x-splitter window is placed at (182,70,190,397).
    EXPECT_EQ(CRect(182, 70, 190, 397), r);
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 600, 600, SWP_NOMOVE | SWP_NOZORDER);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(165, skin.FindAnchor(20)->rect.top) << "the clamp changed the stored rectangle for good";
}

TEST_F(SkinElementsTest, StaticAnchorsShareAKey)
{
    CWnd a, b;
    ASSERT_TRUE(a.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1001));
    ASSERT_TRUE(b.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1002));
    // AnchorStatic stores a 100-wide rectangle ending 5 pixels in from the right edge.
    skin.AnchorStatic(&a, 30, 10, -5, 30);
    // AnchorEdit finds the first entry with key 30 (a's) and changes only its rectangle.
    skin.AnchorEdit(&b, 30, 0, 0, 10, 10);  // the first with the key is updated
    ASSERT_NE(nullptr, skin.FindAnchor(30));
    EXPECT_EQ(0, skin.FindAnchor(30)->rect.left);
    skin.AnchorStatic(&b, 30, 40, -5, 60);
    // The left edge is the right edge minus 100: -5 - 100 = -105.
    EXPECT_EQ(-105, skin.FindAnchor(30)->rect.left);
    EXPECT_EQ(40, skin.FindAnchor(30)->rect.top);
    RepaintNow(dialog.m_hWnd);
    CRect r;
    a.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    // Window a moves, at 400 - 105 = 295 through 395.
    EXPECT_EQ(CRect(295, 40, 395, 60), r);
}

TEST_F(SkinElementsTest, FixedAnchors)
{
    CWnd tree, send;
    ASSERT_TRUE(tree.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1001));
    ASSERT_TRUE(send.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1002));
    // These anchors take no coordinates; their rectangles are fixed.
    skin.AnchorUserTree(&tree);
    skin.AnchorSendFileCtrl(&send);
    skin.AnchorHtmlTab(&tree, 77, 3, 4, -5);
    ::SetWindowPos(dialog.m_hWnd, NULL, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
    RepaintNow(dialog.m_hWnd);
    CRect r;
    send.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    // In a 600-by-500 dialog, the send control sits at (242,100,599,469).
    EXPECT_EQ(CRect(242, 100, 599, 469), r);
    // The tree's entry has key 10040, with right -1 and bottom -97.
    EXPECT_EQ(CRect(37, 126, -1, -97), CRect(skin.FindAnchor(10040)->rect));
    EXPECT_EQ(-1, skin.FindAnchor(77)->rect.right);
}

TEST_F(SkinElementsTest, AvatarLoadsDefaultsAndFailures)
{
    CWnd avatar;
    ASSERT_TRUE(avatar.Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &dialog, 1200));
    // A NULL file falls back to Avatar\man.jpg.
    skin.SetAvatar(1200, &avatar, 20, 40, 102, 122, NULL);
    EXPECT_TRUE(skin.m_avatarLoaded) << "no file: Avatar\\man.jpg";
    EXPECT_EQ(SkinFullPath(L"Avatar\\man.jpg"), std::wstring(skin.m_avatarFile));
    // An empty name also loads the default and sets the own-avatar file.
    skin.SetAvatar(1200, &avatar, 20, 40, 102, 122, L"");
    EXPECT_TRUE(skin.m_avatarLoaded) << "own avatar without a photo: the default";
    EXPECT_EQ(SkinFullPath(L"Avatar\\man.jpg"), std::wstring(GetOwnAvatarFile()));
    // The dialog paints, then the control paints itself (as at the first
    // show): the picture stays.
    RepaintNow(dialog.m_hWnd);
    // The control repaints itself after the dialog does, and the picture survives.
    avatar.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect r;
    avatar.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    EXPECT_EQ(CRect(20, 40, 102, 122), r);
    COLORREF inside = ClientPixel(avatar.m_hWnd, 40, 40);
    EXPECT_NE(::GetSysColor(COLOR_BTNFACE), inside) << "the picture is rendered into the window";
    // The picture stands one pixel inside the control; that ring shows the
    // dialog's background as beside the control, not what stood there before.
    const struct {
        int x, y;    // in the control
        int bx, by;  // beside it, in the dialog
    } ring[] = {{0, 30, 19, 70}, {81, 30, 102, 70}, {30, 0, 50, 39}, {30, 81, 50, 122}};
    for (const auto& p : ring)
        EXPECT_TRUE(NearColour(At(p.bx, p.by), ClientPixel(avatar.m_hWnd, p.x, p.y), 8))
            << p.x << "," << p.y << std::hex << " ring " << ClientPixel(avatar.m_hWnd, p.x, p.y) << " beside "
            << At(p.bx, p.by);
    // A missing file fails and clears m_avatarLoaded.
    EXPECT_FALSE(skin.LoadAvatarPicture(SkinFullPath(L"vt_test\\missing.jpg").c_str()));
    EXPECT_FALSE(skin.m_avatarLoaded);
    // A junk file fails and leaves no picture object.
    EXPECT_FALSE(skin.LoadAvatarPicture(SkinFullPath(WriteSkinJunk(L"junk.jpg")).c_str()));
    EXPECT_EQ(nullptr, skin.m_avatarPicture);
    RepaintNow(dialog.m_hWnd);  // nothing to render, no crash
    // After the failures, a real file loads again.
    EXPECT_TRUE(skin.LoadAvatarPicture(SkinFullPath(L"Avatar\\1.jpg").c_str()));
}

TEST_F(SkinElementsTest, StatusElementEditsOnReleaseAndEndsOnOthers)
{
    // A minimal element that counts its edit begins and ends and draws nothing.
    struct StatusElement : CControlBase {
        int begins = 0, ends = 0;
        // Carries the status id, with a hit rectangle of 10..150 by 40..60.
        StatusElement(HWND d, const RECT& c)
            : CControlBase(d, SKIN_ID_STATUS_ELEMENT, c, CRect(10, 40, 150, 60), L"", TRUE, FALSE, 40, 90, 0)
        {
        }
        void Draw(HDC, int, int, int, int, int, int, BOOL) override {}
        void BeginEdit() override { begins++; }
        void EndEdit() override { ends++; }
    };
    CRect client;
    dialog.GetClientRect(&client);
    StatusElement* status = new StatusElement(dialog.m_hWnd, client);
    skin.AddClickableElement(status);
    skin.AddNormalButton(29016, 200, 40, 60, 24, L"", 0, 0, L"", 0, 0);
    // A click inside it begins an edit and sends the status id with 1 and 1.
    ClickAt(dialog.m_hWnd, 50, 50);
    EXPECT_EQ(1, status->begins);
    EXPECT_EQ(1, dialog.Count(SKIN_ID_STATUS_ELEMENT, 1, 1));
    // A click on another element ends the edit.
    ClickAt(dialog.m_hWnd, 210, 50);
    EXPECT_EQ(1, status->ends);
    // A click where no element is ends it too.
    ClickAt(dialog.m_hWnd, 50, 50);
    EXPECT_EQ(2, status->begins);
    // A click on an empty spot ends the edit as well.
    ClickAt(dialog.m_hWnd, 300, 150);
    EXPECT_EQ(2, status->ends);
}

} // namespace
