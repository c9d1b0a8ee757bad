// The own state as the status menu and the reconnection change it, without
// windows: what each choice leaves in the Account and the client state, and
// the presence that reaches a real 127.0.0.1 peer.
#include <gtest/gtest.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/own_status.h"
#include "engine/tests/stanza_test_support.h"

namespace {

class OwnStatus : public WireTest {
protected:
    void TearDown() override
    {
        WireTest::TearDown();
        context_->requestedStatus = 0;
        context_->offlineByChoice = false;
        context_->xmpp.connection.connected = false;
    }
};

const char* const kNothing = "";

TEST_F(OwnStatus, AChoiceIsKeptAnnouncedOrWaitsForTheLine)
{
    struct Case {
        int current;
        int chosen;
        int reason;
        OwnStatusStep step;
        int after;         // the Account's state afterwards
        const char* sent;  // what reaches the peer
    } cases[] = {
        {ACCOUNT_STATUS_ONLINE, ACCOUNT_STATUS_BUSY, 0, OWN_STATUS_ANNOUNCED, ACCOUNT_STATUS_BUSY,
         "<presence><show>dnd</show></presence>"},
        {ACCOUNT_STATUS_BUSY, ACCOUNT_STATUS_BUSY, 0, OWN_STATUS_KEPT, ACCOUNT_STATUS_BUSY, kNothing},
        {ACCOUNT_STATUS_INVISIBLE, ACCOUNT_STATUS_INVISIBLE, 0, OWN_STATUS_KEPT, ACCOUNT_STATUS_INVISIBLE, kNothing},
        {ACCOUNT_STATUS_ONLINE, ACCOUNT_STATUS_ONLINE, 0, OWN_STATUS_KEPT, ACCOUNT_STATUS_ONLINE, kNothing},
        {ACCOUNT_STATUS_BUSY, ACCOUNT_STATUS_INVISIBLE, 0, OWN_STATUS_ANNOUNCED, ACCOUNT_STATUS_INVISIBLE,
         "<presence type=\"invisible\"></presence>"},
        {ACCOUNT_STATUS_INVISIBLE, ACCOUNT_STATUS_ONLINE, 0, OWN_STATUS_ANNOUNCED, ACCOUNT_STATUS_ONLINE,
         "<presence></presence>"},
        // Away again with another reply: announced again.
        {ACCOUNT_STATUS_AWAY, ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY2, OWN_STATUS_ANNOUNCED, ACCOUNT_STATUS_AWAY,
         "<presence><show>away</show></presence>"},
        // Offline: nothing goes out, the state waits for the line.
        {ACCOUNT_STATUS_OFFLINE, ACCOUNT_STATUS_INVISIBLE, 0, OWN_STATUS_NEEDS_LINE, ACCOUNT_STATUS_OFFLINE,
         kNothing},
        {ACCOUNT_STATUS_OFFLINE, ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY3, OWN_STATUS_NEEDS_LINE,
         ACCOUNT_STATUS_OFFLINE, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.chosen));
        context_->account->status = c.current;
        context_->account->awayReason = AWAY_REASON_REPLY1;
        OwnStatusStep step = OWN_STATUS_KEPT;
        std::string sent = wire_.Sent([&] { step = OwnStatusChoose(context_, c.chosen, c.reason); });
        EXPECT_EQ(c.step, step);
        EXPECT_EQ(c.after, (int)context_->account->status);
        EXPECT_EQ(c.chosen, (int)context_->requestedStatus);
        EXPECT_EQ(c.chosen == ACCOUNT_STATUS_AWAY ? c.reason : AWAY_REASON_REPLY1, context_->account->awayReason);
        EXPECT_EQ(c.sent, sent);
    }
}

TEST_F(OwnStatus, GoingOfflineSendsTheOfflinePresenceOnce)
{
    context_->account->status = ACCOUNT_STATUS_BUSY;
    bool close = false;
    EXPECT_EQ("<presence type=\"unavailable\"></presence>",
              wire_.Sent([&] { close = OwnStatusGoOffline(context_); }));
    EXPECT_TRUE(close);
    EXPECT_EQ(ACCOUNT_STATUS_OFFLINE, (int)context_->account->status);
    EXPECT_TRUE(context_->offlineByChoice);
    // Offline already: nothing more, no line to close.
    EXPECT_EQ(kNothing, wire_.Sent([&] { close = OwnStatusGoOffline(context_); }));
    EXPECT_FALSE(close);
}

TEST_F(OwnStatus, AReconnectionBringsBackTheRequestedState)
{
    struct Case {
        int requested;
        bool lineUp;  // the line is still up when the main window applies it
        int after;
        const char* sent;
    } cases[] = {
        {ACCOUNT_STATUS_BUSY, true, ACCOUNT_STATUS_BUSY, "<presence><show>dnd</show></presence>"},
        {ACCOUNT_STATUS_INVISIBLE, true, ACCOUNT_STATUS_INVISIBLE, "<presence type=\"invisible\"></presence>"},
        {ACCOUNT_STATUS_AWAY, true, ACCOUNT_STATUS_AWAY, "<presence><show>away</show></presence>"},
        {ACCOUNT_STATUS_ONLINE, true, ACCOUNT_STATUS_ONLINE, "<presence></presence>"},
        // No login accepted yet, or no state: online.
        {0, true, ACCOUNT_STATUS_ONLINE, "<presence></presence>"},
        {9, true, ACCOUNT_STATUS_ONLINE, "<presence></presence>"},
        // The line dropped again before the main window got to it: the
        // offline state stays and nothing is sent (it would say busy while
        // offline, and a later choice would not bring the line back).
        {ACCOUNT_STATUS_BUSY, false, ACCOUNT_STATUS_OFFLINE, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + (c.lineUp ? " up" : " down"));
        context_->account->status = ACCOUNT_STATUS_OFFLINE;
        context_->requestedStatus = c.requested;
        context_->xmpp.connection.connected = c.lineUp;
        context_->offlineByChoice = true;
        int state = 0;
        std::string sent = wire_.Sent([&] { state = OwnStatusRestore(context_); });
        EXPECT_EQ(c.after, state);
        EXPECT_EQ(c.after, (int)context_->account->status);
        EXPECT_EQ(c.sent, sent);
        // The logged-in tip clears the offline choice only when the state came back.
        EXPECT_EQ(!c.lineUp, (bool)context_->offlineByChoice);
    }
}

} // namespace
