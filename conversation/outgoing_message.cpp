// The chat window's outgoing messages without the window (see
// outgoing_message.h).
#include "conversation/outgoing_message.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include <algorithm>

#include "docformat/rtf_picture_marks.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "foundation/log_codes.h"
#include "foundation/charset.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/zip_base64.h"
#include "shell/chat_log_text.h"

OutgoingRefusal OutgoingCheckSender(const Account* account, bool online)
{
    if (account != NULL && account->settings != NULL && account->settings->sendingBarred)
        return OUTGOING_BARRED;
    return online ? OUTGOING_OK : OUTGOING_OFFLINE;
}

OutgoingShake OutgoingShakeVerdict(bool isRoom, const RosterContact* contact, long long lastShakeTime, long long now)
{
    if (isRoom || contact == NULL)
        return OUTGOING_SHAKE_NOTHING;
    if (contact->state == ACCOUNT_STATUS_OFFLINE || contact->state == ACCOUNT_STATUS_INVISIBLE)
        return OUTGOING_SHAKE_PEER_AWAY;
    if (lastShakeTime != 0 && now - lastShakeTime <= CHAT_SHAKE_INTERVAL_MS)
        return OUTGOING_SHAKE_TOO_OFTEN;
    return OUTGOING_SHAKE_SEND;
}

const wchar_t* OutgoingRefusalReport(OutgoingRefusal refusal)
{
    switch (refusal) {
    case OUTGOING_BARRED: return L"您被禁止发言";
    case OUTGOING_OFFLINE: return L"离线状态不能发送信息";
    case OUTGOING_PICTURE_UNREADABLE:
    case OUTGOING_PICTURES_TOO_LARGE: {
        bool unreadable = refusal == OUTGOING_PICTURE_UNREADABLE;
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_PICTURE_FAILED, "fail to send picture: %s",
                 unreadable ? "not readable" : "too large");
        return unreadable ? L"图片无法发送" : L"图片过大，无法发送";
    }
    case OUTGOING_TOO_LARGE:
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_TOO_LARGE, "fail to send message: too large");
        return L"消息过大，无法发送";
    case OUTGOING_NOT_CARRIED: return L"不能发送该格式数据给对方";
    default: return NULL;
    }
}

bool OutgoingPeerTakesRtf(const RosterContact* contact, bool isRoom)
{
    if (contact != NULL)
        return contact->resource == NULL || contact->resource[0] == 0 ||
               StrICompare(contact->resource, "VantriClient") == 0;
    return isRoom;
}

OutgoingRefusal OutgoingCheckPictureGroups(const char* groups, size_t length)
{
    if (groups == NULL || length < CHAT_ZIP_THRESHOLD)
        return OUTGOING_OK;
    char* packed = ZipBase64((int)length, groups);
    bool fits = packed != NULL && strlen(packed) <= CHAT_BODY_LIMIT;
    free(packed);
    return fits ? OUTGOING_OK : OUTGOING_PICTURES_TOO_LARGE;
}

// The RTF body: packed from the threshold on, as it is below it or when
// packing fails.
static OutgoingRefusal MakeRtfBody(const char* rtf, int length, OutgoingMessage* out)
{
    if (rtf == NULL)
        return OUTGOING_OK;
    char* packed = length >= CHAT_ZIP_THRESHOLD ? ZipBase64(length, rtf) : NULL;
    if (packed != NULL && strlen(packed) > CHAT_BODY_LIMIT) {
        // The server would end the connection on it.
        free(packed);
        return OUTGOING_TOO_LARGE;
    }
    out->zip = packed != NULL ? 1 : 0;
    out->originalLength = packed != NULL ? length : 0;
    out->body = packed != NULL ? packed : StrDup(rtf);
    return OUTGOING_OK;
}

// True when c may stand in an XML 1.0 document (a surrogate only as half of
// a pair, which the conversion checks).
static bool XmlCarries(wchar_t c)
{
    if (c < 0x20)
        return c == L'\t' || c == L'\n' || c == L'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

// text in UTF-8, straight from UTF-16 (a detour through GBK would lose what
// code page 936 lacks: "½", "𠀀"). New heap text; NULL when text holds a
// character the stream cannot carry (the log says which).
static char* PlainUtf8(const wchar_t* text)
{
    for (const wchar_t* p = text; *p != 0; p++) {
        if (!XmlCarries(*p)) {
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_NOT_CARRIED,
                     "fail to send message: character U+%04X", (unsigned)*p);
            return NULL;
        }
    }
    int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = length > 0 ? (char*)malloc((size_t)length) : NULL;
    if (utf8 == NULL || WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8, length, NULL, NULL) != length) {
        if (length <= 0)
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_NOT_CARRIED,
                     "fail to send message: no UTF-8 form (%lu)", (unsigned long)GetLastError());
        free(utf8);
        return NULL;
    }
    return utf8;
}

