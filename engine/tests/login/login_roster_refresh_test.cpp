// Adding a friend, end to end against the scripted server: the roster is
// refreshed and the user's state is announced again as it is, so a busy user
// stays busy for the peers, with the status text.
#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/own_presence.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "engine/tests/login/login_fixture.h"
#include "foundation/foundation.h"

TEST_F(LoginTest, AddingAFriendKeepsTheOwnStateAndItsText)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.Start(server_, BOB, "bob-pw"));
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    Account* account = g_clientContext->account;
    UserSettings own = {};
    UserSettings* settings = account->settings;
    if (settings == NULL)
        account->settings = &own;
    char* oldText = account->settings->statusText;
    account->settings->statusText = StrDup("开会 <十点>");
    // Busy, as the status menu makes it.
    account->status = ACCOUNT_STATUS_BUSY;
    XMPPSendOwnPresence();
    ASSERT_FALSE(Seen("out", "<show>dnd</show>", BOB).isNull());

    int since = server_.Mark();
    XMPPSetUserRoster("carol@vantri.test");
    // The refreshed roster's presence reaches the peer still busy, text and all.
    ASSERT_FALSE(server_.Wait(OrgServerLink::Match("in", "vt:iq:refreshrosterstate", ALICE), since, 20).isNull());
    Json::Value routed = server_.Wait(OrgServerLink::Match("out", "<show>dnd</show>", BOB), since, 20);
    ASSERT_FALSE(routed.isNull());
    EXPECT_NE(routed["text"].asString().find("<status>开会 &lt;十点&gt;</status>"), std::string::npos);
    EXPECT_TRUE(server_.Transcript(OrgServerLink::Match("in", "<priority>8</priority>", ALICE), since).empty());

    free(account->settings->statusText);
    account->settings->statusText = oldText;
    account->settings = settings;
    account->status = ACCOUNT_STATUS_ONLINE;
}
