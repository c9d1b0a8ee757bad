// The webmail client against the webmail stand-in (tests/servers/webmail) on
// 127.0.0.1 through real WinINet: the session key checked against the
// server's own MD5, the new-mail count and folder list (Chinese descriptions
// in GBK), every wrong answer the server gives on purpose, and the two worker
// threads delivering to a receiver. The account's node chooses the server's
// behaviour; the ctest fixture "webmail" starts the server and names its port
// file in VANTRI_WEBMAIL_PORTFILE.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <winsock2.h>
#include <windows.h>


#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/webmail_stand_in.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"

namespace {

const char* const kDomain = "vantri.test";

// The raw request paths the stand-in saw for an account (and forgets them).
std::string SeenPaths(const std::string& id) { return WebmailStandInGet("/_seen?clear=1&user=" + id); }

// UTF-8 to GBK through the platform's code pages (independent of libiconv).
std::string Gbk(const char* utf8)
{
    wchar_t wide[512] = {0};
    char out[1024] = {0};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    WideCharToMultiByte(936, 0, wide, -1, out, sizeof(out), NULL, NULL);
    return out;
}

// Sets up the account node@vantri.test (node and password given in UTF-8,
// stored in GBK like the logon stores them) with the stand-in as webmail server.
Account* UseAccount(const char* node, const char* password = "pw", const char* prefix = NULL)
{
    std::string jid = Gbk(node) + "@" + kDomain;
    ClientContext* context = CoreTestContext(jid.c_str(), Gbk(password).c_str());
    Account* account = context->account;
    account->webmailServer = StrDup("127.0.0.1");
    account->webmailPort = WebmailStandInPort();
    account->webmailPathPrefix = prefix != NULL ? StrDup(prefix) : NULL;
    SetError(ERR_OK, NULL);
    return account;
}

int LastError() { return GetThreadError()->code; }

class Webmail : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        ASSERT_GT(WebmailStandInPort(), 0) << "the webmail stand-in is not running (ctest fixture \"webmail\")";
    }
};

} // namespace

