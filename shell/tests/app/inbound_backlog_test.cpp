// The main window's backlog of engine records: the order they are handled
// in, how much one slice takes on, the slice a handler starts while one is
// under way, and the drain at the window's end. A stand-in clock that each
// handled record moves on by its cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window_messages.h"
#include "shell/inbound_backlog.h"

namespace {

double g_now = 0;
double Now() { return g_now; }

// What the stand-in handler saw, and what it does with each record.
struct Handling {
    std::vector<std::string> seen; // "<message>:<record>" in handling order
    double costMs = 0;             // the clock moves on by this a record
    InboundBacklog* backlog = NULL;
    int putAt = -1;  // the record that puts one more (record 100), -1 none
    int nestAt = -1; // the record whose handling starts a slice itself, -1 none
    int nested = -1; // what that slice handled
};

std::string Seen(UINT message, LPARAM record) { return std::to_string(message) + ":" + std::to_string((long)record); }

void Handle(void* owner, UINT message, LPARAM record)
{
    Handling* h = (Handling*)owner;
    h->seen.push_back(Seen(message, record));
    g_now += h->costMs;
    if ((int)record == h->putAt)
        InboundBacklogPut(h->backlog, WM_IM_PRESENCE, 100);
    if ((int)record == h->nestAt)
        h->nested = InboundBacklogWork(h->backlog, 1000, Now, Handle, owner);
}

// Records 0..count-1, alternating message, presence and file signal.
const UINT kKinds[] = {WM_IM_MESSAGE, WM_IM_PRESENCE, WM_IM_SENDDATA};

void PutRecords(InboundBacklog* backlog, int count)
{
    for (int i = 0; i < count; i++)
        InboundBacklogPut(backlog, kKinds[i % 3], (LPARAM)i);
}

std::vector<std::string> Expected(int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i < to; i++)
        out.push_back(Seen(kKinds[i % 3], (LPARAM)i));
    return out;
}

TEST(InboundBacklog, PutTellsWhenTheBacklogWasEmpty)
{
    InboundBacklog backlog;
    EXPECT_TRUE(InboundBacklogPut(&backlog, WM_IM_MESSAGE, 1));
    EXPECT_FALSE(InboundBacklogPut(&backlog, WM_IM_PRESENCE, 2));
    EXPECT_TRUE(InboundBacklogWaiting(&backlog));
    Handling h;
    g_now = 0;
    EXPECT_EQ(2, InboundBacklogWork(&backlog, 30, Now, Handle, &h));
    EXPECT_FALSE(InboundBacklogWaiting(&backlog));
    EXPECT_TRUE(InboundBacklogPut(&backlog, WM_IM_SENDDATA, 3));
}

// One slice over count records of costMs each, with budgetMs: how many it
// handles (the record that crosses the budget is the last), in order.
struct SliceCase {
    const char* name;
    int count;
    double costMs;
    double budgetMs;
    int handled;
};

const SliceCase kSlices[] = {
    {"all fit", 5, 1, 30, 5},
    {"the one crossing the budget ends it", 10, 17, 30, 2},
    {"exactly at the budget ends it", 10, 10, 30, 3},
    {"a record longer than the budget still goes", 4, 100, 30, 1},
    {"free records all go", 50, 0, 30, 50},
    {"a zero budget still handles one", 3, 0, 0, 1},
    {"an empty backlog handles nothing", 0, 5, 30, 0},
};

TEST(InboundBacklog, OneSliceTakesOnWhatItsBudgetAllowsInOrder)
{
    for (const SliceCase& c : kSlices) {
        SCOPED_TRACE(c.name);
        InboundBacklog backlog;
        PutRecords(&backlog, c.count);
        Handling h;
        h.costMs = c.costMs;
        g_now = 1000;
        EXPECT_EQ(c.handled, InboundBacklogWork(&backlog, c.budgetMs, Now, Handle, &h));
        EXPECT_EQ(Expected(0, c.handled), h.seen);
        EXPECT_EQ((size_t)(c.count - c.handled), backlog.items.size());
    }
}

TEST(InboundBacklog, SlicesOneAfterAnotherKeepTheArrivalOrder)
{
    InboundBacklog backlog;
    PutRecords(&backlog, 100);
    Handling h;
    h.costMs = 7;
    g_now = 0;
    int slices = 0;
    while (InboundBacklogWaiting(&backlog)) {
        ASSERT_GT(InboundBacklogWork(&backlog, 30, Now, Handle, &h), 0);
        slices++;
        // Records arriving between slices go behind those waiting.
        if (slices == 3)
            InboundBacklogPut(&backlog, WM_IM_MESSAGE, 1000);
    }
    std::vector<std::string> expected = Expected(0, 100);
    expected.push_back(Seen(WM_IM_MESSAGE, 1000));
    EXPECT_EQ(expected, h.seen);
    EXPECT_EQ(21, slices); // the fifth record of 7 ms crosses 30 ms
}

TEST(InboundBacklog, ARecordPutByAHandlerWaitsBehindTheOthers)
{
    InboundBacklog backlog;
    PutRecords(&backlog, 4);
    Handling h;
    h.backlog = &backlog;
    h.putAt = 1;
    g_now = 0;
    EXPECT_EQ(5, InboundBacklogWork(&backlog, 30, Now, Handle, &h));
    std::vector<std::string> expected = Expected(0, 4);
    expected.push_back(Seen(WM_IM_PRESENCE, 100));
    EXPECT_EQ(expected, h.seen);
}

// A handler that runs the thread's messages (making a chat window does)
// may bring the timer's next slice: it handles nothing, so no record
// overtakes the one being handled.
TEST(InboundBacklog, ASliceStartedWithinASliceHandlesNothing)
{
    InboundBacklog backlog;
    PutRecords(&backlog, 6);
    Handling h;
    h.backlog = &backlog;
    h.nestAt = 2;
    g_now = 0;
    EXPECT_EQ(6, InboundBacklogWork(&backlog, 30, Now, Handle, &h));
    EXPECT_EQ(0, h.nested);
    EXPECT_EQ(Expected(0, 6), h.seen);
    EXPECT_FALSE(backlog.working);
}

TEST(InboundBacklog, DrainHandsOverEveryRecordInOrder)
{
    InboundBacklog backlog;
    PutRecords(&backlog, 9);
    Handling h;
    h.costMs = 50; // no budget applies
    g_now = 0;
    EXPECT_EQ(1, InboundBacklogWork(&backlog, 30, Now, Handle, &h));
    Handling drained;
    EXPECT_EQ(8, InboundBacklogDrain(&backlog, Handle, &drained));
    EXPECT_EQ(Expected(1, 9), drained.seen);
    EXPECT_FALSE(InboundBacklogWaiting(&backlog));
    EXPECT_EQ(0, InboundBacklogDrain(&backlog, Handle, &drained));
}

} // namespace
