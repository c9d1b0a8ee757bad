// A received presence: what it changes in the contact's record, the account
// and the room table, and what the trees, the panel and the online notice
// are told to show. Real contact store and room table; no windows.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "foundation/list.h"
#include "shell/inbound_presence.h"
#include "shell/tests/app/inbound_test_support.h"
#include "shell/tests/app/shell_test_support.h"
#include "shell/tree_defs.h"

namespace {

const char kCarol[] = "pcarol@vantri.test";
// This sender is never added to the roster, so reading its presence finds no contact.
const char kPresenceStranger[] = "px@elsewhere.test";
// The read copies this namespace into a record's mucNamespace. Without it InboundPresenceNoteRoom
// returns PRESENCE_ROOM_NONE, as the room test shows.
const char kMucUser[] = "http://jabber.org/protocol/muc#user";

// The context and roster are built once per suite, but each test logs in afresh and resets carol's
// state and flag, so cases cannot leak into one another.
class InboundPresences : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite. It adds carol with a wide name, which InboundTestAddUser stores
        // as GBK bytes.
        ShellTestContext();
        InboundTestAddUser(kCarol, L"李娜");
    }
    void SetUp() override
    {
        // Each test starts logged in as alice with the status online. Carol starts offline and
        // unseen (flag 0), which the notice and unavailable tests build on.
        InboundTestLogin();
        contact_ = RosterFindByJid(kCarol);
        ASSERT_NE(nullptr, contact_);
        contact_->state = ACCOUNT_STATUS_OFFLINE;
        contact_->flag = 0;
        // The online-notice setting is global. It is saved here and restored in TearDown because
        // the notice test changes it.
        savedSetting_ = g_clientConfig.popupOnlineNotify;
    }
    void TearDown() override
    {
        g_clientConfig.popupOnlineNotify = savedSetting_;
        // Releases what the last Read left, before logging out, so the next test starts with an
        // empty presence_ and no record.
        InboundPresenceClear(&presence_);
        PresenceRecordFree(record_);
        InboundTestLogout();
    }
    // Reads a presence of carol (or from) into presence_.
    void Read(PresenceRecord* record)
    {
        // Each Read releases the previous presence and record first, so tests can read repeatedly
        // in a loop. The fixture owns the record passed in. The ASSERT ends only this helper, not
        // the test.
        InboundPresenceClear(&presence_);
        PresenceRecordFree(record_);
        record_ = record;
        ASSERT_EQ(0, InboundPresenceRead(record_, &presence_));
    }
    // Points into the roster store and is not owned. presence_.contact is compared with it by
    // pointer.
    RosterContact* contact_ = nullptr;
    InboundPresence presence_ = {};
    PresenceRecord* record_ = nullptr;
    bool savedSetting_ = true;
};

