// Chat messages across a dropped line: the outbox keeps what was written
// until its receipt comes and writes it again after a resume, first in line,
// when the receipt is overdue while the peer is available, and at the peer's
// next available presence; it gives up at last and tells the chat window, as
// it does for a server's error answer. The receiving side knows a copy from
// the first message.
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>
#include <windows.h>

#include "engine/chat_delivery.h"
#include "engine/chat_duplicates.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/iq_dispatcher.h"
#include "engine/window_messages.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_router.h"
#include "foundation/hash_table.h"
#include "foundation/threads.h"
#include "foundation/zip_base64.h"
#include "engine/roster_store.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/tests/stanza_test_support.h"
#include "foundation/strings.h"

namespace {

struct SeenCase {
    const char* name;
    const char* sender;
    const char* id;
    bool copy;
};

TEST(ChatDuplicates, ACopyIsKnownByItsSenderAndId)
{
    const SeenCase cases[] = {
        {"first", "bob@example.com", "A1", false},
        {"again", "bob@example.com", "A1", true},
        {"sender in capitals, with a resource", "Bob@Example.com/VantriClient", "A1", true},
        {"another id", "bob@example.com", "A2", false},
        {"the same id from another sender", "carol@example.com", "A1", false},
        {"no id", "bob@example.com", "", false},
        {"no id again", "bob@example.com", "", false},
        {"no sender", NULL, "A3", false},
    };
    for (const SeenCase& c : cases)
        EXPECT_EQ(c.copy, ChatMessageSeenBefore(c.sender, c.id)) << c.name;
    // Only the last ones are remembered.
    for (int i = 0; i < CHAT_DUPLICATES_REMEMBERED; i++)
        ASSERT_FALSE(ChatMessageSeenBefore("dave@example.com", std::to_string(i).c_str()));
    EXPECT_FALSE(ChatMessageSeenBefore("bob@example.com", "A1"));
    EXPECT_TRUE(ChatMessageSeenBefore("dave@example.com", std::to_string(CHAT_DUPLICATES_REMEMBERED - 1).c_str()));
    // Ids are compared exactly: one in other letter case is another message.
    EXPECT_FALSE(ChatMessageSeenBefore("dave@example.com", "aB1"));
    EXPECT_FALSE(ChatMessageSeenBefore("dave@example.com", "Ab1"));
    EXPECT_TRUE(ChatMessageSeenBefore("Dave@example.com", "aB1"));
}

// The table against a plain list of the last keys, on random senders and ids
// that come again after short and long gaps.
TEST(ChatDuplicates, AgreesWithTheLastKeysOnRandomInput)
{
    std::deque<std::string> last;          // the reference: the remembered keys, oldest first
    std::unordered_set<std::string> kept;  // and the same keys for the lookup
    unsigned int seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 3 * CHAT_DUPLICATES_REMEMBERED; i++) {
        std::string sender = "peer" + std::to_string(next() % 7) + "@example.com";
        std::string id = "R" + std::to_string(next() % (CHAT_DUPLICATES_REMEMBERED + CHAT_DUPLICATES_REMEMBERED / 2));
        std::string key = sender + " " + id;
        bool expected = kept.count(key) != 0;
        if (!expected) {
            last.push_back(key);
            kept.insert(key);
            if (last.size() > CHAT_DUPLICATES_REMEMBERED) {
                kept.erase(last.front());
                last.pop_front();
            }
        }
        ASSERT_EQ(expected, ChatMessageSeenBefore(sender.c_str(), id.c_str())) << i << " " << key;
    }
}

// A contact in the all-users table whose last presence named resource (NULL:
// none came yet).
void AddContact(const char* jid, const char* resource)
{
    if (RosterFindByJid(jid)) return;
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->resource = resource ? StrDup(resource) : NULL;
    if (RosterAddUser(contact) != 0) RosterFreeContact(contact);
}

// The notices posted to chat windows, as the windows would get them.
struct PostedNotice {
    std::string peer, id, body, condition;
    int kept;
    int arrived;
};
std::vector<PostedNotice> g_notices;
// The receipts passed on to chat windows (message ids).
std::vector<std::string> g_marks;

