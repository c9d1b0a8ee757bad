// The capture's selection arithmetic: hit test, drags, bar and label places.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "conversation/capture_geometry.h"

namespace {

// The screen every drag, bar and label case is held to; moves past 1280 or 1024 stop with the
// selection's far edge on these values.
const SIZE kScreen = {1280, 1024};

// RECT has no equality operator, so the tests compare its four edges one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The cases put the handle band just over two pixels either side of an edge: (102,98) and (98,202)
// still hit corners, while (97,150) and (200,96) hit nothing and (103,150) is already inside.
TEST(CaptureGeometry, HitTestFindsHandlesInsideAndOutside)
{
    const RECT s = {100, 100, 300, 200};
    struct Case {
        POINT p;
        int hit;
    } cases[] = {
        {{100, 100}, CAPTURE_HIT_TOPLEFT},     {{102, 98}, CAPTURE_HIT_TOPLEFT},
        {{300, 100}, CAPTURE_HIT_TOPRIGHT},    {{300, 200}, CAPTURE_HIT_BOTTOMRIGHT},
        {{98, 202}, CAPTURE_HIT_BOTTOMLEFT},   {{200, 101}, CAPTURE_HIT_TOP},
        {{200, 199}, CAPTURE_HIT_BOTTOM},      {{101, 150}, CAPTURE_HIT_LEFT},
        {{299, 150}, CAPTURE_HIT_RIGHT},       {{200, 150}, CAPTURE_HIT_INSIDE},
        {{103, 150}, CAPTURE_HIT_INSIDE},      {{97, 150}, CAPTURE_HIT_NONE},
        {{50, 50}, CAPTURE_HIT_NONE},          {{200, 96}, CAPTURE_HIT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, CaptureHitTest(s, c.p)) << c.p.x << "," << c.p.y;
    // An empty selection has no handles, so even a point near its corner hits nothing.
    const RECT none = {0, 0, 0, 0};
    EXPECT_EQ(CAPTURE_HIT_NONE, CaptureHitTest(none, POINT{1, 1}));
}

// With no selection yet, the press at (200,180) is one corner and the pointer the other; the
// rectangle is normalised, and the state becomes the corner the pointer holds, e.g. (100,100)
// gives {100,100,200,180} and the top-left corner.
TEST(CaptureGeometry, NewSelectionNormalisesAndTakesTheDraggedHandle)
{
    struct Case {
        POINT pointer;
        RECT expected;
        int state;
    } cases[] = {
        {{300, 260}, {200, 180, 300, 260}, CAPTURE_HIT_NONE},
        {{100, 100}, {100, 100, 200, 180}, CAPTURE_HIT_TOPLEFT},
        {{100, 260}, {100, 180, 200, 260}, CAPTURE_HIT_BOTTOMLEFT},
        {{300, 100}, {200, 100, 300, 180}, CAPTURE_HIT_TOPRIGHT},
    };
    for (const Case& c : cases) {
        int state = CAPTURE_HIT_NONE;
        RECT s = {0, 0, 0, 0};
        POINT press = {200, 180};
        CaptureDragSelection(&state, &s, &press, press, c.pointer, kScreen);
        EXPECT_TRUE(SameRect(c.expected, s)) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(c.state, state);
    }
}

// A handle dragged past the opposite edge flips the rectangle and becomes the mirrored handle:
// top-left to (350,120) passes the right edge at 300, giving {300,120,350,200} and the top-right
// handle. Edge handles use only their own axis, so the left handle ignores y = 999.
TEST(CaptureGeometry, HandleCrossingTheOppositeEdgeMirrors)
{
    struct Case {
        int state;
        POINT pointer;
        RECT expected;
        int newState;
    } cases[] = {
        {CAPTURE_HIT_TOPLEFT, {150, 120}, {150, 120, 300, 200}, CAPTURE_HIT_TOPLEFT},
        {CAPTURE_HIT_TOPLEFT, {350, 120}, {300, 120, 350, 200}, CAPTURE_HIT_TOPRIGHT},
        {CAPTURE_HIT_TOPLEFT, {350, 250}, {300, 200, 350, 250}, CAPTURE_HIT_BOTTOMRIGHT},
        {CAPTURE_HIT_BOTTOMRIGHT, {50, 150}, {50, 100, 100, 150}, CAPTURE_HIT_BOTTOMLEFT},
        {CAPTURE_HIT_LEFT, {400, 999}, {300, 100, 400, 200}, CAPTURE_HIT_RIGHT},
        {CAPTURE_HIT_TOP, {0, 260}, {100, 200, 300, 260}, CAPTURE_HIT_BOTTOM},
        {CAPTURE_HIT_BOTTOM, {0, 150}, {100, 100, 300, 150}, CAPTURE_HIT_BOTTOM},
        {CAPTURE_HIT_RIGHT, {80, 0}, {80, 100, 100, 200}, CAPTURE_HIT_LEFT},
    };
    for (const Case& c : cases) {
        int state = c.state;
        RECT s = {100, 100, 300, 200};
        POINT press = {0, 0};
        CaptureDragSelection(&state, &s, &press, press, c.pointer, kScreen);
        EXPECT_TRUE(SameRect(c.expected, s)) << "state " << c.state << " to " << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(c.newState, state) << "state " << c.state;
    }
}

// Moving shifts by the pointer's step from last, e.g. (200,150) to (210,165) adds 10 and 15. A
// step past the screen is cut so that the 200 x 100 size stays: to (0,0) it gives {0,0,200,100}.
TEST(CaptureGeometry, MovingStopsAtTheScreenEdgesWithoutShrinking)
{
    struct Case {
        POINT last, pointer;
        RECT expected;
    } cases[] = {
        {{200, 150}, {210, 165}, {110, 115, 310, 215}},
        {{200, 150}, {0, 0}, {0, 0, 200, 100}},
        {{200, 150}, {2000, 2000}, {1080, 924, 1280, 1024}},
        {{200, 150}, {150, 1900}, {50, 924, 250, 1024}},
    };
    for (const Case& c : cases) {
        int state = CAPTURE_HIT_INSIDE;
        RECT s = {100, 100, 300, 200};
        POINT press = c.last;
        CaptureDragSelection(&state, &s, &press, c.last, c.pointer, kScreen);
        EXPECT_TRUE(SameRect(c.expected, s)) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(CAPTURE_HIT_INSIDE, state);
        // The stored press follows the pointer even when the move was cut, so the next step counts
        // from there.
        EXPECT_EQ(c.pointer.x, press.x);
        EXPECT_EQ(c.pointer.y, press.y);
    }
}

// The bars' left edge is the selection's right edge less 242, never below 0 (600 gives 358). They
// sit 8 below the bottom while the bottom is at most 948; at 949 they move above, to top 66, and
// the colour offset turns from 31 to -42.
TEST(CaptureGeometry, BarsGoBelowAboveOrAtTheLeftEdge)
{
    struct Case {
        RECT s;
        int left, top, offset;
    } cases[] = {
        {{300, 100, 600, 400}, 358, 408, 31},
        {{10, 100, 241, 400}, 0, 408, 31},
        {{10, 100, 242, 400}, 0, 408, 31},
        {{300, 100, 600, 948}, 358, 956, 31},
        {{300, 100, 600, 949}, 358, 66, -42},
        {{300, 100, 600, 947}, 358, 955, 31},
    };
    for (const Case& c : cases) {
        CaptureBarLayout bars = CaptureLayoutBars(c.s, kScreen);
        EXPECT_EQ(c.left, bars.left) << c.s.right << "," << c.s.bottom;
        EXPECT_EQ(c.top, bars.top) << c.s.right << "," << c.s.bottom;
        EXPECT_EQ(c.offset, bars.colourOffset) << c.s.right << "," << c.s.bottom;
    }
}

// Normally the label sits 25 above the selection's left corner; a selection near the right edge
// pulls it in to x 1052, and one too near the top or bottom moves it to the y given in each case.
TEST(CaptureGeometry, SizeLabelKeepsOnScreen)
{
    struct Case {
        RECT s;
        POINT p;
    } cases[] = {
        {{100, 200, 300, 400}, {100, 175}},
        {{1200, 200, 1250, 400}, {1052, 175}},
        {{100, 200, 300, 1000}, {100, 99}},
        {{100, 34, 300, 400}, {100, 486}},
    };
    for (const Case& c : cases) {
        POINT p = CaptureSizeLabelPoint(c.s, kScreen);
        EXPECT_EQ(c.p.x, p.x);
        EXPECT_EQ(c.p.y, p.y);
    }
}

TEST(CaptureGeometry, ShiftMakesASquareTowardsTheDrag)
{
    struct Case {
        POINT end;
        BOOL square;
        POINT expected;
    } cases[] = {
        {{250, 140}, TRUE, {140, 140}},  // 100 right, 40 down: a 40 x 40 square
        {{250, 140}, FALSE, {250, 140}},
        {{50, 130}, TRUE, {70, 130}},    // 50 left, 30 down
        {{120, 0}, TRUE, {120, 80}},     // 20 right, 100 up
    };
    for (const Case& c : cases) {
        // The square's side is the smaller of the two distances from the anchor, laid off towards
        // the drag on both axes; FALSE returns the end unchanged.
        POINT p = CaptureConstrainShape(POINT{100, 100}, c.end, c.square);
        EXPECT_EQ(c.expected.x, p.x) << c.end.x << "," << c.end.y;
        EXPECT_EQ(c.expected.y, p.y) << c.end.x << "," << c.end.y;
    }
}

// The name gets .bmp added even when it already ends in .bmp; the result is released with free.
TEST(CaptureGeometry, SavedNameAlwaysGetsTheExtension)
{
    wchar_t* plain = CaptureSavePath(L"C:\\shots\\a");
    wchar_t* typed = CaptureSavePath(L"C:\\shots\\b.bmp");
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, typed);
    EXPECT_STREQ(L"C:\\shots\\a.bmp", plain);
    EXPECT_STREQ(L"C:\\shots\\b.bmp.bmp", typed);
    free(plain);
    free(typed);
}

} // namespace
