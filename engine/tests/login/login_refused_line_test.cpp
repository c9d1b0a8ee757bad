// A line that is accepted and closed at once, end to end against the
// scripted server: a relay on 127.0.0.1 that stands for a proxy in front of a
// server that is down. Each connection thread tries a few lines, spaced by
// its pause, and then leaves it to the reconnect loop; when the server is
// back, the line that works carries one stream start and nothing that the
// failed lines left behind.
#include <mutex>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/line_proxy.h"
#include "engine/tests/login/login_fixture.h"
#include "foundation/foundation.h"

namespace {

// The relay's acceptances counted at the end of each connection thread.
struct ThreadEnds {
    LineProxy* proxy;
    std::mutex lock;
    std::vector<int> accepted;
    size_t Count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return accepted.size();
    }
    int At(size_t i)
    {
        std::lock_guard<std::mutex> hold(lock);
        return accepted[i];
    }
};

int RecordThreadEnd(void* userData, void*)
{
    ThreadEnds* ends = (ThreadEnds*)userData;
    std::lock_guard<std::mutex> hold(ends->lock);
    ends->accepted.push_back(ends->proxy->Accepted());
    return 0;
}

// Relays again and gives the headless client its callbacks back, whatever
// happens in the test.
struct RestoreOnExit {
    LineProxy& proxy;
    ~RestoreOnExit()
    {
        proxy.Refuse(false);
        HeadlessClient::RegisterCallbacks();
    }
};

}  // namespace

TEST_F(LoginTest, ALineAcceptedAndClosedIsTriedFourTimesAThreadAndLeavesNothingBehind)
{
    const DWORD pause = 300;
    g_xmppReconnectPauseMs = pause;
    g_reconnectLoopPauseMs = 1000;
    LineProxy proxy;
    ASSERT_TRUE(proxy.Start(server_.xmppPort()));
    RestoreOnExit restore = {proxy};
    int serverPort = g_clientConfig.defaultPort;
    g_clientConfig.defaultPort = proxy.port();
    bool in = LoginAndWait(ALICE, "alice-pw");
    g_clientConfig.defaultPort = serverPort;
    ASSERT_TRUE(in);
    static ThreadEnds ends;   // the callback may outlive a failed test
    ends.proxy = &proxy;
    ends.accepted.clear();
    XMPPSetCallback(RecordThreadEnd, &ends, XMPP_EV_CONNECTION_END);
    int before = proxy.Accepted();

    proxy.Refuse(true);
    // The thread that lost its line, then the one the reconnect loop starts:
    // both end after their attempts (the bound only keeps a storm short).
    PumpUntil([&]() { return ends.Count() >= 2 || proxy.Accepted() - before > 40; }, TEST_WAIT_MS);
    ASSERT_GE(ends.Count(), 2u) << proxy.Accepted() - before << " lines tried without an end";
    EXPECT_EQ(ends.At(0) - before, 4) << "resumes of the lost session";
    EXPECT_EQ(ends.At(1) - ends.At(0), 4) << "new streams of the loop's restart";
    // Within a thread the attempts are the pause apart.
    std::vector<DWORD> at = proxy.AcceptedAt();
    for (int first : {before, ends.At(0)})
        for (int i = first + 1; i < first + 4 && i < (int)at.size(); i++)
            EXPECT_GE(at[i] - at[i - 1], pause - 50) << "line " << i;

    // The server is back: the loop's next restart logs in on the first line
    // that carries, with one stream start and no resume request.
    int since = server_.Mark();
    proxy.Refuse(false);
    Json::Value login = server_.Wait(OrgServerLink::Match("event", "auth ok alice"), since, 40);
    ASSERT_FALSE(login.isNull());
    int conn = login["conn"].asInt();
    auto onLine = [&](const char* text) {
        int count = 0;
        for (const Json::Value& entry : server_.Transcript(OrgServerLink::Match("in", text), since))
            count += entry["conn"].asInt() == conn ? 1 : 0;
        return count;
    };
    EXPECT_EQ(onLine("<stream:stream"), 1);
    EXPECT_EQ(onLine("<?xml"), 1);
    EXPECT_EQ(onLine("<<"), 0);
    EXPECT_EQ(onLine("jabber:iq:auth"), 2);   // the fields asked for once, then the answer
    EXPECT_TRUE(PumpUntil([]() { return g_clientContext->online.load(); }, LOGIN_WAIT_MS));
}