BOOL CaptureNotice(ChatWindowRef*, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_IM_MSGREACHED) {
        g_marks.push_back((const char*)lParam);
        free((char*)lParam);
        return TRUE;
    }
    if (message != WM_IM_MSGFAILED)
        return FALSE;
    ChatDeliveryNotice* n = (ChatDeliveryNotice*)lParam;
    auto text = [](const char* t) { return std::string(t ? t : "(null)"); };
    g_notices.push_back({text(n->peer), text(n->id), text(n->body), text(n->condition), n->kept, n->arrived});
    ChatDeliveryNoticeFree(n);
    return TRUE;
}

// A chat window of jid in the engine's table (any pointer stands for it).
void OpenWindowOf(const char* jid)
{
    static int window;
    InitClientTables();
    ASSERT_NE(nullptr, ChatWindowTable);
    ASSERT_EQ(0, SysLockMutex(-1, ChatWindowTableMutex));
    HashPut(ChatWindowTable, jid, &window, ChatWindowTable->flags);
    if (ChatWindowTableMutex) ReleaseMutex(ChatWindowTableMutex);
}

class ChatOutbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = StanzaTestContext();
        ASSERT_TRUE(wire_.connected());
        AddContact("bob@example.com", NULL);
        AddContact("carol@example.com", "VantriClient");
        AddContact("web@example.com", "WebChat");
        ASSERT_NO_FATAL_FAILURE(OpenWindowOf("carol@example.com"));
        g_sendOutboxCheckMs = 0;   // these tests look for overdue receipts themselves
        g_postToChatWindow = CaptureNotice;
        g_notices.clear();
        g_marks.clear();
        // Both are online unless a test says otherwise.
        XMPPConnection* connection = &context_->xmpp.connection;
        wire_.Sent([&] {
            ChatOutboxPeerPresence("bob@example.com/VantriClient", true, connection);
            ChatOutboxPeerPresence("carol@example.com/VantriClient", true, connection);
        });
    }
    void TearDown() override
    {
        g_postToChatWindow = NULL;
        g_sendOutboxCheckMs = SEND_OUTBOX_CHECK_MS;
        g_chatOutboxReceiptWaitMs = CHAT_OUTBOX_RECEIPT_WAIT_MS;
        g_chatOutboxPresenceGraceMs = CHAT_OUTBOX_PRESENCE_GRACE_MS;
    }
    // Sends a chat message to peer and returns its id.
    std::string Send(const char* peer, const char* body)
    {
        char id[CHAT_MESSAGE_ID_SIZE] = "";
        XMPPSendChatMessage(id, peer, TEST_OWN_JID, body, 0, 0);
        return id;
    }
public:
    // Runs a stanza through the router as the receive thread does.
    void Route(const std::string& stanza)
    {
        bool loaded = false;
        IXMLDOMDocument2* document = XmlDomLoad(Utf8ToWide(stanza).c_str(), -1, &loaded);
        ASSERT_TRUE(loaded) << stanza;
        std::wstring element = Utf8ToWide(stanza.substr(1, stanza.find_first_of(" >") - 1));
        XMPPRouteStanza(element.c_str(), document);
        document->Release();
    }
    // The receipt of message id from carol, as her client answers.
    void Receipt(const std::string& id)
    {
        Route("<iq type=\"set\" id=\"r" + id + "\" from=\"carol@example.com/VantriClient\" "
              "to=\"alice@example.com/VantriClient\"><query xmlns=\"vt:iq:message_status\" result=\"reach\" "
              "sendid=\"" + id + "\"/></iq>");
    }
    // Writes message id (written once) until the outbox gives it up.
    void GiveUp(const std::string& id)
    {
        XMPPConnection* connection = &context_->xmpp.connection;
        g_chatOutboxReceiptWaitMs = 0;
        for (int writes = 1; writes < CHAT_OUTBOX_MAX_WRITES; writes++)
            wire_.Sent([&] { ChatOutboxResendOverdue(connection); });
        wire_.Sent([&] { ChatOutboxResendOverdue(connection); });
        ASSERT_FALSE(g_notices.empty());
        EXPECT_EQ(id, g_notices.back().id);
        EXPECT_EQ(0, g_notices.back().kept);
        EXPECT_EQ(0, g_notices.back().arrived);
    }

protected:
    ClientContext* context_;
    WireCapture wire_;
};

