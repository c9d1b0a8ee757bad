// The ClientContext and its helpers: construction, skin and module paths,
// contact folders, URL templates, the chat-window lookup and the start-up of
// the global tables, on real temporary folders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/session_id.h"
#include "engine/tests/core_test_support.h"
#include "engine/transfer_registry.h"
#include "engine/xmpp_connection.h"
#include "foundation/foundation.h"

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(ClientContext, ConstructionFillsFoldersAndAnEmptyAccount)
{
    ClientContext* context = CoreTestContext(nullptr, nullptr);
    EXPECT_STREQ(L"GBK", context->codePage);
    EXPECT_TRUE(EndsWith(context->skinPath, L"\\themes\\blue\\zh-cn\\"));
    EXPECT_TRUE(EndsWith(context->modulePath, L"\\module\\"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(context->modulePath)); // made by the constructor
    ASSERT_NE(nullptr, context->account);
    EXPECT_EQ(ACCOUNT_STATUS_OFFLINE, context->account->status);
    EXPECT_EQ(nullptr, context->sessionId);
    EXPECT_FALSE(context->online);
    EXPECT_EQ(0, context->requestedStatus);
    wchar_t* skin = GetSkinPath(L"Logon\\logon.png");
    EXPECT_EQ(std::wstring(context->skinPath) + L"Logon\\logon.png", skin);
    free(skin);
}

TEST(ClientContext, ModulePathsCreateTheirFolderOnlyWhenNamed)
{
    ClientContext* context = CoreTestContext(nullptr, nullptr);
    wchar_t* empty = GetModulePath(nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ(L"", empty);
    free(empty);
    wchar_t* icons = GetModulePath(L"icons7");
    ASSERT_NE(nullptr, icons);
    EXPECT_EQ(std::wstring(context->modulePath) + L"icons7", icons);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(icons));
    free(icons);
    const wchar_t* outside[] = {L"..\\escape", L"a\\..\\..\\b", L"c:\\windows", L"\\\\server\\share"};
    for (const wchar_t* sub : outside)
        EXPECT_EQ(nullptr, GetModulePath(sub));
}

TEST(ClientContext, RosterDirIsMadeOnceAndFoundAgain)
{
    ClientContext* context = CoreTestContext("me@example.org/VantriClient", nullptr);
    // Without the user folder the path still comes back, the failure recorded.
    SetError(ERR_OK, NULL);
    char* early = GetRosterDir("friend@example.org");
    ASSERT_NE(nullptr, early);
    EXPECT_FALSE(TestPathExists(early));
    EXPECT_EQ(ERR_DIR_CREATE, GetThreadError()->code);
    free(early);
    ASSERT_EQ(0, AccountOpenUserData(context->account));
    char* first = GetRosterDir("friend@example.org");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::string(g_exeDir) + "\\users\\me@example.org\\roster\\friend@example.org", first);
    EXPECT_TRUE(TestPathExists(first));
    SetError(ERR_OK, NULL);
    char* again = GetRosterDir("friend@example.org");
    EXPECT_STREQ(first, again);
    EXPECT_EQ(ERR_OK, GetThreadError()->code);
    free(first);
    free(again);
    EXPECT_EQ(nullptr, GetRosterDir(nullptr));
    EXPECT_EQ(nullptr, GetRosterDir("..\\..\\x"));
    EXPECT_FALSE(TestPathExists(std::string(g_exeDir) + "\\x"));
}

TEST(ClientContext, UrlTemplatesExpandKnownValues)
{
    ClientContext* context = CoreTestContext("me@example.org/VantriClient", "abc");
    context->account->sessionId = StrDup("S1D");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://mail/none", "http://mail/none"},
        {"u=^useraccount&s=^sessionid", "u=me@example.org&s=S1D"},
        {"^useraccount^useraccount", "me@example.orgme@example.org"},
        {"p=^password&m=^md5password", "p=abc&m={md5}900150983cd24fb0d6963f7d28e17f72"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char* out = ExpandUrlTemplate(c.in);
        EXPECT_EQ(TextOrNull(c.out), TextOrNull(out)) << c.in;
        free(out);
    }
    EXPECT_EQ(nullptr, ExpandUrlTemplate(nullptr));

    free(context->account->password);
    context->account->password = nullptr;
    char* kept = ExpandUrlTemplate("p=^password&m=^md5password&u=^useraccount");
    EXPECT_STREQ("p=^password&m=^md5password&u=me@example.org", kept);
    free(kept);
}

