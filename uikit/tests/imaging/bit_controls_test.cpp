/*
 * Bitmap strips, CBitWnd, CBitSlider and CWEProgressCtrl on real windows:
 * frames cut from the program's bitmaps, hover, press and toggle looks with
 * the real mouse tracking, the slider's channel pixels, thumb place, clicks,
 * drags and the wheel, and the progress bar's fill, wash and frame.
 */
#include <gtest/gtest.h>

#include "uikit/bit_slider.h"
#include "uikit/bit_wnd.h"
#include "uikit/bitmap_strip.h"
#include "uikit/skin_colour.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"
#include "uikit/we_progress_ctrl.h"
#include "uikit/white_wash.h"

namespace {

// The frame colours in index order 0, 1 and 2. A CBitWnd shows these frames for its normal, hover
// and pressed looks.
const COLORREF kFrames[3] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 180)};

// A strip of three frames, each width x height in one colour, side by side.
BitmapStrip* ThreeColourStrip(int width, int height)
{
    // The pixels are stored row by row, and each row is three frames wide.
    std::vector<DWORD> px((size_t)width * 3 * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width * 3; x++) {
            // x / width selects the frame. With width 10, columns 0 to 9 take frame 0, columns 10
            // to 19 take frame 1 and columns 20 to 29 take frame 2.
            COLORREF c = kFrames[x / width];
            // The colour is packed as 0x00RRGGBB, the layout of a 32-bit DIB pixel, which reverses
            // COLORREF's 0x00BBGGRR.
            px[y * width * 3 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    // The strip arguments are frame height, bitmap and frame width, as the thumb strip in the next
    // test shows with 12 high and 6 wide.
    return new BitmapStrip(height, BitmapFromColours(px, width * 3, height), width);
}

// A parent that records the commands and mouse messages it gets.
class CommandParent : public RecordingParent {
public:
    // Holds the wParam and lParam of each WM_COMMAND, in arrival order.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    // Holds button and move messages with their point. The point is read through short so that
    // negative coordinates keep their sign.
    std::vector<std::pair<UINT, CPoint>> mouse;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back({wParam, lParam});
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE)
            mouse.push_back({message, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))});
        // The message is passed on so that RecordingParent's own handling still runs.
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

TEST(BitmapStripTest, ProgramBitmapsAreCutIntoFrames)
{
    // The thumb bitmap holds three frames 6 wide and 12 high, so frame 2 spans x 12 to 18. Indexes
    // 3 and -1 are out of range and return FALSE.
    BitmapStrip thumb(12, (UINT)BITSLIDER_THUMB_BITMAP, 6);
    EXPECT_FALSE(thumb.IsEmpty());
    EXPECT_EQ(3, thumb.m_count);
    EXPECT_FALSE(thumb.m_vertical);
    RECT r;
    ASSERT_TRUE(thumb.GetFrameRect(2, &r));
    EXPECT_EQ(CRect(12, 0, 18, 12), CRect(r));
    EXPECT_FALSE(thumb.GetFrameRect(3, &r));
    EXPECT_FALSE(thumb.GetFrameRect(-1, &r));
    // Zero frame sizes make the whole 127 x 5 channel bitmap a single frame.
    BitmapStrip channel(0, (UINT)BITSLIDER_CHANNEL_BITMAP, 0);
    EXPECT_EQ(1, channel.m_count);
    EXPECT_EQ(127, channel.m_frameWidth);
    EXPECT_EQ(5, channel.m_frameHeight);
}

TEST(BitmapStripTest, TallBitmapsStackFramesAndMissingOnesAreEmpty)
{
    std::vector<DWORD> px(6 * 36, 0x00FF00);
    // A 6 x 36 bitmap with frame height 12 and width 0 stacks its frames: 36 / 12 gives 3 frames,
    // and frame 1 spans y 12 to 24.
    BitmapStrip tall(12, BitmapFromColours(px, 6, 36), 0);
    EXPECT_TRUE(tall.m_vertical);
    EXPECT_EQ(3, tall.m_count);
    RECT r;
    ASSERT_TRUE(tall.GetFrameRect(1, &r));
    EXPECT_EQ(CRect(0, 12, 6, 24), CRect(r));
    // Resource ID 4321 yields no bitmap, which gives an empty strip with zero frames. Both draw
    // calls on it must do nothing.
    BitmapStrip missing(10, (UINT)4321, 10);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(0, missing.m_count);
    EXPECT_FALSE(missing.GetFrameRect(0, &r));
    HDC screen = ::GetDC(NULL);
    missing.DrawFrame(0, screen); // draws nothing, no crash
    missing.Draw(screen, 0, 0);
    ::ReleaseDC(NULL, screen);
}

