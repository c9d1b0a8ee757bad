/*
 * history_rtf.h - the RTF the history pages are written with. A page goes
 * into the view as one document where it can: the rows' headers (sender
 * and time; green for the user's own rows, blue for the peer's), the bold
 * date separators, the plain-text bodies and the stored RTF bodies gather
 * in one HistoryRtf, whose font and colour tables grow by those of the RTF
 * bodies taken in. Pure text functions.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_RTF_H
#define VANTRI_CONVERSATION_HISTORY_RTF_H

#include <map>
#include <string>

// One RTF document being gathered. Its tables start with the page's own
// entries (fonts 0 and 1: SimSun; colours 1 to 3: the user's headers, the
// peer's, the separators); taken-in bodies add theirs after them.
struct HistoryRtf {
    std::string paragraphs;                 // the document's content
    std::string fonts;                      // font entries 2.. as RTF
    std::string colours;                    // colour entries 4.. as RTF
    std::map<std::string, int> fontIndex;   // entry text -> its number
    std::map<std::string, int> colourIndex; // "\redR\greenG\blueB" -> its number
};

// Empties page (content and added table entries).
void HistoryRtfClear(HistoryRtf* page);
// True when page holds no paragraph.
bool HistoryRtfEmpty(const HistoryRtf& page);

// Appends a header paragraph of text (GBK; may be empty or NULL), SimSun
// 9 pt, green (own) or blue (others).
void HistoryAddHeader(HistoryRtf* page, const char* text, bool own);

// Appends a bold separator paragraph of text (GBK) in RGB(53, 105, 187).
void HistoryAddSeparator(HistoryRtf* page, const char* text);

// The character that holds a separator picture's place in a page's text
// until the picture takes it (one of the private use area).
#define HISTORY_LINE_MARK 0xE000

// Appends a header-coloured (green) paragraph holding HISTORY_LINE_MARK: a
// separator picture's place.
void HistoryAddLineMark(HistoryRtf* page);

// Appends plain text (GBK) in the default colour; every line break (CR LF,
// LF or CR) ends a paragraph, and the text ends with one.
void HistoryAddPlain(HistoryRtf* page, const char* text);

// Takes a stored RTF body (a whole "{\rtf1 ...}" document in code page 936)
// into page as a group of its own, its fonts and colours renumbered into
// the page's tables, so that it reads as it does when streamed on its own.
// Returns false and leaves page unchanged for a body it does not take
// (NULL, not RTF, unbalanced, another code page, a style sheet, binary
// data, an undefined font or colour, text after the document, content not
// ending with \par): such a body is streamed on its own.
bool HistoryAddRtfBody(HistoryRtf* page, const char* rtf);

// The RTF document of page (empty for a page without paragraphs).
std::string HistoryDocument(const HistoryRtf& page);

// The header text of a row: "name  HH:MM:SS" in GBK; a new heap text.
char* HistoryHeaderText(const char* name, int hour, int minute, int second);

// The date separator text "日期:YYYY-MM-DD" in GBK; a new heap text.
char* HistorySeparatorText(int year, int month, int day);

#endif
