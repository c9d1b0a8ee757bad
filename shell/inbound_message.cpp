// Reading a received chat message for the main window (inbound_message.h).
#include "shell/inbound_message.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/account.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/session_id.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "engine/engine_ui.h"
#include "foundation/foundation.h"
#include "shell/chat_log_text.h"

// "给您发送一个窗口振动" in GBK: what a shake shows and leaves in the log.
static const char kShakeNotice[] = "\xb8\xf8\xc4\xfa\xb7\xa2\xcb\xcd\xd2\xbb\xb8\xf6\xb4\xb0\xbf\xda\xd5\xf1\xb6\xaf";

// The wrapper is assembled in this order: this head, one colour table, the body switches, the
// escaped text, then the tail that resets the colour and closes the group.
static const char kRtfHead[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
// kRtfBody selects colour 1 (\cf1), so the colour table alone separates plain text from a gray
// notice.
static const char kRtfGreen[] = "{\\colortbl ;\\red0\\green128\\blue0;}";
static const char kRtfGray[] = "{\\colortbl ;\\red128\\green128\\blue128;}";
static const char kRtfBody[] = "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18";
static const char kRtfTail[] = "\\cf0\\f1\\par}";

// The wrapper around text already escaped for RTF.
static char* WrapEscaped(const char* escaped, bool notice)
{
    // escaped is inserted as it is, so it must already be RTF-safe; a raw brace or backslash in it
    // would break the group structure.
    std::string rtf = std::string(kRtfHead) + (notice ? kRtfGray : kRtfGreen) + kRtfBody + escaped + kRtfTail;
    char* copy = StrDup(rtf.c_str());
    if (copy == NULL)
        SetError(ERR_MEMORY, NULL);
    return copy;
}

char* InboundWrapText(const char* text, bool notice)
{
    // strlen counts bytes, so multibyte GBK text is escaped byte by byte; when the escaper fails,
    // NULL is returned with no error set by this function.
    char* escaped = RtfHexEscape((int)strlen(text), text);
    if (escaped == NULL)
        return NULL;
    char* rtf = WrapEscaped(escaped, notice);
    // The escaped text is freed whether or not the wrap succeeded.
    free(escaped);
    return rtf;
}

const char* InboundOwnBare(const Account* account)
{
    return account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
}

static int ActionOf(const MessageRecord* record)
{
    static const struct {
        const char* type;
        int action;
    } kActions[] = {
        {"shake", INBOUND_ACTION_SHAKE},
        {"video", INBOUND_ACTION_VIDEO},
        {"whiteboard", INBOUND_ACTION_WHITEBOARD},
    };
    // A NULL or empty action type is a plain message.
    if (record->actionType == NULL || record->actionType[0] == 0)
        return INBOUND_ACTION_NONE;
    for (const auto& known : kActions)
        if (strcmp(record->actionType, known.type) == 0)
            return known.action;
    // Matching is exact and case-sensitive, so "Shake" or any type not in the table maps to
    // INBOUND_ACTION_OTHER.
    return INBOUND_ACTION_OTHER;
}

int InboundMessageRead(MessageRecord* record, InboundMessage* message)
{
    // Zeroing first lets every early return leave message with nothing to free.
    memset(message, 0, sizeof(*message));
    char* sender = JidBareCopy(record->from);
    if (sender == NULL) {
        SetError(ERR_INVALID_MESSAGE, NULL);
        return ERR_INVALID_MESSAGE;
    }
    // The body: RTF as it came, plain text wrapped; its plain text for the log
    // (as the sender's log holds it: no line break of the closing paragraph).
    const char* body = record->body != NULL ? record->body : "";
    char* plain = NULL;
    char* rtf = NULL;
    // Only the 5-byte "{\rtf" prefix decides the form; a body with leading whitespace is treated
    // as plain text.
    if (strncmp(body, "{\\rtf", 5) == 0) {
        plain = ChatLogText(body);
        rtf = StrDup(body);
        // On the plain branch bodyType stays 0 from the memset.
        message->bodyType = 1;
    } else {
        plain = StrDup(body);
        // Characters GBK cannot hold are kept in the record's escaped text.
        rtf = record->bodyRtf != NULL ? WrapEscaped(record->bodyRtf, false) : InboundWrapText(body, false);
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_NOT_RTF, "Message is not rtf");
    }
    // Only a missing RTF body fails the read; plain may be NULL here, and InboundMessageLog then
    // logs "" in its place.
    if (rtf == NULL) {
        free(plain);
        free(sender);
        return ERR_MEMORY;
    }
    message->sender = sender;
    message->action = ActionOf(record);
    message->plainText = plain;
    if (message->bodyType == 0) {
        // bodyUtf8 moves to message and the record's pointer is cleared, so InboundMessageClear is
        // the one that frees it.
        message->plainTextUtf8 = record->bodyUtf8;
        record->bodyUtf8 = NULL;
    }
    // The body is RTF from here on: the plain forms no longer describe it.
    free(record->bodyRtf);
    record->bodyRtf = NULL;
    // For a shake the gray notice replaces the body; if the notice cannot be built, the wrapped
    // body is kept.
    char* notice = message->action == INBOUND_ACTION_SHAKE ? InboundWrapText(kShakeNotice, true) : NULL;
    if (notice != NULL) {
        free(rtf);
        rtf = notice;
    }
    free(record->body);
    // record->body is replaced only on success; every error return above leaves it untouched.
    record->body = rtf;
    return 0;
}

