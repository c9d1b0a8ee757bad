// What the chat window shows of an incoming message or action (see
// incoming_message.h).
#include "conversation/incoming_message.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/chat_rtf.h"
#include "engine/message_receipt.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/strings.h"

// The action notices: with a known sender ("%s" its name) and without.
struct ActionNotice {
    const char* type;
    const wchar_t* known;
    const wchar_t* unknown;
    bool shake;
};
static const ActionNotice kActionNotices[] = {
    {"shake", L"%s给您发送一个窗口振动", L"对方给您发送一个窗口振动", true},
    {"closewhiteboard", L"%s中止了白板链接", L"对方中止了白板链接", false},
    {"closevideo", L"%s中止了视频通话", L"对方中止了视频通话", false},
    {"Refusevideo", L"%s拒绝了您的视频邀请", L"对方拒绝了您的视频邀请", false},
    {"Refusewhiteboard", L"%s拒绝了您的白板邀请", L"对方拒绝了您的白板邀请", false},
};

// The known sender of an action: orgfrom first, then from; NULL when neither
// is a contact.
static RosterContact* ActionSender(const MessageRecord* record)
{
    RosterContact* contact = record->orgfrom != NULL ? RosterFindByJid(record->orgfrom) : NULL;
    if (contact == NULL && record->from != NULL)
        contact = RosterFindByJid(record->from);
    return contact;
}

// Fills the action of record into out; false when its type is no action of
// the table.
static bool MakeAction(const MessageRecord* record, IncomingShow* out)
{
    for (const ActionNotice& n : kActionNotices) {
        if (StrICompare(record->actionType, n.type) != 0)
            continue;
        out->kind = INCOMING_ACTION;
        out->shake = n.shake;
        out->peerEnded = !n.shake;
        RosterContact* sender = ActionSender(record);
        if (sender != NULL && sender->name != NULL)
            out->notice.Format(n.known, (LPCWSTR)CString::FromGbk(sender->name));
        else
            out->notice = n.unknown;
        return true;
    }
    return false;
}

static bool HasText(const char* text) { return text != NULL && text[0] != 0; }

// Fills the message of record (a body that is not empty) into out.
static void MakeMessage(const MessageRecord* record, const char* peerName, const char* peerJid, time_t now,
                        IncomingShow* out)
{
    const char* body = record->body;
    out->kind = INCOMING_MESSAGE;
    out->body = body;
    if (strncmp(body, "{\\rtf", 5) != 0) {
        out->escaped = ChatFillRtfTemplate(BodyRtfTemplate, body, (int)strlen(body));
        if (out->escaped != NULL) {
            out->body = out->escaped;
            out->text = body;
        } else
            out->plain = true;
    }
    out->receipt = MessageReceiptDue(record);
    out->headerName = peerName != NULL ? peerName : (peerJid != NULL ? peerJid : "");
    if (HasText(record->orgfrom)) {
        RosterContact* member = RosterFindByJid(record->orgfrom);
        if (member != NULL && member->name != NULL)
            out->headerName = member->name;
    }
    // A message that waited on the server shows when it was sent.
    out->time = record->sentTime > 0      ? (time_t)record->sentTime
                : record->arrivalTime > 0 ? (time_t)record->arrivalTime
                                          : now;
}

void IncomingShowMake(const MessageRecord* record, const char* peerName, const char* peerJid, time_t now,
                      IncomingShow* out)
{
    IncomingShowClear(out);
    if (record == NULL)
        return;
    const char* action = record->actionType;
    if (HasText(action)) {
        if (StrICompare(action, "video") == 0 || StrICompare(action, "whiteboard") == 0) {
            out->kind = INCOMING_INVITATION;
            return;
        }
        if (MakeAction(record, out))
            return;
        // Any other action is shown like a message.
    }
    if (HasText(record->body))
        MakeMessage(record, peerName, peerJid, now, out);
}

void IncomingShowClear(IncomingShow* show)
{
    free(show->escaped);
    *show = IncomingShow();
}