TEST_F(Webmail, KeyIsMd5OfReplyAndPasswordDigest)
{
    struct Case {
        const char* id;
        const char* node;
        const char* password;
    } cases[] = {
        {"alice", "alice", "pw"},
        {"chinese", "张三", "密码pw"},
        {"key512", "key512", "pw"}, // a key reply of exactly 512 bytes is accepted
        {"key-slow", "key-slow", "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UseAccount(c.node, c.password);
        char* key = WebmailGetMd5Sid();
        ASSERT_NE(nullptr, key);
        EXPECT_EQ(WebmailStandInGet(std::string("/_expect?user=") + c.id), key);
        EXPECT_EQ(32u, strlen(key));
        free(key);
    }
}

TEST_F(Webmail, QueryValuesAreUrlEncodedBehindThePrefix)
{
    // Sent raw, these names would split the query or end the address early,
    // and the server would not know the user.
    SeenPaths("special");
    SeenPaths("chinese2");
    UseAccount("a+b%c#d&e=f g", "pw", "/mail/box");
    const std::string expected = WebmailStandInGet("/_expect?user=special");
    char* key = WebmailGetMd5Sid();
    EXPECT_EQ(expected, TextOrNull(key));
    free(key);
    const std::string keyPath =
        "\"/mail/box/mailmain?type=getmd5sid1&username=a%2Bb%25c%23d%26e%3Df%20g&domain=vantri.test\"";
    EXPECT_EQ("[" + keyPath + "]", SeenPaths("special"));

    // Each query asks for a fresh key, then sends it behind the same values.
    EXPECT_EQ(2, WebmailGetNewMailCount());
    WebmailFolderListFree(WebmailGetFolderList());
    const std::string query =
        "\"/mail/box/mailmain?type=as&username=a%2Bb%25c%23d%26e%3Df%20g&domain=vantri.test&md5sid=" + expected;
    EXPECT_EQ("[" + keyPath + ", " + query + "&apptype=mail_getnewmail&mbtype=new\", " + keyPath + ", " + query +
                  "&apptype=mail_getfolderlist\"]",
              SeenPaths("special"));
    UseAccount("李四");
    free(WebmailGetMd5Sid());
    EXPECT_EQ("[\"/mailmain?type=getmd5sid1&username=%C0%EE%CB%C4&domain=vantri.test\"]", SeenPaths("chinese2"));
}

TEST_F(Webmail, UnusableKeyRepliesGiveNoKey)
{
    struct Case {
        const char* node;
        int error;
    } cases[] = {
        {"nobody", WEBMAIL_ERR_REPLY},      // unknown user: "nouser"
        {"nouser-caps", WEBMAIL_ERR_REPLY}, // "NOUSER"
        {"key513", WEBMAIL_ERR_REPLY},      // one byte too long
        {"key-empty", WEBMAIL_ERR_REPLY},
        {"key-500", ERR_NETWORK}, // a key-like body under an error status
        {"key-drop", ERR_NETWORK},
        {"key-cut", 1}, // half the announced length: ERR_NETWORK or WEBMAIL_ERR_REPLY
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        UseAccount(c.node);
        EXPECT_EQ(nullptr, WebmailGetMd5Sid());
        if (c.error == 1)
            EXPECT_TRUE(LastError() == ERR_NETWORK || LastError() == WEBMAIL_ERR_REPLY) << LastError();
        else
            EXPECT_EQ(c.error, LastError());
    }
}

TEST_F(Webmail, WithoutReachableServerNothingIsAsked)
{
    Account* account = UseAccount("alice");
    free(account->webmailServer);
    account->webmailServer = NULL;
    EXPECT_EQ(nullptr, WebmailGetMd5Sid());
    EXPECT_EQ(ERR_NETWORK, LastError());
    EXPECT_EQ(nullptr, WebmailHttpGet("/mailmain"));
    EXPECT_EQ(0, WebmailGetNewMailCount());

    // A port where nobody listens: taken from a socket that is closed again.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    bind(s, (sockaddr*)&address, sizeof(address));
    getsockname(s, (sockaddr*)&address, &size);
    closesocket(s);
    account = UseAccount("alice");
    account->webmailPort = ntohs(address.sin_port);
    EXPECT_EQ(nullptr, WebmailGetMd5Sid());
    EXPECT_EQ(ERR_NETWORK, LastError());
    EXPECT_EQ(nullptr, WebmailGetFolderList());
}

namespace {

// Milliseconds that call takes.
DWORD Timed(const std::function<void()>& call)
{
    DWORD start = GetTickCount();
    call();
    return GetTickCount() - start;
}

} // namespace

TEST_F(Webmail, DeadHostEndsEachRequestWithinTheTimeouts)
{
    DeadWebmailHost host;
    ASSERT_GT(host.port(), 0);
    Account* account = UseAccount("alice");
    account->webmailPort = host.port();
    // The time-outs the client runs with: the key request gives up after the
    // receive time-out, not WinINet's own minutes.
    char* key = (char*)"unset";
    DWORD took = Timed([&] { key = WebmailGetMd5Sid(); });
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(ERR_NETWORK, LastError());
    EXPECT_GE(took, (DWORD)WEBMAIL_RECEIVE_TIMEOUT_MS - 1000);
    EXPECT_LT(took, (DWORD)WEBMAIL_RECEIVE_TIMEOUT_MS + 5000);

    // Shorter ones are kept by every request, the queries too.
    WebmailSetTimeouts(1000, 1000);
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [] { free(WebmailGetMd5Sid()); }, [] { EXPECT_EQ(0, WebmailGetNewMailCount()); },
             [] { EXPECT_EQ(nullptr, WebmailGetFolderList()); }, [] { EXPECT_EQ(nullptr, WebmailHttpGet("/x")); }}) {
        took = Timed(call);
        EXPECT_LT(took, 6000u);
    }
    // A slow but living host (2 s) is still waited for with the defaults.
    WebmailSetTimeouts(0, 0);
    UseAccount("as-slow");
    EXPECT_EQ(7, WebmailGetNewMailCount());
    // And cut off by a time-out shorter than its answer.
    WebmailSetTimeouts(500, 500);
    took = Timed([] { EXPECT_EQ(0, WebmailGetNewMailCount()); });
    EXPECT_LT(took, 1900u);
    WebmailSetTimeouts(0, 0);
}

TEST_F(Webmail, FolderCopyHasItsOwnTexts)
{
    WebmailFolder folder = {(char*)"INBOX", (char*)"\xca\xd5\xbc\xfe\xcf\xe4", 12, 3, 9};
    WebmailFolder* copy = WebmailFolderCopy(&folder);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("INBOX", copy->folderName);
    EXPECT_NE(folder.folderName, copy->folderName);
    EXPECT_STREQ(folder.folderDesc, copy->folderDesc);
    EXPECT_EQ(12, copy->totalMsg);
    EXPECT_EQ(3, copy->newMsg);
    EXPECT_EQ(9, copy->readMsg);
    WebmailFolderFree(copy);
    WebmailFolder empty = {NULL, NULL, 0, 0, 0};
    copy = WebmailFolderCopy(&empty);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(nullptr, copy->folderName);
    EXPECT_EQ(nullptr, copy->folderDesc);
    WebmailFolderFree(copy);
    EXPECT_EQ(nullptr, WebmailFolderCopy(NULL));
}

