// A chat message as the main window receives it from the engine's dispatcher
// threads (WM_IM_MESSAGE): who sent it, which action it carries, the RTF the
// chat windows show and the plain text the message log keeps, and the log
// row it leaves. Plain functions over the record and the account; the main
// window's handler (main_inbound.cpp) calls them and does only the showing.
// UI thread (the RTF converter's first use is not locked).
#ifndef VANTRI_SHELL_INBOUND_MESSAGE_H
#define VANTRI_SHELL_INBOUND_MESSAGE_H

struct Account;
struct MessageRecord;

#include "foundation/log_codes.h"

// The action a chat message carries (the vtraction element's type).
enum InboundAction {
    INBOUND_ACTION_NONE = 0,   // a plain chat message
    INBOUND_ACTION_SHAKE,      // "shake"
    INBOUND_ACTION_VIDEO,      // "video" invitation
    INBOUND_ACTION_WHITEBOARD, // "whiteboard" invitation
    INBOUND_ACTION_OTHER       // any other action: the ends and refusals of calls
};

// One received chat message read for the main window. Texts are heap copies
// freed by InboundMessageClear.
struct InboundMessage {
    char* sender;    // the sender's bare jid
    int action;      // InboundAction
    char* plainText; // the log's text of the body (GBK)
    char* plainTextUtf8; // the same in UTF-8 when GBK cannot hold a plain body whole, else NULL
    int bodyType;    // 1 when the body came as RTF, else 0
};

// Reads record for delivery: the sender's bare jid, the action, the log's
// plain text and body type; record->body becomes the RTF the chat windows
// show: an RTF body as it came, a plain one in the green text wrapper
// ("Message is not rtf" logged; the characters GBK cannot hold kept from
// the record's bodyRtf, whose bodyUtf8 becomes plainTextUtf8), a shake the gray notice
// "给您发送一个窗口振动" (the wrapped body when the notice cannot be made).
// Returns 0; ERR_INVALID_MESSAGE without a sender, ERR_MEMORY when the wrapper
// cannot be built (record->body then unchanged). On failure message holds
// nothing to clear. The record stays the caller's.
int InboundMessageRead(MessageRecord* record, InboundMessage* message);

// Puts the indented RTF in place of record's body when indented is not NULL
// (taken over); NULL leaves the body as it is.
void InboundMessageTakeBody(MessageRecord* record, char* indented);

// Writes message's row to account's message log: the sender as tfrom
// without resource, the own bare jid and resource as receiver, the session
// id, the plain text (plainTextUtf8 when set), record's body (the RTF shown) and the body type.
// Returns MessageLogInsert's code (failures are logged there).
int InboundMessageLog(const InboundMessage* message, const MessageRecord* record, Account* account);

// The chat windows' indented form of a received RTF body: a new heap text,
// or NULL to keep the body as it is. owner is the caller's.
typedef char* (*InboundIndent)(void* owner, const char* rtf);

// InboundMessageTake's result for a message without body text or action (a
// chat-state notice, a standard delivery receipt): nothing to show or log.
#define INBOUND_MESSAGE_EMPTY 1

// True when record has no body text (none, or an empty one) and no action:
// such a message adds nothing to a view, the log or the unread count and
// draws no automatic reply.
bool InboundMessageIsEmpty(const MessageRecord* record);

// Takes record in before any window shows it, in this order: reads it into
// message (InboundMessageRead), puts the body the chat windows show in
// place (indent's form of it, unless a shake: that shows its notice; indent
// may be NULL), writes that body's row to account's message log, and queues
// the automatic reply of the own state. Returns InboundMessageRead's
// result, or INBOUND_MESSAGE_EMPTY for an empty message
// (InboundMessageIsEmpty), which is not read: when not 0 nothing was logged
// or sent and message holds nothing to clear. The record stays the caller's.
int InboundMessageTake(MessageRecord* record, InboundMessage* message, Account* account, InboundIndent indent,
                       void* owner);

// What InboundMessageTake does but the automatic reply: the record read,
// its body put in place and logged. For a message the window takes in at
// its end, when the line is going. Same result and ownership.
int InboundMessageStore(MessageRecord* record, InboundMessage* message, Account* account, InboundIndent indent,
                        void* owner);

// Frees message's texts; the record can be read again.
void InboundMessageClear(InboundMessage* message);

// The plain-text (green) or notice (gray) RTF wrapper around text's bytes as
// RTF hex escapes. New heap text the caller frees; NULL with ERR_MEMORY.
char* InboundWrapText(const char* text, bool notice);


// The own bare jid of account (its jid when it was not parsed).
const char* InboundOwnBare(const Account* account);

#endif
