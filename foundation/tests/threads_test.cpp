// Library start-up, thread slots, worker threads and the mutex helpers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "foundation/tests/temp_folder.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

namespace {

using testsupport::LastCode;

TEST(ThreadsTest, InitStartsWinsockAndTheClock)
{
    // A socket can be created afterwards only because SysInit started Winsock.
    ASSERT_EQ(0, SysInit());
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(INVALID_SOCKET, s);
    closesocket(s);

    // SysMsClock must agree with time(NULL) in milliseconds. The bounds allow one extra second on
    // each side for rounding, and a second reading must not go backwards.
    long long before = (long long)time(NULL) * 1000;
    long long now = SysMsClock();
    long long after = ((long long)time(NULL) + 1) * 1000;
    EXPECT_GE(now, before - 1000);
    EXPECT_LE(now, after + 1000);
    EXPECT_LE(now, SysMsClock());
}

TEST(ThreadsTest, NullMutexCountsAsLocked)
{
    // A NULL mutex counts as locked at once, whatever the timeout.
    EXPECT_EQ(0, SysLockMutex(-1, NULL));
    EXPECT_EQ(0, SysLockMutex(2, NULL));
}

TEST(ThreadsTest, FailedWaitRecordsTimeoutAndLeavesTheHolderAlone)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    HANDLE held = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE release = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::thread holder([&] {
        EXPECT_EQ(0, SysLockMutex(-1, mutex));
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
    });
    WaitForSingleObject(held, INFINITE);

    // The code is reset first, so LastCode proves the failing lock recorded ERR_TIMEOUT. Waits of
    // 1 ms and 0 ms both fail while the other thread holds the mutex.
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_TIMEOUT, SysLockMutex(1, mutex));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    EXPECT_EQ(ERR_TIMEOUT, SysLockMutex(0, mutex));

    SetEvent(release);
    holder.join();
    // After the holder releases it, an unlimited wait (-1) succeeds.
    EXPECT_EQ(0, SysLockMutex(-1, mutex));
    ReleaseMutex(mutex);
    CloseHandle(held);
    CloseHandle(release);
    CloseHandle(mutex);
}

TEST(ThreadsTest, AbandonedMutexFailsOnceAndStaysUsable)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    std::thread([&] { EXPECT_EQ(0, SysLockMutex(-1, mutex)); }).join(); // ends holding it

    SetError(ERR_OK, NULL);
    // The first thread ended while owning the mutex, so this wait finds it abandoned and reports
    // ERR_TIMEOUT instead of 0.
    EXPECT_EQ(ERR_TIMEOUT, SysLockMutex(-1, mutex));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    // The failed wait must not leave the mutex owned: another thread gets it.
    int other = 1;
    std::thread([&] {
        other = SysLockMutex(1, mutex);
        if (other == 0)
            ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(0, other);
    CloseHandle(mutex);
}

TEST(ThreadsTest, LockPatternExcludesOtherThreads)
{
    HANDLE mutex = SysCreateMutex();
    ASSERT_NE(nullptr, mutex);
    // Four threads of 2000 rounds must give 8000. A failed lock skips a round and would show up as
    // a lower count.
    const int threads = 4;
    const int rounds = 2000;
    long counter = 0; // plain increments: only the mutex keeps them whole
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; i++) {
                if (SysLockMutex(-1, mutex) != 0)
                    continue;
                long value = counter;
                // Yielding between the read and the write every 64th round widens the window in
                // which a missing lock would lose updates.
                if (i % 64 == 0)
                    Sleep(0);
                counter = value + 1;
                ReleaseMutex(mutex);
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(threads * rounds, counter);
    CloseHandle(mutex);
}

struct WorkerProbe {
    int slotKey;
    void* slotSeen;   // the worker's value of slotKey at start
    int argument;
    HANDLE done;
};

std::atomic<int> g_destructorCalls(0);
std::atomic<void*> g_destructorValue(nullptr);

void RecordDestructor(void* value)
{
    g_destructorCalls++;
    g_destructorValue = value;
}

int ProbeWorker(void* argument)
{
    WorkerProbe* probe = (WorkerProbe*)argument;
    probe->slotSeen = SysGetSlotValue(probe->slotKey);
    SysSetSlotValue(probe->slotKey, &probe->argument);
    SetError(ERR_FILE_READ, "worker failure"); // makes a record for the destructor to free
    // The worker's return value becomes the thread's exit code, checked as 1234.
    return probe->argument;
}

TEST(ThreadsTest, StartedThreadRunsWithClearSlotsAndDestructors)
{
    ASSERT_EQ(0, SysInit());
    int key = -1;
    ASSERT_EQ(0, SysAllocSlot(&key, RecordDestructor));
    ASSERT_EQ(0, SysSetSlotValue(key, (void*)&key)); // the starting thread's value
    g_destructorCalls = 0;

    // slotSeen starts at 1, so a NULL afterwards proves the worker's slot began empty.
    WorkerProbe probe = {key, (void*)1, 1234, NULL};
    HANDLE thread = SysStartThread(ProbeWorker, &probe);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    DWORD exitCode = 0;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);

    EXPECT_EQ(1234u, exitCode);
    EXPECT_EQ(nullptr, probe.slotSeen);
    // Exactly one destructor call, made with the value the worker stored, while the starting
    // thread's own slot value is left alone.
    EXPECT_EQ(1, g_destructorCalls.load());
    EXPECT_EQ((void*)&probe.argument, g_destructorValue.load());
    EXPECT_EQ((void*)&key, SysGetSlotValue(key)); // this thread's value is its own
}