TEST_F(ChatOutbox, UnansweredMessagesGoOutAgainAfterAResumeFirstInLine)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    int before = ChatOutboxCount();
    std::string one, two, answered;
    std::string first = wire_.Sent([&] {
        one = Send("bob@example.com", "one");
        answered = Send("bob@example.com", "answered");
        two = Send("bob@example.com", "two");
    });
    ASSERT_NE(std::string::npos, first.find("<body>two</body>"));
    EXPECT_EQ(before + 3, ChatOutboxCount());
    ChatOutboxReached(answered.c_str());
    EXPECT_EQ(before + 2, ChatOutboxCount());

    // The line drops; something is queued meanwhile; the session resumes.
    std::string again = wire_.Sent([&] {
        XMPPSendQueueHold(connection);
        XMPPSendRaw("<queued-while-down/>");
        EXPECT_EQ(2, ChatOutboxResend(connection));
        XMPPSendQueueRelease(connection);
    });
    size_t atOne = again.find("<body>one</body>");
    size_t atTwo = again.find("<body>two</body>");
    size_t atQueued = again.find("<queued-while-down/>");
    ASSERT_NE(std::string::npos, atOne) << again;
    ASSERT_NE(std::string::npos, atTwo) << again;
    EXPECT_LT(atOne, atTwo);
    EXPECT_LT(atTwo, atQueued);
    EXPECT_EQ(std::string::npos, again.find("answered"));
    EXPECT_NE(std::string::npos, again.find("id=\"" + one + "\""));

    // Answered now: nothing is kept, the next resume writes nothing again.
    ChatOutboxReached(one.c_str());
    ChatOutboxReached(two.c_str());
    EXPECT_EQ(before, ChatOutboxCount());
    EXPECT_EQ("", wire_.Sent([&] { EXPECT_EQ(0, ChatOutboxResend(connection)); }));
}

// A receipt written just before the line dropped may be lost with it: its
// sender would give up a message that arrived. It goes out again after the
// resume (the sender drops the repeat).
TEST_F(ChatOutbox, ReceiptsWrittenBeforeADropGoOutAgainAfterTheResume)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    std::string first = wire_.Sent([&] {
        XMPPSendMessageReached("FROM-BOB-1", "bob@example.com/VantriClient", TEST_OWN_JID);
    });
    ASSERT_NE(std::string::npos, first.find("sendid=\"FROM-BOB-1\"")) << first;
    std::string again = wire_.Sent([&] {
        XMPPSendQueueHold(connection);
        ChatOutboxResend(connection);
        XMPPSendQueueRelease(connection);
    });
    EXPECT_NE(std::string::npos, again.find("sendid=\"FROM-BOB-1\"")) << again;
    // Queued but never written: nothing to write again.
    std::string held = wire_.Sent([&] {
        XMPPSendQueueHold(connection);
        XMPPSendMessageReached("FROM-BOB-2", "bob@example.com/VantriClient", TEST_OWN_JID);
        ChatOutboxResend(connection);
        XMPPSendQueueRelease(connection);
    });
    size_t at = held.find("sendid=\"FROM-BOB-2\"");
    ASSERT_NE(std::string::npos, at) << held;
    EXPECT_EQ(std::string::npos, held.find("sendid=\"FROM-BOB-2\"", at + 1)) << held;
}

TEST_F(ChatOutbox, WhatWasNeverWrittenIsNotWrittenTwice)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    // Held before the write: the message waits in the queue only.
    std::string id;
    std::string sent = wire_.Sent([&] {
        XMPPSendQueueHold(connection);
        id = Send("bob@example.com", "waiting");
        EXPECT_EQ(0, ChatOutboxResend(connection));
        XMPPSendQueueRelease(connection);
    });
    EXPECT_EQ(sent.find("<body>waiting</body>"), sent.rfind("<body>waiting</body>"));
    ASSERT_NE(std::string::npos, sent.find("<body>waiting</body>"));
    ChatOutboxReached(id.c_str());
}

TEST_F(ChatOutbox, OnlyPeersThatAnswerReceiptsAreWatched)
{
    const struct {
        const char* peer;
        bool kept;
    } cases[] = {
        {"bob@example.com", true},           // no presence yet: taken for this client
        {"carol@example.com", true},         // runs this client
        {"web@example.com", false},          // another client: no receipts
        {"stranger@example.com", false},     // no contact
    };
    for (const auto& c : cases) {
        int before = ChatOutboxCount();
        std::string id;
        wire_.Sent([&] { id = Send(c.peer, "hello"); });
        EXPECT_EQ(before + (c.kept ? 1 : 0), ChatOutboxCount()) << c.peer;
        ChatOutboxReached(id.c_str());
    }
}

