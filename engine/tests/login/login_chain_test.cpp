// The login chain end to end against the scripted organisation server: what
// the login stores, refused logins, faults at each step, packed and plain
// directory answers, and the queries after login.
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_request_table.h"
#include "engine/login_failure.h"
#include "engine/roster_store.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/transfer_channels.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/login_fixture.h"
#include "engine/tests/login/peer_process.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

namespace {

std::string Text(const char* gbk)
{
    return HeadlessClient::Utf8(gbk);
}

TEST_F(LoginTest, LoginStoresTheResultAndTheDirectoryAndSendsTheFirstPresence)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    Account* account = g_clientContext->account;

    // Login result attributes.
    EXPECT_STREQ(account->webmailServer, "127.0.0.1");
    EXPECT_EQ(account->webmailPort, 8080);
    EXPECT_STREQ(account->webmailPathPrefix, "/webmail");
    EXPECT_STREQ(account->bulletinUrl, "http://127.0.0.1:8080/bulletin?user=^useraccount");
    EXPECT_TRUE(account->bulletinCas);   // "TRUE" in capitals
    ASSERT_NE(RelayServerList, nullptr);
    RelayServer* relay = (RelayServer*)ListHead(RelayServerList)->value;
    EXPECT_STREQ(relay->host, "127.0.0.1");   // "all": the XMPP server of this login
    EXPECT_EQ(relay->port, 7010);

    // The session id is the stream id the server gave; the client is online.
    Json::Value sessions = Command("sessions")["sessions"];
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["jid"].asString(), "alice@vantri.test/VantriClient");
    ASSERT_NE(account->sessionId, nullptr);
    EXPECT_EQ(sessions[0]["sid"].asString(), account->sessionId);
    EXPECT_EQ(g_clientContext->sessionId, account->sessionId);
    EXPECT_TRUE(g_clientContext->online);

    // Events: login accepted, then roster loaded, once each.
    EXPECT_EQ(Fired(XMPP_EV_LOGIN_OK), 1);
    EXPECT_EQ(Fired(XMPP_EV_ROSTER_LOADED), 1);
    EXPECT_EQ(Fired(XMPP_EV_AUTH_FAILED) + Fired(XMPP_EV_AUTH_CONFLICT) + Fired(XMPP_EV_CONNECTION_END), 0);

    // Stores: the department tree with its members, friends, users outside the tree.
    std::string clientGroup = HeadlessClient::Gbk("/研发部/客户端组");
    RosterGroup* group = RosterFindGroup(clientGroup.c_str());
    ASSERT_NE(group, nullptr);
    char* members = RosterGroupMemberJids(group);
    EXPECT_STREQ(members, "alice@vantri.test");
    free(members);
    RosterContact* carol = RosterFindByJid("carol@vantri.test");
    ASSERT_NE(carol, nullptr);
    EXPECT_EQ(Text(carol->groupPath), "/市场部");
    EXPECT_EQ(Text(carol->name), "李娜");
    EXPECT_EQ(carol->subscription, ROSTER_SUB_BOTH);
    EXPECT_EQ(carol->state, ACCOUNT_STATUS_OFFLINE);
    EXPECT_EQ(Text(carol->storePath), "/市场部//carol@vantri.test");
    EXPECT_NE(HashFind(MainRosterStore.friendsTable, "bob@vantri.test"), nullptr);
    EXPECT_EQ(HashFind(MainRosterStore.friendsTable, "carol@vantri.test"), nullptr);
    EXPECT_EQ(RosterFindDeptContact("dave@vantri.test"), nullptr);   // no department
    ASSERT_NE(RosterFindByJid("dave@vantri.test"), nullptr);          // but a user
    EXPECT_EQ(MainRosterStore.loaded, 1);

    // What went over the wire.
    Json::Value header = Seen("in", "<stream:stream");
    ASSERT_FALSE(header.isNull());
    EXPECT_EQ(header["text"].asString(),
              "<stream:stream to=\"vantri.test\" xml:lang=\"zh-cn\" xmlns=\"jabber:client\" "
              "xmlns:stream=\"http://etherx.jabber.org/streams\" version=\"1.0\" "
              "clientversion=\"2.0.0_201202021021\">");
    Json::Value fields = Seen("in", "localaddr=");
    ASSERT_FALSE(fields.isNull());
    unsigned long address = 0;
    int port = 0;
    XMPPTransportLocalEndpoint(&g_clientContext->xmpp.connection.transport, &address, &port);
    std::string expected = "localaddr=\"127.0.0.1\" localport=\"" + std::to_string(port) + "\"";
    EXPECT_NE(fields["text"].asString().find(expected), std::string::npos) << fields["text"].asString();
    EXPECT_NE(fields["text"].asString().find("<username>alice@vantri.test</username>"), std::string::npos);
    Json::Value presence = Seen("in", "<presence");
    ASSERT_FALSE(presence.isNull());
    EXPECT_EQ(presence["text"].asString(), "<presence><priority>8</priority></presence>");
    EXPECT_EQ(IqRequestPendingCount(), 0);
}

