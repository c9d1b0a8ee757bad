// The login-accepted callback of a reconnect: the main window is told (to send
// the requested status again and show the line in its captions) only once the
// client counts as online, so that what it shows reads the line as up.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/tests/core_test_support.h"

namespace {

// What the client's online flag said when the main window was told; -1 while
// it was not told.
std::atomic<int> g_onlineWhenTold(-1);

} // namespace

TEST(Reconnect, TheMainWindowIsToldOnlyOnceTheClientIsOnline)
{
    ClientContext* context = CoreTestContext("alice@vantri.test", "alice-pw");
    context->online = false;
    context->reconnecting = false;
    bool wasLoggedIn = context->loggedInOnce;
    ConnectionUiHooks saved = g_connectionUiHooks;
    g_onlineWhenTold = -1;
    // The hook runs on the connection thread and posts to the window, whose
    // thread may read the flag at once: it must be set by then.
    g_connectionUiHooks.applyRequestedStatus = [](auto*) { g_onlineWhenTold = g_clientContext->online ? 1 : 0; };
    int mainWindowStandIn = 0; // only handed on, never used as a window
    OnConnected(&mainWindowStandIn, NULL);
    g_connectionUiHooks = saved;
    EXPECT_EQ(1, g_onlineWhenTold.load());
    EXPECT_TRUE(context->online);
    EXPECT_TRUE(context->loggedInOnce);
    context->online = false;
    context->loggedInOnce = wasLoggedIn;
}