TEST_F(ChatOutbox, AnOverdueReceiptWritesTheMessageAgainAFewTimesAtMostThenTellsTheWindow)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;   // every written message is overdue at once
    int before = ChatOutboxCount();
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "overdue &lt;1&gt;"); });
    int writes = 1;
    for (; writes < CHAT_OUTBOX_MAX_WRITES; writes++) {
        std::string again = wire_.Sent([&] { EXPECT_EQ(1, ChatOutboxResendOverdue(connection)); });
        EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << writes;
    }
    EXPECT_TRUE(g_notices.empty());
    // Written that often without an answer: given up, and its window is told.
    EXPECT_EQ("", wire_.Sent([&] { EXPECT_EQ(0, ChatOutboxResendOverdue(connection)); }));
    EXPECT_EQ(before, ChatOutboxCount());
    ASSERT_EQ(1u, g_notices.size());
    EXPECT_EQ("carol@example.com", g_notices[0].peer);
    EXPECT_EQ(id, g_notices[0].id);
    EXPECT_EQ("overdue &lt;1&gt;", g_notices[0].body);   // the body as the window gave it
    EXPECT_EQ("(null)", g_notices[0].condition);
    EXPECT_EQ(0, g_notices[0].kept);
}

// A copy written again is answered again by the peer (its first receipt may
// have been lost): the window gets the receipt of each message once, however
// often it comes.
TEST_F(ChatOutbox, EachMessageIsMarkedOnceHoweverOftenItsReceiptComes)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "twice on the wire"); });
    wire_.Sent([&] { EXPECT_EQ(1, ChatOutboxResendOverdue(connection)); });
    Receipt(id);
    Receipt(id);
    Receipt(id);
    EXPECT_EQ(std::vector<std::string>{id}, g_marks);
    // A receipt of a message the outbox does not watch is passed on.
    Receipt("NOT-WATCHED");
    EXPECT_EQ((std::vector<std::string>{id, "NOT-WATCHED"}), g_marks);
    EXPECT_TRUE(g_notices.empty());
}

// The window said "not delivered": a receipt that comes after all puts the
// mark on the line and the window says that the message arrived.
TEST_F(ChatOutbox, AReceiptAfterTheGiveUpMarksTheLineAndSaysItArrived)
{
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "late but there"); });
    ASSERT_NO_FATAL_FAILURE(GiveUp(id));
    size_t notices = g_notices.size();
    Receipt(id);
    EXPECT_EQ(std::vector<std::string>{id}, g_marks);
    ASSERT_EQ(notices + 1, g_notices.size());
    const PostedNotice& arrived = g_notices.back();
    EXPECT_EQ(id, arrived.id);
    EXPECT_EQ("carol@example.com", arrived.peer);
    EXPECT_EQ("late but there", arrived.body);
    EXPECT_EQ(1, arrived.arrived);
    EXPECT_EQ(0, arrived.kept);
    // Its repeats change nothing.
    Receipt(id);
    EXPECT_EQ(1u, g_marks.size());
    EXPECT_EQ(notices + 1, g_notices.size());
}

// Writes that went into the peer's dead line: a given-up message is written
// once more when the peer is back (its available presence, or anything it
// sends), and only once.
TEST_F(ChatOutbox, AMessageGivenUpIsWrittenOnceMoreWhenThePeerIsBack)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    struct Case {
        const char* what;
        std::function<void(ChatOutbox*)> back;
    } cases[] = {
        {"her available presence",
         [connection](ChatOutbox*) {
             ChatOutboxPeerPresence("carol@example.com/VantriClient", false, connection);
             ChatOutboxPeerPresence("carol@example.com/VantriClient", true, connection);
         }},
        {"a message from her",
         [](ChatOutbox* test) {
             test->Route("<message type=\"chat\" id=\"FROM-CAROL\" from=\"carol@example.com/VantriClient\" "
                         "to=\"alice@example.com\"><body>hi</body></message>");
         }},
        {"a receipt from her", [](ChatOutbox* test) { test->Receipt("SOME-OTHER"); }},
    };
    for (const Case& c : cases) {
        std::string id;
        wire_.Sent([&] { id = Send("carol@example.com", c.what); });
        ASSERT_NO_FATAL_FAILURE(GiveUp(id));
        std::string again = wire_.Sent([&] { c.back(this); });
        EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << c.what << ": " << again;
        std::string more = wire_.Sent([&] { c.back(this); });
        EXPECT_EQ(std::string::npos, more.find("id=\"" + id + "\"")) << c.what << ": " << more;
        Receipt(id);
        EXPECT_EQ(1, g_notices.back().arrived) << c.what;
    }
}