// The fixture builds a 10 x 10 CBitWnd with ID 77 at (30, 20) inside a 200 x 120 parent, showing
// the three-colour strip. The cursor is parked at (900, 900) so that no hover starts on its own.
class BitWndTest : public ::testing::Test {
protected:
    CommandParent parent;
    CBitWnd wnd;

    void SetUp() override
    {
        ::SetCursorPos(900, 900);
        ASSERT_TRUE(parent.CreateShown(200, 120));
        ASSERT_TRUE(wnd.Create(&parent, CRect(30, 20, 40, 30), 77));
        wnd.SetStrip(ThreeColourStrip(10, 10), TRUE);
        wnd.Invalidate();
        wnd.UpdateWindow();
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Samples the window's centre pixel, which shows whichever frame was last painted.
    COLORREF Face() { return ClientPixel(wnd.m_hWnd, 5, 5); }
    // Puts the real cursor inside the window, sends a move so tracking starts, then waits until
    // the hover flag is set.
    void Hover()
    {
        CPoint inside(5, 5);
        wnd.ClientToScreen(&inside);
        ::SetCursorPos(inside.x, inside.y);
        wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(WaitFor([&] { return BitWndThumbHovered() != FALSE; })) << "the 1 ms hover arrives";
    }
    // Flushes any pending paint so that Face reads the current frame.
    void Repaint() { wnd.UpdateWindow(); }
};

// The frames go 0 at rest, 1 on hover, 2 while pressed and back to 1 on release. The release sends
// the command with ID 77 and the window handle. Moving the cursor away returns the window to frame
// 0 and stops tracking.
TEST_F(BitWndTest, HoverPressReleaseShowFramesOneTwoOne)
{
    EXPECT_EQ(kFrames[0], Face());
    Hover();
    EXPECT_EQ(1, wnd.m_nFrame);
    Repaint();
    EXPECT_EQ(kFrames[1], Face());
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(2, wnd.m_nFrame);
    Repaint();
    EXPECT_EQ(kFrames[2], Face());
    EXPECT_TRUE(parent.commands.empty()) << "the command comes on release";
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, wnd.m_nFrame);
    Repaint();
    EXPECT_EQ(kFrames[1], Face());
    ASSERT_EQ(1u, parent.commands.size());
    EXPECT_EQ((WPARAM)77, parent.commands[0].first);
    EXPECT_EQ((LPARAM)wnd.m_hWnd, parent.commands[0].second);
    ::SetCursorPos(900, 900);
    ASSERT_TRUE(WaitFor([&] { return BitWndThumbHovered() == FALSE; })) << "leaving clears the hover";
    EXPECT_EQ(0, wnd.m_nFrame);
    EXPECT_FALSE(wnd.m_bTracking);
}

// In toggle mode a full click leaves the window toggled on frame 2. The next press untoggles it
// and, with no hover, shows frame 0.
TEST_F(BitWndTest, ToggleModeKeepsThePressedLookUntilTheNextClick)
{
    wnd.m_bToggleMode = TRUE;
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(wnd.m_bToggled);
    EXPECT_EQ(2, wnd.m_nFrame);
    Repaint();
    EXPECT_EQ(kFrames[2], Face());
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(wnd.m_bToggled);
    EXPECT_EQ(0, wnd.m_nFrame);
    Repaint();
    EXPECT_EQ(kFrames[0], Face());
}

// With notify-on-press the command arrives on the press and not on the release. Forwarding passes
// both button messages to the parent with points offset by the window origin: (3, 4) + (30, 20) =
// (33, 24).
TEST_F(BitWndTest, NotifyOnPressAndForwardingToTheParent)
{
    wnd.m_bNotifyOnPress = TRUE;
    wnd.m_bForwardMouse = TRUE;
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    ASSERT_EQ(1u, parent.commands.size()) << "command on press";
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(1u, parent.commands.size()) << "none on release";
    ASSERT_EQ(2u, parent.mouse.size());
    EXPECT_EQ((UINT)WM_LBUTTONDOWN, parent.mouse[0].first);
    EXPECT_EQ(CPoint(33, 24), parent.mouse[0].second) << "in the parent's coordinates";
    EXPECT_EQ((UINT)WM_LBUTTONUP, parent.mouse[1].first);
}

// With only frame 0 available, hover, press and release all leave the window on frame 0.
TEST_F(BitWndTest, OneFrameStripStaysOnItsFrame)
{
    std::vector<DWORD> px(8 * 8, 0x0000FF);
    wnd.SetStrip(new BitmapStrip(0, BitmapFromColours(px, 8, 8), 0), TRUE);
    Hover();
    EXPECT_EQ(0, wnd.m_nFrame);
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(0, wnd.m_nFrame);
    wnd.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(0, wnd.m_nFrame);
    ::SetCursorPos(900, 900);
    ASSERT_TRUE(WaitFor([&] { return BitWndThumbHovered() == FALSE; }));
}

