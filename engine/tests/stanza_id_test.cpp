// Stanza ids: counter steps, the restart at the limit, the text form, and
// uniqueness across threads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "engine/stanza_id.h"
#include "engine/tests/core_test_support.h"
#include "foundation/foundation.h"

TEST(StanzaId, CounterStartsAtOneAndIdsCarryTheBase)
{
    CoreTestStartup();
    StanzaIdInit();
    StanzaIdSetState(0x12345ABCDEULL, 0);
    EXPECT_EQ(1u, NextIdCounter());
    EXPECT_EQ(2u, NextIdCounter());
    EXPECT_EQ(0x12345ABCDEULL << STANZA_ID_COUNTER_BITS | 3, NewId64());
    char text[17];
    EXPECT_STREQ("12345ABCDE000004", StanzaIdFormat(NewId64(), text));
}

TEST(StanzaId, CounterRestartsAtZeroWithANewBaseAtTheLimit)
{
    StanzaIdInit();
    StanzaIdSetState(1000, STANZA_ID_COUNTER_LIMIT - 1);
    EXPECT_EQ((unsigned)STANZA_ID_COUNTER_LIMIT, NextIdCounter());
    EXPECT_EQ(0u, NextIdCounter()); // the 9,999,902nd call
    EXPECT_EQ(1u, NextIdCounter());
    unsigned __int64 id = NewId64();
    EXPECT_NE(1000u, id >> STANZA_ID_COUNTER_BITS);
    EXPECT_EQ(2u, id & ((1u << STANZA_ID_COUNTER_BITS) - 1));
}

TEST(StanzaId, CounterRangeFitsBelowTheBase)
{
    EXPECT_LT((unsigned)STANZA_ID_COUNTER_LIMIT, 1u << STANZA_ID_COUNTER_BITS);
    for (int i = 0; i < 64; i++) {
        unsigned __int64 base = StanzaIdRandomBase();
        EXPECT_NE(0u, base);
        EXPECT_EQ(0u, base >> (64 - STANZA_ID_COUNTER_BITS));
    }
}

// Draws count ids from the generator as it stands.
static std::set<unsigned __int64> DrawIds(int count)
{
    std::set<unsigned __int64> ids;
    for (int i = 0; i < count; i++)
        ids.insert(NewId64());
    return ids;
}

// Each case starts the generator, draws ids, starts it again at once (a
// second client started in the same second, or the same client restarted
// after using more ids than 128 per second of its pause) and draws again:
// no id of the second run may be one of the first's.
TEST(StanzaId, TwoRunsStartedInOneSecondShareNoId)
{
    struct Case {
        const char* what;
        int first;
        int second;
    } cases[] = {
        {"two clients started together", 1000, 1000},
        {"a restart after 129 ids", 129, 129},
        {"a restart after 128 x 60 + 1 ids", 128 * 60 + 1, 1000},
    };
    for (const Case& c : cases) {
        StanzaIdInit();
        std::set<unsigned __int64> first = DrawIds(c.first);
        StanzaIdInit();
        std::set<unsigned __int64> second = DrawIds(c.second);
        size_t shared = 0;
        for (unsigned __int64 id : second)
            shared += first.count(id);
        EXPECT_EQ(0u, shared) << c.what;
    }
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
    StanzaIdSetState(StanzaIdRandomBase(), STANZA_ID_COUNTER_LIMIT - 1000);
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
