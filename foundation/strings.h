/*
 * strings.h - heap strings and text helpers.
 *
 * The C-style code keeps text as NUL-terminated char strings (GBK or UTF-8)
 * on the C heap. Every function here that returns a new string returns a
 * zero-filled heap buffer that the caller frees with free(); allocation
 * failures record ERR_MEMORY and return NULL. Case-insensitive operations
 * fold ASCII A-Z only; every other byte (GBK included) compares unchanged.
 *
 * Threads: no shared state; safe from any thread.
 */
#ifndef VANTRI_FOUNDATION_STRINGS_H
#define VANTRI_FOUNDATION_STRINGS_H

#include <stdarg.h>
#include <time.h>

#include "foundation/format_check.h"

class TiXmlElement;

/* Copy of text; NULL for NULL (or ERR_MEMORY). */
char* StrDup(const char* text);

/* Length of text; 0 for NULL. */
int StrLen(const char* text);

/* Replaces *field (freed) by a copy of text (NULL for NULL); on a failed copy
 * *field becomes NULL. */
void StrAssign(char** field, const char* text);

/* vprintf into a new string (1024 bytes first, doubled until it fits). */
char* StrVPrintf(const char* format, va_list args) SYS_PRINTF_FORMAT(1, 0);

/* printf into a new string; NULL for a NULL format. */
char* StrPrintf(const char* format, ...) SYS_PRINTF_FORMAT(1, 2);

/*
 * Appends text to the heap string s (or to nothing when s is NULL) and
 * returns the new buffer; s is freed. Empty or NULL text returns s as is.
 * On allocation failure returns NULL and s stays the caller's.
 */
char* StrAppend(char* s, const char* text);

/* Returns "<iq><query>" followed by s (s is freed); for NULL s a copy of "<iq><query>". */
char* PrependIqQuery(char* s);

/*
 * Re-entrant tokeniser. Pass the text on the first call and NULL later; the
 * position is kept in *rest. Delimiters after a token are overwritten with
 * NUL. Returns each maximal run of non-delimiter characters once, then NULL.
 */
char* StrTokNext(char* text, const char* set, char** rest);

/* Every token of text (split on any character of set) as a NULL-terminated
 * array of heap strings; an array holding only NULL when there is none; NULL
 * when an argument is NULL. Free with StrSplitFree. */
char** StrSplit(const char* text, const char* set);

/* Frees every string of a split array and the array; NULL is ignored. */
void StrSplitFree(char** parts);

/* Number of strings in a split array; 0 for NULL. */
int StrSplitCount(char** parts);

/* Removes leading characters of set in place, unless text consists only of
 * them (then it stays unchanged). Returns text. */
char* StrTrimLeft(const char* set, char* text);

/* Removes trailing characters of set in place. Returns text (NULL for NULL). */
char* StrTrimRight(const char* set, char* text);

/* First occurrence of sub in text (byte-exact); text for an empty sub; NULL
 * when absent or an argument is NULL. */
char* StrFind(const char* text, const char* sub);

/* As StrFind, ignoring ASCII case. */
char* StrIFind(const char* text, const char* sub);

/* 1 when text ends with suffix ignoring ASCII case; 0 otherwise and for an
 * empty suffix or one longer than text. */
int StrIEndsWith(const char* text, const char* suffix);

/* -1, 0 or 1 by unsigned bytes; NULL and empty strings order first. */
int StrCompare(const char* a, const char* b);

/* 0 when a and b are equal ignoring ASCII case; non-zero otherwise. */
int StrICompare(const char* a, const char* b);

/* New string with every occurrence of oldText replaced by newText (inserted
 * text is not rescanned); NULL when oldText does not occur, is empty, or an
 * argument is NULL. */
char* StrReplaceAll(const char* text, const char* oldText, const char* newText);

/* True for the four characters XML counts as white space (space, tab, CR, LF). */
inline bool XmlIsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

/* "&" "&gt;" "&lt;" "&quot;" escaping into a new string; NULL for NULL. */
char* XmlEscape(const char* text);

/* Decodes &quot; &gt; &lt; &sp; &tab; &nl; &rt; and last &amp; into a new
 * string; NULL for NULL. */
char* XmlUnescape(const char* text);

/* XmlUnescape of the element's first child when that child is a text node;
 * NULL otherwise. */
char* XmlElementText(const TiXmlElement* element);

/* true when the first child is a text node equal to "true" ignoring case. */
bool XmlElementIsTrue(const TiXmlElement* element);

/* atoi of the first child's text when it is a text node, else 0. */
int XmlElementInt(const TiXmlElement* element);

/*
 * Parses "[Y-]M-D h:m:s" style text (date, time, or both separated by
 * spaces; fewer numbers fill the smaller fields) into the fields of
 * calendar; fields without a value keep the caller's values; tm_isdst is set
 * to 0. Out-of-range values are clamped as the log clean-up expects.
 * Returns 0.
 */
int ParseDateTime(const char* text, struct tm* calendar);

/* Copy of text without markup ("<...>"); NULL for NULL or empty text. */
char* StripTags(const char* text);

/* Each byte as "\'" plus two lower-case hex digits (4 characters a byte). */
char* RtfHexEscape(int length, const char* bytes);

/* The value of a hex digit of either case (0..15), or -1 for any other character. */
int HexDigitValue(int c);

#endif
