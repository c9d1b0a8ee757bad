// A session resumed after a dropped line, end to end against the scripted
// server: the server keeps the session with the presence it last had, so the
// user's chosen state (busy here) stays the client's state too, and a later
// choice of online goes out to the peers.
#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/own_status.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/login_fixture.h"

TEST_F(LoginTest, AResumedSessionKeepsTheChosenState)
{
    ASSERT_TRUE(LoginAndWait(ALICE, "alice-pw"));
    ClientContext* context = g_clientContext;
    context->account->status = ACCOUNT_STATUS_ONLINE; // as the main window's login leaves it
    ASSERT_EQ(OWN_STATUS_ANNOUNCED, OwnStatusChoose(context, ACCOUNT_STATUS_BUSY, 0));
    ASSERT_FALSE(Seen("in", "<show>dnd</show>", ALICE).isNull());

    // The line drops; the connection thread resumes the session on a new one.
    std::string resume = "<<" + std::string(context->account->sessionId) + ">>";
    size_t records = HeadlessClient::RecordCount();
    int dropped = 0;
    ASSERT_TRUE(server_.Drop(ALICE, &dropped));
    ASSERT_EQ(1, dropped);
    ASSERT_FALSE(Seen("in", resume.c_str()).isNull());
    ASSERT_FALSE(Seen("event", "resumed alice@vantri.test").isNull());
    // A notice that comes after the resume answer: the client has handled
    // the answer by the time it arrives.
    int since = server_.Mark();
    ASSERT_TRUE(NoticeArrives("after the resume", records));
    EXPECT_EQ(0, Fired(XMPP_EV_CONNECTION_END));

    // Still busy, as the server still announces the user.
    EXPECT_EQ(ACCOUNT_STATUS_BUSY, context->account->status);
    // Online chosen now is a change, and its presence goes out.
    EXPECT_EQ(OWN_STATUS_ANNOUNCED, OwnStatusChoose(context, ACCOUNT_STATUS_ONLINE, 0));
    Json::Value presence = server_.Wait(OrgServerLink::Match("in", "<presence", ALICE), since, 20);
    ASSERT_FALSE(presence.isNull());
    EXPECT_EQ(std::string::npos, presence["text"].asString().find("<show>")) << presence["text"].asString();
    context->requestedStatus = 0;
}
