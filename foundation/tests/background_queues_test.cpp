// Deferred-release and timer queues running their callbacks, and the
// server-module list.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/background_queues.h"
#include "foundation/threads.h"
#include "temp_folder.h"

using testsupport::LastCode;

namespace {

// Names of the targets that Record has been called with, in call order; SetUp clears it so each
// test sees only its own runs.
std::vector<std::string> g_ran;

// Release callback for DeferRelease: every target in these tests is a string literal, so recording
// it copies the text into g_ran and frees nothing.
void Record(void* target)
{
    g_ran.push_back((const char*)target);
}

class BackgroundQueuesTest : public ::testing::Test {
protected:
    // The three queue mutexes are created fresh for each test and closed in TearDown, so no handle
    // or abandoned lock carries over from one test to the next.
    void SetUp() override
    {
        g_ran.clear();
        DeferQueueMutex = SysCreateMutex();
        TimerQueueMutex = SysCreateMutex();
        ServerModuleListMutex = SysCreateMutex();
    }

    void TearDown() override
    {
        // run whatever a test left, so every test starts with empty queues
        DeferRunDueAt(QueueClockSeconds() + 100000);
        TimerRunDueAt(QueueClockSeconds() + 100000);
        // The list holds pointers to ServerModule structs that are locals of a test, so no
        // callback is passed for its values.
        ListFree(ServerModuleList, NULL);
        ServerModuleList = NULL;
        // Cleared so a sender installed by one test is never called by a later test's timer.
        AllGroupRequestSender = NULL;
        for (HANDLE* mutex : {&DeferQueueMutex, &TimerQueueMutex, &ServerModuleListMutex}) {
            CloseHandle(*mutex);
            *mutex = NULL;
        }
    }
};

TEST_F(BackgroundQueuesTest, DeferredItemsRunAfterTenMinutesInQueueOrder)
{
    // The clock is read before queuing, so this value is no later than either item's queued time
    // and queued + DEFER_RELEASE_AGE - 1 is before either is due.
    long long queued = QueueClockSeconds();
    DeferRelease((void*)"first", Record);
    DeferRelease((void*)"second", Record);
    ASSERT_EQ(2, ListCount(DeferQueue));

    DeferRunDueAt(queued + DEFER_RELEASE_AGE - 1);  // a pass 599 s after: they wait
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(2, ListCount(DeferQueue));

    // One second past the age both are due: they run in the order they were queued, and the
    // emptied queue goes back to NULL rather than staying an empty head.
    DeferRunDueAt(queued + DEFER_RELEASE_AGE + 1);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), g_ran);
    EXPECT_EQ(nullptr, DeferQueue);
}

TEST_F(BackgroundQueuesTest, OnlyDueItemsLeaveTheDeferredQueue)
{
    long long now = QueueClockSeconds();
    DeferRelease((void*)"old", Record);
    ((DeferredItem*)DeferQueue->value)->queuedTime = now - 700;
    DeferRelease((void*)"new", Record);
    // "older" is the third node, reached from ListHead, so its age can only be set after both
    // appends.
    DeferRelease((void*)"older", Record);
    ((DeferredItem*)ListHead(DeferQueue)->next->next->value)->queuedTime = now - 600;

    // At now + 1 "old" is 701 s and "older" 601 s old, both past the age, while "new" is about 1 s
    // old; only the due ones run, and "new" stays queued.
    DeferRunDueAt(now + 1);
    EXPECT_EQ((std::vector<std::string>{"old", "older"}), g_ran);
    ASSERT_EQ(1, ListCount(DeferQueue));
    EXPECT_STREQ("new", (const char*)((DeferredItem*)DeferQueue->value)->target);
}

TEST_F(BackgroundQueuesTest, NullObjectQueuesNothing)
{
    // A NULL target is not queued, so there is nothing to release later.
    DeferRelease(NULL, Record);
    EXPECT_EQ(nullptr, DeferQueue);
}

int g_valuesFreed = 0;
void CountFree(void* value)
{
    g_valuesFreed++;
    free(value);
}

