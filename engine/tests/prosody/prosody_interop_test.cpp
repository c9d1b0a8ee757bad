// The engine against Prosody set up as the organisation's server
// (tests/servers/prosody): a server nobody here wrote, so what the engine and
// the scripted server might both get wrong the same way shows up here. Two
// headless engine clients (this process and login_peer.exe, which answers
// every chat message with a receipt and echoes it) log in, load the directory
// and roster, see each other's presence, chat with Chinese text and markup
// characters and get the receipts; a wrong password and a second login with
// a resource already in use give the refusal and conflict events.
// The ctest fixture "prosody" starts the server and names its port file in
// VANTRI_PROSODY_PORTFILE; the tests share its accounts and run one at a time.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/prosody/prosody_link.h"
#include "foundation/foundation.h"

namespace {

const DWORD WAIT_MS = 20000;

ProsodyServer g_server;

// The second client: login_peer.exe in its own process.
class Peer : public ProsodyPeer {
public:
    bool Start(const char* jid, const char* password)
    {
        return ProsodyPeer::Start(g_server, VANTRI_LOGIN_PEER_EXE, jid, password);
    }
};

class ProsodyInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (g_server.port == 0 && !g_server.Read())
            GTEST_SKIP() << "Prosody is not running, its tests skip: " << g_server.why;
        static bool started = false;
        if (!started) {
            ASSERT_TRUE(HeadlessClient::Start(g_server.port));
            started = true;
        }
    }
    void TearDown() override
    {
        if (g_clientContext == NULL)
            return;
        if (!g_clientContext->xmpp.connection.stopped)
            HeadlessClient::Logout(10000);
        XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, 10000);
    }

    static bool LoginAndWait(const char* jid, const char* password)
    {
        int loaded = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
        return HeadlessClient::Login(jid, password) == 0 &&
               HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, WAIT_MS, loaded + 1);
    }

    // Waits for a presence of jid (bare, any resource) that is not unavailable.
    static bool WaitOnline(const std::string& bareJid, PostedRecord* found, size_t since = 0)
    {
        return HeadlessClient::WaitRecord(
            [&](const PostedRecord& r) {
                return r.message == WM_IM_PRESENCE && r.Get("from").rfind(bareJid + "/", 0) == 0 &&
                       r.Get("type") != "unavailable";
            },
            WAIT_MS, found, since);
    }
};

TEST_F(ProsodyInterop, LoginLoadsSettingsDirectoryAndRoster)
{
    ASSERT_TRUE(LoginAndWait("alice@vantri.test", "alice-pw"));
    Account* account = g_clientContext->account;
    EXPECT_STREQ("127.0.0.1", account->webmailServer);
    // The webmail stand-in's port when the server was started with it.
    EXPECT_EQ(g_server.webmailPort != 0 ? g_server.webmailPort : 8080, account->webmailPort);
    EXPECT_STREQ("/webmail", account->webmailPathPrefix);
    EXPECT_TRUE(account->bulletinCas);
    ASSERT_NE(nullptr, account->sessionId);
    EXPECT_TRUE(g_clientContext->online);

    RosterGroup* group = RosterFindGroup(HeadlessClient::Gbk("/研发部/客户端组").c_str());
    ASSERT_NE(nullptr, group);
    char* members = RosterGroupMemberJids(group);
    EXPECT_STREQ("alice@vantri.test", members);
    free(members);
    RosterContact* carol = RosterFindByJid("carol@vantri.test");
    ASSERT_NE(nullptr, carol);
    EXPECT_EQ("李娜", HeadlessClient::Utf8(carol->name));
    EXPECT_EQ("/市场部", HeadlessClient::Utf8(carol->groupPath));
    EXPECT_NE(nullptr, HashFind(MainRosterStore.friendsTable, "bob@vantri.test"));
    EXPECT_NE(nullptr, RosterFindByJid("dave@vantri.test")); // a user outside the departments

    // The own first presence comes back stamped with the address the server sees.
    PostedRecord own;
    ASSERT_TRUE(WaitOnline("alice@vantri.test", &own));
    EXPECT_EQ("127.0.0.1", own.Get("clientaddr"));
    EXPECT_EQ("127.0.0.1", own.Get("localaddr"));
    EXPECT_GT(own.number["localport"], 0);
}