OutgoingRefusal OutgoingMessageMake(bool rtfForm, const char* sendRtf, int sendLength, const wchar_t* plainText,
                                    OutgoingMessage* out)
{
    out->body = NULL;
    out->zip = out->originalLength = 0;
    if (rtfForm)
        return MakeRtfBody(sendRtf, sendLength, out);
    if (plainText == NULL || plainText[0] == 0)
        return OUTGOING_OK;
    char* utf8 = PlainUtf8(plainText);
    if (utf8 == NULL)
        return OUTGOING_NOT_CARRIED;
    // Plain text carries no picture (the marks are ASCII, in UTF-8 as in GBK).
    RtfDropPictureMarks(utf8);
    if (utf8[0] == 0) {
        // Never shown as sent when nothing was written.
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SEND_NOT_CARRIED,
                 "fail to send message: nothing but pictures for a plain-text peer");
        free(utf8);
        return OUTGOING_NOT_CARRIED;
    }
    out->body = utf8;
    return OUTGOING_OK;
}

void OutgoingMessageClear(OutgoingMessage* message)
{
    if (message == NULL)
        return;
    free(message->body);
    message->body = NULL;
    message->zip = message->originalLength = 0;
}

int OutgoingMessageSend(const OutgoingMessage* message, const char* peerJid, const char* ownJid, char* idOut)
{
    idOut[0] = 0;
    if (message->body == NULL)
        return 0;
    return XMPPSendChatMessage(idOut, peerJid, ownJid, message->body, message->zip, message->originalLength);
}

bool OutgoingEchoes(const wchar_t* text, int inputRtfLength, int inputObjects)
{
    for (const wchar_t* p = text; p != NULL && *p != 0; p++)
        if (!iswspace(*p))
            return true;
    // Blank: white space only, and nothing else (a picture, a smiley) in the
    // input. Short RTF tells that on Windows; this rich edit's RTF of a few
    // spaces is longer, so the objects are counted too.
    return !(inputRtfLength < CHAT_BLANK_RTF_LIMIT || inputObjects == 0);
}

int OutgoingReceiptPosition(int headerPosition, const char* messageId, int marks)
{
    if (headerPosition <= 0 || messageId == NULL || messageId[0] == 0)
        return -1;
    // Every mark so far stands before the new header.
    return headerPosition - marks;
}

int OutgoingReceiptMarkAt(const std::vector<int>& marks, int position, int* shift)
{
    if (position <= 2)
        return -1;
    // The marks of earlier messages stand before this header, whether they
    // went in before or after it was written.
    auto later = std::lower_bound(marks.begin(), marks.end(), position - 1);
    *shift = (int)(later - marks.begin());
    return position - 1 + *shift;
}

void OutgoingReceiptMarkAdd(std::vector<int>* marks, int position)
{
    marks->insert(std::lower_bound(marks->begin(), marks->end(), position - 1), position - 1);
}

bool OutgoingLogEntry(const Account* account, const char* peerJid, const char* sessionId, const char* echo,
                      MessageLogEntry* entry, char** plain)
{
    *plain = NULL;
    if (account == NULL || echo == NULL)
        return false;
    // The log's text column holds the message's plain text.
    *plain = ChatLogText(echo);
    *entry = MessageLogEntry();
    entry->tfrom = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    entry->tfromResource = account->jidParts != NULL ? account->jidParts->resource : NULL;
    entry->tto = peerJid;
    entry->ttoResource = NULL;
    entry->tsessionid = sessionId;
    entry->plainText = *plain != NULL ? *plain : "";
    entry->tbody = echo;
    entry->tbodytype = 1;
    return true;
}

bool OutgoingLogTick(int* logTick)
{
    bool due = *logTick >= 2;
    if (due)
        *logTick = 1;
    (*logTick)++;
    return due;
}
