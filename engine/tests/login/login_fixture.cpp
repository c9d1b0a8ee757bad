// The fixture of the login tests (see login_fixture.h).
#include "engine/tests/login/login_fixture.h"

#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/roster_store.h"
#include "engine/xmpp_connection.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"

namespace {

bool g_started = false;

}  // namespace

void LoginTest::SetUp()
{
    ASSERT_TRUE(server_.Open()) << server_.why();
    if (!g_started) {
        ASSERT_TRUE(HeadlessClient::Start(server_.xmppPort()));
        g_started = true;
    }
    // A test before this one in the same process may have gone offline,
    // changed the pauses or run the reconnect loop (which takes over the
    // login-accepted callback).
    HeadlessClient::RegisterCallbacks();
    g_clientContext->offlineByChoice = false;
    g_reconnectLoopPauseMs = RECONNECT_LOOP_PAUSE_MS;
    g_xmppReconnectPauseMs = XMPP_RECONNECT_PAUSE_MS;
    g_xmppQuietWaitMs = XMPP_QUIET_WAIT_MS;
    g_chatOutboxReceiptWaitMs = CHAT_OUTBOX_RECEIPT_WAIT_MS;
    g_chatOutboxPresenceGraceMs = CHAT_OUTBOX_PRESENCE_GRACE_MS;
    // Each test's login fills the contact stores as a client's first login
    // does: the process's stores start empty, not with what an earlier
    // test's login and changes left there (a friend added, which the server
    // has forgotten with its reset). The old records stay allocated, as
    // records of an earlier test may still point at them.
    RosterStoreInit(&MainRosterStore);
    RosterStoreInit(&DepartmentStore);
    mark_ = server_.Reset();
    records_ = HeadlessClient::RecordCount();
    for (int code = 0; code < 64; code++)
        baseline_[code] = HeadlessClient::EventCount(code);
}

void LoginTest::TearDown()
{
    // The thread must be gone: the next test's login would otherwise start
    // another beside it.
    EXPECT_TRUE(HeadlessClient::GoOffline(LOGIN_WAIT_MS));
    // Offline by choice ends every reconnect loop; none may run on into the
    // next test of this process.
    EXPECT_TRUE(
        PumpUntil([]() { return ReconnectThreadsRunning() == 0 && ReconnectLoopsRunning() == 0; }, LOGIN_WAIT_MS));
}

bool IsMessageFrom(const PostedRecord& r, const char* from)
{
    return r.message == WM_IM_MESSAGE && r.Get("from") == from;
}

bool LoginTest::LoginAndWait(const char* jid, const char* password)
{
    if (HeadlessClient::Login(jid, password) != 0)
        return false;
    return HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, LOGIN_WAIT_MS, baseline_[XMPP_EV_ROSTER_LOADED] + 1);
}

int LoginTest::Fired(int code) const
{
    return HeadlessClient::EventCount(code) - (code < 64 ? baseline_[code] : 0);
}

Json::Value LoginTest::Seen(const char* dir, const char* contains, const char* user, double seconds)
{
    return server_.Wait(OrgServerLink::Match(dir, contains, user), mark_, seconds);
}

bool LoginTest::NotSeen(const char* dir, const char* contains, double seconds, const char* user)
{
    return server_.Wait(OrgServerLink::Match(dir, contains, user), mark_, seconds).isNull();
}

bool LoginTest::NoticeArrives(const std::string& body, size_t since)
{
    return server_.Headline(ALICE, body) &&
           HeadlessClient::WaitRecord(
               [&](const PostedRecord& r) { return r.message == WM_IM_HEADLINE && r.Get("body") == body; },
               LOGIN_WAIT_MS, NULL, since);
}

Json::Value LoginTest::Command(const char* op)
{
    Json::Value command;
    command["op"] = op;
    return server_.Command(command);
}