struct ShapeCase {
    const char* name;
    int split;        // cut every write into pieces of this many bytes (0: no cut)
    int merge;        // join writes in groups of up to this many (0: no join)
};

// The client's receive rule (complete on ">") and its splitter cope with
// writes cut anywhere, inside multi-byte characters too, and with several
// stanzas in one write.
TEST_F(LoginTest, TheLoginSurvivesWritesCutAtAnyByteOrJoined)
{
    const ShapeCase cases[] = {
        {"pieces of 7 bytes", 7, 0},
        {"pieces of 1000 bytes", 1000, 0},
        {"groups of 3 writes", 0, 3},
    };
    RosterContact* firstCarol = NULL;   // a later login keeps the records of known jids
    RosterContact* firstBob = NULL;
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        int rosters = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
        size_t since = HeadlessClient::RecordCount();
        Json::Value shape;
        shape["op"] = "shape";
        shape["user"] = "";   // every connection, also before it is authenticated
        shape["split"] = c.split;
        shape["merge"] = c.merge;
        shape["delay_ms"] = 2;
        ASSERT_TRUE(server_.Ok(shape));
        ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
        ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, LOGIN_WAIT_MS, rosters + 1));
        RosterContact* carol = RosterFindByJid("carol@vantri.test");
        ASSERT_NE(carol, nullptr);
        EXPECT_EQ(Text(carol->name), "李娜");
        RosterContact* bob = (RosterContact*)HashFind(MainRosterStore.friendsTable, "bob@vantri.test");
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(carol, firstCarol != NULL ? firstCarol : (firstCarol = carol));
        EXPECT_EQ(bob, firstBob != NULL ? firstBob : (firstBob = bob));
        EXPECT_STREQ(bob->jid, "bob@vantri.test");
        // A notice with Chinese text arrives whole.
        ASSERT_TRUE(NoticeArrives("分段 <测试> & 合并", since));
        ASSERT_TRUE(HeadlessClient::Logout(10000));
    }
}

struct RefusalCase {
    const char* name;
    const char* jid;     // the account as typed
    const char* password;
    const char* fault;   // fault on the authentication set, or NULL
    int expected;        // the event that must fire
    int other;           // the event that must not
};

