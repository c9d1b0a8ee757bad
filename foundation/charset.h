/*
 * charset.h - GBK to UTF-8 conversion with GNU libiconv, for chat text, file
 * names, status texts and folder names that leave the engine on the UTF-8
 * XMPP stream; and the UTF-16 conversions of narrow text in a named code
 * page. The engine's narrow text is GBK whatever code page the system runs
 * with (a Western or a UTF-8 Windows too), so GBK text is converted with
 * CHARSET_GBK and never with the system's own code page. Safe from any
 * thread (each call opens its own converter).
 */
#ifndef VANTRI_FOUNDATION_CHARSET_H
#define VANTRI_FOUNDATION_CHARSET_H

/* Recorded for text that is not valid GBK: the table's "Invalid message format". */
#define CHARSET_ERR_INVALID (-80)

/*
 * Converts the NUL-terminated GBK text (code page 936 as the platform has
 * it: the euro sign 0x80 and the user-defined areas too) to UTF-8 and
 * returns it as a new NUL-terminated heap text (freed by the caller); an
 * empty text for NULL or empty input. NULL when the converter cannot be opened or the text is not
 * valid GBK (invalid or cut-off multibyte sequence), with
 * CHARSET_ERR_INVALID recorded; NULL with ERR_MEMORY.
 */
char* GbkToUtf8(const char* text);

/* The code page of the engine's narrow text. */
#define CHARSET_GBK 936

/*
 * UTF-16 text (length units, -1 up to the NUL) as a new NUL-terminated heap
 * text in codePage (freed by the caller); a character the code page cannot
 * hold becomes "?" (UTF-8 holds all). An empty text for empty input; NULL for
 * NULL text, and NULL with ERR_MEMORY recorded.
 */
char* WideToCodePage(unsigned codePage, const wchar_t* text, int length);

/*
 * Narrow text in codePage (length bytes, -1 up to the NUL) as a new
 * NUL-terminated heap UTF-16 text (freed by the caller); an invalid byte
 * sequence becomes the code page's default character. An empty text for
 * empty input; NULL for NULL text, and NULL with ERR_MEMORY recorded.
 */
wchar_t* CodePageToWide(unsigned codePage, const char* text, int length);

/*
 * True when every character of the UTF-16 text (length units, -1 up to the
 * NUL) has its own form in codePage: nothing would become "?" or a look-alike
 * in WideToCodePage. True for an empty text; false for NULL.
 */
bool WideFitsCodePage(unsigned codePage, const wchar_t* text, int length);

/*
 * UTF-16 text (length units, -1 up to the NUL) as RTF text of a document in
 * code page 936 with \uc1: each character GBK holds as its GBK bytes in
 * \'xx escapes, each other UTF-16 unit (both halves of a surrogate pair
 * apart) as \uN? with N its signed 16-bit value. A new NUL-terminated heap
 * text (freed by the caller); empty for empty input; NULL for NULL text,
 * and NULL with ERR_MEMORY recorded.
 */
char* WideToRtfEscaped(const wchar_t* text, int length);

/* WideToCodePage and CodePageToWide with CHARSET_GBK. */
char* WideToGbk(const wchar_t* text, int length);
wchar_t* GbkToWide(const char* text, int length);

#endif
