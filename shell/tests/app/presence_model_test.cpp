// The own presence's plain parts: what each status-menu command chooses, the
// presence stanza of each state, the own tree entry's look, the button label.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/account.h"
#include "engine/jid.h"
#include "engine/own_presence.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/main_presence.h"
#include "shell/online_notice.h"
#include "shell/tests/app/inbound_test_support.h"
#include "shell/tree_defs.h"

namespace {

// Each command is checked for its state, away reason and label. The label is checked again through
// StatusLabelFor, so the four away commands with reasons 10 to 13 must share one label.
TEST(PresenceModel, StatusMenuCommandsChooseTheirState)
{
    const struct {
        UINT command;
        int state;
        int awayReason;
        const wchar_t* label;
    } cases[] = {
        {ID_STATUS_ONLINE, ACCOUNT_STATUS_ONLINE, 0, L"在线"},
        {ID_STATUS_BUSY, ACCOUNT_STATUS_BUSY, 0, L"忙碌"},
        {ID_STATUS_AWAY_NOT_HERE, ACCOUNT_STATUS_AWAY, 10, L"离开"},
        {ID_STATUS_AWAY_WORKING, ACCOUNT_STATUS_AWAY, 11, L"离开"},
        {ID_STATUS_AWAY_LUNCH, ACCOUNT_STATUS_AWAY, 12, L"离开"},
        {ID_STATUS_AWAY_NO_REPLY, ACCOUNT_STATUS_AWAY, 13, L"离开"},
        {ID_STATUS_INVISIBLE, ACCOUNT_STATUS_INVISIBLE, 0, L"隐身"},
        {ID_STATUS_OFFLINE, ACCOUNT_STATUS_OFFLINE, 0, L"离线"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const StatusChoice* choice = StatusChoiceFor(c.command);
        ASSERT_NE(nullptr, choice);
        EXPECT_EQ(c.state, choice->state);
        EXPECT_EQ(c.awayReason, choice->awayReason);
        EXPECT_STREQ(c.label, choice->label);
        EXPECT_STREQ(c.label, StatusLabelFor(c.state));
    }
    // Exit, settings and ids around the range are no state.
    for (UINT other : {0u, 32778u, 32787u, 32797u})
        EXPECT_EQ(nullptr, StatusChoiceFor(other)) << other;
    // States outside the known set, such as 0 and 99, fall back to the online label.
    EXPECT_STREQ(L"在线", StatusLabelFor(0));
    EXPECT_STREQ(L"在线", StatusLabelFor(99));
}

// Each state must give its stanza type and show and its tree look. The last case, state 0, falls
// back to online, with neither type nor show.
TEST(PresenceModel, EachStateHasItsStanzaAndTreeLook)
{
    const struct {
        int state;
        const char* type;
        const char* show;
        int treeState;
        int presence;
    } cases[] = {
        {ACCOUNT_STATUS_OFFLINE, "unavailable", NULL, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE},
        {ACCOUNT_STATUS_ONLINE, NULL, NULL, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE},
        {ACCOUNT_STATUS_INVISIBLE, "invisible", NULL, TREE_STATE_INVISIBLE, TREE_PRESENCE_OFFLINE},
        {ACCOUNT_STATUS_BUSY, NULL, "dnd", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE},
        {ACCOUNT_STATUS_AWAY, NULL, "away", TREE_STATE_AWAY, TREE_PRESENCE_ONLINE},
        {0, NULL, NULL, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Both start as "x", so a call that left them untouched would fail. A null is compared as
        // "(none)" because a std::string cannot be built from null.
        const char* type = "x";
        const char* show = "x";
        OwnPresenceOf(c.state, &type, &show);
        EXPECT_EQ(std::string(c.type ? c.type : "(none)"), std::string(type ? type : "(none)"));
        EXPECT_EQ(std::string(c.show ? c.show : "(none)"), std::string(show ? show : "(none)"));
        int treeState = 0, presence = 0;
        OwnTreeLookFor(c.state, &treeState, &presence);
        EXPECT_EQ(c.treeState, treeState);
        EXPECT_EQ(c.presence, presence);
    }
}

// The online notice comes only for a contact that was shown offline and is
// online now, seen since the login, without the login flag, with the
// setting on; a status text change of a contact already online brings none.
TEST(OnlineNotice, OnlyAContactComingBackOnline)
{
    // Short names keep each case of the table on one line.
    const int OFF = ACCOUNT_STATUS_OFFLINE, ON = ACCOUNT_STATUS_ONLINE, INV = ACCOUNT_STATUS_INVISIBLE,
              BUSY = ACCOUNT_STATUS_BUSY, AWAY = ACCOUNT_STATUS_AWAY;
    // Only OFFLINE or INVISIBLE count as shown offline before, and only ONLINE counts as online
    // now. So busy or away after offline gives no notice, and nor does online to online.
    const struct {
        const char* name;
        int before;
        bool seen;
        int now;
        bool login;
        bool setting;
        bool due;
    } cases[] = {
        {"offline to online", OFF, true, ON, false, true, true},
        {"invisible to online", INV, true, ON, false, true, true},
        {"online, new status text", ON, true, ON, false, true, false},
        {"busy to online", BUSY, true, ON, false, true, false},
        {"away to online", AWAY, true, ON, false, true, false},
        {"offline to busy", OFF, true, BUSY, false, true, false},
        {"offline to away", OFF, true, AWAY, false, true, false},
        {"first presence after the login", OFF, false, ON, false, true, false},
        {"the server's login announcement", OFF, true, ON, true, true, false},
        {"setting off", OFF, true, ON, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inputs are passed in the order before, seen, now, login flag, setting.
        EXPECT_EQ(c.due, OnlineNoticeDue(c.before, c.seen, c.now, c.login, c.setting));
    }
}

// The notice's text is GBK: the jid, a space and "上线了".
TEST(OnlineNotice, TextIsTheJidAndShangXianLeInGbk)
{
    // The returned text is on the heap and freed by the caller. A null jid gives null and nothing
    // to free.
    char* text = OnlineNoticeText("bob@vantri.test");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::string("bob@vantri.test \xc9\xcf\xcf\xdf\xc1\xcb"), text);
    free(text);
    EXPECT_EQ(nullptr, OnlineNoticeText(NULL));
}

// The main window's own name: the own contact's name, else the bare jid.
TEST(PresenceModel, TheOwnNameIsTheOwnContactsNameElseTheJid)
{
    // Both users go into the shared roster. "nameless" is added with an empty name that is then
    // set to NULL, so its case covers a missing name rather than an empty one.
    InboundTestAddUser("named@vantri.test", L"周敏");
    InboundTestAddUser("nameless@vantri.test", L"");
    RosterContact* nameless = RosterFindByJid("nameless@vantri.test");
    ASSERT_NE(nullptr, nameless);
    free(nameless->name);
    nameless->name = NULL;
    // Jids with a resource are parsed, bare ones are not, and both forms still find the name by
    // the bare jid. A null jid gives empty text.
    const struct {
        const char* jid;
        bool parsed;
        const wchar_t* name;
    } cases[] = {
        {"named@vantri.test/office", true, L"周敏"},
        {"nameless@vantri.test/office", true, L"nameless@vantri.test"},
        {"other@vantri.test/office", true, L"other@vantri.test"},
        {"named@vantri.test", false, L"周敏"},
        {"other@vantri.test", false, L"other@vantri.test"},
        {nullptr, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jid != nullptr ? c.jid : "<none>");
        // A fresh zeroed Account is used for each case instead of the global one, so no login is
        // needed and nothing is left behind.
        Account account = {};
        account.jid = c.jid != nullptr ? StrDup(c.jid) : nullptr;
        account.jidParts = c.parsed ? JidParse(c.jid) : nullptr;
        EXPECT_STREQ(c.name, (const wchar_t*)OwnDisplayName(&account));
        JidPartsFree(account.jidParts);
        free(account.jid);
    }
}

}  // namespace
