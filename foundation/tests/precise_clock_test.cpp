// The benchmarks' clock: readings in fractions of a millisecond that span
// what the system's own timed waits take.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/precise_clock.h"

namespace {

TEST(PreciseClockTest, RisesInFractionsAndSpansATimedWait)
{
    // Two readings that differ, taken back to back, are a fraction of a
    // millisecond apart: the clock is not cut to whole milliseconds.
    double smallestStep = 1e9;
    for (int i = 0; i < 20; i++) {
        double first = SysPreciseMs();
        double next = first;
        while (next == first)
            next = SysPreciseMs();
        ASSERT_GT(next, first);
        if (next - first < smallestStep)
            smallestStep = next - first;
    }
    EXPECT_LT(smallestStep, 0.5);

    // A wait that times out after 30 ms spans at least that much on the clock.
    HANDLE never = CreateEventW(NULL, TRUE, FALSE, NULL);
    ASSERT_NE(nullptr, never);
    double start = SysPreciseMs();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(never, 30));
    double spent = SysPreciseMs() - start;
    CloseHandle(never);
    EXPECT_GE(spent, 25.0);
    EXPECT_LT(spent, 60000.0);
}

}  // namespace