TEST_F(ProsodyInterop, TwoClientsSeeEachOtherChatAndGetReceipts)
{
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(LoginAndWait("alice@vantri.test", "alice-pw"));
    Peer bob;
    ASSERT_TRUE(bob.Start("bob@vantri.test", "bob-pw"));
    PostedRecord presence;
    ASSERT_TRUE(WaitOnline("bob@vantri.test", &presence, since)) << "bob's presence did not arrive";
    EXPECT_EQ("bob@vantri.test/VantriClient", presence.Get("from"));
    EXPECT_EQ("127.0.0.1", presence.Get("clientaddr"));
    EXPECT_GT(presence.number["clientport"], 0);
    EXPECT_EQ(8, presence.number["priority"]);

    HeadlessClient::OpenChatWindow("bob@vantri.test");
    const std::string body = "你好，鲍勃 <b>&amp; \"引号\" 'x' >_<";
    char id[128] = {0};
    size_t before = HeadlessClient::RecordCount();
    ASSERT_EQ(0, XMPPSendChatMessage(id, "bob@vantri.test", "alice@vantri.test", body.c_str(), 0, 0));
    ASSERT_NE('\0', id[0]);

    // bob's receipt names the message and comes from his bare jid (else the
    // chat window would not be found and nothing would be posted).
    PostedRecord receipt;
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_MSGREACHED && r.Get("id") == id; }, WAIT_MS,
        &receipt, before));
    // bob echoes the body: it crossed the server twice unchanged.
    PostedRecord echo;
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_MESSAGE && r.Get("body") == body; }, WAIT_MS,
        &echo, before));
    EXPECT_EQ("bob@vantri.test", echo.Get("from"));
    EXPECT_EQ("chat", echo.Get("type"));
    EXPECT_FALSE(echo.Has("orgfrom"));
    EXPECT_EQ(19u, echo.Get("time").size()) << echo.Get("time"); // "YYYY-MM-DD hh:mm:ss"
}

TEST_F(ProsodyInterop, WrongPasswordIsRefused)
{
    int failed = HeadlessClient::EventCount(XMPP_EV_AUTH_FAILED);
    int conflicts = HeadlessClient::EventCount(XMPP_EV_AUTH_CONFLICT);
    int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
    ASSERT_EQ(0, HeadlessClient::Login("alice@vantri.test", "not-the-password"));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_AUTH_FAILED, WAIT_MS, failed + 1));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, WAIT_MS, ends + 1));
    EXPECT_EQ(conflicts, HeadlessClient::EventCount(XMPP_EV_AUTH_CONFLICT));
    EXPECT_FALSE(g_clientContext->online);
}

TEST_F(ProsodyInterop, SecondLoginWithTheSameResourceConflicts)
{
    // dave logs in elsewhere; this client sees him, logs out and tries as dave.
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(LoginAndWait("alice@vantri.test", "alice-pw"));
    Peer dave;
    ASSERT_TRUE(dave.Start("dave@vantri.test", "dave-pw"));
    ASSERT_TRUE(WaitOnline("dave@vantri.test", NULL, since)) << "dave's presence did not arrive";
    ASSERT_TRUE(HeadlessClient::Logout(10000));
    XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, 10000);

    int failed = HeadlessClient::EventCount(XMPP_EV_AUTH_FAILED);
    int conflicts = HeadlessClient::EventCount(XMPP_EV_AUTH_CONFLICT);
    ASSERT_EQ(0, HeadlessClient::Login("dave@vantri.test", "dave-pw"));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_AUTH_CONFLICT, WAIT_MS, conflicts + 1));
    EXPECT_EQ(failed, HeadlessClient::EventCount(XMPP_EV_AUTH_FAILED));
    EXPECT_FALSE(g_clientContext->online);
}

} // namespace
