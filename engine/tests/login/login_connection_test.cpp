// The connection end to end: messages, receipts and presences between two
// clients (the second in its own process), rooms, pushes, the keep-alive ping,
// session resume after a dropped socket, refused resumes and exhausted
// reconnects, and quitting while connecting.
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/room_table.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/login_fixture.h"
#include "foundation/foundation.h"

namespace {

// A body of about size bytes of Chinese text with markup characters.
std::string LongBody(size_t size)
{
    std::string body;
    for (int line = 0; body.size() < size; line++)
        body += "第" + std::to_string(line) + "行: <b>加粗</b> & \"引号\" 'x' > y\r\n";
    return body;
}

struct BodyCase {
    const char* name;
    std::string body;
    bool packed;
};

TEST_F(LoginTest, MessagesTravelBothWaysWithReceipts)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    HeadlessClient::OpenChatWindow(BOB);
    const BodyCase cases[] = {
        {"Chinese and markup", "你好，<世界> & \"朋友\" 'ok' 3 > 2", false},
        {"20 KB, packed", LongBody(20 * 1024), true},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        size_t since = HeadlessClient::RecordCount();
        char id[CHAT_MESSAGE_ID_SIZE] = "";
        if (c.packed) {
            // A long body goes packed as the chat window packs it: its
            // ANSI-code-page (GBK) bytes.
            std::string gbk = HeadlessClient::Gbk(c.body.c_str());
            char* packed = ZipBase64((int)gbk.size(), gbk.data());
            ASSERT_NE(packed, nullptr);
            XMPPSendChatMessage(id, BOB, ALICE, packed, 1, (int)gbk.size());
            free(packed);
        } else {
            XMPPSendChatMessage(id, BOB, ALICE, c.body.c_str(), 0, 0);
        }
        ASSERT_NE(id[0], '\0');
        // The peer's receipt reaches the open chat window with the message id.
        PostedRecord receipt;
        ASSERT_TRUE(HeadlessClient::WaitRecord(
            [&](const PostedRecord& r) { return r.message == WM_IM_MSGREACHED && r.Get("id") == id; }, LOGIN_WAIT_MS,
            &receipt, since));
        // Its echo comes back with the same body (unpacked by both readers).
        PostedRecord echo;
        ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return IsMessageFrom(r, BOB); },
                                               LOGIN_WAIT_MS, &echo, since));
        EXPECT_EQ(echo.Get("body"), c.body);
        EXPECT_EQ(echo.number["zip"], c.packed ? 1 : 0);
        EXPECT_EQ(echo.Get("type"), "chat");
        EXPECT_FALSE(echo.Has("orgfrom"));
    }
    // A receipt for a sender without an open chat window posts nothing.
    size_t before = HeadlessClient::RecordCount();
    Json::Value push;
    push["op"] = "send";
    push["user"] = ALICE;
    push["text"] = "<iq id=\"R9\" type=\"set\" to=\"alice@vantri.test\" from=\"carol@vantri.test\"><query "
                   "xmlns=\"vt:iq:message_status\" result=\"reach\" sendid=\"X1\"></query></iq>"
                   "<message type=\"headline\" from=\"vantri.test\" to=\"alice@vantri.test\" subtype=\"mail\">"
                   "<body>after</body></message>";
    ASSERT_TRUE(server_.Ok(push));
    PostedRecord headline;
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return r.message == WM_IM_HEADLINE; },
                                           LOGIN_WAIT_MS, &headline, before));
    for (const PostedRecord& r : HeadlessClient::Records())
        EXPECT_FALSE(r.message == WM_IM_MSGREACHED && r.Get("id") == "X1");
}

