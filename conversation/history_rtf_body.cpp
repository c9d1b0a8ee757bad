/*
 * history_rtf_body.cpp - taking a stored RTF message into a history page's
 * document. The message's font and colour tables merge into the page's
 * tables (equal entries share one number); its content becomes one group of
 * the page with every font and colour number renumbered; the document-level
 * words the page already states are dropped. Anything the merge cannot be
 * sure to keep as it reads on its own is refused.
 */
#include "conversation/history_rtf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// The page document's own entries come first in its tables.
const int kPageFonts = 2;
const int kPageColours = 4; // the automatic colour and three colours

// Words whose number names a font, or a colour, of the tables.
const char* const kFontWords[] = {"f", "af"};
const char* const kColourWords[] = {"cf",      "cb",       "highlight", "chcbpat",    "chcfpat",
                                    "cbpat",   "cfpat",    "clcbpat",   "clcfpat",    "clcbpatraw",
                                    "clcfpatraw", "brdrcf", "ulc",      "trcbpat",    "trcfpat"};
// Document-level words the page document states itself.
const char* const kDocumentWords[] = {"rtf", "ansi", "deff", "deflang", "deflangfe", "adeflang", "viewkind"};

enum TokenKind { TOKEN_OPEN, TOKEN_CLOSE, TOKEN_WORD, TOKEN_SYMBOL, TOKEN_TEXT, TOKEN_END, TOKEN_BAD };

struct Token {
    TokenKind kind = TOKEN_END;
    const char* start = NULL; // the raw bytes
    size_t length = 0;
    std::string word;         // TOKEN_WORD: the letters
    bool hasNumber = false;
    long number = 0;
    bool spaced = false;      // the word ended with its space delimiter
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether word is one of the list's words.
template <size_t N>
bool OneOf(const std::string& word, const char* const (&list)[N])
{
    for (size_t i = 0; i < N; i++)
        if (word == list[i])
            return true;
    return false;
}

// Reads RTF tokens from [p, end).
struct Reader {
    const char* p;
    const char* end;

    Token Next()
    {
        Token t;
        t.start = p;
        if (p >= end) {
            t.kind = TOKEN_END;
            return t;
        }
        char c = *p;
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? TOKEN_OPEN : TOKEN_CLOSE;
            p++;
        } else if (c == '\\') {
            p++;
            if (p < end && IsLetter(*p)) {
                t.kind = TOKEN_WORD;
                const char* letters = p;
                while (p < end && IsLetter(*p) && p - letters < 32)
                    p++;
                t.word.assign(letters, (size_t)(p - letters));
                const char* number = p;
                if (p < end && *p == '-')
                    p++;
                while (p < end && IsDigit(*p) && p - number < 11)
                    p++;
                if (p > number && IsDigit(p[-1])) {
                    t.hasNumber = true;
                    t.number = strtol(std::string(number, (size_t)(p - number)).c_str(), NULL, 10);
                } else {
                    p = number;
                }
                if (p < end && *p == ' ') {
                    t.spaced = true;
                    p++;
                }
            } else if (p < end && *p == '\'') {
                if (end - p < 3 || !IsHex(p[1]) || !IsHex(p[2])) {
                    t.kind = TOKEN_BAD;
                    return t;
                }
                t.kind = TOKEN_SYMBOL;
                p += 3;
            } else if (p < end) {
                t.kind = TOKEN_SYMBOL;
                p++;
            } else {
                t.kind = TOKEN_BAD;
                return t;
            }
        } else {
            t.kind = TOKEN_TEXT;
            while (p < end && *p != '{' && *p != '}' && *p != '\\')
                p++;
        }
        t.length = (size_t)(p - t.start);
        return t;
    }
};

// The body being merged: its number maps and the table entries it adds.
struct Merge {
    const HistoryRtf* page;
    std::vector<int> fontMap;     // body font number -> page number (-1: none)
    std::vector<int> colourMap;   // body colour number -> page number (-1: none)
    std::vector<std::pair<std::string, int>> newFonts, newColours;
    std::string content;

