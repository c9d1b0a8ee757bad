// The fixture of the login tests (see login_fixture.h).
#include "engine/tests/login/login_fixture.h"

#include "engine/client_context.h"
#include "engine/xmpp_connection.h"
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
    mark_ = server_.Reset();
    records_ = HeadlessClient::RecordCount();
    for (int code = 0; code < 64; code++)
        baseline_[code] = HeadlessClient::EventCount(code);
}

void LoginTest::TearDown()
{
    if (g_clientContext != NULL && !g_clientContext->xmpp.connection.stopped)
        HeadlessClient::Logout(10000);
    XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, 10000);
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

Json::Value LoginTest::Command(const char* op)
{
    Json::Value command;
    command["op"] = op;
    return server_.Command(command);
}