TEST_F(LoginTest, PresencesTravelBothWays)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    const char* bobFull = "bob@vantri.test/VantriClient";

    // The state at login carries the login flag and the peer's addresses.
    PostedRecord state;
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_PRESENCE && r.Get("from") == bobFull; }, LOGIN_WAIT_MS,
        &state, since));
    EXPECT_EQ(state.number["login"], 1);
    EXPECT_EQ(state.number["priority"], 8);
    EXPECT_EQ(state.Get("clientaddr"), "127.0.0.1");
    EXPECT_GT(state.number["clientport"], 0);
    EXPECT_EQ(state.Get("localaddr"), "127.0.0.1");
    EXPECT_GT(state.number["localport"], 0);

    // The own presence comes back to the sender.
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) {
            return r.message == WM_IM_PRESENCE && r.Get("from") == "alice@vantri.test/VantriClient";
        },
        LOGIN_WAIT_MS, NULL, since));

    // The peer changes its state.
    size_t before = HeadlessClient::RecordCount();
    XMPPSendChatMessage(NULL, BOB, ALICE, "!presence dnd 开会 & 午饭", 0, 0);
    PostedRecord busy;
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_PRESENCE && r.Get("from") == bobFull; }, LOGIN_WAIT_MS,
        &busy, before));
    EXPECT_EQ(busy.Get("show"), "dnd");
    EXPECT_EQ(busy.Get("status"), "开会 & 午饭");
    EXPECT_EQ(busy.number["priority"], 6);
    EXPECT_EQ(busy.number["login"], 0);

    // And the other way.
    XMPPSendPresence("出去 <一会儿>", NULL, "away");
    Json::Value routed = Seen("out", "<show>away</show>", BOB);
    ASSERT_FALSE(routed.isNull());
    EXPECT_NE(routed["text"].asString().find("<status>出去 &lt;一会儿&gt;</status>"), std::string::npos);
    EXPECT_NE(routed["text"].asString().find("from=\"alice@vantri.test/VantriClient\""), std::string::npos);
}

TEST_F(LoginTest, RoomMessagesFanOutWithTheirFirstSender)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    char room[64];
    StanzaIdFormat(NewId64(), room);
    strcat(room, "@vantri.test");
    ListNode* members = ListAppend(NULL, RoomNewMemberItem(ALICE, "owner", "moderator"));
    ListAppend(members, RoomNewMemberItem(BOB, "member", "participant"));
    RoomAdd(room, HeadlessClient::Gbk("项目组").c_str(), ALICE, members, 1);
    Json::Value invitation = Seen("out", "roomname=", BOB);
    ASSERT_FALSE(invitation.isNull());
    EXPECT_NE(invitation["text"].asString().find(std::string("from=\"") + room + "\""), std::string::npos);

    size_t since = HeadlessClient::RecordCount();
    XMPPSendChatMessage(NULL, room, ALICE, "大家好 <全体>", 0, 0);
    PostedRecord echo;
    ASSERT_TRUE(HeadlessClient::WaitRecord([&](const PostedRecord& r) { return IsMessageFrom(r, room); },
                                           LOGIN_WAIT_MS, &echo, since));
    EXPECT_EQ(echo.Get("orgfrom"), BOB);
    EXPECT_EQ(echo.Get("body"), "大家好 <全体>");
    // Room messages get no receipt.
    EXPECT_TRUE(NotSeen("in", "vt:iq:message_status", 0.5, BOB));
}