    static void Set(std::vector<int>* map, long at, int value)
    {
        if ((size_t)at >= map->size())
            map->resize((size_t)at + 1, -1);
        (*map)[(size_t)at] = value;
    }

    static int Lookup(const std::vector<int>& map, long at)
    {
        return at >= 0 && (size_t)at < map.size() ? map[(size_t)at] : -1;
    }

    // The page number of a table entry: an equal one already there, or the next.
    static int NumberOf(const std::string& key, const std::map<std::string, int>& existing,
                        std::vector<std::pair<std::string, int>>* added, int firstFree)
    {
        std::map<std::string, int>::const_iterator found = existing.find(key);
        if (found != existing.end())
            return found->second;
        for (const std::pair<std::string, int>& entry : *added)
            if (entry.first == key)
                return entry.second;
        int number = firstFree + (int)existing.size() + (int)added->size();
        added->push_back(std::make_pair(key, number));
        return number;
    }

    // {\fonttbl {\fN ...;} ...}: after the word, up to its closing brace.
    bool ReadFonts(Reader* in)
    {
        for (;;) {
            Token t = in->Next();
            if (t.kind == TOKEN_CLOSE)
                return true;
            if (t.kind == TOKEN_TEXT && strspn(std::string(t.start, t.length).c_str(), " \r\n\t") == t.length)
                continue;
            if (t.kind != TOKEN_OPEN)
                return false; // entries without their own group are not taken
            Token number = in->Next();
            if (number.kind != TOKEN_WORD || number.word != "f" || !number.hasNumber || number.number < 0)
                return false;
            const char* rest = in->p;
            int depth = 1;
            Token inner;
            while (depth > 0) {
                inner = in->Next();
                if (inner.kind == TOKEN_END || inner.kind == TOKEN_BAD)
                    return false;
                if (inner.kind == TOKEN_WORD && inner.word == "bin")
                    return false;
                depth += inner.kind == TOKEN_OPEN ? 1 : inner.kind == TOKEN_CLOSE ? -1 : 0;
            }
            std::string entry(rest, (size_t)(inner.start - rest));
            Set(&fontMap, number.number, NumberOf(entry, page->fontIndex, &newFonts, kPageFonts));
        }
    }

    // {\colortbl ;\redR\greenG\blueB;...}: after the word, up to its closing brace.
    bool ReadColours(Reader* in)
    {
        long index = 0;
        long rgb[3] = {0, 0, 0};
        bool given = false;
        for (;;) {
            Token t = in->Next();
            if (t.kind == TOKEN_CLOSE)
                return true;
            if (t.kind == TOKEN_WORD && t.hasNumber && (t.word == "red" || t.word == "green" || t.word == "blue")) {
                rgb[t.word == "red" ? 0 : t.word == "green" ? 1 : 2] = t.number;
                given = true;
                continue;
            }
            if (t.kind != TOKEN_TEXT)
                return false;
            for (size_t i = 0; i < t.length; i++) {
                char c = t.start[i];
                if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
                    continue;
                if (c != ';')
                    return false;
                if (!given) {
                    // An empty entry is the automatic colour; only entry 0 may be one.
                    if (index != 0)
                        return false;
                    Set(&colourMap, 0, 0);
                } else {
                    if (index == 0)
                        return false; // what \cf0 would mean is not sure
                    char key[64];
                    snprintf(key, sizeof key, "\\red%ld\\green%ld\\blue%ld", rgb[0], rgb[1], rgb[2]);
                    Set(&colourMap, index, NumberOf(key, page->colourIndex, &newColours, kPageColours));
                }
                index++;
                rgb[0] = rgb[1] = rgb[2] = 0;
                given = false;
            }
        }
    }