TEST_F(LoginTest, RefusedAuthenticationFiresItsEventEndsTheStreamAndLeavesNothingLoggedIn)
{
    const RefusalCase cases[] = {
        {"wrong password", ALICE, "not-the-password", NULL, XMPP_EV_AUTH_FAILED, XMPP_EV_AUTH_CONFLICT},
        {"conflict", ALICE, "alice-pw", "conflict", XMPP_EV_AUTH_CONFLICT, XMPP_EV_AUTH_FAILED},
        // Not a wrong password: the login cannot succeed for another reason.
        {"server error", ALICE, "alice-pw", "error", XMPP_EV_LOGIN_IMPOSSIBLE, XMPP_EV_AUTH_FAILED},
        {"unknown account in Chinese", "测试@vantri.test", "x", NULL, XMPP_EV_AUTH_FAILED, XMPP_EV_AUTH_CONFLICT},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        int since = server_.Mark();
        int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
        int expected = HeadlessClient::EventCount(c.expected);
        int other = HeadlessClient::EventCount(c.other);
        int logins = HeadlessClient::EventCount(XMPP_EV_LOGIN_OK);
        if (c.fault != NULL) {
            Json::Value match;
            match["ns"] = "jabber:iq:auth";
            match["type"] = "set";
            ASSERT_TRUE(server_.Fault(match, c.fault));
        }
        ASSERT_EQ(HeadlessClient::Login(c.jid, c.password), 0);
        ASSERT_TRUE(HeadlessClient::WaitEvent(c.expected, LOGIN_WAIT_MS, expected + 1));
        // The fields request names the account as typed, in UTF-8.
        std::string user = std::string("<username>") + c.jid + "</username></query>";
        Json::Value fields = server_.Wait(OrgServerLink::Match("in", "localaddr="), since, 5);
        ASSERT_FALSE(fields.isNull());
        EXPECT_NE(fields["text"].asString().find(user), std::string::npos) << fields["text"].asString();
        ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, ends + 1));
        EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "</stream:stream>"), since, 5).isNull());
        EXPECT_EQ(HeadlessClient::EventCount(c.other), other);
        EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_LOGIN_OK), logins);
        EXPECT_EQ(Fired(XMPP_EV_ROSTER_LOADED), 0);
        EXPECT_FALSE(g_clientContext->online);
        EXPECT_EQ(g_clientContext->sessionId, nullptr);
        EXPECT_EQ(g_clientContext->account->sessionId, nullptr);
        EXPECT_EQ(g_clientContext->account->status, ACCOUNT_STATUS_OFFLINE);
        EXPECT_TRUE(g_clientContext->xmpp.connection.stopped);
        EXPECT_FALSE(g_clientContext->xmpp.connection.queueOpen);
        EXPECT_EQ(IqRequestPendingCount(), 0);
        EXPECT_EQ(Command("sessions")["sessions"].size(), 0u);
        EXPECT_TRUE(server_.Wait(OrgServerLink::Match("in", "disco#items"), since, 0.2).isNull());
    }
}

// The same account and resource already logged in from another client: the
// server refuses the second login with a conflict; the first stays.
TEST_F(LoginTest, ASecondLoginOfTheSameResourceIsAConflict)
{
    PeerProcess first;
    ASSERT_TRUE(first.Start(server_, ALICE, "alice-pw"));
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_AUTH_CONFLICT, LOGIN_WAIT_MS, baseline_[XMPP_EV_AUTH_CONFLICT] + 1));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, baseline_[XMPP_EV_CONNECTION_END] + 1));
    EXPECT_EQ(Fired(XMPP_EV_AUTH_FAILED), 0);
    EXPECT_EQ(Fired(XMPP_EV_LOGIN_OK), 0);
    EXPECT_FALSE(g_clientContext->online);
    Json::Value sessions = Command("sessions")["sessions"];
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0]["attached"].asBool());
}

struct StepCase {
    const char* name;
    const char* ns;
    const char* type;       // of the faulted request, or NULL
    const char* next;       // what the client must not send after the fault
    bool authenticated;     // the fault comes after authentication
    int reason;             // why the login cannot succeed after an error answer
};

const StepCase STEPS[] = {
    {"auth fields", "jabber:iq:auth", "get", "<iq type=\"set\"", false, LOGIN_FAILURE_AUTH_QUERY_REFUSED},
    {"auth", "jabber:iq:auth", "set", "disco#items", false, LOGIN_FAILURE_AUTH_REFUSED},
    {"disco items", "http://jabber.org/protocol/disco#items", NULL, "vt:iq:group", true,
     LOGIN_FAILURE_DIRECTORY_REFUSED},
    {"group tree", "vt:iq:group", NULL, "vt:iq:allusers", true, LOGIN_FAILURE_DIRECTORY_REFUSED},
    {"all users", "vt:iq:allusers", NULL, "jabber:iq:roster", true, LOGIN_FAILURE_DIRECTORY_REFUSED},
    {"roster", "jabber:iq:roster", NULL, "<priority>8</priority>", true, LOGIN_FAILURE_DIRECTORY_REFUSED},
};