TEST_F(LoginTest, PushesReachTheMainWindow)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    size_t since = HeadlessClient::RecordCount();
    Json::Value headline;
    headline["op"] = "headline";
    headline["to"] = ALICE;
    headline["subtype"] = "mail";
    headline["mbtype"] = "new";
    headline["msgid"] = "42";
    headline["body"] = "新邮件 <来自 bob>";
    ASSERT_TRUE(server_.Ok(headline));
    PostedRecord notice;
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return r.message == WM_IM_HEADLINE; },
                                           LOGIN_WAIT_MS, &notice, since));
    EXPECT_EQ(notice.Get("subtype"), "mail");
    EXPECT_EQ(notice.Get("mbtype"), "new");
    EXPECT_EQ(notice.Get("msgid"), "42");
    EXPECT_EQ(notice.Get("body"), "新邮件 <来自 bob>");

    Json::Value signal;
    signal["op"] = "send";
    signal["user"] = ALICE;
    signal["text"] = "<iq type=\"set\" id=\"S1\" from=\"bob@vantri.test\" to=\"alice@vantri.test\"><query "
                     "xmlns=\"vt:iq:senddata\" result=\"startsend\" sendid=\"T7\" filename=\"报告 &amp; 附件.txt\" "
                     "start=\"0\" size=\"1234\"></query></iq>";
    ASSERT_TRUE(server_.Ok(signal));
    PostedRecord offer;
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return r.message == WM_IM_SENDDATA; },
                                           LOGIN_WAIT_MS, &offer, since));
    EXPECT_EQ(offer.number["result"], 2);
    EXPECT_EQ(offer.Get("sendid"), "T7");
    EXPECT_EQ(offer.Get("filename"), "报告 & 附件.txt");
    EXPECT_EQ(offer.number["size"], 1234);
    EXPECT_EQ(offer.Get("from"), BOB);

    // A photo push is stored as the contact's avatar.
    signal["text"] = "<iq type=\"set\" id=\"P1\" from=\"bob@vantri.test\"><vCard xmlns=\"vcard-temp\"><PHOTO>"
                     "<TYPE>image/jpg</TYPE><BINVAL>/9j/\r\n4AAQ</BINVAL></PHOTO></vCard></iq>"
                     "<iq type=\"get\" id=\"G1\" from=\"vantri.test\" to=\"alice@vantri.test/VantriClient\">"
                     "<ping xmlns=\"urn:xmpp:ping\"/></iq>";
    ASSERT_TRUE(server_.Ok(signal));
    ASSERT_FALSE(Seen("in", "id=\"G1\" type=\"result\"").isNull());   // answered after the push
    AvatarInfo avatar = {};
    avatar.kind = AVATAR_KIND_CONTACT;
    EXPECT_EQ(AvatarLoad(&avatar, BOB), 0);
    EXPECT_STREQ(avatar.mimeType, "image/jpg");
    EXPECT_STREQ(avatar.photo, "avatar.jpeg");
    free(avatar.mimeType);
    free(avatar.photo);
    free(avatar.jid);
}

TEST_F(LoginTest, AQuietLineIsKeptAliveWithPings)
{
    g_xmppQuietWaitMs = 500;   // a ping after two quiet waits
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    Json::Value ping = Seen("in", "urn:xmpp:ping", ALICE, 45);
    ASSERT_FALSE(ping.isNull());
    EXPECT_NE(ping["text"].asString().find("from=\"alice@vantri.test\" to=\"vantri.test\""), std::string::npos);
    EXPECT_FALSE(g_clientContext->xmpp.connection.stopped);
}

TEST_F(LoginTest, ADroppedSocketResumesTheSession)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    std::string sid = g_clientContext->account->sessionId;
    int logins = Fired(XMPP_EV_LOGIN_OK);
    size_t since = HeadlessClient::RecordCount();
    int dropped = 0;
    ASSERT_TRUE(server_.Drop(ALICE, &dropped));
    ASSERT_EQ(dropped, 1);
    std::string resume = "<<" + sid + ">>";
    ASSERT_FALSE(Seen("in", resume.c_str()).isNull());
    ASSERT_FALSE(Seen("out", "<<00>>").isNull());
    // The stream goes on: a notice sent now arrives.
    ASSERT_TRUE(NoticeArrives("resumed", since));
    EXPECT_EQ(Fired(XMPP_EV_LOGIN_OK), logins);   // no new authentication
    EXPECT_EQ(Fired(XMPP_EV_CONNECTION_END), 0);
    ASSERT_NE(g_clientContext->account->sessionId, nullptr);
    EXPECT_EQ(sid, g_clientContext->account->sessionId);
    EXPECT_EQ(g_clientContext->account->status, ACCOUNT_STATUS_ONLINE);
}

