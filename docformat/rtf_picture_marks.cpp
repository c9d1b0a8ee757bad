/*
 * rtf_picture_marks.cpp - picture groups kept aside as marks (see
 * rtf_picture_marks.h).
 */
#include "docformat/rtf_picture_marks.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/thread_error.h"

static const char kPictureGroup[] = "{\\pict";

void RtfPictureMarksInit(RtfPictureMarks* marks, unsigned long set)
{
    // The mask keeps the number to 32 bits, so "%08lX" writes exactly the 8 hex digits that
    // MarkLength expects, even where long is 64 bits.
    marks->set = set & 0xFFFFFFFFul;
    marks->groups = NULL;
    marks->count = 0;
}

void RtfPictureMarksClear(RtfPictureMarks* marks)
{
    if (marks == NULL)
        return;
    // Entries may be NULL (unreadable pictures); free accepts them.
    for (int i = 0; i < marks->count; i++)
        free(marks->groups[i]);
    free(marks->groups);
    marks->groups = NULL;
    marks->count = 0;
}

void RtfPictureMarkText(const RtfPictureMarks* marks, int index, char* buffer)
{
    // The longest mark is 13 prefix bytes, 8 hex digits, up to 11 for a signed int index, a full
    // stop and the terminating zero, which is 34 bytes and fits in 40.
    snprintf(buffer, RTF_PICTURE_MARK_SIZE, "%s%08lX%d.", RTF_PICTURE_MARK_PREFIX, marks->set, index);
}

int RtfPictureMarksAdd(RtfPictureMarks* marks, const char* group)
{
    char* copy = NULL;
    // A NULL group is stored as NULL without copying.
    if (group != NULL && (copy = strdup(group)) == NULL) {
        SetError(ERR_MEMORY, NULL);
        return -1;
    }
    // The array grows by one entry per picture. When realloc fails the old array and count are
    // left unchanged.
    char** grown = (char**)realloc(marks->groups, sizeof(char*) * (size_t)(marks->count + 1));
    if (grown == NULL) {
        free(copy);
        SetError(ERR_MEMORY, NULL);
        return -1;
    }
    marks->groups = grown;
    marks->groups[marks->count] = copy;
    // Returns the index before incrementing, so the first picture is 0.
    return marks->count++;
}

// Index just past the brace that closes the group opened at start, or 0
// when it is not closed. Escaped braces ("\{", "\}") do not count.
static size_t GroupEnd(const char* text, size_t start)
{
    // depth starts at 0; the brace at start raises it to 1, and the brace that brings it back to 0
    // closes the group.
    int depth = 0;
    for (size_t i = start; text[i] != 0; i++) {
        // Skips the escaped character, but a backslash right before the terminator is not skipped
        // past it.
        if (text[i] == '\\' && text[i + 1] != 0) {
            i++;
            continue;
        }
        if (text[i] == '{')
            depth++;
        else if (text[i] == '}' && --depth == 0)
            return i + 1;
    }
    return 0;
}

// A heap copy of text, or NULL with ERR_MEMORY.
static char* Copy(const std::string& text)
{
    char* copy = (char*)malloc(text.size() + 1);
    if (copy == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

char* RtfTakePictures(const char* rtf, RtfPictureMarks* marks)
{
    if (rtf == NULL)
        return NULL;
    std::string out;
    size_t from = 0;
    for (const char* found = strstr(rtf, kPictureGroup); found != NULL; found = strstr(rtf + from, kPictureGroup)) {
        size_t start = (size_t)(found - rtf);
        // "{\pict" and not a longer word such as "{\pictfoo".
        char next = rtf[start + sizeof(kPictureGroup) - 1];
        // A letter after "{\pict" means a longer word; the match is then treated like an unclosed
        // group and left in place.
        size_t end = isalpha((unsigned char)next) ? 0 : GroupEnd(rtf, start);
        if (end == 0) {
            // Copies through the '{' and resumes one byte later. For example, an unclosed match at
            // 10 copies up to byte 10 and searching restarts at 11.
            out.append(rtf + from, start + 1 - from);
            from = start + 1;
            continue;
        }
        std::string group(rtf + start, end - start);
        int index = RtfPictureMarksAdd(marks, group.c_str());
        // The partial output is dropped, and the groups already added stay in marks until
        // RtfPictureMarksClear.
        if (index < 0)
            return NULL;
        char mark[RTF_PICTURE_MARK_SIZE];
        RtfPictureMarkText(marks, index, mark);
        // In a group of its own: nothing before it can run into it.
        out.append(rtf + from, start - from);
        out += '{';
        out += mark;
        out += '}';
        from = end;
    }
    // Appends whatever follows the last group taken, or the whole text if none was found.
    out += rtf + from;
    return Copy(out);
}

char* RtfPutPictures(const char* text, const RtfPictureMarks* marks)
{
    if (text == NULL)
        return NULL;
    std::string out = text;
    // The full stop ends each mark, so the mark for index 1 ("…1.") never matches inside the mark
    // for index 10 ("…10.").
    for (int i = 0; i < marks->count; i++) {
        char mark[RTF_PICTURE_MARK_SIZE];
        RtfPictureMarkText(marks, i, mark);
        const char* group = marks->groups[i] != NULL ? marks->groups[i] : "";
        size_t length = strlen(mark);
        // The search resumes after the inserted group, so mark text inside a group is never
        // replaced again.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + strlen(group)))
            out.replace(at, length, group);
    }
    return Copy(out);
}

// Length of the mark that begins at text, or 0 when none does.
static size_t MarkLength(const char* text)
{
    // 13, the prefix without its terminating zero.
    const size_t prefix = sizeof(RTF_PICTURE_MARK_PREFIX) - 1;
    if (strncmp(text, RTF_PICTURE_MARK_PREFIX, prefix) != 0)
        return 0;
    size_t i = prefix;
    // Exactly 8 hex digits, then at least one decimal digit and a full stop. For example,
    // "VtPictureMark0A1B2C3D12." is 13+8+2+1 = 24 bytes.
    for (int hex = 0; hex < 8; hex++, i++)
        if (!isxdigit((unsigned char)text[i]))
            return 0;
    size_t digits = i;
    while (isdigit((unsigned char)text[i]))
        i++;
    return i > digits && text[i] == '.' ? i + 1 : 0;
}

void RtfDropPictureMarks(char* text)
{
    if (text == NULL)
        return;
    char* to = text;
    // Compacts the text in place: to never passes from, so each write lands on a byte that has
    // already been read.
    for (const char* from = text; *from != 0;) {
        size_t mark = MarkLength(from);
        if (mark > 0) {
            from += mark;
            continue;
        }
        *to++ = *from++;
    }
    *to = 0;
}
