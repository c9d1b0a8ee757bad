// The transfer benchmark's floor under the user's wait: the fastest copy of
// the run's baselines (or the sender's end pause, when longer), between the
// pauses a transfer makes on purpose.
#include <gtest/gtest.h>

#include "conversation/bench/transfer/transfer_wait_floor.h"

TEST(TransferWaitFloor, TakesTheFastestCopyOrTheEndPause)
{
    const double end = TRANSFER_END_PAUSE_MS, close = TRANSFER_CLOSE_PAUSE_MS;
    struct Case {
        const char* what;
        double before;
        double copies[3]; // 64 KB bare copy, 4 KB bare copy, engine calls
        double floor;
    } cases[] = {
        {"the engine calls fastest", 0, {end + 800, end + 9000, end + 500}, end + 500 + close},
        {"the 64 KB bare copy fastest", 0, {end + 500, end + 9000, end + 800}, end + 500 + close},
        {"the 64 KB copy not measured", 0, {-1, end + 9000, end + 500}, end + 500 + close},
        {"every copy within the end pause", 1000, {200, end - 1, 100}, 1000 + end + close},
        {"the fastest within the end pause", 0, {end + 800, end + 9000, 100}, end + close},
        {"no copy measured", 1000, {-1, -1, -1}, 1000 + end + close},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.floor, TransferWaitFloorMs(c.before, c.copies, 3)) << c.what;
}