// Messages written while the line is being resumed wait for the resume: none
// goes out ahead of the resume request or into a line whose resume is still
// unanswered (the server would take it for a new stream and lose it).
TEST_F(LoginTest, MessagesQueuedDuringAResumeGoOutAfterIt)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    ASSERT_TRUE(server_.AnswerResumes({"silence"}));   // the first request stays unanswered
    ASSERT_TRUE(server_.Drop(ALICE));
    Json::Value silent = Seen("event", "resume silence");
    ASSERT_FALSE(silent.isNull());
    const int count = 3;
    for (int i = 0; i < count; i++) {
        std::string body = "held " + std::to_string(i);
        XMPPSendChatMessage(NULL, BOB, ALICE, body.c_str(), 0, 0);
    }
    ASSERT_FALSE(Seen("event", "resumed alice@vantri.test").isNull());
    for (int i = 0; i < count; i++) {
        std::string body = "<body>held " + std::to_string(i) + "</body>";
        EXPECT_FALSE(Seen("in", body.c_str(), ALICE).isNull()) << body;
    }
    // The unanswered line carried the resume request only.
    Json::Value onSilent;
    onSilent["dir"] = "in";
    onSilent["conn"] = silent["conn"];
    EXPECT_EQ(server_.Transcript(onSilent, mark_).size(), 1u);
}

// A line dropped in the middle of a stanza to this client: the resumed stream
// goes on with whole stanzas, and they arrive (the cut-off one is lost with
// the old line).
TEST_F(LoginTest, AStanzaCutOffByADropDoesNotSwallowTheResumedStream)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(server_.DropOnce(ALICE, "during_write"));
    ASSERT_TRUE(server_.Headline(ALICE, "cut off"));
    ASSERT_FALSE(Seen("event", "chaos during_write").isNull());
    ASSERT_FALSE(Seen("event", "resumed alice@vantri.test").isNull());
    EXPECT_TRUE(NoticeArrives("after the resume", since));
    EXPECT_EQ(Fired(XMPP_EV_CONNECTION_END), 0);
}

// A chat message the dropped line swallowed (the server read it and lost it
// with the line) goes out again after the resume: it reaches the peer, whose
// receipt and echo come back.
TEST_F(LoginTest, AMessageSwallowedByADropIsWrittenAgainAfterTheResume)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    HeadlessClient::OpenChatWindow(BOB);
    size_t since = HeadlessClient::RecordCount();
    ASSERT_TRUE(server_.DropOnce(ALICE, "before_read"));
    char id[CHAT_MESSAGE_ID_SIZE] = "";
    XMPPSendChatMessage(id, BOB, ALICE, "swallowed", 0, 0);
    ASSERT_FALSE(Seen("event", "chaos before_read").isNull());
    std::string sent = id;
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_MSGREACHED && r.Get("id") == sent; }, LOGIN_WAIT_MS,
        NULL, since));
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return IsMessageFrom(r, BOB) && r.Get("body") == "swallowed"; }, LOGIN_WAIT_MS,
        NULL, since));
}

// A chat message that arrives a second time (its sender wrote it again after
// a drop) is handed on once; the copy's receipt is answered again.
TEST_F(LoginTest, ACopyOfAChatMessageIsHandedOnOnceAndAnsweredAgain)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    size_t since = HeadlessClient::RecordCount();
    Json::Value send;
    send["op"] = "send";
    send["user"] = ALICE;
    const char* texts[] = {
        "<message type=\"chat\" id=\"DUP1\" from=\"bob@vantri.test\" to=\"alice@vantri.test\"><body>once</body></message>",
        "<message type=\"chat\" id=\"DUP1\" from=\"bob@vantri.test\" to=\"alice@vantri.test\"><body>once</body></message>",
        "<message type=\"chat\" id=\"DUP2\" from=\"bob@vantri.test\" to=\"alice@vantri.test\"><body>after</body></message>",
    };
    for (const char* text : texts) {
        send["text"] = text;
        ASSERT_TRUE(server_.Ok(send));
    }
    ASSERT_FALSE(Seen("in", "sendid=\"DUP1\"", ALICE).isNull());
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return IsMessageFrom(r, BOB) && r.Get("id") == "DUP2"; }, LOGIN_WAIT_MS, NULL,
        since));
    int copies = 0;
    std::vector<PostedRecord> records = HeadlessClient::Records();
    for (size_t i = since; i < records.size(); i++)
        copies += IsMessageFrom(records[i], BOB) && records[i].Get("id") == "DUP1";
    EXPECT_EQ(1, copies);
    // Only the copy was answered by the engine (the first is the chat window's).
    EXPECT_EQ(1u, server_.Transcript(OrgServerLink::Match("in", "sendid=\"DUP1\"", ALICE), mark_).size());
}