TEST_F(Webmail, HostWrittenWithSchemeStillConnects)
{
    Account* account = UseAccount("alice");
    free(account->webmailServer);
    account->webmailServer = StrDup("HTTP://127.0.0.1");
    EXPECT_EQ(3, WebmailGetNewMailCount());
}

TEST_F(Webmail, NewMailCountAndFallbacks)
{
    struct Case {
        const char* node;
        int count;
        int error; // recorded code; 1: ERR_NETWORK or WEBMAIL_ERR_REPLY (a cut reply)
    } cases[] = {
        {"alice", 3, ERR_OK},
        {"noret", 3, ERR_OK},  // no ret_code at all
        {"retstr", 4, ERR_OK}, // a ret_code that is not an integer does not refuse
        {"key512", 6, ERR_OK},
        {"as-slow", 7, ERR_OK},
        {"types", 0, ERR_OK},  // newmsgs given as a string
        {"ret1", 0, WEBMAIL_ERR_REPLY},
        {"broken", 0, WEBMAIL_ERR_REPLY},
        {"notobject", 0, WEBMAIL_ERR_REPLY},
        {"deep", 0, WEBMAIL_ERR_REPLY},       // nesting the JSON reader refuses by throwing
        {"deepmember", 0, WEBMAIL_ERR_REPLY}, // well-formed, but nested deeper than any reply
        {"nolength", 0, WEBMAIL_ERR_REPLY}, // nothing read without a Content-Length
        {"hugelength", 0, WEBMAIL_ERR_REPLY},
        {"nouser-caps", 0, WEBMAIL_ERR_REPLY},
        {"key513", 0, WEBMAIL_ERR_REPLY},
        {"as-404", 0, ERR_NETWORK},
        {"as-drop", 0, ERR_NETWORK},
        {"truncated", 0, 1},
        {"as-stall", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        UseAccount(c.node);
        EXPECT_EQ(c.count, WebmailGetNewMailCount());
        if (c.error == 1)
            EXPECT_TRUE(LastError() == ERR_NETWORK || LastError() == WEBMAIL_ERR_REPLY) << LastError();
        else
            EXPECT_EQ(c.error, LastError());
    }
}

TEST_F(Webmail, OverlongKeyAsksNoQuery)
{
    SeenPaths("key513");
    UseAccount("key513");
    EXPECT_EQ(0, WebmailGetNewMailCount());
    EXPECT_EQ(nullptr, WebmailGetFolderList());
    std::string seen = SeenPaths("key513");
    EXPECT_NE(std::string::npos, seen.find("type=getmd5sid1")) << seen;
    EXPECT_EQ(std::string::npos, seen.find("type=as")) << seen;
}

TEST_F(Webmail, CountIsAskedAfreshEveryTime)
{
    UseAccount("recount"); // its own: another program counts with "counter"
    int first = WebmailGetNewMailCount();
    EXPECT_GT(first, 0);
    EXPECT_EQ(first + 1, WebmailGetNewMailCount());
}

namespace {

struct FolderCopy {
    std::string name, desc;
    int total, fresh, read;
};

std::vector<FolderCopy> Folders(const WebmailFolderList* list)
{
    std::vector<FolderCopy> folders;
    for (ListNode* node = list->folders; node != NULL; node = node->next) {
        const WebmailFolder* f = (const WebmailFolder*)node->value;
        folders.push_back({TextOrNull(f->folderName), TextOrNull(f->folderDesc), f->totalMsg, f->newMsg, f->readMsg});
    }
    return folders;
}

void ExpectFolder(const FolderCopy& actual, const std::string& name, const std::string& desc, int total, int fresh,
                  int read)
{
    EXPECT_EQ(name, actual.name);
    EXPECT_EQ(desc, actual.desc);
    EXPECT_EQ(total, actual.total);
    EXPECT_EQ(fresh, actual.fresh);
    EXPECT_EQ(read, actual.read);
}

} // namespace

TEST_F(Webmail, FolderListKeepsOrderCountsAndChineseDescriptions)
{
    for (const char* node : {"alice", "noret"}) {
        SCOPED_TRACE(node);
        UseAccount(node);
        WebmailFolderList* list = WebmailGetFolderList();
        ASSERT_NE(nullptr, list);
        std::vector<FolderCopy> folders = Folders(list);
        ASSERT_EQ(3u, folders.size());
        ExpectFolder(folders[0], "INBOX", Gbk("收件箱"), 12, 3, 9);
        ExpectFolder(folders[1], "Sent", Gbk("已发送"), 5, 0, 5);
        ExpectFolder(folders[2], "Projects", Gbk("项目 & <资料>"), 2, 1, 1);
        WebmailFolderListFree(list);
    }
}

TEST_F(Webmail, FolderFieldsOfWrongTypesStayEmpty)
{
    UseAccount("types");
    WebmailFolderList* list = WebmailGetFolderList();
    ASSERT_NE(nullptr, list);
    std::vector<FolderCopy> folders = Folders(list);
    // The string and the number in the list are no folders and are left out.
    ASSERT_EQ(3u, folders.size());
    ExpectFolder(folders[0], "Inbox", "(null)", 4, 1, 3);     // description a number
    ExpectFolder(folders[1], "(null)", Gbk("草稿"), 0, 0, 0); // name a number, counts a string, null, 2.5
    ExpectFolder(folders[2], "Junk", "\xff\xfeJunk", 1, 0, 0); // not UTF-8: kept as sent; 2^32 is no int
    WebmailFolderListFree(list);
}

TEST_F(Webmail, FolderListFailuresGiveNoList)
{
    for (const char* node : {"ret1", "broken", "truncated", "notobject", "as-404", "as-drop", "as-stall", "nolength",
                             "hugelength", "key-500", "nouser-caps", "deep", "deepmember"}) {
        SCOPED_TRACE(node);
        UseAccount(node);
        EXPECT_EQ(nullptr, WebmailGetFolderList());
        EXPECT_LT(LastError(), 0);
    }
}

namespace {

// Stand-in for the main window: records what the webmail threads hand over.
struct MainWindowStandIn {
    HANDLE delivered = CreateEventA(NULL, FALSE, FALSE, NULL);
    int count = -1;
    DWORD thread = 0;
    std::vector<FolderCopy> folders;

    ~MainWindowStandIn()
    {
        WebmailSetReceiver(NULL);
        CloseHandle(delivered);
    }
    void Register()
    {
        WebmailReceiver receiver = {SetNewMailCount, AddMailFolder, this};
        WebmailSetReceiver(&receiver);
    }
    static void SetNewMailCount(void* user, int count)
    {
        MainWindowStandIn* self = (MainWindowStandIn*)user;
        self->count = count;
        self->thread = GetCurrentThreadId();
        SetEvent(self->delivered);
    }
    static void AddMailFolder(void* user, const WebmailFolder* f)
    {
        MainWindowStandIn* self = (MainWindowStandIn*)user;
        self->folders.push_back(
            {TextOrNull(f->folderName), TextOrNull(f->folderDesc), f->totalMsg, f->newMsg, f->readMsg});
        self->thread = GetCurrentThreadId();
    }
};

// Runs a thread body through SysStartThread and waits for its end.
void RunWorker(SysThreadFunc body)
{
    HANDLE thread = SysStartThread(body, NULL);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    CloseHandle(thread);
}

} // namespace

TEST_F(Webmail, NewMailThreadSetsTheCountAlsoWhenItFails)
{
    MainWindowStandIn window;
    window.Register();
    UseAccount("alice");
    ASSERT_EQ(0, WebmailStartNewMailCheck());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(window.delivered, 60000));
    EXPECT_EQ(3, window.count);
    EXPECT_NE(GetCurrentThreadId(), window.thread);

    // A failing query shows 0, not the earlier count.
    UseAccount("as-404");
    ASSERT_EQ(0, WebmailStartNewMailCheck());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(window.delivered, 60000));
    EXPECT_EQ(0, window.count);

    // A reply the JSON reader throws on ends the same way, in the thread.
    window.count = -1;
    UseAccount("deep");
    ASSERT_EQ(0, WebmailStartNewMailCheck());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(window.delivered, 60000));
    EXPECT_EQ(0, window.count);
}

