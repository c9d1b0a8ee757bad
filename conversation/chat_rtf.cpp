/*
 * chat_rtf.cpp - the chat window's RTF templates and line texts.
 */
#include "conversation/chat_rtf.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "conversation/local_time.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// One font, the documents' default: Wine's rich edit keeps every font a
// stream-in sets (the font table's default, each switch \fN) as character
// formats of their own, never shared with an earlier stream-in's, and looks
// each new format up among all it keeps, so each font set makes every later
// append cost more. The text takes the default font and switches to none
// (the header's and the body's fonts were the same face); the view streams
// the lines in without the table and sets that font at the end instead.
#define CHAT_RTF_FONT "{\\f0\\fnil\\fprq2\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
#define CHAT_RTF_FONTS "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl" CHAT_RTF_FONT
#define CHAT_RTF_HEAD CHAT_RTF_FONTS "}{\\colortbl ;"
#define CHAT_RTF_TAIL "\\cf0\\par}"

const char ChatRtfFontTable[] = "{\\fonttbl" CHAT_RTF_FONT "}";
const char NoticeRtfTemplate[] =
    CHAT_RTF_HEAD "\\red0\\green128\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\fs18%s" CHAT_RTF_TAIL;
const char PeerRtfTemplate[] =
    CHAT_RTF_HEAD "\\red0\\green0\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\fs18%s" CHAT_RTF_TAIL;
const char GreyRtfTemplate[] =
    CHAT_RTF_HEAD "\\red128\\green128\\blue128;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\fs18%s" CHAT_RTF_TAIL;
const char DateRtfTemplate[] =
    CHAT_RTF_HEAD "\\red53\\green105\\blue187;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\b\\fs18%s" CHAT_RTF_TAIL;
const char BodyRtfTemplate[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl" CHAT_RTF_FONT
    "}\\viewkind4\\uc1\\pard\\lang2052\\fs18%s\\par}";
// The peer's header and a plain body in one document: the body's colour
// cf2 is the black of the views' default format, which a body streamed in
// on its own takes from the end.
static const char PeerMessageRtfTemplate[] =
    CHAT_RTF_FONTS "}{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green0\\blue0;}"
                   "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\fs18%s\\cf0\\par"
                   "\\pard\\cf2\\lang2052\\fs18%s\\par}";

// text (length bytes; NULL or negative: empty) escaped; NULL with ERR_MEMORY.
static char* Escaped(const char* text, int length)
{
    if (text == NULL || length < 0)
        length = 0;
    char* escaped = length > 0 ? RtfHexEscape(length, text) : (char*)calloc(1, 1);
    if (escaped == NULL)
        SetError(ERR_MEMORY, NULL);
    return escaped;
}

// rtfTemplate with its "%s" (one, or two when second is set) filled by
// first and second; NULL with ERR_MEMORY.
static char* Filled(const char* rtfTemplate, const char* first, const char* second)
{
    size_t size = strlen(rtfTemplate) + strlen(first) + (second != NULL ? strlen(second) : 0) + 1;
    char* result = (char*)calloc(size, 1);
    if (result == NULL)
        SetError(ERR_MEMORY, NULL);
    else if (second != NULL)
        snprintf(result, size, rtfTemplate, first, second);
    else
        snprintf(result, size, rtfTemplate, first);
    return result;
}

#undef CHAT_RTF_HEAD
#undef CHAT_RTF_TAIL
#undef CHAT_RTF_FONTS

char* ChatFillRtfTemplate(const char* rtfTemplate, const char* text, int length)
{
    char* escaped = Escaped(text, length);
    char* result = escaped != NULL ? Filled(rtfTemplate, escaped, NULL) : NULL;
    free(escaped);
    return result;
}

char* ChatPeerMessageRtf(const char* header, int headerLength, const char* body, int bodyLength)
{
    char* head = Escaped(header, headerLength);
    char* text = Escaped(body, bodyLength);
    char* result = head != NULL && text != NULL ? Filled(PeerMessageRtfTemplate, head, text) : NULL;
    free(head);
    free(text);
    return result;
}

bool ChatSameDay(time_t a, time_t b)
{
    struct tm x, y;
    if (!ConversationLocalTime(a, &x) || !ConversationLocalTime(b, &y))
        return false;
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

static char* Printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int size = vsnprintf(NULL, 0, format, args);
    va_end(args);
    if (size < 0)
        return NULL;
    char* text = (char*)calloc((size_t)size + 1, 1);
    if (text == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    va_start(args, format);
    vsnprintf(text, (size_t)size + 1, format, args);
    va_end(args);
    return text;
}

char* ChatHeaderText(const char* name, time_t t, bool historyRow)
{
    struct tm local;
    if (!ConversationLocalTime(t, &local))
        return NULL;
    if (name == NULL)
        name = "";
    if (historyRow || ChatSameDay(t, time(NULL)))
        return Printed("%s  %02d:%02d:%02d", name, local.tm_hour, local.tm_min, local.tm_sec);
    return Printed("%s  %02d-%02d-%02d %02d:%02d:%02d", name, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec);
}

char* ChatNoticeText(time_t t, const char* text)
{
    if (text == NULL)
        return NULL;
    struct tm local;
    if (!ConversationLocalTime(t, &local))
        return Printed("%d:%d:%d  %s", -1, -1, -1, text);
    return Printed("%d:%d:%d  %s", local.tm_hour, local.tm_min, local.tm_sec, text);
}

char* ChatDateText(time_t t)
{
    struct tm local;
    if (!ConversationLocalTime(t, &local))
        return NULL;
    // "日期:" in GBK.
    return Printed("\xc8\xd5\xc6\xda:%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

