// Lines that die without a word and messages that do not arrive, end to end
// against the scripted server: a silent line (a relay on 127.0.0.1 that
// swallows everything) is noticed within its bound, the client goes offline
// and comes back, and what was written into the silence arrives once; after a
// new login what waited goes out only after the login, in its order; an error
// answer to a message is a failed delivery, not a message; an answer the
// peer's engine gives up on is reported in its chat window; a message that
// waited on the server shows when it was sent.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/line_proxy.h"
#include "engine/tests/login/login_fixture.h"
#include "foundation/foundation.h"
#include "tests/support/test_files.h"

namespace {

bool IsMessageWithBody(const PostedRecord& r, const char* from, const std::string& body)
{
    return IsMessageFrom(r, from) && r.Get("body") == body;
}

int CountRecords(const std::function<bool(const PostedRecord&)>& test, size_t since)
{
    int count = 0;
    std::vector<PostedRecord> records = HeadlessClient::Records();
    for (size_t i = since; i < records.size(); i++)
        count += test(records[i]) ? 1 : 0;
    return count;
}

// The relay stops swallowing whatever happens in a test.
struct HealOnExit {
    LineProxy& proxy;
    ~HealOnExit() { proxy.Heal(); }
};

// The line goes silent (every line through the relay, new ones too): within
// the bound the client takes it for dropped and tries new lines; those stay
// silent, so the connection ends and the client shows itself offline. The
// line comes back: the reconnect loop logs in again, and the message written
// into the silence reaches the peer once, with its receipt and echo.
TEST_F(LoginTest, ASilentLineIsNoticedWithinItsBoundShownOfflineAndBack)
{
    g_xmppQuietWaitMs = 500;
    const DWORD bound = 4 * g_xmppQuietWaitMs;   // XMPP_SILENT_LINE_BOUND_MS at this quiet wait
    g_xmppReconnectPauseMs = 100;
    g_reconnectLoopPauseMs = 300;
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    LineProxy proxy;
    ASSERT_TRUE(proxy.Start(server_.xmppPort()));
    HealOnExit heal = {proxy};
    int serverPort = g_clientConfig.defaultPort;
    g_clientConfig.defaultPort = proxy.port();
    bool in = LoginAndWait(ALICE, "alice-pw");
    g_clientConfig.defaultPort = serverPort;
    ASSERT_TRUE(in);
    HeadlessClient::OpenChatWindow(BOB);
    // Bob's state has come: he counts as available.
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return r.message == WM_IM_PRESENCE && r.Get("from").rfind(BOB, 0) == 0; },
        LOGIN_WAIT_MS, NULL, records_));
    int lines = proxy.Accepted();
    int ends = HeadlessClient::EventCount(XMPP_EV_CONNECTION_END);

    proxy.Silence(true);
    DWORD silentAt = GetTickCount();
    char id[CHAT_MESSAGE_ID_SIZE] = "";
    XMPPSendChatMessage(id, BOB, ALICE, "into the silence", 0, 0);
    ASSERT_NE(id[0], '\0');

    // Noticed: the next line is tried within the bound (a second of slack
    // for a busy machine).
    ASSERT_TRUE(PumpUntil([&]() { return proxy.Accepted() > lines; }, 5 * bound));
    EXPECT_LE(proxy.LastAcceptedAt() - silentAt, bound + 1000);
    // The new lines are silent too: offline.
    ASSERT_TRUE(HeadlessClient::WaitEvent(XMPP_EV_CONNECTION_END, 40000, ends + 1));
    EXPECT_FALSE(g_clientContext->online);
    EXPECT_EQ(g_clientContext->account->status, ACCOUNT_STATUS_OFFLINE);

    // Back: the reconnect loop's login on a line that carries again.
    int since = server_.Mark();
    proxy.Heal();
    ASSERT_FALSE(server_.Wait(OrgServerLink::Match("event", "auth ok alice"), since, 40).isNull());
    EXPECT_TRUE(PumpUntil([]() { return g_clientContext->online.load(); }, LOGIN_WAIT_MS));
    // Nothing lost: the message reaches bob (his receipt and echo come back), once.
    std::string sent = id;
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_MSGREACHED && r.Get("id") == sent; }, 40000, NULL,
        records_));
    EXPECT_TRUE(
        HeadlessClient::WaitRecord([](const PostedRecord& r) { return IsMessageWithBody(r, BOB, "into the silence"); },
                                   LOGIN_WAIT_MS, NULL, records_));
    EXPECT_EQ(
        1, CountRecords([](const PostedRecord& r) { return IsMessageWithBody(r, BOB, "into the silence"); }, records_));
}