// Looks the test's chat window up from another thread: 0 when found.
static DWORD WINAPI LookUpPeer(void*) { return FindChatWindow("peer@example.org") != nullptr ? 0 : 1; }

// Tries the chat-window table's mutex without waiting: 1 when it was free
// (taken and let go again), 0 when another thread holds it.
static DWORD WINAPI TakeChatTableAtOnce(void*)
{
    if (WaitForSingleObject(ChatWindowTableMutex, 0) != WAIT_OBJECT_0)
        return 0;
    ReleaseMutex(ChatWindowTableMutex);
    return 1;
}

TEST(ClientContext, StartUpMakesTheTablesAndEmptiesTemp)
{
    CoreTestContext(nullptr, nullptr);
    std::string temp = std::string(g_exeDir) + "\\temp";
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA((temp + "\\sub").c_str(), NULL));
    ASSERT_TRUE(WriteTestFile(temp + "\\sub\\left.txt", "x"));
    ASSERT_TRUE(WriteTestFile(temp + "\\old.txt", "x"));
    SetFileAttributesA((temp + "\\old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, InitClientTables());
    EXPECT_EQ(0, InitGlobals());
    EXPECT_TRUE(TestPathExists(temp));
    EXPECT_FALSE(TestPathExists(temp + "\\old.txt"));
    EXPECT_FALSE(TestPathExists(temp + "\\sub"));
    EXPECT_NE(nullptr, ChatWindowTable);
    EXPECT_NE(nullptr, RoomTable);
    EXPECT_NE(nullptr, MainRosterStore.root);
    EXPECT_NE(nullptr, DepartmentStore.root);
    EXPECT_NE(nullptr, g_transferRegistry.outgoing);
    EXPECT_NE(nullptr, g_transferRegistry.incoming);

    // The chat-window table under its mutex.
    ChatWindowRef* chat = (ChatWindowRef*)0x5678;
    HashPut(ChatWindowTable, "peer@example.org", chat, HASH_CLIENT_FLAGS);
    EXPECT_EQ(chat, FindChatWindow("PEER@example.org"));
    EXPECT_EQ(nullptr, FindChatWindow("nobody@example.org"));
    EXPECT_EQ(nullptr, FindChatWindow(nullptr));

    // The broadcast visits every open window, each while it holds the
    // table's lock (another thread finds the mutex taken), and lets go after.
    static int visits, unlockedVisits;
    visits = unlockedVisits = 0;
    BroadcastPresenceToChats(nullptr, [](ChatWindowRef* c, PresenceRecord*) {
        if (c == (ChatWindowRef*)0x5678)
            visits++;
        HANDLE probe = CreateThread(NULL, 0, TakeChatTableAtOnce, NULL, 0, NULL);
        DWORD taken = 1;
        if (probe != NULL && WaitForSingleObject(probe, 30000) == WAIT_OBJECT_0)
            GetExitCodeThread(probe, &taken);
        if (probe != NULL)
            CloseHandle(probe);
        if (taken != 0)
            unlockedVisits++;
    });
    EXPECT_EQ(1, visits);
    EXPECT_EQ(0, unlockedVisits);
    HANDLE other = CreateThread(NULL, 0, LookUpPeer, NULL, 0, NULL);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(other, 30000)); // not left locked
    DWORD exitCode = 1;
    GetExitCodeThread(other, &exitCode);
    EXPECT_EQ(0u, exitCode);
    CloseHandle(other);
    HashRemove(ChatWindowTable, "peer@example.org", HASH_CLIENT_FLAGS);
}

// The session ends on the connection thread while other threads may be in the
// middle of a log line with its text: the text outlives the session.
TEST(ClientContext, AnEndedSessionsTextStaysReadableForThreadsThatReadIt)
{
    ClientContext* context = CoreTestContext(nullptr, nullptr);
    char* id = StrDup("5F3A9C01");
    ASSERT_NE(nullptr, id);
    context->sessionId = id;
    context->account->sessionId = id;
    const char* inUse = EngineLogSession();
    XMPPClearSessionId();
    EXPECT_EQ(nullptr, context->sessionId);
    EXPECT_EQ(nullptr, context->account->sessionId);
    EXPECT_EQ(nullptr, EngineLogSession());
    // Blocks of the text's size, written over: a freed text would be among them.
    std::vector<char*> blocks;
    for (int i = 0; i < 64; i++) {
        char* block = (char*)malloc(9);
        memset(block, 'x', 9);
        blocks.push_back(block);
    }
    EXPECT_STREQ("5F3A9C01", inUse);
    for (char* block : blocks)
        free(block);
}

