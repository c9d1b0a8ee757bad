/*
 * history_body.h - how the history (the chat window's history tab and the
 * history viewer) shows a stored message body: as RTF or as plain text.
 * Pure text function, any thread.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_BODY_H
#define VANTRI_CONVERSATION_HISTORY_BODY_H

// True when a stored body (GBK, may be NULL) is shown as RTF: a body of
// type 1, and any body that is an RTF document ("{\rtf" at its start)
// whatever its type. Received plain messages, auto-replies and shake
// notices are kept as RTF in their wrapper with type 0 (the type only says
// whether the plain text was taken out of RTF), and logs already hold such
// rows. False for NULL and for every other body (plain text).
bool HistoryBodyIsRtf(const char* body, int bodyType);

#endif