// A line that goes quiet but answers the ping is alive: no new line is tried.
TEST_F(LoginTest, AQuietLineThatAnswersItsPingStaysUp)
{
    g_xmppQuietWaitMs = 250;
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    int since = server_.Mark();
    // Four pings answered: eight quiet waits, twice the bound.
    for (int i = 0; i < 4; i++) {
        Json::Value ping = server_.Wait(OrgServerLink::Match("in", "urn:xmpp:ping", ALICE), since, 20);
        ASSERT_FALSE(ping.isNull()) << i;
        since = ping["seq"].asInt() + 1;
    }
    Json::Value newLine;
    newLine["dir"] = "event";
    newLine["regex"] = "^connect ";
    EXPECT_EQ(server_.Transcript(newLine, mark_).size(), 1u);
    EXPECT_EQ(Fired(XMPP_EV_CONNECTION_END), 0);
}

// After the session could not be resumed, the reconnect loop's new stream
// logs in first: what was queued while the line was down (chat messages, a
// receipt, a presence) goes out only after the authentication, in the order
// it was queued.
TEST_F(LoginTest, AfterANewLoginWhatWaitedGoesOutAfterTheLoginInItsOrder)
{
    g_reconnectLoopPauseMs = 500;
    g_xmppReconnectPauseMs = 200;
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    // The first resume waits for its answer meanwhile.
    ASSERT_TRUE(server_.AnswerResumes({"silence", "01", "01", "01"}));
    int since = server_.Mark();
    ASSERT_TRUE(server_.Drop(ALICE));
    // While the connection thread tries to resume, the user goes on.
    ASSERT_FALSE(server_.Wait(OrgServerLink::Match("in", "<<"), since, 20).isNull());
    XMPPSendChatMessage(NULL, BOB, ALICE, "waited 1", 0, 0);
    XMPPSendMessageReached("R42", BOB, ALICE);
    XMPPSendChatMessage(NULL, BOB, ALICE, "waited 2", 0, 0);
    XMPPSendPresence(NULL, NULL, "away");
    Json::Value login = server_.Wait(OrgServerLink::Match("event", "auth ok alice"), since, 40);
    ASSERT_FALSE(login.isNull());
    const char* order[] = {"<body>waited 1</body>", "sendid=\"R42\"", "<body>waited 2</body>", "<show>away</show>"};
    int previous = login["seq"].asInt();
    for (const char* text : order) {
        Json::Value entry = server_.Wait(OrgServerLink::Match("in", text, ALICE), mark_, 20);
        ASSERT_FALSE(entry.isNull()) << text;
        EXPECT_GT(entry["seq"].asInt(), previous) << text << " went out before the login or out of order";
        EXPECT_EQ(entry["conn"], login["conn"]) << text;
        previous = entry["seq"].asInt();
        EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", text, ALICE), mark_).size(), 1u) << text;
    }
}

// The server answers a chat message with an error: no message from the peer
// is shown, nothing is receipted; the chat window is told that it was not
// delivered, the outbox keeps it, and it goes out again once the peer's next
// presence comes.
TEST_F(LoginTest, AnErrorAnswerIsAFailedDeliveryNotAMessage)
{
    g_chatOutboxPresenceGraceMs = 0;   // the next presence may follow the refusal at once
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    HeadlessClient::OpenChatWindow(BOB);
    ASSERT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return r.message == WM_IM_PRESENCE && r.Get("from").rfind(BOB, 0) == 0; },
        LOGIN_WAIT_MS, NULL, records_));
    Json::Value match;
    match["stanza"] = "message";
    match["contains"] = "refused first";
    ASSERT_TRUE(server_.Fault(match, "unavailable"));
    char id[CHAT_MESSAGE_ID_SIZE] = "";
    XMPPSendChatMessage(id, BOB, ALICE, "refused first 你好", 0, 0);
    std::string sent = id;
    PostedRecord notice;
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return r.message == WM_IM_MSGFAILED; },
                                           LOGIN_WAIT_MS, &notice, records_));
    EXPECT_EQ(notice.Get("id"), sent);
    EXPECT_EQ(notice.Get("peer"), BOB);
    EXPECT_EQ(notice.Get("body"), "refused first 你好");
    EXPECT_EQ(notice.Get("condition"), "service-unavailable (503)");
    EXPECT_EQ(notice.number["kept"], 1);
    // Not a message: nothing posted as one, no receipt for it.
    EXPECT_EQ(0, CountRecords(
                     [&](const PostedRecord& r) {
                         return r.message == WM_IM_MESSAGE && (r.Get("id") == sent || r.Get("type") == "error");
                     },
                     records_));
    std::string receipt = "sendid=\"" + sent + "\"";
    EXPECT_TRUE(NotSeen("in", receipt.c_str(), 1, ALICE));
    // Bob comes back online: the message goes out again and arrives.
    XMPPSendChatMessage(NULL, BOB, ALICE, "!presence chat", 0, 0);
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [&](const PostedRecord& r) { return r.message == WM_IM_MSGREACHED && r.Get("id") == sent; }, LOGIN_WAIT_MS,
        NULL, records_));
    EXPECT_TRUE(HeadlessClient::WaitRecord(
        [](const PostedRecord& r) { return IsMessageWithBody(r, BOB, "refused first 你好"); }, LOGIN_WAIT_MS, NULL,
        records_));
}

