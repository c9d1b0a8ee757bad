// The login-accepted callback of a reconnect: the main window is told (to send
// the requested status again and show the line in its captions) only once the
// client counts as online, so that what it shows reads the line as up.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <string>

#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/tests/core_test_support.h"
#include "foundation/foundation.h"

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

namespace {

// What the connect-failed hook was handed, and what the configuration's own
// text was then.
const char* g_serverHanded = NULL;
const char* g_configuredThen = NULL;
std::string g_serverText;

} // namespace

// The connect-failed message names the configured server. It is shown from
// the connection thread while the user may set another server in the
// settings dialog on the UI thread, which frees the old text: the hook gets a
// copy of its own, never the configuration's text.
TEST(Reconnect, AFailedConnectNamesTheServerFromACopy)
{
    ClientContext* context = CoreTestContext("alice@vantri.test", "alice-pw");
    bool wasLoggedIn = context->loggedInOnce;
    context->loggedInOnce = false; // the message is shown before the first login
    char* savedServer = g_clientConfig.defaultServer;
    g_clientConfig.defaultServer = StrDup("im.vantri.test");
    ConnectionUiHooks saved = g_connectionUiHooks;
    g_connectionUiHooks = ConnectionUiHooks();
    g_connectionUiHooks.showConnectFailed = [](const char* server, int) {
        g_serverHanded = server;
        g_configuredThen = g_clientConfig.defaultServer;
        g_serverText = server != NULL ? server : "(none)";
    };
    OnConnectFailed(NULL, NULL);
    g_connectionUiHooks = saved;
    EXPECT_EQ("im.vantri.test", g_serverText);
    EXPECT_NE(g_configuredThen, g_serverHanded) << "the hook got the configuration's own text";
    free(g_clientConfig.defaultServer);
    g_clientConfig.defaultServer = savedServer;
    context->loggedInOnce = wasLoggedIn;
}
