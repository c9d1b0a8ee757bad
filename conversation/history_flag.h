/*
 * history_flag.h - the process-wide "history appended" flag: set whenever a
 * conversation rich edit appends text; the chat window's receipt marking
 * reads and clears it. Any thread.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_FLAG_H
#define VANTRI_CONVERSATION_HISTORY_FLAG_H

void MarkHistoryAppended();
// TRUE when text was appended since the last call; clears the flag.
bool TakeHistoryAppended();

#endif
