/*
 * delivery_notice.cpp - the notice line of an undelivered chat message (see
 * delivery_notice.h).
 */
#include "conversation/delivery_notice.h"

#include "engine/chat_delivery.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "conversation/chat_rtf.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// Converts GBK text (code page 936) to UTF-16. The first call counts the characters with the
// closing NUL, so a length of 1 or less means empty or unconvertible text. The resize drops the
// NUL that the second call writes.
static std::wstring Wide(const char* gbk)
{
    int length = gbk != NULL ? MultiByteToWideChar(936, 0, gbk, -1, NULL, 0) : 0;
    if (length <= 1)
        return std::wstring();
    std::wstring wide((size_t)length, L'\0');
    MultiByteToWideChar(936, 0, gbk, -1, &wide[0], length);
    wide.resize((size_t)length - 1);
    return wide;
}

static char* Gbk(const std::wstring& wide)
{
    // The length includes the NUL. A zero length or a failed calloc yields NULL with ERR_MEMORY.
    int length = WideCharToMultiByte(936, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    char* text = length > 0 ? (char*)calloc((size_t)length, 1) : NULL;
    if (text == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    WideCharToMultiByte(936, 0, wide.c_str(), -1, text, length, NULL, NULL);
    return text;
}

char* ChatMessageStart(const char* body)
{
    if (body == NULL || body[0] == 0)
        return StrDup("");
    // An RTF body is reduced to its plain text first. If that gives NULL, the body itself is
    // quoted as it stands.
    char* plain = strncmp(body, "{\\rtf", 5) == 0 ? ChatLogText(body) : NULL;
    std::wstring text = Wide(plain != NULL ? plain : body);
    free(plain);
    std::wstring folded;
    bool space = false;
    // A white-space run only sets a pending space when text precedes it, and the space is written
    // only before the next character. So "  a \r\n b  " folds to "a b". 0x3000 is the ideographic
    // space.
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000) {
            space = !folded.empty();
            continue;
        }
        if (space)
            folded += L' ';
        space = false;
        folded += c;
    }
    // Counted in UTF-16 units: a 20-character start becomes its first 12 plus "…", 13 in all.
    if (folded.size() > CHAT_DELIVERY_QUOTE_CHARS)
        folded = folded.substr(0, CHAT_DELIVERY_QUOTE_CHARS) + L"\u2026";
    return Gbk(folded);
}

char* ChatDeliveryNoticeText(const char* body, ChatDeliveryNoticeKind kind)
{
    char* start = ChatMessageStart(body);
    if (start == NULL)
        return NULL;
    std::wstring quoted = Wide(start);
    free(start);
    // The start returns to UTF-16 so that it joins the wide wording; an empty start gives the
    // unquoted form.
    std::wstring what = quoted.empty() ? std::wstring(L"一条消息") : L"消息“" + quoted + L"”";
    const wchar_t* said = kind == CHAT_NOTICE_KEPT      ? L"未能送达，稍后将重新发送。"
                          : kind == CHAT_NOTICE_ARRIVED ? L"已送达对方。"
                                                        : L"未能送达对方。";
    return Gbk(what + said);
}

ChatDeliveryNoticeKind ChatDeliveryNoticeKindOf(const ChatDeliveryNotice* notice)
{
    // arrived is tested first, so a notice with both flags set counts as arrived.
    return notice->arrived ? CHAT_NOTICE_ARRIVED : notice->kept ? CHAT_NOTICE_KEPT : CHAT_NOTICE_GIVEN_UP;
}
