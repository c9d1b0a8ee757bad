/*
 * strings.cpp - heap strings and text helpers of the C-style code.
 *
 * Every returned string is a zero-filled heap buffer the caller frees with
 * free(). Case folding is ASCII only, so GBK lead and trail bytes compare as
 * they are. No shared state: any thread may call these.
 */
#include "foundation/strings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tinyxml.h>

#include "foundation/thread_error.h"
#include "foundation/threads.h"

namespace {

// Folds only ASCII A-Z to lower case; every other byte, including GBK lead and trail bytes above
// 0x7F, comes back unchanged.
inline unsigned char FoldCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c;
}

/* Zero-filled heap block of size bytes; ERR_MEMORY recorded on failure. */
char* AllocText(size_t size)
{
    char* text = (char*)calloc(1, size);
    if (!text)
        SetError(ERR_MEMORY, NULL);
    return text;
}

// The NUL test matters because strchr finds a set's own terminator when asked for 0, so without it
// the end of a text would count as a delimiter and the tokeniser and trim loops would step past
// it.
bool InSet(const char* set, char c)
{
    return c != 0 && strchr(set, c) != NULL;
}

/* Compares length bytes ignoring ASCII case; 0 when equal. */
int CompareFolded(const char* a, const char* b, size_t length)
{
    // Bytes are folded and then compared as unsigned values, so a byte above 0x7F orders after
    // every ASCII letter.
    for (size_t i = 0; i < length; i++) {
        unsigned char x = FoldCase((unsigned char)a[i]);
        unsigned char y = FoldCase((unsigned char)b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

const char* FirstChildText(const TiXmlElement* element)
{
    // Gives the text only when the element's first child is a text node; an element whose first
    // child is another element or a comment yields NULL, even if text follows later.
    if (!element)
        return NULL;
    const TiXmlNode* child = element->FirstChild();
    if (!child || !child->ToText())
        return NULL;
    return child->Value();
}

/* Reads up to three numbers of text separated by any character of set. */
int ReadNumbers(const char* text, const char* set, int numbers[3])
{
    // Parts beyond the third are ignored and each part goes through atoi, so "2024-x-5" reads as
    // 2024, 0, 5; a NULL split leaves count at 0.
    char** parts = StrSplit(text, set);
    int count = 0;
    for (int i = 0; parts && parts[i] && count < 3; i++)
        numbers[count++] = atoi(parts[i]);
    StrSplitFree(parts);
    return count;
}

} // namespace

char* StrDup(const char* text)
{
    return SysStrDup(text);
}

int StrLen(const char* text)
{
    return text ? (int)strlen(text) : 0;
}

void StrAssign(char** field, const char* text)
{
    // The copy is made before *field is freed, so text may point into the old *field without being
    // read after it is released.
    char* copy = text != NULL ? StrDup(text) : NULL;
    free(*field);
    *field = copy;
}

char* StrVPrintf(const char* format, va_list args)
{
    if (!format)
        return NULL;
    // Example: output of 1500 characters fails at 1024 and fits at 2048. A negative count (some
    // runtimes report truncation that way) also triggers doubling; once a 0x40000000-byte buffer
    // fails, ERR_MEMORY is recorded instead of doubling again.
    size_t size = 1024;
    for (;;) {
        char* buffer = AllocText(size);
        if (!buffer)
            return NULL;
        va_list copy;
        // vsnprintf consumes the argument list, so each attempt formats from a fresh copy and args
        // stays usable for the next, larger try.
        va_copy(copy, args);
        int count = vsnprintf(buffer, size, format, copy);
        va_end(copy);
        if (count >= 0 && (size_t)count < size)
            return buffer;
        free(buffer);
        if (size > (size_t)0x3FFFFFFF) {
            SetError(ERR_MEMORY, NULL);
            return NULL;
        }
        size *= 2;
    }
}

char* StrPrintf(const char* format, ...)
{
    if (!format)
        return NULL;
    va_list args;
    va_start(args, format);
    char* text = StrVPrintf(format, args);
    va_end(args);
    return text;
}

char* StrAppend(char* s, const char* text)
{
    if (!text || !*text)
        return s;
    // head is measured and s copied before s is freed; when AllocText fails, s has not been
    // touched and the caller keeps it.
    size_t head = s ? strlen(s) : 0;
    size_t tail = strlen(text);
    char* joined = AllocText(head + tail + 1);
    if (!joined)
        return NULL;
    if (s) {
        memcpy(joined, s, head);
        free(s);
    }
    memcpy(joined + head, text, tail);
    return joined;
}

char* PrependIqQuery(char* s)
{
    static const char prefix[] = "<iq><query>";
    size_t head = sizeof(prefix) - 1;
    size_t tail = s ? strlen(s) : 0;
    char* joined = AllocText(head + tail + 1);
    if (joined) {
        memcpy(joined, prefix, head);
        if (s)
            memcpy(joined + head, s, tail);
    }
    // s is freed whether or not the new buffer could be allocated, so on failure the caller holds
    // nothing.
    free(s);
    return joined;
}

char* StrTokNext(char* text, const char* set, char** rest)
{
    if (!rest || !set)
        return NULL;
    char* p = text ? text : *rest;
    if (!p)
        return NULL;
    // Leading delimiters are skipped first; a text made only of delimiters returns NULL and clears
    // *rest.
    while (InSet(set, *p))
        p++;
    if (!*p) {
        *rest = NULL;
        return NULL;
    }
    char* token = p;
    while (*p && !InSet(set, *p))
        p++;
    if (!*p) {
        *rest = NULL;
        return token;
    }
    *p++ = 0;
    // Delimiters after the token are skipped now, so *rest becomes NULL when only delimiters
    // remain. Example with ",": "a,,b," gives "a" with *rest at "b,", then "b" with *rest NULL,
    // then NULL.
    while (InSet(set, *p))
        p++;
    *rest = *p ? p : NULL;
    return token;
}

char** StrSplit(const char* text, const char* set)
{
    if (!text || !set)
        return NULL;
    // StrTokNext writes NULs into its text, so each of the two passes, counting then copying,
    // works on its own copy of text.
    char* work = StrDup(text);
    if (!work)
        return NULL;
    int count = 0;
    char* rest = NULL;
    for (char* token = StrTokNext(work, set, &rest); token; token = StrTokNext(NULL, set, &rest))
        count++;
    free(work);

    // count + 1 zeroed slots leave a NULL after the last token, which StrSplitFree and
    // StrSplitCount rely on; for a text without tokens the array holds only that NULL.
    char** parts = (char**)calloc((size_t)count + 1, sizeof(char*));
    work = parts ? StrDup(text) : NULL;
    if (!work) {
        if (!parts)
            SetError(ERR_MEMORY, NULL);
        free(parts);
        return NULL;
    }
    int index = 0;
    rest = NULL;
    for (char* token = StrTokNext(work, set, &rest); token && index < count;
         token = StrTokNext(NULL, set, &rest)) {
        parts[index] = StrDup(token);
        if (!parts[index]) {
            free(work);
            // The slots not yet filled are still NULL, so StrSplitFree frees exactly the copies
            // made so far.
            StrSplitFree(parts);
            return NULL;
        }
        index++;
    }
    free(work);
    return parts;
}

void StrSplitFree(char** parts)
{
    if (!parts)
        return;
    for (int i = 0; parts[i]; i++)
        free(parts[i]);
    free(parts);
}

int StrSplitCount(char** parts)
{
    int count = 0;
    while (parts && parts[count])
        count++;
    return count;
}

char* StrTrimLeft(const char* set, char* text)
{
    if (!text || !set)
        return text;
    size_t lead = strspn(text, set);
    size_t length = strlen(text);
    if (lead == length)
        return text;
    // Moving length - lead + 1 bytes carries the terminator along. Example: "  ab" with " " gives
    // lead 2 and moves "ab" plus NUL to the front.
    memmove(text, text + lead, length - lead + 1);
    return text;
}

char* StrTrimRight(const char* set, char* text)
{
    if (!text || !set)
        return text;
    size_t length = strlen(text);
    // Each trailing set character is overwritten with NUL, so the text's buffer keeps its size and
    // only its length shrinks.
    while (length > 0 && InSet(set, text[length - 1]))
        text[--length] = 0;
    return text;
}

char* StrFind(const char* text, const char* sub)
{
    if (!text || !sub)
        return NULL;
    return (char*)strstr(text, sub);
}

char* StrIFind(const char* text, const char* sub)
{
    if (!text || !sub)
        return NULL;
    size_t subLength = strlen(sub);
    if (subLength == 0)
        return (char*)text;
    /* A text shorter than sub ends in a NUL that differs from sub's byte
     * there, so the comparison never reads past the text's end. */
    unsigned char first = FoldCase((unsigned char)sub[0]);
    for (const char* p = text; *p; p++) {
        // The first folded byte is checked before the full comparison, so the longer compare runs
        // only at candidate positions.
        if (FoldCase((unsigned char)*p) == first && CompareFolded(p, sub, subLength) == 0)
            return (char*)p;
    }
    return NULL;
}

int StrIEndsWith(const char* text, const char* suffix)
{
    if (!text || !suffix)
        return 0;
    size_t length = strlen(text);
    size_t suffixLength = strlen(suffix);
    if (suffixLength == 0 || suffixLength > length)
        return 0;
    return CompareFolded(text + length - suffixLength, suffix, suffixLength) == 0 ? 1 : 0;
}

int StrCompare(const char* a, const char* b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    // An empty string orders before any non-empty one and equals another empty one, as a NULL
    // does, without calling strcmp.
    if (!*a || !*b)
        return *a ? 1 : (*b ? -1 : 0);
    int result = strcmp(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int StrICompare(const char* a, const char* b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    // An empty a against a non-empty b gives 1 and the reverse gives -1; texts of different
    // lengths give 1 without any byte comparison.
    if (!*a)
        return *b ? 1 : 0;
    if (!*b)
        return -1;
    size_t length = strlen(a);
    if (length != strlen(b))
        return 1;
    return CompareFolded(a, b, length);
}

char* StrReplaceAll(const char* text, const char* oldText, const char* newText)
{
    if (!text || !oldText || !newText || !*oldText)
        return NULL;
    size_t oldLength = strlen(oldText);
    size_t newLength = strlen(newText);
    size_t count = 0;
    for (const char* p = strstr(text, oldText); p; p = strstr(p + oldLength, oldText))
        count++;
    if (count == 0)
        return NULL;

    /* Searching resumes behind each replaced occurrence, so inserted text is
     * never searched again. */
    size_t length = strlen(text) - count * oldLength + count * newLength;
    char* result = AllocText(length + 1);
    if (!result)
        return NULL;
    char* out = result;
    const char* from = text;
    for (const char* p = strstr(from, oldText); p; p = strstr(from, oldText)) {
        memcpy(out, from, (size_t)(p - from));
        out += p - from;
        memcpy(out, newText, newLength);
        out += newLength;
        from = p + oldLength;
    }
    // strcpy copies the text after the last occurrence together with its terminator.
    strcpy(out, from);
    return result;
}

char* XmlEscape(const char* text)
{
    if (!text)
        return NULL;
    // The first pass sizes the result: "&amp;" takes 5 bytes, "&gt;" and "&lt;" 4, "&quot;" 6, any
    // other byte 1. The second pass must produce exactly the same entities, or the buffer would be
    // too small.
    size_t length = 0;
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case '&': length += 5; break;
        case '>':
        case '<': length += 4; break;
        case '"': length += 6; break;
        default: length += 1; break;
        }
    }
    char* result = AllocText(length + 1);
    if (!result)
        return NULL;
    char* out = result;
    for (const char* p = text; *p; p++) {
        const char* entity = NULL;
        switch (*p) {
        case '&': entity = "&amp;"; break;
        case '>': entity = "&gt;"; break;
        case '<': entity = "&lt;"; break;
        case '"': entity = "&quot;"; break;
        default: *out++ = *p; continue;
        }
        size_t n = strlen(entity);
        memcpy(out, entity, n);
        out += n;
    }
    return result;
}

char* XmlUnescape(const char* text)
{
    /* Replacements never produce '&', ';' or a letter, so one left-to-right
     * pass gives the same text as replacing each entity in turn with "&amp;"
     * last: a decoded "&amp;" is never decoded again. */
    static const struct {
        const char* entity;
        char value;
    } entities[] = {
        {"&quot;", '"'}, {"&gt;", '>'},  {"&lt;", '<'},  {"&sp;", ' '},
        {"&tab;", '\t'}, {"&nl;", '\n'}, {"&rt;", '\r'}, {"&amp;", '&'},
    };
    if (!text)
        return NULL;
    // Each entity shrinks to one byte and every other byte is copied once, so the result never
    // needs more room than the input.
    char* result = AllocText(strlen(text) + 1);
    if (!result)
        return NULL;
    char* out = result;
    for (const char* p = text; *p;) {
        bool decoded = false;
        if (*p == '&') {
            for (size_t i = 0; i < sizeof(entities) / sizeof(entities[0]); i++) {
                size_t n = strlen(entities[i].entity);
                if (strncmp(p, entities[i].entity, n) == 0) {
                    *out++ = entities[i].value;
                    p += n;
                    decoded = true;
                    break;
                }
            }
        }
        // An "&" that begins none of the listed entities is copied as it stands, as is the text
        // after it.
        if (!decoded)
            *out++ = *p++;
    }
    return result;
}

char* XmlElementText(const TiXmlElement* element)
{
    const char* text = FirstChildText(element);
    return text ? XmlUnescape(text) : NULL;
}

bool XmlElementIsTrue(const TiXmlElement* element)
{
    const char* text = FirstChildText(element);
    // Goes through StrICompare, so "TRUE" and "True" also count; a missing element or a non-text
    // first child is false.
    return text && StrICompare(text, "true") == 0;
}

int XmlElementInt(const TiXmlElement* element)
{
    const char* text = FirstChildText(element);
    // Text that does not start with a number gives 0 from atoi, the same as a missing element.
    return text ? atoi(text) : 0;
}

int ParseDateTime(const char* text, struct tm* calendar)
{
    if (!text || !calendar)
        return 0;
    char* work = StrDup(text);
    if (!work)
        return 0;
    /* "date time": the parts are separated by the first run of spaces; a
     * first part holding ':' is a time without a date. */
    char* datePart = work;
    char* timePart = NULL;
    char* space = strchr(work, ' ');
    if (space) {
        *space++ = 0;
        while (*space == ' ')
            space++;
        timePart = space;
    }
    // When the first part holds ':' it is taken as the time and there is no date, so "12:30:00"
    // sets only the time fields.
    if (strchr(datePart, ':')) {
        timePart = datePart;
        datePart = NULL;
    }

    int n[3];
    int count = datePart ? ReadNumbers(datePart, "-", n) : 0;
    if (count == 3) {
        // Years before 1900 are raised to 1900, giving tm_year 0. Numbers count from the end:
        // "3-15" has count 2, so month 3 gives tm_mon 2 and 15 becomes tm_mday, while tm_year
        // keeps the caller's value.
        calendar->tm_year = (n[0] < 1900 ? 1900 : n[0]) - 1900;
    }
    if (count >= 2) {
        int month = n[count - 2];
        calendar->tm_mon = (month > 12 || month < 1) ? 0 : month - 1;
    }
    if (count >= 1) {
        int day = n[count - 1];
        calendar->tm_mday = (day >= 32 || day < 0) ? 1 : day;
    }

    count = timePart ? ReadNumbers(timePart, ":", n) : 0;
    // Time numbers fill from the seconds upward: "10:20" sets tm_min 10 and tm_sec 20 and leaves
    // tm_hour unchanged. Out-of-range hours, minutes and seconds become 0.
    if (count == 3) {
        calendar->tm_hour = (n[0] > 23 || n[0] < 0) ? 0 : n[0];
    }
    if (count >= 2) {
        int minute = n[count - 2];
        calendar->tm_min = (minute >= 60 || minute < 0) ? 0 : minute;
    }
    if (count >= 1) {
        int second = n[count - 1];
        calendar->tm_sec = (second >= 60 || second < 0) ? 0 : second;
    }
    calendar->tm_isdst = 0;
    free(work);
    return 0;
}

char* StripTags(const char* text)
{
    if (!text || !*text)
        return NULL;
    char* result = AllocText(strlen(text) + 1);
    if (!result)
        return NULL;
    char* out = result;
    bool inTag = false;
    for (const char* p = text; *p; p++) {
        // Everything from '<' to the next '>' is dropped, and a '>' outside a tag is dropped too.
        // Example: "a<b>c" gives "ac"; text made only of markup gives an empty string rather than
        // NULL.
        if (*p == '<')
            inTag = true;
        else if (*p == '>')
            inTag = false;
        else if (!inTag)
            *out++ = *p;
    }
    return result;
}

int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char* RtfHexEscape(int length, const char* bytes)
{
    static const char digits[] = "0123456789abcdef";
    if (length < 0 || (length > 0 && !bytes))
        return NULL;
    // Each byte takes four characters, so length * 4 + 1 bytes suffice. Example: byte 0xA7 gives
    // 167 / 16 = 10 and 167 % 16 = 7, so it is written as \'a7.
    char* result = AllocText((size_t)length * 4 + 1);
    if (!result)
        return NULL;
    char* out = result;
    for (int i = 0; i < length; i++) {
        unsigned char b = (unsigned char)bytes[i];
        *out++ = '\\';
        *out++ = '\'';
        *out++ = digits[b / 16];
        *out++ = digits[b % 16];
    }
    return result;
}
