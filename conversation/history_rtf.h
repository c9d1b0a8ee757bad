/*
 * history_rtf.h - the RTF the history pages are written with. A page is
 * streamed into the view in as few documents as it can: the rows' headers
 * (sender and time; green for the user's own rows, blue for the peer's),
 * the bold date separators and the plain-text bodies gather as fragments of
 * one document; a body that is RTF itself, and the separator's picture,
 * close the document first. Pure text functions.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_RTF_H
#define VANTRI_CONVERSATION_HISTORY_RTF_H

#include <string>

// Appends to fragments: a header paragraph of text (GBK; may be empty),
// SimSun 9 pt, green (own) or blue (others).
void HistoryAddHeader(std::string* fragments, const char* text, bool own);

// Appends a bold separator paragraph of text (GBK) in RGB(53, 105, 187).
void HistoryAddSeparator(std::string* fragments, const char* text);

// Appends plain text (GBK) in the default colour; every line break (CR LF,
// LF or CR) ends a paragraph, and the text ends with one.
void HistoryAddPlain(std::string* fragments, const char* text);

// The RTF document of the fragments (empty for none).
std::string HistoryDocument(const std::string& fragments);

// The header text of a row: "name  HH:MM:SS" in GBK; a new heap text.
char* HistoryHeaderText(const char* name, int hour, int minute, int second);

// The separator text "日期:YYYY-MM-DD" in GBK; a new heap text.
char* HistorySeparatorText(int year, int month, int day);

#endif