// Writes used up while the peer's line was dead: her presence on her return
// writes the message once more rather than leaving it to be given up unseen.
TEST_F(ChatOutbox, APresenceWritesOnceMoreAMessageWhoseWritesAreUsedUp)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;
    g_chatOutboxPresenceGraceMs = 0;
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "four times into the void"); });
    for (int writes = 1; writes < CHAT_OUTBOX_MAX_WRITES; writes++)
        wire_.Sent([&] { EXPECT_EQ(1, ChatOutboxResendOverdue(connection)); });
    g_chatOutboxReceiptWaitMs = CHAT_OUTBOX_RECEIPT_WAIT_MS;   // the last wait runs
    std::string again = wire_.Sent([&] {
        EXPECT_EQ(1, ChatOutboxPeerPresence("carol@example.com/VantriClient", true, connection));
    });
    EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << again;
    EXPECT_EQ("", wire_.Sent([&] { ChatOutboxPeerPresence("carol@example.com/VantriClient", true, connection); }));
    EXPECT_TRUE(g_notices.empty());
    Receipt(id);
    EXPECT_EQ(std::vector<std::string>{id}, g_marks);
}

TEST(ChatOutboxWaits, EachWriteWaitsTwiceAsLongForItsReceipt)
{
    const struct {
        int writes;
        DWORD wait;
    } cases[] = {{0, 15000}, {1, 15000}, {2, 30000}, {3, 60000}, {4, 120000}};
    for (const auto& c : cases) EXPECT_EQ(c.wait, ChatOutboxReceiptWait(c.writes)) << c.writes;
}

TEST_F(ChatOutbox, AnAwayPeerGetsNoFurtherCopiesUntilItsNextPresence)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;
    g_chatOutboxPresenceGraceMs = 0;
    std::string id, early;
    wire_.Sent([&] {
        early = Send("carol@example.com", "before she left");
        ChatOutboxPeerPresence("carol@example.com/VantriClient", false, connection);
        id = Send("carol@example.com", "while away");
    });
    // However overdue: the server holds a copy for her; none is added, none
    // is given up.
    for (int i = 0; i < 2 * CHAT_OUTBOX_MAX_WRITES; i++)
        EXPECT_EQ("", wire_.Sent([&] { EXPECT_EQ(0, ChatOutboxResendOverdue(connection)); })) << i;
    EXPECT_TRUE(g_notices.empty());
    // Another peer's presence changes nothing for her messages.
    EXPECT_EQ("", wire_.Sent([&] { ChatOutboxPeerPresence("bob@example.com", true, connection); }));
    // Her next available presence: both go out again, once.
    std::string again = wire_.Sent([&] {
        EXPECT_EQ(2, ChatOutboxPeerPresence("Carol@Example.com/VantriClient", true, connection));
    });
    EXPECT_NE(std::string::npos, again.find("id=\"" + early + "\"")) << again;
    EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << again;
    ChatOutboxReached(id.c_str());
    ChatOutboxReached(early.c_str());
}

TEST_F(ChatOutbox, NoPeerIsAvailableUntilItsPresenceComesOnANewStream)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;
    ChatOutboxForgetPresences();
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "new stream"); });
    EXPECT_EQ("", wire_.Sent([&] { EXPECT_EQ(0, ChatOutboxResendOverdue(connection)); }));
    wire_.Sent([&] { ChatOutboxPeerPresence("carol@example.com", true, connection); });
    std::string again = wire_.Sent([&] { ChatOutboxResendOverdue(connection); });
    EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << again;
    ChatOutboxReached(id.c_str());
}

