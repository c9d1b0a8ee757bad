// Chat messages across a dropped line: the outbox keeps what was written
// until its receipt comes and writes it again after a resume, first in line;
// the receiving side knows a copy from the first message.
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include "engine/chat_duplicates.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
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
    EXPECT_TRUE(ChatMessageSeenBefore("dave@example.com", "4095"));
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

class ChatOutbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = StanzaTestContext();
        ASSERT_TRUE(wire_.connected());
        AddContact("bob@example.com", NULL);
        AddContact("carol@example.com", "VantriClient");
        AddContact("web@example.com", "WebChat");
    }
    // Sends a chat message to peer and returns its id.
    std::string Send(const char* peer, const char* body)
    {
        char id[CHAT_MESSAGE_ID_SIZE] = "";
        XMPPSendChatMessage(id, peer, TEST_OWN_JID, body, 0, 0);
        return id;
    }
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

TEST_F(ChatOutbox, AnOverdueReceiptWritesTheMessageAgainAFewTimesAtMost)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    g_chatOutboxReceiptWaitMs = 0;   // every written message is overdue at once
    int before = ChatOutboxCount();
    std::string id;
    wire_.Sent([&] { id = Send("carol@example.com", "overdue"); });
    int writes = 1;
    for (; writes < CHAT_OUTBOX_MAX_WRITES; writes++) {
        std::string again = wire_.Sent([&] { EXPECT_EQ(1, ChatOutboxResendOverdue(connection)); });
        EXPECT_NE(std::string::npos, again.find("id=\"" + id + "\"")) << writes;
    }
    // Written that often without an answer: given up.
    EXPECT_EQ("", wire_.Sent([&] { EXPECT_EQ(0, ChatOutboxResendOverdue(connection)); }));
    EXPECT_EQ(before, ChatOutboxCount());
    g_chatOutboxReceiptWaitMs = CHAT_OUTBOX_RECEIPT_WAIT_MS;
}

}  // namespace