// The fixture builds a slider with ID 88 at (20, 30), range 0 to 100, with its skin loaded. It
// also loads the channel bitmap on its own so that painted pixels can be compared with it.
class BitSliderTest : public ::testing::Test {
protected:
    CommandParent parent;
    CBitSlider slider;
    CBitmap channel;

    void SetUp() override
    {
        ::SetCursorPos(900, 900);
        ASSERT_TRUE(parent.CreateShown(300, 120));
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(20, 30, 220, 60), &parent, 88));
        slider.SetRange(0, 100);
        slider.CreateThumb();
        slider.LoadSkin();
        channel.LoadBitmap(BITSLIDER_CHANNEL_BITMAP);
    }
    void TearDown() override { parent.DestroyWindow(); }
    COLORREF ChannelPixel(int x, int y) { return BitmapPixel(channel.m_hObject, x, y); }
};

// Loading the skin shrinks the slider to the 127 x 5 channel and the thumb window to 6 x 12. Every
// third column of row 2 is sampled. The 6-wide thumb covers exactly 2 of the 43 sampled columns,
// so 41 are checked.
TEST_F(BitSliderTest, TakesTheChannelSizeAndPaintsIt)
{
    CRect client;
    slider.GetClientRect(&client);
    EXPECT_EQ(CSize(127, 5), client.Size());
    ASSERT_NE((HWND)NULL, slider.m_thumb.m_hWnd);
    CRect thumb;
    slider.m_thumb.GetClientRect(&thumb);
    EXPECT_EQ(CSize(6, 12), thumb.Size());
    slider.SetPos(60);
    slider.Invalidate();
    slider.UpdateWindow();
    CRect placed = slider.GetBitThumbRect();
    int checked = 0;
    for (int x = 0; x < 127; x += 3) {
        if (x >= placed.left && x < placed.right)
            continue; // under the thumb window
        EXPECT_EQ(ChannelPixel(x, 2), ClientPixel(slider.m_hWnd, x, 2)) << x;
        checked++;
    }
    EXPECT_GT(checked, 30);
    // A second CreateThumb adds no tooltip tools, so the count stays at 2.
    slider.CreateThumb(); // a second call changes nothing
    EXPECT_EQ(2, slider.m_tip.GetToolCount());
}

TEST_F(BitSliderTest, ThumbIsCentredOnTheTrackbarThumb)
{
    for (int pos : {0, 37, 100}) {
        slider.SetPos(pos);
        slider.Invalidate();
        slider.UpdateWindow();
        CRect r;
        slider.GetThumbRect(&r);
        CRect placed = slider.GetBitThumbRect();
        EXPECT_EQ(6, placed.Width());
        EXPECT_EQ(12, placed.Height());
        // Comparing left + right sums compares doubled centres, so a difference of 1 allows half a
        // pixel of rounding.
        EXPECT_LE(abs((placed.left + placed.right) - (r.left + r.right)), 1) << pos;
        CRect window;
        slider.m_thumb.GetWindowRect(&window);
        slider.ScreenToClient(&window);
        EXPECT_EQ(placed, window) << "the paint moved the thumb window there";
    }
}

TEST_F(BitSliderTest, ClickOnTheChannelSetsZeroAndTheWheelDoesNothing)
{
    slider.SetPos(70);
    // No hover is left over, so the press at (3, 2) falls on the channel rather than the thumb,
    // which sits far right at position 70.
    ASSERT_FALSE(BitWndThumbHovered());
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 2));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 2));
    EXPECT_EQ(0, slider.GetPos());
    slider.SetPos(30);
    slider.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(100, 40));
    slider.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 40));
    EXPECT_EQ(30, slider.GetPos());
    // Answering erase with TRUE leaves the background unpainted, so only the paint draws the
    // slider.
    EXPECT_EQ(TRUE, slider.SendMessage(WM_ERASEBKGND, 0, 0));
}

TEST_F(BitSliderTest, PressingOnTheThumbDragsIt)
{
    slider.SetPos(20);
    slider.Invalidate();
    slider.UpdateWindow();
    CRect placed = slider.GetBitThumbRect();
    CPoint inThumb(3, 2);
    CPoint screen = inThumb;
    slider.m_thumb.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // The thumb must be hovered before the press so that the press is taken as a grab of the
    // thumb.
    slider.m_thumb.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inThumb.x, inThumb.y));
    ASSERT_TRUE(WaitFor([&] { return BitWndThumbHovered() != FALSE; }));
    slider.m_thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inThumb.x, inThumb.y));
    EXPECT_EQ(20, slider.GetPos()) << "pressing the thumb does not jump to 0";
    // x is the press point in slider client coordinates moved 40 pixels to the right.
    int x = placed.left + inThumb.x + 40;
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 2));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 2));
    EXPECT_GT(slider.GetPos(), 40) << "dragged right";
    ::SetCursorPos(900, 900);
    EXPECT_TRUE(WaitFor([&] { return BitWndThumbHovered() == FALSE; })) << "the thumb still hears the pointer leave";
}