TEST_F(ChatOutbox, AnErrorAnswerKeepsTheMessageForItsNextTryAndTellsTheWindow)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    int before = ChatOutboxCount();
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "refused once"); });
    EXPECT_TRUE(ChatOutboxFailed(id.c_str(), "service-unavailable (503)"));
    EXPECT_EQ(before + 1, ChatOutboxCount());
    ASSERT_EQ(1u, g_notices.size());
    EXPECT_EQ(id, g_notices[0].id);
    EXPECT_EQ("refused once", g_notices[0].body);
    EXPECT_EQ("service-unavailable (503)", g_notices[0].condition);
    EXPECT_EQ(1, g_notices[0].kept);
    // The next try comes with the receipt timer.
    g_chatOutboxReceiptWaitMs = 0;
    std::string again = wire_.Sent([&] { EXPECT_EQ(1, ChatOutboxResendOverdue(connection)); });
    EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\""));
    // Its writes used up, the next error gives it up at once.
    for (int writes = 2; writes < CHAT_OUTBOX_MAX_WRITES; writes++)
        wire_.Sent([&] { ChatOutboxResendOverdue(connection); });
    EXPECT_TRUE(ChatOutboxFailed(id.c_str(), "item-not-found (404)"));
    EXPECT_EQ(before, ChatOutboxCount());
    ASSERT_EQ(2u, g_notices.size());
    EXPECT_EQ(0, g_notices[1].kept);
    EXPECT_EQ("item-not-found (404)", g_notices[1].condition);
    // An id the outbox does not hold is not its to report.
    EXPECT_FALSE(ChatOutboxFailed("no-such-id", NULL));
    EXPECT_FALSE(ChatOutboxFailed(NULL, NULL));
    EXPECT_EQ(2u, g_notices.size());
}

TEST_F(ChatOutbox, APeerWithoutAChatWindowHasItsNoticeSentToTheMainWindow)
{
    // The main window stands in as a message-only window of this thread.
    HWND main = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    ASSERT_NE(nullptr, main);
    HWND before = g_mainWindowHandle.exchange(main);
    std::string id;
    wire_.Sent([&] { id = Send("bob@example.com", "window closed"); });   // bob has no chat window
    EXPECT_TRUE(ChatOutboxFailed(id.c_str(), "service-unavailable (503)"));
    EXPECT_TRUE(g_notices.empty());   // nothing went to a chat window
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, main, WM_IM_MSGFAILED, WM_IM_MSGFAILED, PM_REMOVE));
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)message.lParam;
    EXPECT_STREQ("bob@example.com", notice->peer);
    EXPECT_STREQ(id.c_str(), notice->id);
    EXPECT_STREQ("window closed", notice->body);
    EXPECT_EQ(1, notice->kept);
    ChatDeliveryNoticeFree(notice);
    // Without a main window either, only the log has it (nothing leaks).
    g_mainWindowHandle = NULL;
    EXPECT_TRUE(ChatOutboxFailed(id.c_str(), NULL));
    EXPECT_FALSE(PeekMessageW(&message, main, WM_IM_MSGFAILED, WM_IM_MSGFAILED, PM_REMOVE));
    g_mainWindowHandle = before;
    DestroyWindow(main);
    ChatOutboxReached(id.c_str());
}

TEST(ChatStanzaBody, TheBodyAsTheWindowGaveIt)
{
    std::string gbk;
    for (int i = 0; i < 40; i++) gbk += "\xc4\xe3\xba\xc3 {\\rtf1 <b>";   // "你好" in GBK and markup
    char* packed = ZipBase64((int)gbk.size(), gbk.data());
    ASSERT_NE(nullptr, packed);
    const struct {
        const char* name;
        std::string stanza;
        std::string body;
    } cases[] = {
        {"UTF-8, escaped", "<message type=\"chat\" id=\"1\" to=\"b@x\" from=\"a@x\"><body>\xe4\xbd\xa0\xe5\xa5\xbd "
                           "&lt;b&gt; &amp; &quot;</body></message>",
         "\xc4\xe3\xba\xc3 <b> & \""},
        {"packed GBK", "<message type=\"chat\" id=\"1\" to=\"b@x\" from=\"a@x\" compress=\"zip\" orglen=\"" +
                           std::to_string(gbk.size()) + "\"><body>" + packed + "</body></message>",
         gbk},
        {"no body", "<message type=\"chat\" id=\"1\" to=\"b@x\"/>", "(null)"},
    };
    free(packed);
    for (const auto& c : cases) EXPECT_EQ(c.body, TakeText(ChatStanzaBody(c.stanza.c_str()))) << c.name;
    EXPECT_EQ("(null)", TakeText(ChatStanzaBody(NULL)));
}

}  // namespace