Json::Value StepMatch(const StepCase& step)
{
    Json::Value match;
    match["ns"] = step.ns;
    if (step.type != NULL)
        match["type"] = step.type;
    return match;
}

// An error answer at a step ends the connection; the chain goes no further,
// and the logon is told why the login cannot succeed (never as a wrong
// password).
TEST_F(LoginTest, AnErrorAtAStepOfTheChainEndsTheConnection)
{
    for (const StepCase& step : STEPS) {
        SCOPED_TRACE(step.name);
        int since = server_.Mark();
        int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
        int rosters = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
        int impossible = HeadlessClient::EventCount(XMPP_EV_LOGIN_IMPOSSIBLE);
        ASSERT_TRUE(server_.Fault(StepMatch(step), "error"));
        ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
        ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, ends + 1));
        EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_LOGIN_IMPOSSIBLE), impossible + 1);
        EXPECT_EQ(HeadlessClient::LastLoginFailure(), step.reason);
        EXPECT_FALSE(server_.Wait(OrgServerLink::Match("event", "fault error"), since, 1).isNull());
        EXPECT_TRUE(server_.Wait(OrgServerLink::Match("in", step.next), since, 0.5).isNull());
        EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "</stream:stream>"), since, 5).isNull());
        EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED), rosters);
        EXPECT_FALSE(g_clientContext->online);
        EXPECT_EQ(g_clientContext->sessionId, nullptr);
    }
    EXPECT_EQ(Fired(XMPP_EV_AUTH_FAILED), 0);
}

// A server that offers only a plain password (no digest): the client sends no
// authentication at all (never the password in clear, never an empty one) and
// tells the logon that the server lacks the digest.
TEST_F(LoginTest, AServerWithoutDigestAuthenticationGetsNoPassword)
{
    Json::Value config;
    config["op"] = "config";
    config["auth_fields"].append("username");
    config["auth_fields"].append("password");
    config["auth_fields"].append("resource");
    ASSERT_TRUE(server_.Ok(config));
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_LOGIN_IMPOSSIBLE, LOGIN_WAIT_MS,
                                          baseline_[XMPP_EV_LOGIN_IMPOSSIBLE] + 1));
    EXPECT_EQ(HeadlessClient::LastLoginFailure(), LOGIN_FAILURE_NO_DIGEST);
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS,
                                          baseline_[XMPP_EV_CONNECTION_END] + 1));
    Json::Value set;
    set["dir"] = "in";
    set["regex"] = "type=\"set\".*jabber:iq:auth";
    EXPECT_EQ(server_.Transcript(set, mark_).size(), 0u);
    EXPECT_TRUE(NotSeen("in", "alice-pw", 0.2));
    EXPECT_FALSE(Seen("in", "</stream:stream>").isNull());
    EXPECT_EQ(Fired(XMPP_EV_AUTH_FAILED) + Fired(XMPP_EV_LOGIN_OK), 0);
    EXPECT_FALSE(g_clientContext->online);
}

// The authentication query goes to the own domain, as the stream header
// does, also when the server is configured by its address: the server
// (which refuses requests to hosts it does not know itself as) answers it.
TEST_F(LoginTest, TheAuthenticationQueryIsAddressedToTheOwnDomain)
{
    ASSERT_STREQ(g_clientConfig.defaultServer, "127.0.0.1");
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    Json::Value fields = Seen("in", "localaddr=");
    ASSERT_FALSE(fields.isNull());
    EXPECT_NE(fields["text"].asString().find(" to=\"vantri.test\" "), std::string::npos) << fields["text"].asString();
}

