// Stanza ids: counter steps, the restart at the limit, the text form, and
// uniqueness across threads.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

#include "engine/stanza_id.h"
#include "engine/tests/core_test_support.h"
#include "foundation/foundation.h"

TEST(StanzaId, CounterStartsAtOneAndIdsCarryTheTimeBase)
{
    CoreTestStartup();
    StanzaIdInit();
    unsigned __int64 before = (unsigned __int64)_time64(NULL);
    StanzaIdSetState(before, 0);
    EXPECT_EQ(1u, NextIdCounter());
    EXPECT_EQ(2u, NextIdCounter());
    EXPECT_EQ(before * 128 + 3, NewId64());
}

TEST(StanzaId, CounterRestartsAtZeroWithANewTimeBaseAtTheLimit)
{
    StanzaIdInit();
    // An old time base, so that the restart visibly takes the clock again.
    StanzaIdSetState(1000, STANZA_ID_COUNTER_LIMIT - 1);
    EXPECT_EQ((unsigned)STANZA_ID_COUNTER_LIMIT, NextIdCounter());
    unsigned __int64 now = (unsigned __int64)_time64(NULL);
    EXPECT_EQ(0u, NextIdCounter()); // the 9,999,902nd call
    EXPECT_EQ(1u, NextIdCounter());
    unsigned __int64 id = NewId64();
    EXPECT_GE(id / 128, now);
    EXPECT_EQ(2u, id % 128);
}

TEST(StanzaId, TextIsUpperCaseHexWithoutLeadingZeros)
{
    struct Case {
        unsigned __int64 id;
        const char* text;
    } cases[] = {{0, "0"}, {0xA, "A"}, {0x1F, "1F"}, {0xABCDEF0123ULL, "ABCDEF0123"},
                 {0xFFFFFFFFFFFFFFFFULL, "FFFFFFFFFFFFFFFF"}};
    for (const Case& c : cases) {
        char text[17];
        EXPECT_STREQ(c.text, StanzaIdFormat(c.id, text));
    }
    StanzaIdInit();
    char* a = StanzaId();
    char* b = StanzaId();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_STRNE(a, b);
    free(a);
    free(b);
}

struct IdWorker {
    std::vector<unsigned __int64> ids;
    HANDLE start;
};

static DWORD WINAPI MakeIds(void* argument)
{
    IdWorker* worker = (IdWorker*)argument;
    WaitForSingleObject(worker->start, INFINITE);
    for (size_t i = 0; i < worker->ids.size(); i++)
        worker->ids[i] = NewId64();
    return 0;
}

TEST(StanzaId, IdsStayUniqueAcrossThreadsAndAcrossARestart)
{
    StanzaIdInit();
    // Start close to the limit so that the restart happens while the threads
    // draw ids.
    StanzaIdSetState((unsigned __int64)_time64(NULL), STANZA_ID_COUNTER_LIMIT - 1000);
    const int threads = 8;
    const int perThread = 2000;
    HANDLE start = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::vector<IdWorker> workers(threads);
    std::vector<HANDLE> handles;
    for (IdWorker& w : workers) {
        w.ids.resize(perThread);
        w.start = start;
        handles.push_back(CreateThread(NULL, 0, MakeIds, &w, 0, NULL));
    }
    SetEvent(start);
    WaitForMultipleObjects(threads, handles.data(), TRUE, INFINITE);
    std::set<unsigned __int64> seen;
    for (IdWorker& w : workers)
        seen.insert(w.ids.begin(), w.ids.end());
    EXPECT_EQ((size_t)threads * perThread, seen.size());
    for (HANDLE h : handles)
        CloseHandle(h);
    CloseHandle(start);
}
