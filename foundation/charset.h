/*
 * charset.h - GBK to UTF-8 conversion with GNU libiconv, for chat text, file
 * names, status texts and folder names that leave the engine on the UTF-8
 * XMPP stream. The reverse direction and the UTF-16 conversions are made by
 * their callers with the platform's code-page functions. Safe from any
 * thread (each call opens its own converter).
 */
#ifndef VANTRI_FOUNDATION_CHARSET_H
#define VANTRI_FOUNDATION_CHARSET_H

/* Recorded for text that is not valid GBK: the table's "Invalid message format". */
#define CHARSET_ERR_INVALID (-80)

/*
 * Converts the NUL-terminated GBK text to UTF-8 and returns it as a new
 * NUL-terminated heap text (freed by the caller); an empty text for NULL or
 * empty input. NULL when the converter cannot be opened or the text is not
 * valid GBK (invalid or cut-off multibyte sequence), with
 * CHARSET_ERR_INVALID recorded; NULL with ERR_MEMORY.
 */
char* GbkToUtf8(const char* text);

#endif