// The peer program answers in its chat window: when the server swallows
// every copy of its answer, its engine gives up on it after its last write
// and tells that window, which the peer's received-log records (the soak
// counts a lost answer without that record as vanished untold).
TEST_F(LoginTest, APeerAnswerThatNeverArrivesIsGivenUpWithANotice)
{
    char logPath[MAX_PATH];
    GetFullPathNameA("login_peer_given_up.txt", MAX_PATH, logPath, NULL);
    DeleteFileA(logPath);
    SetEnvironmentVariableA(PEER_RECEIPT_WAIT_VARIABLE, "300");
    Json::Value match;
    match["stanza"] = "message";
    match["user"] = BOB;
    match["contains"] = "<body>never answered</body>";
    ASSERT_TRUE(server_.Fault(match, "silence", CHAT_OUTBOX_MAX_WRITES));
    PeerProcess peer;
    std::string extra = std::string("\"") + logPath + "\"";
    bool started = peer.Start(server_, BOB, "bob-pw", extra.c_str());
    SetEnvironmentVariableA(PEER_RECEIPT_WAIT_VARIABLE, NULL);
    ASSERT_TRUE(started);
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    HeadlessClient::OpenChatWindow(BOB);
    XMPPSendChatMessage(NULL, BOB, ALICE, "never answered", 0, 0);
    const std::string givenUp = std::string(PEER_GIVEN_UP_PREFIX) + "never answered";
    EXPECT_TRUE(PumpUntil([&]() { return ReadTestFile(logPath).find(givenUp) != std::string::npos; }, LOGIN_WAIT_MS))
        << ReadTestFile(logPath);
    // Every write of the answer was swallowed: it never reached this client.
    EXPECT_EQ(server_.Transcript(OrgServerLink::Match("in", "<body>never answered</body>", BOB), mark_).size(),
              (size_t)CHAT_OUTBOX_MAX_WRITES);
    EXPECT_EQ(0, CountRecords([](const PostedRecord& r) { return IsMessageWithBody(r, BOB, "never answered"); },
                              records_));
    peer.Stop();
    DeleteFileA(logPath);
}

// A message the server kept while this client was away shows when it was
// sent (the server's delay stamp), not when it arrived.
TEST_F(LoginTest, AMessageThatWaitedCarriesItsSendingTime)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    Json::Value send;
    send["op"] = "send";
    send["user"] = ALICE;
    send["text"] = "<message type=\"chat\" id=\"OFF1\" from=\"bob@vantri.test\" to=\"alice@vantri.test\">"
                   "<body>stored</body><delay xmlns=\"urn:xmpp:delay\" from=\"vantri.test\" "
                   "stamp=\"2024-03-05T08:09:10Z\">Offline Storage</delay></message>";
    ASSERT_TRUE(server_.Ok(send));
    PostedRecord stored;
    ASSERT_TRUE(HeadlessClient::WaitRecord([](const PostedRecord& r) { return IsMessageWithBody(r, BOB, "stored"); },
                                           LOGIN_WAIT_MS, &stored, records_));
    EXPECT_EQ(stored.number["sent"], 1709626150);
}

}  // namespace