void InboundMessageTakeBody(MessageRecord* record, char* indented)
{
    if (indented == NULL)
        return;
    free(record->body);
    record->body = indented;
}

int InboundMessageLog(const InboundMessage* message, const MessageRecord* record, Account* account)
{
    MessageLogEntry entry = {};
    char session[SESSION_ID_BUFFER_SIZE];
    entry.tfrom = message->sender;
    entry.tto = InboundOwnBare(account);
    entry.ttoResource = account->jidParts != NULL ? account->jidParts->resource : NULL;
    // An empty session id is logged as NULL rather than as an empty string.
    entry.tsessionid = SessionIdCopyTo(session, sizeof(session))[0] != '\0' ? session : NULL;
    entry.plainText = message->plainText != NULL ? message->plainText : "";
    entry.plainTextUtf8 = message->plainTextUtf8;
    entry.tbody = record->body;
    entry.tbodytype = message->bodyType;
    return MessageLogInsert(&entry, &account->messageDb);
}

bool InboundMessageIsEmpty(const MessageRecord* record)
{
    return (record->body == NULL || record->body[0] == 0) &&
           (record->actionType == NULL || record->actionType[0] == 0);
}

int InboundMessageStore(MessageRecord* record, InboundMessage* message, Account* account, InboundIndent indent,
                        void* owner)
{
    // An empty message is not read: message is zeroed so the caller can clear it uniformly, and
    // nothing is logged.
    if (InboundMessageIsEmpty(record)) {
        memset(message, 0, sizeof(*message));
        return INBOUND_MESSAGE_EMPTY;
    }
    int result = InboundMessageRead(record, message);
    if (result != 0)
        return result;
    // A shake is not indented because its body is now the notice; an indent that returns NULL
    // keeps the body as it is.
    if (message->action != INBOUND_ACTION_SHAKE && indent != NULL && record->body != NULL)
        InboundMessageTakeBody(record, indent(owner, record->body));
    // The log's result is not checked: a failed insert still returns 0.
    InboundMessageLog(message, record, account);
    return 0;
}

int InboundMessageTake(MessageRecord* record, InboundMessage* message, Account* account, InboundIndent indent,
                       void* owner)
{
    int result = InboundMessageStore(record, message, account, indent, owner);
    // The automatic reply is queued only after a successful store; empty messages and read errors
    // send nothing.
    if (result == 0)
        XMPPSendAutoReply(account->jid, record->from);
    return result;
}

void InboundMessageClear(InboundMessage* message)
{
    free(message->sender);
    free(message->plainText);
    free(message->plainTextUtf8);
    // Zeroing after the frees makes a second clear harmless.
    memset(message, 0, sizeof(*message));
}
