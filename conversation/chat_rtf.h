/*
 * chat_rtf.h - the RTF lines of the chat window: the templates of headers,
 * notices, dates and plain bodies, and the texts of headers and notice lines.
 * Pure functions on GBK text; any thread.
 */
#ifndef VANTRI_CONVERSATION_CHAT_RTF_H
#define VANTRI_CONVERSATION_CHAT_RTF_H

#include <time.h>

#include "shell/chat_log_text.h"

// Templates with one "%s" for text escaped by RtfHexEscape.
extern const char NoticeRtfTemplate[]; // green: own headers and notice lines
extern const char PeerRtfTemplate[];   // blue: peer headers
extern const char GreyRtfTemplate[];   // grey: the logged form of a sent shake
extern const char DateRtfTemplate[];   // bold steel blue: date separators
extern const char BodyRtfTemplate[];   // plain bodies and transfer results
// The font table of every template (and of ChatPeerMessageRtf): the chat's
// one font, the documents' default. The view leaves it out of the lines it
// streams in (COleRichEditCtrl::SetLineFont); the lines as stored and sent
// keep it.
extern const char ChatRtfFontTable[];

// text (GBK, length bytes; NULL or 0: empty) escaped byte by byte into
// rtfTemplate. New heap text the caller frees; NULL with ERR_MEMORY.
char* ChatFillRtfTemplate(const char* rtfTemplate, const char* text, int length);

// The peer's header line (header, GBK, headerLength bytes) and the plain
// body below it (body, bodyLength bytes) as one RTF document: streamed in,
// the same text and formats as PeerRtfTemplate filled with the header and
// then BodyRtfTemplate filled with the body, in one stream-in instead of
// two. New heap text the caller frees; NULL with ERR_MEMORY.
char* ChatPeerMessageRtf(const char* header, int headerLength, const char* body, int bodyLength);

// The header line of name (GBK) at time t: "name  hh:mm:ss" when t is today
// (local time) or historyRow is set, else "name  yyyy-mm-dd hh:mm:ss".
// New heap text the caller frees; NULL when the time cannot be converted or
// memory is short.
char* ChatHeaderText(const char* name, time_t t, bool historyRow);

// The notice line "h:m:s  text" (no leading zeros; -1 for each field when
// the time cannot be converted). New heap text; NULL for NULL text or
// ERR_MEMORY.
char* ChatNoticeText(time_t t, const char* text);

// The date separator text "日期:yyyy-mm-dd" (GBK). New heap text or NULL.
char* ChatDateText(time_t t);


// Whether two times fall on the same local day.
bool ChatSameDay(time_t a, time_t b);

#endif