// Without LoadSkin there are no strips, so painting returns at once, and the first strip pointer
// stays NULL even after CreateThumb.
TEST(BitSliderEmptyTest, WithoutStripsNothingIsPainted)
{
    CommandParent parent;
    ASSERT_TRUE(parent.CreateShown(200, 100));
    CBitSlider slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 110, 40), &parent, 1));
    slider.Invalidate();
    slider.UpdateWindow(); // no thumb, no strips: the paint returns at once
    slider.CreateThumb();
    slider.UpdateWindow();
    EXPECT_EQ((BitmapStrip*)NULL, slider.m_pFirst);
    parent.DestroyWindow();
}

class WEProgressTest : public ::testing::Test {
protected:
    CommandParent parent;
    CWEProgressCtrl bar;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 100));
        // WS_BORDER takes 1 pixel on each side of the 202 x 14 window, which leaves a 200 x 12
        // client area.
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 20, 222, 34), &parent, 5));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Repaints before sampling so that the pixel reflects the latest range and position.
    COLORREF At(int x, int y)
    {
        bar.Invalidate();
        bar.UpdateWindow();
        return ClientPixel(bar.m_hWnd, x, y);
    }
};

// Position 50 in 0 to 100 fills 100 of 200 columns. Columns 0 to 99 take the washed skin colour
// and columns 100 onward stay white. Column 99 runs from unwashed at the top to washed at the
// bottom.
TEST_F(WEProgressTest, HalfFillsHalfTheWidthInTheWashedSkinColour)
{
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_EQ(200, client.Width());
    bar.SetRange(0, 100);
    bar.SetPos(50);
    COLORREF washed = BlendWhite(GetAppSkinColour(), WashAlpha(50));
    EXPECT_TRUE(NearColour(washed, At(10, 5), 2)) << std::hex << At(10, 5);
    EXPECT_TRUE(NearColour(washed, At(98, 5), 2));
    EXPECT_EQ(RGB(255, 255, 255), At(100, 5));
    EXPECT_EQ(RGB(255, 255, 255), At(199, 5));
    // The last filled column: no wash at the top, 30 % at the bottom.
    EXPECT_TRUE(NearColour(GetAppSkinColour(), At(99, 0), 3));
    EXPECT_FALSE(NearColour(GetAppSkinColour(), At(99, client.Height() - 1), 3));
}

// Each case matches width * (pos - lower) / (upper - lower). For example, 25 in 0 to 100 gives 50,
// and 15 in 10 to 20 gives 100. The empty range 5 to 5 gives 0.
TEST_F(WEProgressTest, FillFollowsThePosition)
{
    const struct {
        int lower, upper, pos, filled;
    } cases[] = {{0, 100, 0, 0}, {0, 100, 100, 200}, {0, 100, 25, 50}, {10, 20, 15, 100}, {5, 5, 5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.filled, WEProgressFilledWidth(200, c.lower, c.upper, c.pos));
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        // The test samples two columns inside the fill edge and the first column past it.
        if (c.filled > 1) {
            EXPECT_NE(RGB(255, 255, 255), At(c.filled - 2, 5)) << c.pos;
        }
        if (c.filled < 200) {
            EXPECT_EQ(RGB(255, 255, 255), At(c.filled, 5)) << c.pos;
        }
    }
}

TEST_F(WEProgressTest, FrameIsDrawnInItsColour)
{
    bar.SetWindowPos((HWND)NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_DRAWFRAME);
    bar.RedrawWindow(NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetWindowDC(bar.m_hWnd);
    EXPECT_EQ((COLORREF)WEPROGRESS_FRAME_COLOUR, ::GetPixel(dc, 0, 0));
    // Window DC coordinates include the border, so (0, 0) and (201, 13) are opposite corners of
    // the 202 x 14 window, and (100, 0) lies on its top edge.
    EXPECT_EQ((COLORREF)WEPROGRESS_FRAME_COLOUR, ::GetPixel(dc, 201, 13));
    EXPECT_EQ((COLORREF)WEPROGRESS_FRAME_COLOUR, ::GetPixel(dc, 100, 0));
    ::ReleaseDC(bar.m_hWnd, dc);
}

} // namespace
