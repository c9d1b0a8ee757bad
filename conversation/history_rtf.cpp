/*
 * history_rtf.cpp - the history pages' RTF documents.
 */
#include "conversation/history_rtf.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

// Fonts: SimSun ("\'cb\'ce\'cc\'e5" in GBK) twice. Colours: 1 the user's
// headers, 2 the peer's, 3 the date separators.
static const char kDocumentStart[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
// The leading "}" closes the font table, so page fonts appended after kDocumentStart stay inside
// it. The ";" right after \colortbl is the automatic colour 0, which makes these three entries
// colours 1 to 3; page colours appended after this string take 4 on.
static const char kColourTableStart[] =
    "}{\\colortbl ;\\red0\\green128\\blue0;\\red0\\green0\\blue255;\\red53\\green105\\blue187;";
static const char kDocumentContent[] = "}\\viewkind4\\uc1";

void HistoryRtfClear(HistoryRtf* page)
{
    // The index maps must be cleared with the table text: body merging numbers a new entry from
    // the map sizes, so stale keys would skip numbers.
    page->paragraphs.clear();
    page->fonts.clear();
    page->colours.clear();
    page->fontIndex.clear();
    page->colourIndex.clear();
}

bool HistoryRtfEmpty(const HistoryRtf& page)
{
    return page.paragraphs.empty();
}

// text's bytes as "\'hh" escapes.
static void AddEscaped(std::string* out, const char* text, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        out->append("\\'");
        // High nibble first; the byte 0xC8 becomes "\'c8".
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
    }
}

void HistoryAddHeader(HistoryRtf* page, const char* text, bool own)
{
    std::string* out = &page->paragraphs;
    out->append(own ? "\\pard\\cf1\\lang2052\\f0\\fs18 " : "\\pard\\cf2\\lang2052\\f0\\fs18 ");
    if (text != NULL)
        AddEscaped(out, text, strlen(text));
    out->append("\\cf0\\f1\\par\n");
}

void HistoryAddSeparator(HistoryRtf* page, const char* text)
{
    std::string* out = &page->paragraphs;
    out->append("\\pard\\cf3\\lang2052\\b\\f0\\fs18 ");
    if (text != NULL)
        AddEscaped(out, text, strlen(text));
    out->append("\\b0\\cf0\\f1\\par\n");
}

void HistoryAddLineMark(HistoryRtf* page)
{
    // \u takes a signed 16-bit number; "?" is what a reader without Unicode shows.
    page->paragraphs.append("\\pard\\cf1\\lang2052\\f0\\fs18 \\u" + std::to_string((int)(short)HISTORY_LINE_MARK) +
                            "?\\cf0\\f1\\par\n");
}

void HistoryAddPlain(HistoryRtf* page, const char* text)
{
    std::string* out = &page->paragraphs;
    out->append("\\pard\\cf0\\lang2052\\f0\\fs18 ");
    const char* start = text != NULL ? text : "";
    // Each CR, LF or CR LF closes a paragraph with \par, and the final \par below closes the rest.
    // So "a\n" yields "\'61\par\n" followed by an empty paragraph's "\par\n".
    for (const char* p = start;; p++) {
        if (*p == '\0' || *p == '\r' || *p == '\n') {
            AddEscaped(out, start, (size_t)(p - start));
            if (*p == '\0')
                break;
            out->append("\\par\n");
            // Skipping the LF of a CR LF makes the pair one break instead of two.
            if (*p == '\r' && p[1] == '\n')
                p++;
            start = p + 1;
        }
    }
    out->append("\\par\n");
}

std::string HistoryDocument(const HistoryRtf& page)
{
    // A page whose tables grew but which has no paragraphs still gives an empty document.
    if (page.paragraphs.empty())
        return std::string();
    std::string document;
    document.reserve(sizeof kDocumentStart + sizeof kColourTableStart + sizeof kDocumentContent + page.fonts.size() +
                     page.colours.size() + page.paragraphs.size() + 2);
    document.append(kDocumentStart);
    document.append(page.fonts);
    document.append(kColourTableStart);
    document.append(page.colours);
    document.append(kDocumentContent);
    document.append(page.paragraphs);
    document.append("}");
    return document;
}

char* HistoryHeaderText(const char* name, int hour, int minute, int second)
{
    // The name "abc" at 9, 5, 3 gives "abc  09:05:03"; a NULL name leaves only the spaces and
    // time.
    return StrPrintf("%s  %02d:%02d:%02d", name != NULL ? name : "", hour, minute, second);
}

char* HistorySeparatorText(int year, int month, int day)
{
    // "日期:" in GBK.
    return StrPrintf("\xc8\xd5\xc6\xda:%02d-%02d-%02d", year, month, day);
}