TEST_F(BackgroundQueuesTest, ListAndBufferKindsAreFreed)
{
    ListNode* list = ListAppend(NULL, malloc(4));
    ListAppend(list, malloc(4));
    DeferredItem* listItem = (DeferredItem*)calloc(1, sizeof(DeferredItem));
    *listItem = {DEFER_KIND_LIST, list, CountFree, 0};
    DeferredItem* bufferItem = (DeferredItem*)calloc(1, sizeof(DeferredItem));
    *bufferItem = {DEFER_KIND_BUFFER, malloc(16), NULL, 0};
    DeferQueue = ListAppend(NULL, listItem);
    ListAppend(DeferQueue, bufferItem);

    g_valuesFreed = 0;
    // The hand-built items keep a queuedTime of 0, so this time makes both due. CountFree runs
    // once per value of the list item, giving 2; the buffer item has no callback, so the count
    // stays 2.
    DeferRunDueAt(DEFER_RELEASE_AGE);
    EXPECT_EQ(2, g_valuesFreed);
    EXPECT_EQ(nullptr, DeferQueue);
}

TEST_F(BackgroundQueuesTest, QueuingFailsCleanlyWhenTheLockIsLost)
{
    // a holder that ends without releasing leaves the mutex abandoned
    std::thread holder([] { WaitForSingleObject(DeferQueueMutex, INFINITE); });
    holder.join();
    // The error is cleared first so the code checked below comes from this call alone.
    SetError(ERR_OK, NULL);
    DeferRelease((void*)"dropped", Record);
    // Queuing under the abandoned lock reports ERR_TIMEOUT and adds nothing to the queue.
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    EXPECT_EQ(nullptr, DeferQueue);
    DeferRelease((void*)"kept", Record);  // the lock works again afterwards
    EXPECT_EQ(1, ListCount(DeferQueue));
}

// Values passed to TimerFired, in firing order; tests that use it clear it themselves because
// SetUp does not.
std::vector<void*> g_timerValues;
void TimerFired(void* value)
{
    g_timerValues.push_back(value);
}

TEST_F(BackgroundQueuesTest, TimerItemRunsOnceItsDelayHasPassed)
{
    g_timerValues.clear();
    int marker = 0;
    long long start = QueueClockSeconds();
    // Two timers, 5 s with &marker and 60 s with NULL. At start + 4 neither is due; at start + 5
    // the first fires, since a delay that has fully elapsed counts, and leaves the queue. The 60 s
    // one remains, and a pass at start + 6 does not run the first again.
    ASSERT_EQ(0, TimerAdd(&marker, TimerFired, 5));
    ASSERT_EQ(0, TimerAdd(NULL, TimerFired, 60));

    TimerRunDueAt(start + 4);
    EXPECT_TRUE(g_timerValues.empty());
    TimerRunDueAt(start + 5);
    ASSERT_EQ(1u, g_timerValues.size());
    EXPECT_EQ(&marker, g_timerValues[0]);
    EXPECT_EQ(1, ListCount(TimerQueue));
    TimerRunDueAt(start + 6);
    EXPECT_EQ(1u, g_timerValues.size());  // it ran once
}

TEST_F(BackgroundQueuesTest, AllGroupRequestGoesOutFiveSecondsAfterLogin)
{
    g_timerValues.clear();
    // ScheduleAllGroupRequest queues one timer with no user value and ALL_GROUP_REQUEST_DELAY;
    // when it fires, the installed sender, here TimerFired, receives NULL and the queue empties.
    AllGroupRequestSender = TimerFired;
    long long start = QueueClockSeconds();
    ScheduleAllGroupRequest();
    ASSERT_EQ(1, ListCount(TimerQueue));
    TimerItem* item = (TimerItem*)TimerQueue->value;
    EXPECT_EQ(nullptr, item->userValue);
    EXPECT_EQ(ALL_GROUP_REQUEST_DELAY, item->delay);
    TimerRunDueAt(start + ALL_GROUP_REQUEST_DELAY + 1);
    EXPECT_EQ((std::vector<void*>{NULL}), g_timerValues);
    EXPECT_EQ(nullptr, TimerQueue);
}

TEST_F(BackgroundQueuesTest, ServerModulesKeepTheirOrder)
{
    ServerModule mail = {};
    ServerModule news = {};
    // Modules are appended in call order and a NULL module is not added, which leaves two entries.
    AddServerModule(&mail);
    AddServerModule(&news);
    AddServerModule(NULL);
    ASSERT_EQ(2, ListCount(ServerModuleList));
    EXPECT_EQ(&mail, ServerModuleList->value);
    EXPECT_EQ(&news, ServerModuleList->next->value);
}

} // namespace
