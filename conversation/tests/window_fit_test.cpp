// Widening a window inside its monitor's work area: the arithmetic as a table.
#include <gtest/gtest.h>

#include "conversation/window_fit.h"

namespace {

TEST(WindowFit, AWidenedWindowMovesIntoTheWorkAreaWithoutShrinking)
{
    // Only the left and right edges of an area come into play here: every expected rectangle keeps
    // the window's top and bottom.
    const RECT work = {0, 0, 1280, 994};
    // Checks that the area passed in bounds the move: 2100..2500 grown by 210 would end at 2710,
    // past 2560, so it shifts left to 1950..2560.
    const RECT second = {1280, 0, 2560, 1024}; // a monitor right of the first
    // delta is the change in width, negative to narrow. Grown past the right edge, a window moves
    // left by the overshoot: 780..1280 plus 210 would reach 1490, so it becomes 570..1280. Wider
    // than the area, it starts at the area's left and keeps its width: 500 plus 900 gives 0..1400.
    struct Case {
        const char* what;
        RECT window;
        int delta;
        RECT area;
        RECT expected;
    } cases[] = {
        {"room enough: only the right edge moves", {100, 50, 600, 550}, 210, work, {100, 50, 810, 550}},
        {"ends exactly at the edge", {570, 50, 1070, 550}, 210, work, {570, 50, 1280, 550}},
        {"at the right edge: moves left by the growth", {780, 50, 1280, 550}, 210, work, {570, 50, 1280, 550}},
        {"partly past the edge already", {900, 50, 1400, 550}, 210, work, {570, 50, 1280, 550}},
        {"hidden side shown again", {780, 50, 1280, 550}, 358, work, {422, 50, 1280, 550}},
        {"left of the work area: moves right", {-40, 50, 460, 550}, 210, work, {0, 50, 710, 550}},
        {"wider than the work area: starts at its left", {700, 50, 1200, 550}, 900, work, {0, 50, 1400, 550}},
        {"on the second monitor", {2100, 10, 2500, 510}, 210, second, {1950, 10, 2560, 510}},
        {"narrowing keeps the left edge", {570, 50, 1280, 550}, -210, work, {570, 50, 1070, 550}},
        {"narrowing off the edge stays", {1100, 50, 1600, 550}, -210, work, {1100, 50, 1390, 550}},
        {"no change", {780, 50, 1280, 550}, 0, work, {780, 50, 1280, 550}},
    };
    for (const Case& c : cases) {
        RECT got = WindowFitWidth(c.window, c.delta, c.area);
        // The message prints the rectangle received, so each failing case names itself while the
        // rest still run.
        EXPECT_TRUE(EqualRect(&got, &c.expected))
            << c.what << ": " << got.left << "," << got.top << "-" << got.right << "," << got.bottom;
    }
}

} // namespace
