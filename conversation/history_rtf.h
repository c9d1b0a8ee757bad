/*
 * history_rtf.h - the RTF lines the history pages are written with: the
 * header of a row (sender and time; green for the user's own rows, blue for
 * the others') and the bold date separator. Pure text functions.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_RTF_H
#define VANTRI_CONVERSATION_HISTORY_RTF_H

// One paragraph of text (GBK, may be empty or NULL) in SimSun 9 pt, green
// (own) or blue (others). New heap text the caller frees; NULL with ERR_MEMORY.
char* HistoryHeaderRtf(const char* text, bool own);

// One bold paragraph of text (GBK) in RGB(53, 105, 187). New heap text the
// caller frees; NULL with ERR_MEMORY.
char* HistorySeparatorRtf(const char* text);

// The header text of a row: "name  HH:MM:SS" in GBK; a new heap text.
char* HistoryHeaderText(const char* name, int hour, int minute, int second);

// The separator text "日期:YYYY-MM-DD" in GBK; a new heap text.
char* HistorySeparatorText(int year, int month, int day);

#endif