// A request that is never answered stalls the chain for good (there is no
// time-out); the connection stays up and server pings are still answered.
TEST_F(LoginTest, ASilentStepStallsTheChainWhileTheConnectionStaysUp)
{
    for (const StepCase& step : STEPS) {
        SCOPED_TRACE(step.name);
        int since = server_.Mark();
        int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
        int rosters = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
        ASSERT_TRUE(server_.Fault(StepMatch(step), "silence"));
        ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
        ASSERT_FALSE(server_.Wait(OrgServerLink::Match("event", "fault silence"), since, 10).isNull());
        EXPECT_TRUE(server_.Wait(OrgServerLink::Match("in", step.next), since, 2).isNull());
        EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_CONNECTION_END), ends);
        EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED), rosters);
        EXPECT_FALSE(g_clientContext->xmpp.connection.stopped);
        if (step.authenticated) {
            Json::Value ping;
            ping["op"] = "server_ping";
            ping["user"] = ALICE;
            Json::Value ids = server_.Command(ping)["ids"];
            ASSERT_EQ(ids.size(), 1u);
            std::string answer = "id=\"" + ids[0].asString() + "\" type=\"result\"";
            Json::Value entry = server_.Wait(OrgServerLink::Match("in", answer.c_str()), since, 10);
            ASSERT_FALSE(entry.isNull());
            EXPECT_EQ(entry["text"].asString(), "<iq from=\"alice@vantri.test/VantriClient\" to=\"vantri.test\" " + answer +
                                                    "/>");
        }
        ASSERT_TRUE(HeadlessClient::Logout(10000));
        ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, ends + 1));
        ASSERT_EQ(Command("clear_faults")["ok"].asBool(), true);
    }
}