// Each case is the type and show that carol sends, and the state and tree look they must give. For
// example, "dnd" gives BUSY with TREE_PRESENCE_ONLINE, while type "invisible" outranks show "away"
// and yields TREE_PRESENCE_OFFLINE.
TEST_F(InboundPresences, EachShowGivesTheContactItsStateAndTreeLook)
{
    const struct {
        const char* type;
        const char* show;
        int state, treeState, treePresence;
    } cases[] = {
        {nullptr, nullptr, ACCOUNT_STATUS_ONLINE, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE},
        {nullptr, "chat", ACCOUNT_STATUS_ONLINE, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE},
        {nullptr, "dnd", ACCOUNT_STATUS_BUSY, TREE_STATE_BUSY, TREE_PRESENCE_ONLINE},
        {nullptr, "away", ACCOUNT_STATUS_AWAY, TREE_STATE_AWAY, TREE_PRESENCE_ONLINE},
        {"invisible", "away", ACCOUNT_STATUS_INVISIBLE, TREE_STATE_INVISIBLE, TREE_PRESENCE_OFFLINE},
    };
    for (const auto& c : cases) {
        // Labels each case with "-" for a missing part, such as "-/dnd" or "invisible/away".
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + "/" + (c.show ? c.show : "-"));
        // The full jid still finds carol by its bare part, and the read stores "pc" separately as
        // her resource.
        PresenceRecord* record = InboundTestPresence("pcarol@vantri.test/pc", c.type, c.show, "at work");
        // InboundTestPresence fills only from, type, show and status, so the addresses are set
        // afterwards. The read copies them into the contact's public and LAN fields.
        record->clientAddr = StrDup("203.0.113.5");
        record->clientPort = 4100;
        record->localAddr = StrDup("10.1.2.3");
        record->localPort = 4200;
        Read(record);
        EXPECT_FALSE(presence_.own);
        EXPECT_FALSE(presence_.unavailable);
        EXPECT_EQ(contact_, presence_.contact);
        EXPECT_EQ(c.state, contact_->state);
        // After every available presence the flag is 1, marking carol as seen since the login,
        // which the online notice depends on.
        EXPECT_EQ(1, contact_->flag);
        EXPECT_STREQ("at work", contact_->statusText);
        EXPECT_STREQ("pc", contact_->resource);
        EXPECT_STREQ("203.0.113.5", contact_->publicAddr);
        EXPECT_EQ(4100, contact_->publicPort);
        EXPECT_STREQ("10.1.2.3", contact_->lanAddr);
        EXPECT_EQ(4200, contact_->lanPort);
        EXPECT_TRUE(presence_.setUserState);
        EXPECT_EQ(c.treeState, presence_.userState);
        EXPECT_EQ(c.treePresence, presence_.userPresence);
        // The own entry is shown again from the own state, with the button.
        EXPECT_TRUE(presence_.setOwnState);
        // ownState is ONLINE in every case because the account stays online from InboundTestLogin,
        // whatever carol sends.
        EXPECT_EQ(TREE_STATE_ONLINE, presence_.ownState);
        EXPECT_TRUE(presence_.refreshStatusButton);
        EXPECT_TRUE(presence_.updateCaption);
        EXPECT_TRUE(presence_.showStatusText);
        EXPECT_STREQ("at work", presence_.statusText);
    }
}

// The notice comes for a contact seen offline since the login that comes
// online again, not for the first presence after the login, nor for the
// server's login announcement, nor with the setting off.
TEST_F(InboundPresences, TheOnlineNoticeComesOnlyWhenAContactComesBack)
{
    // The expected notice is carol's jid followed by the GBK bytes of a space and the word, built
    // the same way the notice-text test checks it.
    const std::string notice = std::string(kCarol) + InboundTestGbk(L" 上线了");
    // Only the first case meets every condition: seen before, offline before, no login flag and
    // the setting on. Each other case changes one input, and the last starts from AWAY.
    const struct {
        bool seenBefore;
        int stateBefore;
        bool login, setting;
        bool notice;
    } cases[] = {
        {true, ACCOUNT_STATUS_OFFLINE, false, true, true}, {false, ACCOUNT_STATUS_OFFLINE, false, true, false},
        {true, ACCOUNT_STATUS_OFFLINE, true, true, false}, {true, ACCOUNT_STATUS_OFFLINE, false, false, false},
        {true, ACCOUNT_STATUS_AWAY, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seenBefore << c.stateBefore << c.login << c.setting);
        // Set per case because the previous iteration's read changed carol's flag and state.
        contact_->flag = c.seenBefore ? 1 : 0;
        contact_->state = c.stateBefore;
        g_clientConfig.popupOnlineNotify = c.setting;
        PresenceRecord* record = InboundTestPresence(kCarol, nullptr, nullptr, nullptr);
        // Marks the record as the server's announcement at login.
        record->login = c.login ? 1 : 0;
        Read(record);
        // When no notice is due, the expected value is nullptr, so the check passes only if
        // onlineNotice is null.
        EXPECT_STREQ(c.notice ? notice.c_str() : nullptr, presence_.onlineNotice);
    }
}

