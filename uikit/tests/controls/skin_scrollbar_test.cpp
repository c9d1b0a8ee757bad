/*
 * Skinned scroll bar: geometry, hit testing, and a real bar driven with the
 * mouse messages a user's presses, holds and drags produce.
 */
#include <gtest/gtest.h>

#include "uikit/skin_scrollbar.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Builds a SCROLLINFO with every field set; a track of -1 means no thumb is being dragged.
SCROLLINFO State(int min, int max, int page, int pos, int track = -1)
{
    SCROLLINFO si = {sizeof(si), SIF_ALL, min, max, (UINT)page, pos, track};
    return si;
}

struct LayoutCase {
    const char* name;
    int length, min, max, page, pos, track;
    int wantTrack, wantThumb, wantOffset, wantArrow;
};

// With 15 px arrows the track is the length less both arrows, 150 - 30 = 120. The thumb is track *
// page / range, 120 * 10 / 100 = 12, but never under 6. The offset from the track start is pos *
// (track - thumb) / (range - page), so 90 * 108 / 90 = 108. When the page covers the range, the
// offset is half the track, 60.
TEST(SkinScrollLayoutTest, TableOfBars)
{
    const LayoutCase cases[] = {
        {"150 px, 0..99, page 10", 150, 0, 99, 10, 0, -1, 120, 12, 0, 15},
        {"thumb at the end", 150, 0, 99, 10, 90, -1, 120, 12, 108, 15},
        {"track position wins", 150, 0, 99, 10, 0, 91, 120, 12, 108, 15},
        {"very long list: at least 6", 150, 0, 99999, 10, 0, -1, 120, 6, 0, 15},
        {"everything fits: no thumb", 150, 0, 9, 10, 0, -1, 120, 0, 60, 15},
        {"page over the range: no thumb", 150, 0, 9, 40, 0, -1, 120, 0, 60, 15},
        {"no track: arrows share the length", 20, 0, 99, 10, 0, -1, 0, 0, 0, 10},
        {"zero length", 0, 0, 99, 10, 0, -1, 0, 0, 0, 0},
        {"track of 5: no thumb", 35, 0, 99, 10, 0, -1, 5, 0, 0, 15},
    };
    for (const LayoutCase& c : cases) {
        // 15 is the arrow size passed for every case.
        SkinScrollLayout l = SkinScrollComputeLayout(c.length, 15, State(c.min, c.max, c.page, c.pos, c.track));
        EXPECT_EQ(c.wantTrack, l.track) << c.name;
        EXPECT_EQ(c.wantThumb, l.thumb) << c.name;
        EXPECT_EQ(c.wantOffset, l.offset) << c.name;
        EXPECT_EQ(c.wantArrow, l.arrow) << c.name;
    }
}

TEST(SkinScrollLayoutTest, HitTestAlongTheAxis)
{
    // 150 px, thumb of 12 at offset 54: [15, 69) before, [69, 81) thumb.
    SkinScrollLayout l = SkinScrollComputeLayout(150, 15, State(0, 99, 10, 45));
    // The offset is 45 * 108 / 90 = 54, so the thumb spans 15 + 54 = 69 up to 81, and the second
    // arrow starts at 150 - 15 = 135.
    ASSERT_EQ(54, l.offset);
    const struct {
        int c, part;
    } cases[] = {{-1, SKINSB_NONE},          {0, SKINSB_FIRST_ARROW},   {14, SKINSB_FIRST_ARROW},
                 {15, SKINSB_TRACK_BEFORE},  {68, SKINSB_TRACK_BEFORE}, {69, SKINSB_THUMB},
                 {80, SKINSB_THUMB},         {81, SKINSB_TRACK_AFTER},  {134, SKINSB_TRACK_AFTER},
                 {135, SKINSB_SECOND_ARROW}, {149, SKINSB_SECOND_ARROW}, {150, SKINSB_NONE}};
    // Each boundary is checked from both sides, and points before 0 or at the full length hit
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(c.part, SkinScrollHitPart(l, c.c)) << "at " << c.c;
}

class SkinScrollBarTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CSkinScrollBar bar;

    // Builds the parent and a bar 15 px thick with the given length, skins it, and sets range,
    // page and position through SB_CTL, so the bar's own state is what gets read back.
    void Make(DWORD orientation, int length, int min, int max, int page, int pos)
    {
        ASSERT_TRUE(parent.CreateShown(300, 300));
        CRect rect = orientation == SBS_VERT ? CRect(10, 10, 25, 10 + length) : CRect(10, 10, 10 + length, 25);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | orientation, rect, &parent, 55));
        bar.CreateSkin(0xC18F37);
        SCROLLINFO si = State(min, max, page, pos);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        ::SetScrollInfo(bar.m_hWnd, SB_CTL, &si, TRUE);
        bar.UpdateWindow();
    }
    // The real pointer goes to the same point first: while a button is held
    // the bar has the capture, and a mouse move Wine makes up (a window of
    // another test showing under the pointer) then reports this point, not
    // one outside the pressed part.
    void Mouse(UINT message, int x, int y)
    {
        POINT screen = {x, y};
        ::ClientToScreen(bar.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        // Presses carry MK_LBUTTON; moves and releases are sent with no button flag.
        bar.SendMessage(message, message == WM_LBUTTONUP || message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    void TearDown() override { parent.DestroyWindow(); }
};

TEST_F(SkinScrollBarTest, KeepsItsOwnScrollState)
{
    Make(SBS_VERT, 150, 0, 99, 10, 7);
    SCROLLINFO got = {sizeof(got), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(bar.m_hWnd, SB_CTL, &got));
    EXPECT_EQ(0, got.nMin);
    EXPECT_EQ(99, got.nMax);
    EXPECT_EQ(10u, got.nPage);
    EXPECT_EQ(7, got.nPos);
    EXPECT_EQ(-1, got.nTrackPos);
    // The length is the bar's extent along its axis. The first arrow is a 15 px square at the top,
    // and the thumb is 120 * 10 / 100 = 12 high.
    EXPECT_EQ(150, bar.m_length);
    EXPECT_EQ(CRect(0, 0, 15, 15), bar.PartRect(SKINSB_FIRST_ARROW));
    EXPECT_EQ(12, bar.PartRect(SKINSB_THUMB).Height());
}

TEST_F(SkinScrollBarTest, PaintsArrowsThumbAndTrackFromItsImages)
{
    Make(SBS_VERT, 150, 0, 99, 10, 0);
    bar.Invalidate(FALSE);
    bar.UpdateWindow();
    // Glyph pixel of the up arrow (6, 4) and a plain pixel (1, 1); the
    // thumb's middle; the track below the thumb.
    const struct {
        // Each probe pairs a bar pixel with the image pixel it must copy. The thumb spans 15 to
        // 27, so bar row 21 is thumb row 6. The track is sampled from row 0 of its image, and the
        // second arrow starts at 135, so row 145 is its row 10.
        int x, y, image, ix, iy;
    } probes[] = {{6, 4, CSkinScrollBar::IMG_FIRST, 6, 4},
                  {1, 1, CSkinScrollBar::IMG_FIRST, 1, 1},
                  {7, 14, CSkinScrollBar::IMG_FIRST, 7, 14},
                  {7, 21, CSkinScrollBar::IMG_THUMB, 7, 6},
                  {0, 60, CSkinScrollBar::IMG_TRACK, 0, 0},
                  {8, 60, CSkinScrollBar::IMG_TRACK, 8, 0},
                  {6, 145, CSkinScrollBar::IMG_SECOND, 6, 10}};
    for (const auto& p : probes) {
        COLORREF want = ::GetPixel(bar.m_images[p.image].m_hDC, p.ix, p.iy);
        EXPECT_EQ(want, ClientPixel(bar.m_hWnd, p.x, p.y)) << p.x << "," << p.y;
    }
    // The glyph is darker than the arrow's face; the light line is lighter.
    COLORREF glyph = ClientPixel(bar.m_hWnd, 6, 4), face = ClientPixel(bar.m_hWnd, 1, 1);
    // Compares red plus green only.
    EXPECT_LT(GetRValue(glyph) + GetGValue(glyph), GetRValue(face) + GetGValue(face));
}

TEST_F(SkinScrollBarTest, BarsOfOneLookShareImagesThatOutliveEachBar)
{
    Make(SBS_VERT, 150, 0, 99, 10, 0);
    {
        CSkinScrollBar other;
        ASSERT_TRUE(other.Create(WS_CHILD | SBS_VERT, CRect(40, 10, 55, 160), &parent, 56));
        other.CreateSkin(0xC18F37);
        // Bars skinned with the same colour get the very same image DCs, all ten of them, while
        // another colour gets its own.
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(bar.m_images[i].m_hDC, other.m_images[i].m_hDC) << "image " << i;
        CSkinScrollBar otherColour;
        ASSERT_TRUE(otherColour.Create(WS_CHILD | SBS_VERT, CRect(60, 10, 75, 160), &parent, 57));
        otherColour.CreateSkin(0x3050A0);
        EXPECT_NE(bar.m_images[0].m_hDC, otherColour.m_images[0].m_hDC);
        other.DestroyWindow();
        otherColour.DestroyWindow();
    }
    // The bars are gone; this one still paints from the shared images.
    bar.Invalidate(FALSE);
    bar.UpdateWindow();
    ASSERT_NE(CLR_INVALID, ::GetPixel(bar.m_images[CSkinScrollBar::IMG_FIRST].m_hDC, 6, 4));
    EXPECT_EQ(::GetPixel(bar.m_images[CSkinScrollBar::IMG_FIRST].m_hDC, 6, 4), ClientPixel(bar.m_hWnd, 6, 4));
    EXPECT_EQ(::GetPixel(bar.m_images[CSkinScrollBar::IMG_THUMB].m_hDC, 7, 6), ClientPixel(bar.m_hWnd, 7, 21));
}

TEST_F(SkinScrollBarTest, HoldingTheDownArrowRepeatsUntilTheMaximum)
{
    // A range of 0 to 6 with no page. The handler acts as the parent, moving the position one step
    // per SB_LINEDOWN so the repeat can reach the end.
    Make(SBS_VERT, 150, 0, 6, 0, 0);
    parent.onScroll = [this](const RecordingParent::Request& r) {
        if (r.code == SB_LINEDOWN)
            bar.SetScrollPos(bar.GetScrollPos() + 1, TRUE);
    };
    Mouse(WM_LBUTTONDOWN, 7, 145);
    EXPECT_EQ(0, parent.CountScrolls(SB_LINEDOWN)) << "a press alone sends nothing";
    EXPECT_EQ(SKINSB_SECOND_ARROW, bar.m_pressedPart);
    // The first request comes from the repeat timer, not from the press.
    ASSERT_TRUE(WaitFor([&] { return parent.CountScrolls(SB_LINEDOWN) >= 1; }));
    // Repeating stops by itself at the maximum, after six requests from 0 to 6, while the button
    // is still held.
    ASSERT_TRUE(WaitFor([&] { return bar.GetScrollPos() == 6 && !bar.m_repeating; }));
    EXPECT_EQ(6, parent.CountScrolls(SB_LINEDOWN));
    Mouse(WM_LBUTTONUP, 7, 145);
    EXPECT_EQ(7, parent.CountScrolls(SB_LINEDOWN)) << "the release sends one more";
    EXPECT_EQ(SKINSB_NONE, bar.m_pressedPart);
}

TEST_F(SkinScrollBarTest, AClickSendsOneRequestOnRelease)
{
    // At position 50 the thumb starts at 15 + 50 * 108 / 90 = 75, so y = 20 falls in the track
    // before it.
    Make(SBS_VERT, 150, 0, 99, 10, 50);
    Mouse(WM_LBUTTONDOWN, 7, 20); // track before the thumb
    Mouse(WM_LBUTTONUP, 7, 20);
    // Exactly one request is sent, and it comes on release.
    ASSERT_EQ(1u, parent.scrolls.size());
    EXPECT_EQ(WM_VSCROLL, parent.scrolls[0].message);
    EXPECT_EQ(SB_PAGEUP, parent.scrolls[0].code);
    EXPECT_EQ(bar.m_hWnd, parent.scrolls[0].from);
}

TEST_F(SkinScrollBarTest, DraggingTheVerticalThumbSendsTrackAndPosition)
{
    Make(SBS_VERT, 150, 0, 99, 10, 0);
    // Thumb [15, 27): drag by 12 px -> 12 * 90 / 108 = 10.
    Mouse(WM_LBUTTONDOWN, 7, 20);
    ASSERT_TRUE(bar.IsDragging());
    // Moves are sent without MK_LBUTTON, yet the drag follows them because the press on the thumb
    // started it.
    Mouse(WM_MOUSEMOVE, 7, 32);
    ASSERT_EQ(1, parent.CountScrolls(SB_THUMBTRACK));
    EXPECT_EQ(10, parent.scrolls.back().pos);
    Mouse(WM_MOUSEMOVE, 7, 32);
    EXPECT_EQ(1, parent.CountScrolls(SB_THUMBTRACK)) << "no move, no request";
    // The thumb image follows the mouse at once: pressed image at 27..39.
    COLORREF pressed = ::GetPixel(bar.m_images[CSkinScrollBar::IMG_THUMB + 2].m_hDC, 7, 5);
    EXPECT_EQ(pressed, ClientPixel(bar.m_hWnd, 7, 32));
    // Far beyond the end clamps to max - min - page + 1.
    Mouse(WM_MOUSEMOVE, 7, 400);
    EXPECT_EQ(90, parent.scrolls.back().pos);
    Mouse(WM_LBUTTONUP, 7, 400);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(SB_THUMBPOSITION, parent.scrolls.back().code);
    EXPECT_EQ(90, parent.scrolls.back().pos);
    // After release the track position is back to -1, the value for no drag.
    EXPECT_EQ(-1, bar.State().nTrackPos);
}

TEST_F(SkinScrollBarTest, HorizontalThumbImageWaitsForTheParent)
{
    Make(SBS_HORZ, 150, 0, 99, 10, 0);
    COLORREF track = ClientPixel(bar.m_hWnd, 60, 7);
    Mouse(WM_LBUTTONDOWN, 20, 7);
    Mouse(WM_MOUSEMOVE, 68, 7);
    ASSERT_GE(parent.CountScrolls(SB_THUMBTRACK), 1);
    // Unlike the vertical bar, the horizontal thumb stays put after a drag request until the
    // parent changes the position.
    EXPECT_EQ(track, ClientPixel(bar.m_hWnd, 60, 7)) << "the thumb did not move by itself";
    Mouse(WM_LBUTTONUP, 68, 7);
}

TEST_F(SkinScrollBarTest, ADragEndTakesAPendingPanelPosition)
{
    Make(SBS_VERT, 150, 0, 99, 10, 0);
    Mouse(WM_LBUTTONDOWN, 7, 20);
    // A position left pending in g_treePanelScrollPending during the drag is applied when the drag
    // ends, and the flag is cleared.
    g_treePanelScrollPending = {TRUE, 33};
    Mouse(WM_LBUTTONUP, 7, 20);
    EXPECT_EQ(33, bar.GetScrollPos());
    EXPECT_FALSE(g_treePanelScrollPending.pending);
}

TEST_F(SkinScrollBarTest, ZeroRangeAndZeroSizeBarsPaintAndIgnoreClicks)
{
    // A range of 0 to 0 with no page gives no thumb, so a press in the middle starts no drag.
    Make(SBS_VERT, 150, 0, 0, 0, 0);
    bar.Invalidate(FALSE);
    bar.UpdateWindow();
    Mouse(WM_LBUTTONDOWN, 7, 75);
    Mouse(WM_LBUTTONUP, 7, 75);
    EXPECT_FALSE(bar.IsDragging());
    // Shrinking the window to nothing drops m_length to 0, and painting and a click at the origin
    // must still go through.
    bar.MoveWindow(10, 10, 0, 0);
    bar.Invalidate(FALSE);
    bar.UpdateWindow();
    Mouse(WM_LBUTTONDOWN, 0, 0);
    Mouse(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(0, bar.m_length);
}

TEST_F(SkinScrollBarTest, DestroyedWhileTheRepeatTimerRuns)
{
    Make(SBS_VERT, 150, 0, 99, 10, 0);
    // Pressing the down arrow starts the repeat timer, which is still running when the window is
    // destroyed; the pump then delivers any tick left queued.
    Mouse(WM_LBUTTONDOWN, 7, 145);
    ASSERT_EQ(SKINSB_SECOND_ARROW, bar.m_pressedPart);
    bar.DestroyWindow();
    PumpPostedMessages();
    EXPECT_FALSE(bar.IsWindow());
}

} // namespace