// A packed group tree that does not unpack still counts as loaded: the chain
// goes on with no groups from it.
TEST_F(LoginTest, APackedGroupTreeThatDoesNotUnpackStillLeadsToTheUsers)
{
    Json::Value match;
    match["ns"] = "vt:iq:group";
    ASSERT_TRUE(server_.Fault(match, "badzip"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    EXPECT_FALSE(Seen("in", "vt:iq:allusers").isNull());
    // The roster still hangs its contacts into the tree along their paths.
    EXPECT_NE(RosterFindDeptContact("carol@vantri.test"), nullptr);
}

class DirectoryFormTest : public LoginTest, public ::testing::WithParamInterface<const char*> {};

// The same directory, answered plain or packed, gives the same stores.
TEST_P(DirectoryFormTest, PackedAndPlainAnswersGiveTheSameStores)
{
    Json::Value config;
    config["op"] = "config";
    config["compress"] = GetParam();
    ASSERT_TRUE(server_.Ok(config));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    bool packed = strcmp(GetParam(), "always") == 0;
    Json::Value group = Seen("out", "vt:iq:group");
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(group["text"].asString().find("compress=\"zip\"") != std::string::npos, packed);

    const char* groups[] = {"/研发部/客户端组", "/研发部/服务器组", "/市场部", "/研发部"};
    for (const char* path : groups)
        EXPECT_NE(RosterFindGroup(HeadlessClient::Gbk(path).c_str()), nullptr) << path;
    const char* users[] = {"alice@vantri.test", "bob@vantri.test", "carol@vantri.test", "dave@vantri.test"};
    for (const char* jid : users)
        EXPECT_NE(HashFind(MainRosterStore.allUsersTable, jid), nullptr) << jid;
    EXPECT_EQ(ListCount(MainRosterStore.allUsers), 4);
    EXPECT_EQ(ListCount(MainRosterStore.friends), 1);
    RosterContact* bob = RosterFindByJid("bob@vantri.test");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(Text(bob->groupPath), "/研发部/服务器组");
}

INSTANTIATE_TEST_SUITE_P(Forms, DirectoryFormTest, ::testing::Values("never", "always"));

int StoreGroupUsers(void* userData, void* argument)
{
    *(ListNode**)userData = (ListNode*)argument;
    return 0;
}

int CountCall(void* userData, void*)
{
    InterlockedIncrement((volatile LONG*)userData);
    return 0;
}

// The queries the windows make after login, each through its result handler.
TEST_F(LoginTest, QueriesAfterLoginReachTheirStores)
{
    ASSERT_TRUE(LoginAndWait("carol@vantri.test", "carol-pw"));
    Account* account = g_clientContext->account;

    // Server limits of the user.
    UserSettings settings = {};
    settings.maxFileMb = -1;
    account->settings = &settings;
    volatile LONG calls = 0;
    IqRequest* userConfig = XMPPNewRequest(IQ_USER_CONFIG, CountCall, (void*)&calls);
    ASSERT_NE(userConfig, nullptr);
    std::string text = "<iq type=\"get\" id=\"" + std::string(userConfig->idText) +
                       "\" from=\"carol@vantri.test\"><query xmlns=\"vt:iq:userconfig\"/></iq>";
    XMPPSendRaw(text.c_str());
    PumpUntil([&] { return calls != 0; }, 10000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(settings.sendingBarred);
    EXPECT_EQ(settings.maxFileMb, 5);
    EXPECT_FALSE(settings.mayCreateGroups);

    // Module list (the main window's query).
    IqRequest* modules = XMPPNewRequest(IQ_MODULE_LIST, CountCall, (void*)&calls);
    text = "<iq type=\"get\" id=\"" + std::string(modules->idText) +
           "\" from=\"carol@vantri.test\"><query xmlns=\"vt:iq:module\"/></iq>";
    XMPPSendRaw(text.c_str());
    PumpUntil([&] { return calls >= 2; }, 10000);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(ListCount(ServerModuleList), 2);
    ServerModule* mail = (ServerModule*)ListHead(ServerModuleList)->value;
    EXPECT_STREQ(mail->id, "m1");
    EXPECT_EQ(Text(mail->name), "邮件");
    EXPECT_EQ(Text(mail->desc), "企业邮箱");
    EXPECT_STREQ(mail->icon, "mail.png");
    EXPECT_TRUE(mail->cas);
    ServerModule* news = (ServerModule*)ListHead(ServerModuleList)->next->value;
    EXPECT_EQ(Text(news->desc), "公告 & 新闻");
    EXPECT_FALSE(news->cas);

    // The full department tree for the add-friend dialog.
    XMPPRequestAllGroups();
    PumpUntil([&] { return DepartmentStore.loaded; }, 10000);
    EXPECT_EQ(DepartmentStore.loaded, 1);
    EXPECT_NE(RosterFindGroupByParts(0, &DepartmentStore, NULL), nullptr);

    // Users of one department, owned by the callback.
    ListNode* found = NULL;
    XMPPRequestGroupUsers(HeadlessClient::Gbk("/研发部/服务器组").c_str(), StoreGroupUsers, &found);
    PumpUntil([&] { return found != NULL; }, 10000);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found, ListHead(found));   // handed over by its first node
    ASSERT_EQ(ListCount(found), 1);
    RosterContact* bob = (RosterContact*)found->value;
    EXPECT_STREQ(bob->jid, "bob@vantri.test");
    EXPECT_EQ(Text(bob->name), "王博");
    ListFree(found, RosterFreeContact);

    // A new friend: the change answer asks for the roster again, whose
    // refresh reaches the main window and asks for the contacts' states.
    size_t before = HeadlessClient::RecordCount();
    XMPPSetUserRoster("dave@vantri.test");
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return r.message == WM_IM_ROSTERREFRESH; },
                                           LOGIN_WAIT_MS, NULL, before));
    EXPECT_NE(HashFind(MainRosterStore.friendsTable, "dave@vantri.test"), nullptr);
    EXPECT_FALSE(Seen("in", "vt:iq:refreshrosterstate").isNull());

    // Own vCard without from: the Account's fields; a contact's: the contact's,
    // and the photo in the contact's folder.
    XMPPRequestVCard(NULL, CountCall, (void*)&calls);
    XMPPRequestVCard("bob@vantri.test", CountCall, (void*)&calls);
    PumpUntil([&] { return calls >= 4; }, 10000);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Text(account->name), "李娜");
    RosterContact* bobContact = RosterFindByJid("bob@vantri.test");
    ASSERT_NE(bobContact, nullptr);
    EXPECT_STREQ(bobContact->telephone, "010-5678");
    EXPECT_STREQ(bobContact->mobile, "13800000002");
    EXPECT_EQ(Text(bobContact->organisation), "研发部");
    AvatarInfo avatar = {};
    avatar.kind = AVATAR_KIND_CONTACT;
    EXPECT_EQ(AvatarLoad(&avatar, "bob@vantri.test"), 0);
    EXPECT_STREQ(avatar.mimeType, "image/png");
    EXPECT_STREQ(avatar.photo, "avatar.png");
    free(avatar.mimeType);
    free(avatar.photo);
    free(avatar.jid);
    account->settings = NULL;
}