TEST_F(Webmail, FolderThreadAddsEachFolderInOrder)
{
    MainWindowStandIn window;
    window.Register();
    UseAccount("alice");
    RunWorker(WebmailFolderListThread);
    ASSERT_EQ(3u, window.folders.size());
    ExpectFolder(window.folders[0], "INBOX", Gbk("收件箱"), 12, 3, 9);
    ExpectFolder(window.folders[2], "Projects", Gbk("项目 & <资料>"), 2, 1, 1);
    EXPECT_NE(GetCurrentThreadId(), window.thread);

    for (const char* node : {"broken", "deep"}) {
        SCOPED_TRACE(node);
        window.folders.clear();
        UseAccount(node);
        RunWorker(WebmailFolderListThread);
        EXPECT_TRUE(window.folders.empty());
    }
}

TEST_F(Webmail, UrlEncodingKeepsOnlyUnreservedBytes)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b+c", "a%20b%2Bc"},
        {"%&=#?/@", "%25%26%3D%23%3F%2F%40"},
        {"\xd5\xc5\x7f\x01", "%D5%C5%7F%01"},
    };
    for (const Case& c : cases) {
        char* encoded = WebmailUrlEncode(c.in);
        EXPECT_STREQ(c.out, encoded);
        free(encoded);
    }
    EXPECT_EQ(nullptr, WebmailUrlEncode(NULL));
}
