// Delivery receipts of received messages (message_receipt.h).
#include "engine/message_receipt.h"

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"

bool MessageReceiptDue(const MessageRecord* record)
{
    return record != NULL && (record->orgfrom == NULL || record->orgfrom[0] == 0) && record->id != NULL &&
           record->from != NULL;
}

bool MessageReceiptSend(const MessageRecord* record)
{
    // Checked here as well, so callers need not call MessageReceiptDue first; a NULL record
    // returns false before any account lookup.
    if (!MessageReceiptDue(record))
        return false;
    const Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    const char* ownJid = account == NULL                ? NULL
                         : account->jid != NULL         ? account->jid
                         : account->jidParts != NULL    ? account->jidParts->bareJid
                                                        : NULL;
    // With no client context, no account or no usable jid, nothing is queued and false comes back,
    // just as for a record that is not due.
    if (ownJid == NULL)
        return false;
    XMPPSendMessageReached(record->id, record->from, ownJid);
    // True means only that the builder queued the stanza, not that it reached the sender.
    return true;
}
