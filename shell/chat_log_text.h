/*
 * chat_log_text.h - the plain text the message log keeps of a chat body.
 */
#ifndef VANTRI_SHELL_CHAT_LOG_TEXT_H
#define VANTRI_SHELL_CHAT_LOG_TEXT_H

// The message log's text of an RTF body, sent or received alike: its plain
// text (ConvertRtfToText) without the white space at either end, where the
// rich edit's closing paragraph mark would leave a line break. UI thread
// (the converter's first use builds its registries without a lock). New heap
// text the caller frees; NULL for NULL rtf, and NULL with ERR_MEMORY.
char* ChatLogText(const char* rtf);

#endif