// A connection thread held in its last callback, as a slow machine may keep
// a thread on its way out.
struct HeldEnd {
    HANDLE reached;   // set once the thread is in the callback
    DWORD threadId;
};

int HoldConnectionEnd(void* userData, void*)
{
    HeldEnd* held = (HeldEnd*)userData;
    held->threadId = GetCurrentThreadId();
    SetEvent(held->reached);
    Sleep(5000);   // longer than a close waits for the thread; nothing waits on it
    return 0;
}

// A login while the last connection thread is still ending starts the next
// thread only once that one has gone: both at once would share the line.
TEST_F(LoginTest, ALoginWaitsForTheEndingConnectionThread)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    static HeldEnd held = {CreateEventW(NULL, TRUE, FALSE, NULL), 0};   // the callback may outlive a failure
    ASSERT_NE(held.reached, nullptr);
    ResetEvent(held.reached);
    XMPPSetCallback(HoldConnectionEnd, &held, XMPP_EV_CONNECTION_END);
    // The close waits up to 2 s for the thread, then leaves it held.
    g_clientContext->offlineByChoice = true;
    g_clientContext->xmpp.Disconnect();
    ASSERT_EQ(WaitForSingleObject(held.reached, LOGIN_WAIT_MS), WAIT_OBJECT_0);
    HANDLE ending = OpenThread(SYNCHRONIZE, FALSE, held.threadId);
    ASSERT_NE(ending, nullptr);
    EXPECT_TRUE(g_clientContext->xmpp.connection.stopped);

    g_clientContext->offlineByChoice = false;
    int rosters = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    EXPECT_EQ(WaitForSingleObject(ending, 0), WAIT_OBJECT_0);   // gone before the start
    CloseHandle(ending);
    HeadlessClient::RegisterCallbacks();
    EXPECT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, LOGIN_WAIT_MS, rosters + 1));
}

struct ResumeCase {
    const char* name;
    std::vector<const char*> answers;   // forced answers of the next resume requests
    bool resumed;                       // the session comes back
};

TEST_F(LoginTest, RefusedOrGarbledResumesCountAsFailedAttempts)
{
    g_reconnectLoopPauseMs = 600000;   // keep the 20-second loop out of this test
    g_xmppReconnectPauseMs = 200;      // the pause between the thread's own attempts
    const ResumeCase cases[] = {
        {"refused once, then resumed", {"01"}, true},
        {"garbled once, then resumed", {"garbage"}, true},
        {"refused four times", {"01", "01", "01", "01"}, false},
        {"garbled four times", {"garbage", "garbage", "garbage", "garbage"}, false},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        int since = server_.Mark();
        if (g_clientContext->xmpp.connection.stopped) {
            int rosters = HeadlessClient::EventCount(XMPP_EV_ROSTER_LOADED);
            ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
            ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, LOGIN_WAIT_MS, rosters + 1));
        }
        std::string resume = "<<" + std::string(g_clientContext->account->sessionId) + ">>";
        int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
        LONG reconnectThreads = ReconnectThreadsStarted();
        ASSERT_TRUE(server_.AnswerResumes(c.answers));
        ASSERT_TRUE(server_.Drop(ALICE));
        if (c.resumed) {
            ASSERT_FALSE(server_.Wait(OrgServerLink::Match("out", "<<00>>"), since, LOGIN_WAIT_MS / 1000).isNull());
            EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", resume.c_str()), since).size(), 2u);
            EXPECT_EQ(HeadlessClient::EventCount(XMPP_EV_CONNECTION_END), ends);
            // The status is set once the answer has been read.
            EXPECT_TRUE(
                PumpUntil([]() { return g_clientContext->account->status == ACCOUNT_STATUS_ONLINE; }, LOGIN_WAIT_MS));
        } else {
            ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, 40000, ends + 1));
            EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", resume.c_str()), since).size(), 4u);
            // The 20-second loop takes over once the thread has ended.
            EXPECT_TRUE(PumpUntil([&]() { return ReconnectThreadsStarted() >= reconnectThreads + 1; }, LOGIN_WAIT_MS));
            EXPECT_FALSE(g_clientContext->online);
            EXPECT_EQ(g_clientContext->account->sessionId, nullptr);
            EXPECT_EQ(g_clientContext->account->status, ACCOUNT_STATUS_OFFLINE);
        }
    }
}

