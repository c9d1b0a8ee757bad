// Which received message is answered with a delivery receipt: the one rule
// both the chat session (a message shown) and the router (a copy of one)
// send receipts by.
#include <gtest/gtest.h>

#include "engine/client_context.h"
#include "engine/message_receipt.h"
#include "engine/stanza_records.h"

namespace {

struct DueCase {
    const char* name;
    const char* from;
    const char* id;
    const char* orgfrom;
    bool due;
};

TEST(MessageReceipt, DirectMessagesWithAnIdAreAnswered)
{
    const DueCase cases[] = {
        {"a direct message", "bob@example.com/VantriClient", "M1", NULL, true},
        {"an empty orgfrom is no room member", "bob@example.com", "M1", "", true},
        {"a room member's message", "room@conference.example.com", "M1", "carol@example.com", false},
        {"no id to answer", "bob@example.com", NULL, NULL, false},
        {"no sender to answer", NULL, "M1", NULL, false},
    };
    for (const DueCase& c : cases) {
        MessageRecord record = {};
        record.from = (char*)c.from;
        record.id = (char*)c.id;
        record.orgfrom = (char*)c.orgfrom;
        EXPECT_EQ(c.due, MessageReceiptDue(&record)) << c.name;
    }
    EXPECT_FALSE(MessageReceiptDue(NULL));
}

TEST(MessageReceipt, NothingGoesOutWithoutAnAccount)
{
    ClientContext* saved = g_clientContext;
    g_clientContext = NULL;
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.id = (char*)"M1";
    EXPECT_FALSE(MessageReceiptSend(&record));
    g_clientContext = saved;
}

} // namespace
