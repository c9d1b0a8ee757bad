// The capture's screen in physical pixels at each scaling, and the thread's
// DPI awareness while it runs.
#include <gtest/gtest.h>

#include "conversation/capture_dpi.h"

namespace {

bool SameCaptureRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 1920 x 1080 monitor at each scaling, as a process that is not DPI aware
// sees it: the DPI found from its mode, the screen the capture freezes with
// and without per-thread awareness, and a selection mapped both ways.
TEST(CaptureDpi, TheScreenInPhysicalPixelsAtEachScaling)
{
    const SIZE mode = {1920, 1080};
    const struct {
        int percent;
        RECT seen;      // the monitor as the process sees it
        int dpi;
        RECT selection; // a selection in the seen pixels
        RECT physical;  // the same in physical pixels
    } cases[] = {
        {100, {0, 0, 1920, 1080}, 96, {100, 50, 500, 350}, {100, 50, 500, 350}},
        {125, {0, 0, 1536, 864}, 120, {100, 50, 500, 350}, {125, 63, 625, 438}},
        {150, {0, 0, 1280, 720}, 144, {100, 50, 500, 350}, {150, 75, 750, 525}},
        {200, {0, 0, 960, 540}, 192, {100, 50, 500, 350}, {200, 100, 1000, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        SIZE seen = {c.seen.right - c.seen.left, c.seen.bottom - c.seen.top};
        EXPECT_EQ(c.dpi, CaptureMonitorDpi(seen, mode));
        RECT whole = {0, 0, mode.cx, mode.cy};
        EXPECT_TRUE(SameCaptureRect(whole, CaptureScreenRect(c.seen, c.dpi, TRUE)));
        EXPECT_TRUE(SameCaptureRect(c.seen, CaptureScreenRect(c.seen, c.dpi, FALSE)));
        RECT physical = CaptureScaleRect(c.selection, 96, c.dpi);
        EXPECT_TRUE(SameCaptureRect(c.physical, physical));
        // Mapped back, the selection is where it was, within a pixel.
        RECT back = CaptureScaleRect(physical, c.dpi, 96);
        EXPECT_LE(labs(back.left - c.selection.left) + labs(back.top - c.selection.top) +
                      labs(back.right - c.selection.right) + labs(back.bottom - c.selection.bottom),
                  4);
    }
}

TEST(CaptureDpi, UnknownSizesCountAsOneHundredPercent)
{
    const SIZE none = {0, 0}, some = {1280, 720};
    EXPECT_EQ(96, CaptureMonitorDpi(none, some));
    EXPECT_EQ(96, CaptureMonitorDpi(some, none));
    RECT r = {1, 2, 3, 4};
    EXPECT_TRUE(SameCaptureRect(r, CaptureScaleRect(r, 0, 144)));
}

typedef HANDLE(WINAPI* ThreadContextGetter)();
typedef BOOL(WINAPI* SameContexts)(HANDLE, HANDLE);

// Where the system has per-thread awareness (Wine has it too), the thread is
// per-monitor aware while the capture runs and as it was afterwards. (Wine
// takes every program for aware already, so it shows no change here.)
TEST(CaptureDpi, TheThreadIsAwareOnlyWhileTheCaptureRuns)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    ThreadContextGetter get = (ThreadContextGetter)(void*)GetProcAddress(user32, "GetThreadDpiAwarenessContext");
    SameContexts same = (SameContexts)(void*)GetProcAddress(user32, "AreDpiAwarenessContextsEqual");
    if (get == NULL || same == NULL || GetProcAddress(user32, "SetThreadDpiAwarenessContext") == NULL) {
        CaptureDpiAwareness aware;
        EXPECT_FALSE(aware.Aware());
        return;
    }
    HANDLE before = get();
    {
        CaptureDpiAwareness aware;
        ASSERT_TRUE(aware.Aware());
        HANDLE during = get();
        EXPECT_TRUE(same(during, (HANDLE)(LONG_PTR)-4) || same(during, (HANDLE)(LONG_PTR)-3));
    }
    EXPECT_TRUE(same(get(), before));
}

} // namespace