std::vector<std::string> g_tips;
CRITICAL_SECTION* TipLock()
{
    static CRITICAL_SECTION lock;
    static bool ready = (InitializeCriticalSection(&lock), true);
    (void)ready;
    return &lock;
}
void RecordTip(const char* tip)
{
    EnterCriticalSection(TipLock());
    g_tips.push_back(HeadlessClient::Utf8(tip));
    LeaveCriticalSection(TipLock());
}
bool TipShown(const std::string& tip)
{
    EnterCriticalSection(TipLock());
    bool shown = false;
    for (const std::string& t : g_tips)
        shown = shown || t == tip;
    LeaveCriticalSection(TipLock());
    return shown;
}

// After the connection thread gave up, the reconnect loop restarts it: a new
// stream and authentication, and no directory requests (the stores are kept).
TEST_F(LoginTest, TheReconnectLoopLogsInAgainWithoutReloadingTheDirectory)
{
    g_reconnectLoopPauseMs = 500;
    g_xmppReconnectPauseMs = 200;
    g_connectionUiHooks.setTrayTip = RecordTip;
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    EXPECT_TRUE(g_clientContext->loggedInOnce);
    int since = server_.Mark();
    ASSERT_TRUE(server_.AnswerResumes({"01", "01", "01", "01"}));
    ASSERT_TRUE(server_.Drop(ALICE));
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, 40000, baseline_[XMPP_EV_CONNECTION_END] + 1));
    EXPECT_TRUE(TipShown("已离线"));
    // The loop's restart: a fresh stream and authentication.
    ASSERT_FALSE(server_.Wait(OrgServerLink::Match("event", "auth ok"), since, 30).isNull());
    // The logged-in tip is the last thing the login-accepted callback does.
    EXPECT_TRUE(PumpUntil([]() { return TipShown("alice@vantri.test已登录"); }, LOGIN_WAIT_MS));
    EXPECT_TRUE(g_clientContext->online);
    EXPECT_TRUE(g_clientContext->reconnecting);
    EXPECT_TRUE(TipShown("正在重新登录..."));
    EXPECT_TRUE(server_.Wait(OrgServerLink::Match("in", "disco#items"), since, 1).isNull());
    EXPECT_EQ(Fired(XMPP_EV_ROSTER_LOADED), 1);
    ASSERT_NE(g_clientContext->account->localAddress, nullptr);
    EXPECT_STREQ(g_clientContext->account->localAddress, "127.0.0.1");
    g_connectionUiHooks.setTrayTip = NULL;
}

