// Delivery receipts of received messages: the one place that sends them.
// A direct message (no orgfrom) that the user was shown gets its receipt
// when the chat session shows it (conversation/chat_session.h, through its
// engine calls); a copy of a message shown before gets one again from the
// router (chat_duplicates.h), since the first receipt may be what a dropped
// line swallowed. Both go through MessageReceiptSend, so the rule for which
// message is answered and from which jid is written once.
// Threads: any (the router's receive thread, the UI thread); the stanza
// builders queue the text.
#ifndef VANTRI_ENGINE_MESSAGE_RECEIPT_H
#define VANTRI_ENGINE_MESSAGE_RECEIPT_H

struct MessageRecord;

// Whether record is answered with a receipt: a direct message (no orgfrom,
// or an empty one) with an id and a sender. NULL is not.
bool MessageReceiptDue(const MessageRecord* record);

// Queues the receipt of record (XMPPSendMessageReached: its id, to its
// sender, from the account's jid as typed at logon, else its bare jid) when
// MessageReceiptDue says so and there is an account. Returns true when one
// was queued.
bool MessageReceiptSend(const MessageRecord* record);

#endif
