// What the chat window shows of what arrives, without any window: nothing,
// invitations left to the main window, action notices with and without a
// known sender, and messages with their body, receipt, header name and time.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "conversation/chat_rtf.h"
#include "conversation/incoming_message.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"

namespace {

// A contact of the store (made once; the store keeps it for the run).
void KnowContact(const char* jid, const wchar_t* name)
{
    // The shared store is set up only on first use. A jid that is already known returns early, so
    // repeated calls across tests add each contact only once.
    if (MainRosterStore.allUsersTable == NULL) {
        ASSERT_EQ(0, RosterStoreInit(&MainRosterStore));
    }
    if (RosterFindByJid(jid) != NULL)
        return;
    RosterContact* contact = RosterNewContact();
    // The jid and the name are heap copies, handed to the contact that the store then keeps.
    contact->jid = _strdup(jid);
    contact->name = CString(name).DupGbk();
    ASSERT_EQ(0, RosterAddUser(contact));
}

// Borrowed strings only. MakeRecord copies the pointers and casts away const, and the resulting
// MessageRecord is never freed.
struct Record {
    const char* action;
    const char* body;
    const char* from;
    const char* orgfrom;
    const char* id;
};

MessageRecord MakeRecord(const Record& r)
{
    MessageRecord record = {};
    record.actionType = (char*)r.action;
    record.body = (char*)r.body;
    record.from = (char*)r.from;
    record.orgfrom = (char*)r.orgfrom;
    record.id = (char*)r.id;
    return record;
}

// What the case's record should produce: its kind, whether it shakes the window, whether it says
// the peer ended something, and the notice text (empty when there is none).
struct ActionCase {
    Record record;
    IncomingKind kind;
    bool shake;
    bool peerEnded;
    const wchar_t* notice;
};

TEST(IncomingMessage, ActionsAndInvitations)
{
    KnowContact("carol@example.com", L"卡罗尔");
    // Read from the cases: action names match whatever their case. The name in a notice comes from
    // orgfrom when that is set, otherwise from from, and a sender the store does not know gets a
    // generic word. Any body is ignored for actions, invitations carry no notice, and an empty,
    // missing or unknown action with an empty body shows nothing.
    const ActionCase cases[] = {
        {{"shake", NULL, "carol@example.com", NULL, "1"}, INCOMING_ACTION, true, false, L"卡罗尔给您发送一个窗口振动"},
        {{"SHAKE", NULL, "nobody@example.com", NULL, "1"}, INCOMING_ACTION, true, false, L"对方给您发送一个窗口振动"},
        {{"closewhiteboard", NULL, "x@room", "carol@example.com", NULL},
         INCOMING_ACTION,
         false,
         true,
         L"卡罗尔中止了白板链接"},
        {{"closevideo", NULL, NULL, NULL, NULL}, INCOMING_ACTION, false, true, L"对方中止了视频通话"},
        {{"refusevideo", NULL, "carol@example.com", NULL, NULL},
         INCOMING_ACTION,
         false,
         true,
         L"卡罗尔拒绝了您的视频邀请"},
        {{"Refusewhiteboard", "ignored", "z@x", NULL, NULL}, INCOMING_ACTION, false, true, L"对方拒绝了您的白板邀请"},
        {{"video", "a body", "carol@example.com", NULL, "1"}, INCOMING_INVITATION, false, false, L""},
        {{"WhiteBoard", NULL, "carol@example.com", NULL, "1"}, INCOMING_INVITATION, false, false, L""},
        {{"", "", "carol@example.com", NULL, "1"}, INCOMING_NOTHING, false, false, L""},
        {{NULL, NULL, "carol@example.com", NULL, "1"}, INCOMING_NOTHING, false, false, L""},
        {{"somethingelse", "", "carol@example.com", NULL, "1"}, INCOMING_NOTHING, false, false, L""},
    };
    for (const ActionCase& c : cases) {
        MessageRecord record = MakeRecord(c.record);
        IncomingShow show;
        // The final 1000 is the time used when the record carries none; the Messages cases expect
        // exactly that time when both of their times are zero.
        IncomingShowMake(&record, "Peer", "peer@example.com", 1000, &show);
        const char* label = c.record.action != NULL ? c.record.action : "(none)";
        EXPECT_EQ(c.kind, show.kind) << label;
        EXPECT_EQ(c.shake, show.shake) << label;
        EXPECT_EQ(c.peerEnded, show.peerEnded) << label;
        EXPECT_TRUE(CString(c.notice) == show.notice) << label;
        // Neither actions, invitations nor empty records carry a body or ask for a receipt.
        EXPECT_EQ(nullptr, show.body) << label;
        EXPECT_FALSE(show.receipt) << label;
        IncomingShowClear(&show);
    }
    IncomingShow none;
    // A NULL record makes an empty show of kind nothing, and the show is not cleared afterwards.
    IncomingShowMake(NULL, "Peer", "peer@example.com", 1000, &none);
    EXPECT_EQ(INCOMING_NOTHING, none.kind);
}

// sent and arrived fill the record's times, and time is the time the show should carry.
struct MessageCase {
    const char* name;
    Record record;
    const char* peerName;
    bool escaped; // the body went into the body template
    bool receipt;
    const char* header;
    long long sent, arrived;
    time_t time;
};

TEST(IncomingMessage, Messages)
{
    KnowContact("erin@example.com", L"Erin");
    // Traced from the cases: the time is the sent time when that is nonzero (20), otherwise the
    // arrival time (50), otherwise 1000. A receipt is asked only when there is an id and orgfrom
    // is null or empty. The header is a known room member's stored name, otherwise the peer name,
    // otherwise the peer jid. Only an exact lower-case "{\rtf" counts as RTF.
    const MessageCase cases[] = {
        {"direct RTF", {NULL, "{\\rtf1 hi}", "bob@example.com", NULL, "m1"}, "Bob", false, true, "Bob", 0, 50, 50},
        {"plain body is escaped", {NULL, "hi", "bob@example.com", NULL, "m2"}, "Bob", true, true, "Bob", 0, 50, 50},
        {"upper-case signature is text",
         {NULL, "{\\RTF1 hi}", "bob@example.com", NULL, "m3"},
         "Bob",
         true,
         true,
         "Bob",
         0,
         0,
         1000},
        {"waited on the server", {NULL, "x", "bob@example.com", NULL, "m4"}, "Bob", true, true, "Bob", 20, 50, 20},
        {"no id, no receipt", {NULL, "x", "bob@example.com", NULL, NULL}, "Bob", true, false, "Bob", 0, 0, 1000},
        {"room member known",
         {NULL, "x", "room@conf", "erin@example.com", "m5"},
         "Room",
         true,
         false,
         "Erin",
         0,
         0,
         1000},
        {"room member unknown",
         {NULL, "x", "room@conf", "dave@example.com", "m6"},
         "Room",
         true,
         false,
         "Room",
         0,
         0,
         1000},
        {"empty orgfrom is direct", {NULL, "x", "bob@example.com", "", "m7"}, "Bob", true, true, "Bob", 0, 0, 1000},
        {"no peer name: the jid",
         {NULL, "x", "bob@example.com", NULL, "m8"},
         NULL,
         true,
         true,
         "peer@example.com",
         0,
         0,
         1000},
        {"unknown action shows", {"poke", "x", "bob@example.com", NULL, "m9"}, "Bob", true, true, "Bob", 0, 0, 1000},
    };
    for (const MessageCase& c : cases) {
        MessageRecord record = MakeRecord(c.record);
        record.sentTime = c.sent;
        record.arrivalTime = c.arrived;
        IncomingShow show;
        IncomingShowMake(&record, c.peerName, "peer@example.com", 1000, &show);
        ASSERT_EQ(INCOMING_MESSAGE, show.kind) << c.name;
        ASSERT_NE(nullptr, show.body) << c.name;
        if (c.escaped) {
            // An escaped body must equal the plain body filled into the body template, and the
            // expected copy is freed afterwards.
            char* expected = ChatFillRtfTemplate(BodyRtfTemplate, c.record.body, (int)strlen(c.record.body));
            EXPECT_STREQ(expected, show.body) << c.name;
            // EXPECT_EQ on char pointers compares addresses, so show.text must be the record's own
            // body pointer, not a copy. The same holds for show.body in the direct RTF branch.
            EXPECT_EQ(record.body, show.text) << c.name;
            free(expected);
        } else {
            EXPECT_EQ(record.body, show.body) << c.name;
            EXPECT_EQ(nullptr, show.text) << c.name;
        }
        EXPECT_FALSE(show.plain) << c.name;
        EXPECT_EQ(c.receipt, show.receipt) << c.name;
        EXPECT_STREQ(c.header, show.headerName) << c.name;
        EXPECT_EQ(c.time, show.time) << c.name;
        IncomingShowClear(&show);
        // After clearing, the show's escaped body pointer is null.
        EXPECT_EQ(nullptr, show.escaped);
    }
}

} // namespace