// Sends text to the client as if the server had written it.
bool Inject(OrgServerLink& server, const std::string& text)
{
    Json::Value send;
    send["op"] = "send";
    send["user"] = ALICE;
    send["text"] = text;
    return server.Ok(send);
}

bool IsFriend(const char* jid)
{
    RosterStoreLock();
    bool found = HashFind(MainRosterStore.friendsTable, jid) != NULL;
    RosterStoreUnlock();
    return found;
}

// Answers built by the test for requests it registered itself, and pushes
// without a request, each through the dispatcher of the running connection.
TEST_F(LoginTest, TheDispatcherRunsTheHandlerOfTheRequestKindOrTakesAPush)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));

    // A roster refresh whose friend is marked in other letter case.
    IqRequest* refresh = XMPPNewRequest(IQ_ROSTER_REFRESH, NULL, NULL);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(Inject(server_, "<iq type=\"result\" id=\"" + std::string(refresh->idText) +
                                    "\"><query xmlns=\"jabber:iq:roster\"><item name=\"no jid\"/><item jid=\"erin@vantri.test\" name=\"E &amp; &#x4E1C;\" "
                                    "subtype=\"MyFriends\" subscription=\"from\"><group>/研发部/新组</group></item>"
                                    "</query></iq>"));
    PumpUntil([&] { return IsFriend("erin@vantri.test"); }, 10000);
    EXPECT_TRUE(IsFriend("erin@vantri.test"));
    EXPECT_EQ(RosterFindDeptContact("erin@vantri.test"), nullptr);
    EXPECT_EQ(RosterFindGroup(HeadlessClient::Gbk("/研发部/新组").c_str()), nullptr);
    RosterContact* erin = RosterFindByJid("erin@vantri.test");
    ASSERT_NE(erin, nullptr);
    EXPECT_EQ(erin->subscription, ROSTER_SUB_FROM);
    EXPECT_EQ(Text(erin->name), "E & 东");
    EXPECT_EQ(Text(erin->groupPath), "/研发部/新组");

    // An own vCard (no from): the Account's fields and the own avatar.
    volatile LONG calls = 0;
    IqRequest* card = XMPPNewRequest(IQ_VCARD_GET, CountCall, (void*)&calls);
    ASSERT_TRUE(Inject(server_, "<iq type=\"result\" id=\"" + std::string(card->idText) +
                                    "\"><vCard xmlns=\"vcard-temp\"><FN>新名字</FN><TEL><CELL/><NUMBER>139</NUMBER>"
                                    "</TEL><TEL><VOICE/><NUMBER>010</NUMBER></TEL><PHOTO><TYPE>image/gif</TYPE>"
                                    "<BINVAL>R0lGODlhAQABAAAAACw=</BINVAL></PHOTO></vCard></iq>"));
    PumpUntil([&] { return calls != 0; }, 10000);
    ASSERT_EQ(calls, 1);
    Account* account = g_clientContext->account;
    EXPECT_EQ(Text(account->name), "新名字");
    EXPECT_STREQ(account->mobile, "139");
    EXPECT_STREQ(account->telephone, "010");
    ASSERT_NE(account->avatar, nullptr);
    EXPECT_STREQ(account->avatar->mimeType, "image/gif");
    EXPECT_STREQ(account->avatar->photo, "avatar.gif");
    char* picture = AvatarImagePath(account->avatar);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(GetFileAttributesA(picture), INVALID_FILE_ATTRIBUTES) << picture;
    free(picture);

    // Pushes: without an id, and with an id no request has.
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(Inject(server_, "<iq type=\"set\" from=\"bob@vantri.test\" to=\"alice@vantri.test\"><query "
                                "xmlns=\"vt:iq:senddata\" result=\"reject\" sendid=\"T2\"/></iq><iq type=\"set\" "
                                "id=\"NOPE\" from=\"bob@vantri.test\"><query xmlns=\"VT:IQ:SENDDATA\" "
                                "result=\"cancelsend\" sendid=\"T3\"/></iq>"));
    PostedRecord reject, cancel;
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return r.message == WM_IM_SENDDATA && r.Get("sendid") == "T2"; }, LOGIN_WAIT_MS,
        &reject, since));
    EXPECT_EQ(reject.number["result"], 1);
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return r.message == WM_IM_SENDDATA && r.Get("sendid") == "T3"; }, LOGIN_WAIT_MS,
        &cancel, since));
    EXPECT_EQ(cancel.number["result"], 3);
    EXPECT_EQ(Fired(XMPP_EV_CONNECTION_END), 0);
}