// While the connection thread sets and clears the session id over and over,
// the send, dispatch and UI threads take copies for their log lines and rows:
// every copy is a whole id of the ones set, or none, and stays so after the
// session has moved on.
TEST(ClientContext, SessionIdCopiesAreWholeWhileTheSessionIsClearedAndSet)
{
    CoreTestContext(nullptr, nullptr);
    static const char* const ids[] = {"5F3A9C01", "A1", "0123456789ABCDEF0123456789ABCDEF"};
    auto known = [](const char* text) {
        for (const char* id : ids)
            if (strcmp(text, id) == 0)
                return true;
        return false;
    };
    std::atomic<bool> stop(false);
    std::atomic<int> broken(0), seen(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; r++) {
        readers.emplace_back([&, r] {
            while (!stop) {
                char* copy = SessionIdCopy();
                const char* line = EngineLogSession();
                char buffer[SESSION_ID_BUFFER_SIZE];
                SessionIdCopyTo(buffer, sizeof(buffer));
                if ((copy != NULL && !known(copy)) || (line != NULL && !known(line)) ||
                    (buffer[0] != '\0' && !known(buffer)))
                    broken++;
                if (copy != NULL)
                    seen++;
                free(copy);
                (void)r;
            }
        });
    }
    for (int i = 0; i < 5000 || (seen == 0 && i < 100000); i++) {
        SessionIdReplace(StrDup(ids[i % 3]));
        XMPPClearSessionId();
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, broken.load());
    // A copy is the caller's: it outlives the session it was taken from.
    SessionIdReplace(StrDup(ids[0]));
    char* copy = SessionIdCopy();
    const char* line = EngineLogSession();
    XMPPClearSessionId();
    EXPECT_STREQ(ids[0], copy);
    EXPECT_STREQ(ids[0], line);
    EXPECT_EQ(nullptr, SessionIdCopy());
    free(copy);
}

namespace {

// A session id no reader may ever see: the replacement below shows it only
// while it holds the session-id lock, as a half-done write would look.
char g_halfWritten[] = "HALF-WRITTEN";
HANDLE g_replacing = NULL;  // set: the replacement holds the lock
HANDLE g_readerDone = NULL; // set: the reader has its answer
// How long the replacement holds the lock for a reader that does not wait for
// it; a reader that does wait is held up this long.
const DWORD kReaderWindowMs = 1000;

void ShowHalfWrittenId(void)
{
    Account* account = g_clientContext->account;
    char* before = account->sessionId;
    account->sessionId = g_halfWritten;
    SetEvent(g_replacing);
    WaitForSingleObject(g_readerDone, kReaderWindowMs);
    account->sessionId = before;
}

} // namespace

// The connection thread decides whether to resume a session by its id while
// another thread may clear the id (SetOffline): it must read the id under its
// lock, and so never see a write in the middle.
TEST(ClientContext, ResumableSessionIsDecidedUnderTheSessionIdLock)
{
    ClientContext* context = CoreTestContext(nullptr, nullptr);
    XMPPConnection* connection = &context->xmpp.connection;
    XMPPClearSessionId();
    connection->sessionLoggedIn = true; // the only thing missing is the id
    g_replacing = CreateEventW(NULL, TRUE, FALSE, NULL);
    g_readerDone = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::atomic<int> resumable(-1);
    std::thread reader([&] {
        WaitForSingleObject(g_replacing, INFINITE);
        resumable = XMPPSessionResumable(connection) ? 1 : 0;
        SetEvent(g_readerDone);
    });
    g_sessionIdReplacing = ShowHalfWrittenId;
    SessionIdReplace(NULL); // no id before, none after
    g_sessionIdReplacing = NULL;
    reader.join();
    EXPECT_EQ(0, resumable.load()) << "the reader saw the id in the middle of its replacement";
    EXPECT_FALSE(SessionIdKnown());
    connection->sessionLoggedIn = false;
    CloseHandle(g_replacing);
    CloseHandle(g_readerDone);
}