TEST_F(InboundPresences, UnavailableTakesAnyoneOfflineAndMarksAContactSeen)
{
    // Starting from BUSY shows that unavailable overrides whatever state came before.
    contact_->state = ACCOUNT_STATUS_BUSY;
    Read(InboundTestPresence("pcarol@vantri.test/pc", "unavailable", nullptr, "gone"));
    EXPECT_TRUE(presence_.unavailable);
    EXPECT_EQ(ACCOUNT_STATUS_OFFLINE, contact_->state);
    EXPECT_EQ(1, contact_->flag);
    EXPECT_TRUE(presence_.setUserState);
    EXPECT_EQ(TREE_STATE_OFFLINE, presence_.userState);
    EXPECT_EQ(TREE_PRESENCE_OFFLINE, presence_.userPresence);
    EXPECT_TRUE(presence_.updateCaption);
    // Unlike an available presence, unavailable shows no status text and leaves the own entry
    // alone.
    EXPECT_FALSE(presence_.showStatusText);
    EXPECT_FALSE(presence_.setOwnState);

    // A stranger gets no contact but still gets the offline tree state, unlike the available
    // stranger in AStrangersPresenceChangesNothing.
    Read(InboundTestPresence(kPresenceStranger, "unavailable", nullptr, nullptr));
    EXPECT_EQ(nullptr, presence_.contact);
    EXPECT_TRUE(presence_.setUserState);
    EXPECT_EQ(TREE_STATE_OFFLINE, presence_.userState);
}

// A subscription request or answer is no presence: whoever sends it, the
// contact keeps its state and nothing in the trees or windows changes.
TEST_F(InboundPresences, SubscriptionsChangeNoContactsState)
{
    const char* const types[] = {"subscribe", "subscribed", "unsubscribe", "unsubscribed"};
    const int before[] = {ACCOUNT_STATUS_OFFLINE, ACCOUNT_STATUS_AWAY};
    // Replaced by a known heap text, with the old one freed first, so the test can show that
    // subscription reads leave it untouched.
    free(contact_->statusText);
    contact_->statusText = StrDup("in a meeting");
    // Each type is tried from both offline and away, so an unchanged state cannot pass just
    // because it equals the one a read would set.
    for (const char* type : types) {
        for (int state : before) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(state));
            contact_->state = state;
            // Carol counts as seen, so a subscription taken for a presence coming from offline
            // could raise a notice; the null onlineNotice check rules that out.
            contact_->flag = 1;
            Read(InboundTestPresence("pcarol@vantri.test/pc", type, nullptr, "please add me"));
            EXPECT_TRUE(presence_.subscription);
            EXPECT_EQ(state, contact_->state);
            EXPECT_STREQ("in a meeting", contact_->statusText);
            EXPECT_FALSE(presence_.unavailable);
            EXPECT_FALSE(presence_.setUserState);
            EXPECT_FALSE(presence_.setOwnState);
            EXPECT_FALSE(presence_.refreshStatusButton);
            EXPECT_FALSE(presence_.updateCaption);
            EXPECT_FALSE(presence_.showStatusText);
            EXPECT_EQ(nullptr, presence_.onlineNotice);
        }
    }
    // A later real presence still counts.
    Read(InboundTestPresence("pcarol@vantri.test/pc", nullptr, "away", nullptr));
    // presence_ is cleared before each Read, so the subscription mark from the loop does not carry
    // over.
    EXPECT_FALSE(presence_.subscription);
    EXPECT_EQ(ACCOUNT_STATUS_AWAY, contact_->state);
}

TEST_F(InboundPresences, AStrangersPresenceChangesNothing)
{
    // An available presence from a stranger marks nothing, in contrast to the unavailable case
    // above.
    Read(InboundTestPresence(kPresenceStranger, nullptr, "away", "hi"));
    EXPECT_EQ(nullptr, presence_.contact);
    EXPECT_FALSE(presence_.setUserState);
    EXPECT_FALSE(presence_.setOwnState);
    EXPECT_FALSE(presence_.showStatusText);
    EXPECT_FALSE(presence_.updateCaption);
    EXPECT_EQ(nullptr, presence_.onlineNotice);
}