// A stanza that does not parse ends the connection for good: no resume, no
// reconnect.
TEST_F(LoginTest, AnUnparsableStanzaEndsTheConnection)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    BSTR local = NULL;
    g_clientContext->xmpp.GetLocalAddress(&local);
    EXPECT_STREQ(local, L"127.0.0.1");
    SysFreeString(local);
    int since = server_.Mark();
    ASSERT_TRUE(Inject(server_, "<message type=\"chat\"><body>x</bodyy></message>"));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, baseline_[XMPP_EV_CONNECTION_END] + 1));
    EXPECT_TRUE(server_.Wait(OrgServerLink::Match("in", "<<"), since, 2).isNull());
    EXPECT_EQ(g_clientContext->account->sessionId, nullptr);
    EXPECT_FALSE(g_clientContext->online);
}

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += piece;
    return text;
}

// A packed all-users answer whose payload nests thousands of elements deep
// (the parser would recurse once per level and overflow the receive thread's
// stack) is read as an answer without items: the chain goes on to the roster.
TEST_F(LoginTest, APackedUserListNestedThousandsDeepIsReadAsEmpty)
{
    Json::Value match;
    match["ns"] = "vt:iq:allusers";
    ASSERT_TRUE(server_.Fault(match, "silence"));
    int since = server_.Mark();
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    ASSERT_FALSE(server_.Wait(OrgServerLink::Match("event", "fault silence"), since, 10).isNull());
    Json::Value request = Seen("in", "vt:iq:allusers");
    ASSERT_FALSE(request.isNull());
    std::string text = request["text"].asString();
    size_t at = text.find("id=\"");
    ASSERT_NE(at, std::string::npos);
    at += 4;
    std::string id = text.substr(at, text.find('"', at) - at);

    std::string payload = "<item jid=\"zed@vantri.test\" name=\"Zed\"/>" + Repeat("<x>", 6000) + Repeat("</x>", 6000);
    char* packed = ZipBase64((int)payload.size(), payload.data());
    ASSERT_NE(packed, nullptr);
    std::string answer = "<iq type=\"result\" id=\"" + id + "\"><query xmlns=\"vt:iq:allusers\" compress=\"zip\" orglen=\"" +
                         std::to_string(payload.size()) + "\">" + packed + "</query></iq>";
    free(packed);
    ASSERT_TRUE(Inject(server_, answer));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, LOGIN_WAIT_MS, baseline_[XMPP_EV_ROSTER_LOADED] + 1));
    EXPECT_FALSE(Seen("in", "jabber:iq:roster").isNull());
    RosterStoreLock();
    EXPECT_EQ(HashFind(MainRosterStore.allUsersTable, "zed@vantri.test"), nullptr);
    RosterStoreUnlock();
    EXPECT_FALSE(g_clientContext->xmpp.connection.stopped);
}

}  // namespace
