/*
 * rtf_transform.h - two edits made on the text of RTF documents as rich
 * edits write them, where a rich edit would otherwise read the document in,
 * change it and write it out again: every paragraph indented, and one
 * document's paragraphs put before another's so that both go in with one
 * stream-in. What the edit does not know how to keep exactly as a rich edit
 * would read it is refused (NULL), and the caller takes the longer way;
 * and a document's font table left out where it names a known font, or
 * found where leaving it out keeps the text and its look.
 * No windows; any thread.
 */
#ifndef VANTRI_DOCFORMAT_RTF_TRANSFORM_H
#define VANTRI_DOCFORMAT_RTF_TRANSFORM_H

/*
 * rtf (a document, length bytes) with every paragraph's start indent set to
 * indent twips and its first-line offset kept: as a rich edit reads it, the
 * same as setting the start indent of all its text and writing it out.
 * Returns new NUL-terminated heap text of *outLength bytes the caller frees;
 * NULL (length 0) when rtf holds what is not indented here (paragraph
 * styles, tables, numbering, right-to-left paragraphs, paragraph formats in
 * groups, text before the first paragraph's \pard) or is not a document,
 * and with ERR_MEMORY.
 */
char* RtfIndentParagraphs(const char* rtf, int length, int indent, int* outLength);

/*
 * The paragraphs of head (a document, headLength bytes) followed by those
 * of body (bodyLength bytes) as one document, read by a rich edit as if
 * head were streamed in and then body after it: head's fonts and colours
 * join body's tables under new numbers, head's text starts from the plain
 * character format, and body's text starts from the format head's last
 * paragraph mark leaves. Both must have a font table with one group per font
 * and a \pard that starts their text, and the same code page. Returns new
 * NUL-terminated heap text of *outLength bytes the caller frees; NULL
 * (length 0) when either is not in that form, and with ERR_MEMORY.
 */
char* RtfJoinDocuments(const char* head, int headLength, const char* body, int bodyLength, int* outLength);

/*
 * rtf (a document, length bytes) without its font table when that table is
 * its first group (only header words before it) and is fontTable byte for
 * byte: the text then takes the font of where it goes in. Returns new
 * NUL-terminated heap text of *outLength bytes the caller frees; NULL
 * (length 0) when rtf is not such a document, and with ERR_MEMORY.
 */
char* RtfWithoutFontTable(const char* rtf, int length, const char* fontTable, int* outLength);

/*
 * Whether rtf (a document, length bytes) reads the same without its font
 * table once the font that table gives is set where it goes in, and where
 * that table is. Such a table is the document's first group (only header
 * words before it) and names one font, the document's default (\deffN),
 * whose \fcharset reads \'xx bytes in the code page of the document's
 * \ansicpg; the rest names no other font (\f, \af), no style, no \plain
 * and no other character set or code page, any of which could give the
 * text another font or other bytes without the table. Returns 1 with the
 * table's bytes at [*from, *to) of rtf; 0 (both 0) when rtf is no such
 * document.
 */
int RtfLoneFontTable(const char* rtf, int length, int* from, int* to);

#endif
