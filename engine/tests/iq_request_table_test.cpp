// The pending iq request table: ids, take and remove, unknown answers, and
// concurrent registration and taking.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "engine/iq_request_table.h"
#include "engine/stanza_id.h"
#include "engine/tests/core_test_support.h"
#include "foundation/foundation.h"

namespace {

// Fixture for every test: core test support and stanza ids start before the request table, and the
// ASSERT ends the test at once when XMPPInitRequests does not return 0.
class IqRequests : public ::testing::Test {
protected:
    // Runs before each test. The later tests read the pending count first and compare against it,
    // so they still pass when earlier tests left requests in the table.
    void SetUp() override
    {
        CoreTestStartup();
        StanzaIdInit();
        ASSERT_EQ(0, XMPPInitRequests());
    }
};

// Only a recognisable function pointer: the test checks that the request stores it as its
// callback, and it is never called here.
int Noop(void*, void*) { return 0; }

} // namespace

TEST_F(IqRequests, NewRequestsGetDistinctIdsAndAreFoundByTheirText)
{
    int userData = 0;
    IqRequest* a = XMPPNewRequest(IQ_ROSTER, Noop, &userData);
    IqRequest* b = XMPPNewRequest(IQ_VCARD_GET, nullptr, nullptr);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a->id, b->id);
    EXPECT_STRNE(a->idText, b->idText);
    char text[17];
    // StanzaIdFormat writes into text and returns it. The idText kept on a request must equal that
    // formatting of its numeric id.
    EXPECT_STREQ(StanzaIdFormat(a->id, text), a->idText);
    EXPECT_EQ(IQ_ROSTER, a->kind);
    EXPECT_EQ(Noop, a->callback);
    EXPECT_EQ(&userData, a->userData);

    // Lookups ignore the case of the hexadecimal text, like every table.
    std::string lower = b->idText;
    for (char& ch : lower)
        ch = (char)tolower((unsigned char)ch);
    // The take still finds b although its text was lowered character by character.
    EXPECT_EQ(b, IqRequestTake(lower.c_str()));
    EXPECT_EQ(a, IqRequestTake(a->idText));
    // A take removes the entry, so the second take of the same text finds nothing. The caller of a
    // successful take owns the record and frees it.
    EXPECT_EQ(nullptr, IqRequestTake(a->idText)); // taken once only
    IqRequestFree(a);
    IqRequestFree(b);
}

TEST_F(IqRequests, UnknownAnswerFindsNothingAndLeavesTheTableAlone)
{
    // The request stays pending while the failing lookups run, so the count check below would
    // notice if a miss removed or changed anything.
    IqRequest* pending = XMPPNewRequest(IQ_USER_CONFIG, nullptr, nullptr);
    int before = IqRequestPendingCount();
    EXPECT_EQ(nullptr, IqRequestTake("NOSUCHID"));
    // A null id is a miss like an unknown one: nullptr, and the table is unchanged.
    EXPECT_EQ(nullptr, IqRequestTake(nullptr));
    EXPECT_EQ(before, IqRequestPendingCount());
    // Taking it now proves the failed lookups left it in place.
    EXPECT_EQ(pending, IqRequestTake(pending->idText));
    IqRequestFree(pending);
}

TEST_F(IqRequests, ClearFreesTheTextAndKeepsTheRecord)
{
    IqRequest* request = XMPPNewRequest(IQ_MODULE_LIST, nullptr, nullptr);
    ASSERT_EQ(request, IqRequestTake(request->idText));
    // IqRequestClear releases only the id text and sets it to nullptr, keeping kind. The record
    // itself is then released with free, not IqRequestFree.
    IqRequestClear(request);
    EXPECT_EQ(nullptr, request->idText);
    EXPECT_EQ(IQ_MODULE_LIST, request->kind);
    free(request);
}

namespace {

// Per-thread state. Each thread gets its own Worker, so only the request table is shared. count is
// the number of registrations, taken is how many this thread took back and freed, and ids holds
// each registered text in order.
struct Worker {
    int count;
    int taken;
    std::vector<std::string> ids;
};

// Registers count requests, and takes every second one right away (as the
// receive thread would while other threads keep registering).
DWORD WINAPI AddAndTake(void* argument)
{
    Worker* w = (Worker*)argument;
    for (int i = 0; i < w->count; i++) {
        IqRequest* request = XMPPNewRequest(IQ_SEND_DATA, nullptr, nullptr);
        if (request == nullptr)
            continue;
        // The text is copied before any take because an even request is freed right after it.
        w->ids.push_back(request->idText);
        // Takes positions 0, 2, 4 …; with count 400 that is 200 takes. A take counts only when it
        // returns this very record.
        if (i % 2 == 0 && IqRequestTake(request->idText) == request) {
            w->taken++;
            IqRequestFree(request);
        }
    }
    return 0;
}

} // namespace

TEST_F(IqRequests, ConcurrentAddAndTakeKeepEveryRequestOnce)
{
    // The table may already hold requests from earlier tests, so all counts below are relative to
    // this value.
    int start = IqRequestPendingCount();
    const int threads = 6;
    // 6 threads × 400 registrations = 2400 requests, of which the threads take 1200.
    std::vector<Worker> workers(threads, Worker{400, 0, {}});
    std::vector<HANDLE> handles;
    for (Worker& w : workers)
        handles.push_back(CreateThread(NULL, 0, AddAndTake, &w, 0, NULL));
    // TRUE waits for all six threads, so the workers are read only after every thread has
    // returned.
    WaitForMultipleObjects(threads, handles.data(), TRUE, INFINITE);
    std::set<std::string> ids;
    int taken = 0;
    for (Worker& w : workers) {
        ids.insert(w.ids.begin(), w.ids.end());
        taken += w.taken;
    }
    // 2400 distinct texts in the set means no id was handed out twice, across all threads.
    EXPECT_EQ((size_t)threads * 400, ids.size());
    EXPECT_EQ(threads * 200, taken);
    // The 1200 odd-position requests stay pending on top of start.
    EXPECT_EQ(start + threads * 200, IqRequestPendingCount());
    // The other half is still there, each exactly once.
    for (Worker& w : workers) {
        // Odd positions 1, 3, …, 399 are the requests the threads left in the table.
        for (int i = 1; i < w.count; i += 2) {
            IqRequest* request = IqRequestTake(w.ids[i].c_str());
            ASSERT_NE(nullptr, request);
            EXPECT_EQ(nullptr, IqRequestTake(w.ids[i].c_str()));
            IqRequestFree(request);
        }
    }
    EXPECT_EQ(start, IqRequestPendingCount());
    for (HANDLE h : handles)
        CloseHandle(h);
}