TEST_F(LoginTest, ADropBeforeTheStreamHeaderReconnectsWithAFreshStream)
{
    int since = server_.Mark();
    Json::Value match;
    match["stanza"] = "stream";
    ASSERT_TRUE(server_.Fault(match, "drop"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    // Two stream headers from the client, no resume request.
    EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", "<stream:stream"), since).size(), 2u);
    EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", "<<"), since).size(), 0u);
}

TEST_F(LoginTest, ClosingWhileConnectingEndsTheThreadWithoutALogin)
{
    int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    g_clientContext->xmpp.Disconnect();
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, ends + 1));
    ASSERT_TRUE(XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, 10000));
    EXPECT_TRUE(NotSeen("in", "<digest>", 1));
    EXPECT_EQ(Fired(XMPP_EV_LOGIN_OK), 0);
    EXPECT_FALSE(g_clientContext->connThreadActive);
    EXPECT_EQ(Command("sessions")["sessions"].size(), 0u);
    // Nothing of the stream that never opened waits for the next one: its
    // header sent after the next header would stall that login.
    EXPECT_EQ(XMPPSendQueueCount(&g_clientContext->xmpp.connection), 0);
    EXPECT_TRUE(LoginAndWait(ALICE, "alice-pw"));
}

// Going offline writes the stream end; the server answers it and closes the
// line, which ends the connection thread: that close is not taken for a
// dropped line (no resume request, no new connection).
TEST_F(LoginTest, GoingOfflineEndsTheStreamWithoutReconnecting)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    int since = server_.Mark();
    ASSERT_TRUE(HeadlessClient::GoOffline(LOGIN_WAIT_MS));
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "</stream:stream>", ALICE), since, 5).isNull());
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("event", "disconnect clean"), since, 5).isNull());
    EXPECT_TRUE(NotSeen("in", "<<", 0.5));
    Json::Value newConnection;
    newConnection["dir"] = "event";
    newConnection["regex"] = "^connect ";
    EXPECT_EQ(server_.Transcript(newConnection, since).size(), 0u);
    EXPECT_EQ(Fired(XMPP_EV_CONNECTION_END), 1);
    EXPECT_EQ(g_clientContext->sessionId, nullptr);
}

// Offline chosen while a reconnect loop waits: the loop restarts nothing.
TEST_F(LoginTest, ChoosingOfflineStopsTheReconnectLoop)
{
    g_reconnectLoopPauseMs = 600000;   // the loop must end by the choice, not by its pause
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    ASSERT_TRUE(HeadlessClient::Logout(LOGIN_WAIT_MS));   // ended, but not by the user's choice
    int since = server_.Mark();
    LONG threads = ReconnectThreadsStarted();
    ASSERT_EQ(StartReconnectThread(), 0);                  // as the watchdog does
    // The loop has entered; its pause comes next.
    ASSERT_TRUE(PumpUntil([]() { return ReconnectLoopsRunning() > 0; }, LOGIN_WAIT_MS));
    g_clientContext->offlineByChoice = true;
    // The loop ends within its pause, restarting nothing (a restart would
    // have marked the connection running before the loop ended).
    ASSERT_TRUE(
        PumpUntil([]() { return ReconnectThreadsRunning() == 0 && ReconnectLoopsRunning() == 0; }, LOGIN_WAIT_MS));
    EXPECT_TRUE(g_clientContext->xmpp.connection.stopped);
    Json::Value newConnection;
    newConnection["dir"] = "event";
    newConnection["regex"] = "^connect ";
    EXPECT_EQ(server_.Transcript(newConnection, since).size(), 0u);
    EXPECT_EQ(ReconnectThreadsStarted(), threads + 1);   // and starts no further loop
}

// Quitting stops the connection thread at its next step. The quit flag also
// ends the send and dispatcher threads of this process, so this is a suite of
// its own: the test programs run each suite in a process of its own.
class LoginQuitTest : public LoginTest {};

TEST_F(LoginQuitTest, QuittingWhileConnectingEndsTheThreadWithoutALogin)
{
    int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);
    ASSERT_EQ(HeadlessClient::Login(ALICE, "alice-pw"), 0);
    QuitFlag = 1;
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, LOGIN_WAIT_MS, ends + 1));
    EXPECT_EQ(Fired(XMPP_EV_LOGIN_OK), 0);
    EXPECT_TRUE(NotSeen("in", "<digest>", 1));
    EXPECT_TRUE(g_clientContext->xmpp.connection.stopped);
}

}  // namespace