// The own entry of another resource shows the account's state (online while
// the account is offline); the account takes the public address.
TEST_F(InboundPresences, AnotherOwnResourceShowsTheOwnStateAndAddress)
{
    // Each case is the account status set for that iteration and the own tree state expected. Only
    // OFFLINE does not map to its like-named tree state.
    const struct {
        int status, treeState;
    } cases[] = {
        {ACCOUNT_STATUS_ONLINE, TREE_STATE_ONLINE},
        {ACCOUNT_STATUS_OFFLINE, TREE_STATE_ONLINE},
        {ACCOUNT_STATUS_BUSY, TREE_STATE_BUSY},
        {ACCOUNT_STATUS_INVISIBLE, TREE_STATE_INVISIBLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        g_clientContext->account->status = c.status;
        // Same bare jid as INBOUND_OWN_JID but with the resource "home" instead of "office". The
        // read therefore treats it as own and reports the bare jid.
        PresenceRecord* record = InboundTestPresence("alice@vantri.test/home", nullptr, nullptr, "elsewhere");
        record->clientAddr = StrDup("198.51.100.7");
        record->clientPort = 5222;
        Read(record);
        EXPECT_TRUE(presence_.own);
        EXPECT_STREQ("alice@vantri.test", presence_.jid);
        EXPECT_TRUE(presence_.setUserState);
        EXPECT_EQ(c.treeState, presence_.userState);
        EXPECT_TRUE(presence_.showStatusText);
        // The record's client address and port go to the account itself, not to a contact.
        EXPECT_STREQ("198.51.100.7", g_clientContext->account->publicAddress);
        EXPECT_EQ(5222, g_clientContext->account->publicPort);
    }
}

TEST_F(InboundPresences, AnUnreadableSenderIsRefused)
{
    // The sender is null. record_ is set directly rather than through Read, so TearDown still
    // frees it, and presence_.parts stays null after the refusal.
    record_ = InboundTestPresence(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ERR_INVALID_MESSAGE, InboundPresenceRead(record_, &presence_));
    EXPECT_EQ(nullptr, presence_.parts);
}

TEST_F(InboundPresences, ARoomIsAddedOnlyWithMembersAndAnnouncedWhenKnown)
{
    const char* room = "proom@conference.vantri.test";
    // The room must be absent at the start, so the ADDED result below comes from this test.
    ASSERT_EQ(nullptr, RoomFind(room));
    PresenceRecord* record = InboundTestPresence(room, nullptr, nullptr, nullptr);
    // NONE twice: first without the namespace, then with it but still without member items. The
    // table stays empty after both.
    EXPECT_EQ(PRESENCE_ROOM_NONE, InboundPresenceNoteRoom(record, room)) << "no namespace";
    record->mucNamespace = StrDup(kMucUser);
    EXPECT_EQ(PRESENCE_ROOM_NONE, InboundPresenceNoteRoom(record, room)) << "no member items";
    EXPECT_EQ(nullptr, RoomFind(room));

    // One member item and an item count of 1 now make the record qualify.
    record->members = ListAppend(NULL, RoomNewMemberItem(kCarol, "member", "participant"));
    record->itemCount = 1;
    record->roomName = StrDup("team");
    record->ownerJid = StrDup(kCarol);
    EXPECT_EQ(PRESENCE_ROOM_ADDED, InboundPresenceNoteRoom(record, room));
    RoomRecord* added = RoomFind(room);
    ASSERT_NE(nullptr, added);
    EXPECT_STREQ("team", added->roomName);
    EXPECT_STREQ(kCarol, added->ownerJid);
    // Adding moves the member list into the table's record and leaves the presence record's list
    // null.
    EXPECT_EQ(nullptr, record->members) << "the room table owns the members";
    ASSERT_NE(nullptr, added->members);
    EXPECT_STREQ(kCarol, ((RoomMemberItem*)added->members->value)->jid);

    // A second note for the room, now known, returns ANNOUNCED instead of adding it again,
    // although the record's member list is now empty.
    EXPECT_EQ(PRESENCE_ROOM_ANNOUNCED, InboundPresenceNoteRoom(record, room));
    // This record was never stored in record_, so it is freed here rather than in TearDown.
    PresenceRecordFree(record);
}

} // namespace
