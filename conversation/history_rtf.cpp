/*
 * history_rtf.cpp - the history pages' header and separator lines.
 */
#include "conversation/history_rtf.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

// Fonts: SimSun ("\'cb\'ce\'cc\'e5" in GBK) twice; colour 1 the line's colour.
static const char kHeaderOwn[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl "
    ";\\red0\\green128\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18%s\\cf0\\f1\\par}";
static const char kHeaderOther[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl "
    ";\\red0\\green0\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18%s\\cf0\\f1\\par}";
static const char kSeparator[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl "
    ";\\red53\\green105\\blue187;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\b\\f0\\fs18%s\\b0\\cf0\\f1\\par}";

// text hex-escaped into template (which holds one "%s").
static char* FillTemplate(const char* templateText, const char* text)
{
    if (text == NULL)
        text = "";
    char* escaped = RtfHexEscape((int)strlen(text), text);
    if (escaped == NULL)
        return NULL;
    char* rtf = StrPrintf(templateText, escaped);
    free(escaped);
    return rtf;
}

char* HistoryHeaderRtf(const char* text, bool own)
{
    return FillTemplate(own ? kHeaderOwn : kHeaderOther, text);
}

char* HistorySeparatorRtf(const char* text)
{
    return FillTemplate(kSeparator, text);
}

char* HistoryHeaderText(const char* name, int hour, int minute, int second)
{
    return StrPrintf("%s  %02d:%02d:%02d", name != NULL ? name : "", hour, minute, second);
}

char* HistorySeparatorText(int year, int month, int day)
{
    // "日期:" in GBK.
    return StrPrintf("\xc8\xd5\xc6\xda:%02d-%02d-%02d", year, month, day);
}
