// Error table, per-thread error record and FormatError.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <thread>

#include "foundation/thread_error.h"
#include "foundation/threads.h"

namespace {

std::string Formatted(int code)
{
    char* text = FormatError(code);
    std::string result = text ? text : "(null)";
    free(text);
    return result;
}

// Runs body on a new thread, so every case starts from an empty record.
template <typename F> void OnFreshThread(F body)
{
    // Joining before returning lets the body's expectations finish, and its by-reference captures
    // stay valid, before the next case starts.
    std::thread worker(body);
    worker.join();
}

TEST(ThreadErrorTest, FormatErrorForms)
{
    struct Case {
        const char* name;
        int code;
        const char* firstMessage;  // recorded first (NULL: none)
        const char* secondMessage; // recorded next with the same code (NULL: none)
        const char* expected;
    } cases[] = {
        {"no message", ERR_MEMORY, NULL, NULL, "[ErrCode=-2\tErrString=\"Memory allocation error\"]"},
        {"message kept by a later bare recording", ERR_TIMEOUT, "wait event timeout", NULL,
         "[ErrCode=-5\tErrString=\"Timeout error\"\tErrInfo=\"wait event timeout\"]"},
        {"second message replaces the first", ERR_FILE_OPEN, "first", "second",
         "[ErrCode=-19\tErrString=\"Unable to open file\"\tErrInfo=\"second\"]"},
        {"code outside the table", -1000, "ignored", NULL, "Unknown error code"},
        {"success", ERR_OK, NULL, NULL, "[ErrCode=0\tErrString=\"Success\"]"},
    };
    for (const Case& c : cases) {
        OnFreshThread([&] {
            SCOPED_TRACE(c.name);
            // SetError returns 0 even for a code outside the table. A NULL message keeps the
            // message already stored for that code, while a non-NULL one replaces it.
            EXPECT_EQ(0, SetError(c.code, c.firstMessage));
            EXPECT_EQ(0, SetError(c.code, c.secondMessage));
            // The text is "[ErrCode=<code>\tErrString=\"<table text>\"", then
            // "\tErrInfo=\"<message>\"" only when a message is stored, then "]".
            EXPECT_EQ(c.expected, Formatted(c.code));
        });
    }
}

TEST(ThreadErrorTest, MessagesBelongToTheirCodeAndThread)
{
    // Messages are kept per code, so recording ERR_MEMORY afterwards does not drop the ERR_TIMEOUT
    // message. A nested thread has its own record, with code 0 and no message.
    OnFreshThread([] {
        SetError(ERR_TIMEOUT, "wait event timeout");
        SetError(ERR_MEMORY, NULL);
        EXPECT_EQ("[ErrCode=-2\tErrString=\"Memory allocation error\"]", Formatted(ERR_MEMORY));
        OnFreshThread([] {
            EXPECT_EQ("[ErrCode=-5\tErrString=\"Timeout error\"]", Formatted(ERR_TIMEOUT));
            EXPECT_EQ(0, GetThreadError()->code);
        });
        EXPECT_EQ("[ErrCode=-5\tErrString=\"Timeout error\"\tErrInfo=\"wait event timeout\"]",
                  Formatted(ERR_TIMEOUT));
    });
}

TEST(ThreadErrorTest, KeepsTheLastThreeCodes)
{
    // After four recordings only the latest three remain, in code, previous and older, so
    // ERR_FILE_OPEN drops out. Repeated GetThreadError calls return the same record.
    OnFreshThread([] {
        ThreadError* record = GetThreadError();
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(record, GetThreadError());
        SetError(ERR_FILE_OPEN, NULL);
        SetError(ERR_FILE_READ, NULL);
        SetError(ERR_FILE_SEEK, NULL);
        SetError(ERR_FILE_SYNC, NULL);
        EXPECT_EQ(ERR_FILE_SYNC, record->code);
        EXPECT_EQ(ERR_FILE_SEEK, record->previous);
        EXPECT_EQ(ERR_FILE_READ, record->older);
    });
}

TEST(ThreadErrorTest, TableIsOrderedAndNamesTheClientCodes)
{
    ASSERT_GT(ErrorTableCount, 0);
    EXPECT_EQ(0, ErrorTable[0].code);
    std::set<int> codes;
    // Row 0 must be code 0 and codes must fall strictly from row to row, which also makes every
    // code unique.
    for (int i = 0; i < ErrorTableCount; i++) {
        ASSERT_NE(nullptr, ErrorTable[i].text);
        if (i > 0) {
            EXPECT_LT(ErrorTable[i].code, ErrorTable[i - 1].code) << "row " << i;
        }
        codes.insert(ErrorTable[i].code);
    }
    struct Named {
        int code;
        const char* text;
    } named[] = {
        {ERR_OK, "Success"},
        {ERR_MEMORY, "Memory allocation error"},
        {ERR_NETWORK, "Network kernel error"},
        {ERR_SOCKET_CREATE, "Cannot create socket"},
        {ERR_TIMEOUT, "Timeout error"},
        {ERR_SOCKET_BIND, "Socket bind error"},
        {ERR_FILE_CREATE, "Unable to create file"},
        {ERR_DIR_CREATE, "Unable to create directory"},
        {ERR_DIR_REMOVE, "Unable to remove directory"},
        {ERR_FILE_OPEN, "Unable to open file"},
        {ERR_FILE_WRITE, "Unable to write file"},
        {ERR_SOCKNAME, "Error getting sock address info"},
        {ERR_SETSOCKOPT, "Error in function {setsockopt}"},
        {ERR_CREATE_EVENT, "Error in function {CreateEvent}"},
        {ERR_BEGIN_THREAD, "Error in function {_beginthreadex}"},
        {ERR_SELECT, "Error in function {select}"},
        {ERR_FILE_READ, "Error reading file"},
        {ERR_NO_TLS_KEYS, "No more TLS keys are available"},
        {ERR_BAD_TLS_KEY, "Invalid TLS key"},
        {ERR_NO_ERROR_RECORD, "Error initialization failed"},
        {ERR_CREATE_MUTEX, "Error in function {CreateMutex}"},
        {ERR_CONNECT, "Error in connect network"},
        {ERR_FILE_SEEK, "fail to seek file"},
        {ERR_FILE_SYNC, "fail to sync file"},
        {ERR_BAD_SOCKET, "invaild socket"},
        {ERR_NET_RECV, "Network error not falal 1"},
        {ERR_NET_EMPTY, "Network error too many empty"},
        {-119, "Bad \"DynDnsSetup\" config syntax"},
    };
    for (const Named& n : named) {
        int row = -1;
        for (int i = 0; i < ErrorTableCount && row < 0; i++)
            if (ErrorTable[i].code == n.code)
                row = i;
        ASSERT_GE(row, 0) << n.code;
        EXPECT_STREQ(n.text, ErrorTable[row].text);
    }
    const struct {
        int code;
        const char* prefix;
    } listings[] = {{-112, "RBL registered spammer ("},
                    {-126, "RSS registered spammer ("},
                    {-206, "ORBS registered spammer ("},
                    {-207, "DUL registered spammer ("}};
    // Each listing row's text must start with its prefix and end with ".)".
    for (const auto& l : listings) {
        for (int i = 0; i < ErrorTableCount; i++) {
            if (ErrorTable[i].code != l.code)
                continue;
            std::string text = ErrorTable[i].text;
            EXPECT_EQ(0u, text.find(l.prefix)) << text;
            EXPECT_EQ(".)", text.substr(text.size() - 2)) << text;
        }
    }
    // Codes need not be contiguous.
    EXPECT_EQ(0u, codes.count(-11)); // a gap of the table
}

// Without a thread record (the slot cannot be had), recording fails with its
// own code and FormatError falls back to the bare texts. Needs a process in
// which no record was ever made, hence the child process.
TEST(ThreadErrorDeathTest, WithoutARecord)
{
    // The child process takes every slot so that GetThreadError cannot get one. SetError then
    // fails with ERR_NO_ERROR_RECORD, and FormatError returns the plain table text without
    // brackets. The outcome is folded into the exit code, which is what EXPECT_EXIT checks.
    EXPECT_EXIT(
        {
            int key = 0;
            while (SysAllocSlot(&key, NULL) == 0) {
            }
            bool ok = GetThreadError() == NULL;
            ok = ok && SetError(ERR_MEMORY, "lost") == ERR_NO_ERROR_RECORD;
            char* unknown = FormatError(-1000);
            char* known = FormatError(ERR_MEMORY);
            ok = ok && unknown && strcmp(unknown, "unknow error code") == 0;
            ok = ok && known && strcmp(known, "Memory allocation error") == 0;
            free(unknown);
            free(known);
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
