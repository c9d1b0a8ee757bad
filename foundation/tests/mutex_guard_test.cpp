// The scoped guard over the shared tables' mutexes: held inside its scope,
// released on every way out of it, a failed wait recorded and holding nothing.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/mutex_guard.h"
#include "foundation/tests/temp_folder.h"
#include "foundation/thread_error.h"

namespace {

using testsupport::LastCode;

// true when another thread can take mutex at once (it releases it again).
bool FreeForOthers(HANDLE mutex)
{
    bool taken = false;
    std::thread other([&] {
        taken = SysLockMutex(0, mutex) == 0;
        if (taken)
            ReleaseMutex(mutex);
    });
    other.join();
    return taken;
}

// A table operation with several ways out; records whether the mutex was
// held for the others at the point it left.
int Operation(HANDLE mutex, int seconds, int leaveAt, bool* heldInside)
{
    SysMutexGuard guard(seconds, mutex);
    if (!guard.held())
        return guard.result();
    *heldInside = !FreeForOthers(mutex);
    if (leaveAt == 0)
        return 1;
    for (int step = 1; step < 4; step++)
        if (step == leaveAt)
            return 2;
    return 0;
}

TEST(MutexGuard, EveryWayOutReleasesTheMutex)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    for (int leaveAt : {0, 1, 2, 3, 4}) {
        bool heldInside = false;
        Operation(mutex, -1, leaveAt, &heldInside);
        EXPECT_TRUE(heldInside) << leaveAt;
        EXPECT_TRUE(FreeForOthers(mutex)) << "left held after return " << leaveAt;
    }
    CloseHandle(mutex);
}

TEST(MutexGuard, AnEarlyReleaseIsNotRepeated)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    {
        SysMutexGuard outer(-1, mutex);
        {
            SysMutexGuard inner(-1, mutex);   // re-entrant for the holder
            ASSERT_TRUE(inner.held());
            inner.Release();
            inner.Release();
            EXPECT_FALSE(FreeForOthers(mutex));   // still the outer's
        }
        EXPECT_FALSE(FreeForOthers(mutex));
    }
    EXPECT_TRUE(FreeForOthers(mutex));
    CloseHandle(mutex);
}

TEST(MutexGuard, AFailedWaitRecordsTheTimeOutAndHoldsNothing)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    HANDLE held = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE release = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::thread holder([&] {
        SysLockMutex(-1, mutex);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
    });
    WaitForSingleObject(held, INFINITE);
    SetError(ERR_OK, NULL);
    bool heldInside = true;
    {
        SysMutexGuard guard(1, mutex);
        EXPECT_FALSE(guard.held());
        EXPECT_EQ(ERR_TIMEOUT, guard.result());
        EXPECT_EQ(ERR_TIMEOUT, LastCode());
    }
    EXPECT_EQ(ERR_TIMEOUT, Operation(mutex, 0, 0, &heldInside));
    EXPECT_FALSE(FreeForOthers(mutex));   // the holder's still
    SetEvent(release);
    holder.join();
    EXPECT_TRUE(FreeForOthers(mutex));
    CloseHandle(held);
    CloseHandle(release);
    CloseHandle(mutex);
}

TEST(MutexGuard, NoMutexRunsUnlocked)
{
    SysMutexGuard guard(-1, NULL);
    EXPECT_TRUE(guard.held());
    EXPECT_EQ(0, guard.result());
}

}  // namespace
