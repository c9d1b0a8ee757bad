// A received message's row in the message log (see received_row.h).
#include "conversation/tests/history/received_row.h"

#include <stdlib.h>
#include <string.h>

#include "engine/message_db.h"
#include "engine/stanza_records.h"
#include "shell/inbound_message.h"

::testing::AssertionResult LogReceivedRow(Account* account, const char* from, const std::string& body,
                                          const char* action)
{
    // Zeroed first so that every record field not set below starts as zero or null before the
    // inbound read looks at it.
    MessageRecord record = {};
    record.from = (char*)from;
    // The body is a heap copy because this function frees it on every path out. The sender and
    // action are only borrowed, with const cast away, and are never freed.
    record.body = strdup(body.c_str());
    record.actionType = (char*)action;
    InboundMessage message;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // A nonzero read ends the check at once. The message is then neither logged nor cleared, and
    // only the body copy is freed.
    int read = InboundMessageRead(&record, &message);
    if (read != 0) {
        free(record.body);
        return ::testing::AssertionFailure() << "read: " << read;
    }
    // The checks run in order: the RTF prefix on the body after the read (5 is the length of
    // "{\rtf"), then the body type, then the log write. The first that fails sets the result, and
    // the later ones are skipped.
    int logged = MESSAGE_DB_OK;
    if (strncmp(record.body, "{\\rtf", 5) != 0)
        result = ::testing::AssertionFailure() << "not kept as RTF: " << record.body;
    else if (message.bodyType != 0)
        result = ::testing::AssertionFailure() << "body type " << message.bodyType << ", not 0";
    else if ((logged = InboundMessageLog(&message, &record, account)) != MESSAGE_DB_OK)
        result = ::testing::AssertionFailure() << "log: " << logged;
    // The message is cleared and the body freed after every check, whichever check failed.
    InboundMessageClear(&message);
    free(record.body);
    return result;
}