    // Copies a word with its number renumbered through map.
    bool CopyRenumbered(const Token& t, const std::vector<int>& map, bool zeroIsAutomatic)
    {
        int number = Lookup(map, t.number);
        if (number < 0 && zeroIsAutomatic && t.number == 0)
            number = 0;
        if (number < 0)
            return false;
        char text[48];
        snprintf(text, sizeof text, "\\%s%d%s", t.word.c_str(), number, t.spaced ? " " : "");
        content.append(text);
        return true;
    }

    bool Read(const char* rtf)
    {
        Reader in = {rtf, rtf + strlen(rtf)};
        if (strncmp(rtf, "{\\rtf", 5) != 0)
            return false;
        in.Next(); // the document's brace
        int depth = 1;
        bool codePageSeen = false;
        bool endsWithParagraph = false; // the content's last word is \par
        while (depth > 0) {
            Token t = in.Next();
            if (t.kind == TOKEN_WORD)
                endsWithParagraph = t.word == "par";
            else if (t.kind == TOKEN_OPEN || t.kind == TOKEN_SYMBOL ||
                     (t.kind == TOKEN_TEXT && strspn(std::string(t.start, t.length).c_str(), " \r\n\t") != t.length))
                endsWithParagraph = false;
            switch (t.kind) {
            case TOKEN_END:
            case TOKEN_BAD:
                return false;
            case TOKEN_OPEN: {
                if (depth == 1) {
                    Reader ahead = in;
                    Token first = ahead.Next();
                    if (first.kind == TOKEN_WORD && (first.word == "fonttbl" || first.word == "colortbl")) {
                        in = ahead;
                        if (!(first.word == "fonttbl" ? ReadFonts(&in) : ReadColours(&in)))
                            return false;
                        continue;
                    }
                }
                depth++;
                content.append(t.start, t.length);
                break;
            }
            case TOKEN_CLOSE:
                depth--;
                if (depth > 0)
                    content.append(t.start, t.length);
                break;
            case TOKEN_WORD:
                if (t.word == "bin" || t.word == "stylesheet" || t.word == "fonttbl" || t.word == "colortbl" ||
                    t.word == "mac" || t.word == "pc" || t.word == "pca")
                    return false;
                if (t.word == "ansicpg") {
                    if (t.number != 936)
                        return false;
                    codePageSeen = true;
                } else if (OneOf(t.word, kFontWords) && t.hasNumber) {
                    if (!CopyRenumbered(t, fontMap, false))
                        return false;
                } else if (OneOf(t.word, kColourWords) && t.hasNumber) {
                    if (!CopyRenumbered(t, colourMap, true))
                        return false;
                } else if (!(depth == 1 && OneOf(t.word, kDocumentWords))) {
                    content.append(t.start, t.length);
                }
                break;
            default:
                content.append(t.start, t.length);
                break;
            }
        }
        // Nothing but blanks may follow the document.
        for (const char* p = in.p; p < in.end; p++)
            if (*p != ' ' && *p != '\r' && *p != '\n' && *p != '\t')
                return false;
        // A message streamed on its own hands its last characters' look on
        // to the text after it unless it ends its paragraph; in a group of
        // the page it could not.
        return codePageSeen && endsWithParagraph;
    }
};

} // namespace

bool HistoryAddRtfBody(HistoryRtf* page, const char* rtf)
{
    if (page == NULL || rtf == NULL)
        return false;
    Merge merge;
    merge.page = page;
    if (!merge.Read(rtf))
        return false;
    for (const std::pair<std::string, int>& font : merge.newFonts) {
        char number[32];
        snprintf(number, sizeof number, "{\\f%d ", font.second);
        page->fonts.append(number).append(font.first).append("}");
        page->fontIndex[font.first] = font.second;
    }
    for (const std::pair<std::string, int>& colour : merge.newColours) {
        page->colours.append(colour.first).append(";");
        page->colourIndex[colour.first] = colour.second;
    }
    page->paragraphs.append("{").append(merge.content).append("}\n");
    return true;
}
