/*
 * rtf_to_text.h - the RTF-to-plain-text entry of the document converter.
 *
 * The main window calls ConvertRtfToText on the UI thread for every
 * incoming chat message whose body is RTF, to store its plain text in the
 * message log. The text keeps the message's code-page bytes (GBK).
 */
#ifndef VANTRI_DOCFORMAT_RTF_TO_TEXT_H
#define VANTRI_DOCFORMAT_RTF_TO_TEXT_H

/*
 * Converts the RTF document rtf into plain text: paragraphs become LF,
 * \'xx escapes their bytes, \u characters their GBK bytes; formatting,
 * fonts, pictures and other destinations are dropped. Malformed RTF never
 * fails: the result is whatever text could be read.
 * Returns a new zero-filled NUL-terminated buffer that the caller frees
 * with free(); NULL for NULL input, and NULL with ERR_MEMORY recorded when
 * memory runs out.
 */
char* ConvertRtfToText(const char* rtf);

#endif