std::atomic<int> g_unsetCalls(0);
std::atomic<void*> g_unsetValue(nullptr);

void RecordUnsetDestructor(void* value)
{
    g_unsetCalls++;
    g_unsetValue = value;
}

TEST(ThreadsTest, DestructorsRunForUnsetValuesToo)
{
    int key = -1;
    ASSERT_EQ(0, SysAllocSlot(&key, RecordUnsetDestructor));
    g_unsetCalls = 0;
    // The value starts at 1, so NULL afterwards shows the destructor ran with NULL for a slot the
    // thread never set.
    g_unsetValue = (void*)1;
    HANDLE thread = SysStartThread([](void*) -> int { return 0; }, NULL);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    EXPECT_EQ(1, g_unsetCalls.load());
    EXPECT_EQ(nullptr, g_unsetValue.load());
}

TEST(ThreadsTest, SlotValuesAreCheckedAndClearedByTheDestructorPass)
{
    // Keys outside 0 to SYS_SLOT_COUNT-1 read as NULL. Setting one fails with ERR_BAD_TLS_KEY, and
    // that code is also recorded.
    EXPECT_EQ(nullptr, SysGetSlotValue(-1));
    EXPECT_EQ(nullptr, SysGetSlotValue(SYS_SLOT_COUNT));
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_BAD_TLS_KEY, SysSetSlotValue(SYS_SLOT_COUNT, NULL));
    EXPECT_EQ(ERR_BAD_TLS_KEY, LastCode());

    std::thread([] {
        int key = -1;
        ASSERT_EQ(0, SysAllocSlot(&key, NULL));
        int value = 5;
        SysSetSlotValue(key, &value);
        // Running the destructors also clears the slot, so the value reads as NULL afterwards.
        SysRunSlotDestructors();
        EXPECT_EQ(nullptr, SysGetSlotValue(key));
    }).join();
}

// Slots are never freed, so exhausting them needs a process of its own.
TEST(ThreadsDeathTest, SixtyFifthSlotFails)
{
    // The error record takes slot 0, so the later allocations get keys 1 through SYS_SLOT_COUNT-1.
    // The next allocation then fails with ERR_NO_TLS_KEYS, which is recorded on the thread.
    EXPECT_EXIT(
        {
            GetThreadError(); // the error record takes the first slot
            std::set<int> keys;
            int key = -1;
            int result = 0;
            while ((result = SysAllocSlot(&key, NULL)) == 0)
                keys.insert(key);
            bool ok = result == ERR_NO_TLS_KEYS && keys.size() == SYS_SLOT_COUNT - 1 && *keys.begin() == 1 &&
                      *keys.rbegin() == SYS_SLOT_COUNT - 1 && GetThreadError()->code == ERR_NO_TLS_KEYS;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

int Doubled(void* argument)
{
    // The volatile local makes the callee touch its own stack frame while it runs under
    // SysRunWithStackShift.
    volatile char local = 0;
    (void)local;
    return *(int*)argument * 2;
}

TEST(ThreadsTest, RunWithStackShiftPassesArgumentAndResult)
{
    int value = 21;
    EXPECT_EQ(42, SysRunWithStackShift(Doubled, &value));
}

TEST(ThreadsTest, AllocationPrimitives)
{
    unsigned char* block = (unsigned char*)SysAllocZero(4096);
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(0, block[i]);
    free(block);

    SetError(ERR_OK, NULL);
    // A negative size gives NULL and records ERR_MEMORY.
    EXPECT_EQ(nullptr, SysAllocZero(-1));
    EXPECT_EQ(ERR_MEMORY, LastCode());

    EXPECT_EQ(nullptr, SysStrDup(NULL));
    char* copy = SysStrDup("\xC4\xE3\xBA\xC3 text");
    EXPECT_STREQ("\xC4\xE3\xBA\xC3 text", copy);
    free(copy);

    char buffer[8];
    // The buffer is pre-filled with 'x' so that the terminator write is visible. "12345-abcdef" is
    // cut to its first 7 characters plus a zero in 8 bytes.
    memset(buffer, 'x', sizeof(buffer));
    SysSnprintf(buffer, sizeof(buffer), "%d-%s", 12345, "abcdef");
    EXPECT_EQ(0, buffer[sizeof(buffer) - 1]);
    EXPECT_EQ(0, strncmp(buffer, "12345-a", 7));
}

} // namespace
