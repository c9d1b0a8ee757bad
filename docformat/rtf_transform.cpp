/*
 * rtf_transform.cpp - paragraphs indented and documents joined on the RTF
 * text, read token by token.
 */
#include "docformat/rtf_transform.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/strings.h"

namespace {

enum RtfTokenKind { RTF_OPEN, RTF_CLOSE, RTF_WORD, RTF_SYMBOL, RTF_TEXT };

// One token: a brace, a control word (with its number and the space that
// ends it; \bin with its data), a control symbol (\'xx whole) or a text byte.
struct RtfToken {
    RtfTokenKind kind;
    size_t at, end;
    std::string word; // a control word's letters
    bool hasNumber;
    long number;
    int depth;        // groups open around the token (a brace: around its group)
    bool destination; // within a destination group ({\* ...}, tables, pictures ...)
};

// Groups whose text is no text of the document.
bool IsDestination(const std::string& word)
{
    static const char* const words[] = {
        "fonttbl",           "colortbl",   "stylesheet", "info",      "pict",   "object", "listtable",
        "listoverridetable", "pntext",     "pn",         "fldinst",   "header", "footer", "footnote",
        "generator",         "nonshppict", "shppict",    "themedata", NULL};
    for (int i = 0; words[i] != NULL; i++)
        if (word == words[i])
            return true;
    return false;
}

// The tokens of rtf; false when its braces do not balance or it ends inside
// a control word's data.
bool Tokenize(const char* rtf, size_t length, std::vector<RtfToken>* tokens)
{
    std::vector<bool> destinations(1, false); // per open group
    size_t i = 0;
    bool groupStart = false; // the last token opened a group
    while (i < length) {
        RtfToken t = {RTF_TEXT, i, i + 1, std::string(), false, 0, (int)destinations.size() - 1, destinations.back()};
        char c = rtf[i];
        if (c == '{') {
            t.kind = RTF_OPEN;
            destinations.push_back(destinations.back());
            t.depth = (int)destinations.size() - 1;
        } else if (c == '}') {
            if (destinations.size() <= 1)
                return false;
            t.kind = RTF_CLOSE;
            destinations.pop_back();
        } else if (c == '\\' && i + 1 < length && isalpha((unsigned char)rtf[i + 1])) {
            t.kind = RTF_WORD;
            size_t j = i + 1;
            while (j < length && isalpha((unsigned char)rtf[j]))
                j++;
            t.word.assign(rtf + i + 1, j - i - 1);
            size_t digits = j;
            if (j < length && rtf[j] == '-')
                j++;
            size_t numberAt = j;
            while (j < length && isdigit((unsigned char)rtf[j]))
                j++;
            if (j > numberAt) {
                t.hasNumber = true;
                t.number = strtol(rtf + digits, NULL, 10);
            } else {
                j = digits;
            }
            if (j < length && rtf[j] == ' ')
                j++;
            if (t.word == "bin" && t.hasNumber) {
                if (t.number < 0 || (size_t)t.number > length - j)
                    return false;
                j += (size_t)t.number;
            }
            t.end = j;
            if (groupStart && IsDestination(t.word))
                destinations.back() = true;
        } else if (c == '\\' && i + 1 < length) {
            t.kind = RTF_SYMBOL;
            t.end = rtf[i + 1] == '\'' ? (i + 4 <= length ? i + 4 : length) : i + 2;
            if (groupStart && rtf[i + 1] == '*')
                destinations.back() = true;
        }
        groupStart = t.kind == RTF_OPEN;
        // A group is known for a destination at its first token: the brace
        // and that token are counted in it.
        if (t.kind == RTF_WORD || t.kind == RTF_SYMBOL)
            t.destination = destinations.back();
        tokens->push_back(t);
        i = t.end;
    }
    return destinations.size() == 1 && !tokens->empty() && (*tokens)[0].kind == RTF_OPEN;
}

// Heap copy of text for the caller; NULL with ERR_MEMORY.
char* Finished(const std::string& text, int* outLength)
{
    char* copy = StrDup(text.c_str());
    *outLength = copy != NULL ? (int)strlen(copy) : 0;
    return copy;
}

std::string Word(const char* word, long number) { return "\\" + std::string(word) + std::to_string(number); }

// Whether a token of a document's text (outside destinations) is part of
// its text: a character, a paragraph or line mark, a picture or object.
bool IsText(const RtfToken& t, const char* rtf)
{
    if (t.kind == RTF_TEXT && !t.destination)
        return rtf[t.at] != '\r' && rtf[t.at] != '\n';
    if (t.kind == RTF_SYMBOL && !t.destination)
        return true;
    if (t.kind == RTF_WORD && (t.word == "pict" || t.word == "object" || t.word == "shppict"))
        return true; // a picture is text, though its group is a destination
    if (t.destination)
        return false;
    return t.kind == RTF_WORD &&
           (t.word == "par" || t.word == "line" || t.word == "tab" || t.word == "u" || t.word == "emdash" ||
            t.word == "endash" || t.word == "bullet" || t.word == "lquote" || t.word == "rquote" ||
            t.word == "ldblquote" || t.word == "rdblquote" || t.word == "page" || t.word == "sect");
}

// Paragraph formats that a start indent interacts with in ways not kept here.
bool RefusedForIndent(const RtfToken& t)
{
    static const char* const words[] = {"s",    "intbl", "trowd",  "row",      "cell",       "rtlpar",   "lin", "ls",
                                        "ilvl", "pn",    "pntext", "listtext", "stylesheet", "pnlvlblt", NULL};
    if (t.kind != RTF_WORD)
        return false;
    for (int i = 0; words[i] != NULL; i++)
        if (t.word == words[i])
            return true;
    return false;
}

// The index of the first token at depth 1 outside destinations that is
// the control word word; -1 when none.
int FirstTopWord(const std::vector<RtfToken>& tokens, const char* word)
{
    for (size_t i = 0; i < tokens.size(); i++)
        if (tokens[i].kind == RTF_WORD && tokens[i].depth == 1 && !tokens[i].destination && tokens[i].word == word)
            return (int)i;
    return -1;
}

// The group whose first word is word at depth 2 (a document's table): the
// index of its opening brace and of its closing one; false when none.
bool TableGroup(const std::vector<RtfToken>& tokens, const char* word, size_t* open, size_t* close)
{
    for (size_t i = 0; i + 1 < tokens.size(); i++) {
        if (tokens[i].kind != RTF_OPEN || tokens[i].depth != 2 || tokens[i + 1].kind != RTF_WORD ||
            tokens[i + 1].word != word)
            continue;
        *open = i;
        for (size_t j = i + 1; j < tokens.size(); j++)
            if (tokens[j].kind == RTF_CLOSE && tokens[j].depth == 2) {
                *close = j;
                return true;
            }
        return false;
    }
    return false;
}

// The index of the brace that closes the document (its outer group).
size_t DocumentEnd(const std::vector<RtfToken>& tokens)
{
    for (size_t i = 0; i < tokens.size(); i++)
        if (tokens[i].kind == RTF_CLOSE && tokens[i].depth == 1)
            return i;
    return tokens.size();
}

long CodePage(const std::vector<RtfToken>& tokens)
{
    int at = FirstTopWord(tokens, "ansicpg");
    return at >= 0 && tokens[at].hasNumber ? tokens[at].number : -1;
}

} // namespace

char* RtfIndentParagraphs(const char* rtf, int length, int indent, int* outLength)
{
    *outLength = 0;
    std::vector<RtfToken> tokens;
    if (rtf == NULL || length <= 0 || !Tokenize(rtf, (size_t)length, &tokens))
        return NULL;
    std::string out;
    out.reserve((size_t)length + 64);
    bool started = false; // a \pard has begun the text
    long firstLine = 0;
    for (const RtfToken& t : tokens) {
        if (RefusedForIndent(t))
            return NULL;
        bool paragraph = t.kind == RTF_WORD && !t.destination && (t.word == "pard" || t.word == "li" || t.word == "fi");
        if (paragraph && t.depth != 1)
            return NULL; // a group's end would give its paragraph formats back
        if (!started && !paragraph && IsText(t, rtf))
            return NULL;
        if (!paragraph) {
            out.append(rtf + t.at, t.end - t.at);
            continue;
        }
        // The start indent is li + fi: li follows fi, whichever comes first.
        if (t.word == "pard") {
            started = true;
            firstLine = 0;
            out += "\\pard" + Word("li", indent);
        } else if (t.word == "fi") {
            firstLine = t.hasNumber ? t.number : 0;
            out += Word("fi", firstLine) + Word("li", indent - firstLine);
        } else {
            out += Word("li", indent - firstLine);
        }
        if (t.end > t.at && rtf[t.end - 1] == ' ')
            out += ' ';
    }
    return Finished(out, outLength);
}

namespace {

// The font and colour numbers of a head document's text moved on into the
// joined document's tables.
struct Renumbering {
    long fontBase, colourBase;
};

// text's tokens from first to last (exclusive) with font numbers moved on
// by fontBase and colour numbers (but the automatic colour 0) by colourBase.
std::string Renumbered(const char* text, const std::vector<RtfToken>& tokens, size_t first, size_t last,
                       const Renumbering& by)
{
    std::string out;
    for (size_t i = first; i < last; i++) {
        const RtfToken& t = tokens[i];
        bool font = t.kind == RTF_WORD && t.hasNumber && t.word == "f";
        bool colour = t.kind == RTF_WORD && t.hasNumber && t.number > 0 &&
                      (t.word == "cf" || t.word == "cb" || t.word == "highlight" || t.word == "chcbpat");
        if (!font && !colour) {
            out.append(text + t.at, t.end - t.at);
            continue;
        }
        out += Word(t.word.c_str(), t.number + (font ? by.fontBase : by.colourBase));
        if (text[t.end - 1] == ' ')
            out += ' ';
    }
    return out;
}

// Whether the font table from open to close holds one group per font (and
// nothing but white space between them); *highest gets the highest number.
bool FontGroups(const char* text, const std::vector<RtfToken>& tokens, size_t open, size_t close, long* highest)
{
    *highest = -1;
    for (size_t i = open + 2; i < close; i++) {
        const RtfToken& t = tokens[i];
        if (t.depth == 2 && t.kind == RTF_TEXT && isspace((unsigned char)text[t.at]))
            continue;
        if (t.depth == 2)
            return false;
        if (t.kind == RTF_WORD && t.word == "f" && t.hasNumber && t.depth == 3 && t.number > *highest)
            *highest = t.number;
    }
    return true;
}

// The entries of a colour table (open, close): their count (the automatic
// colour's empty entry counted) and the text after the automatic one.
int ColourEntries(const char* text, const std::vector<RtfToken>& tokens, size_t open, size_t close,
                  std::string* afterAuto)
{
    int count = 0;
    size_t autoEnd = close;
    for (size_t i = open + 2; i < close; i++)
        if (tokens[i].kind == RTF_TEXT && tokens[i].depth == 2 && text[tokens[i].at] == ';') {
            if (count == 0)
                autoEnd = i + 1;
            count++;
        }
    if (afterAuto != NULL && autoEnd < close)
        afterAuto->assign(text + tokens[autoEnd].at, tokens[close].at - tokens[autoEnd].at);
    return count;
}

} // namespace

char* RtfJoinDocuments(const char* head, int headLength, const char* body, int bodyLength, int* outLength)
{
    *outLength = 0;
    std::vector<RtfToken> h, b;
    if (head == NULL || body == NULL || headLength <= 0 || bodyLength <= 0 || !Tokenize(head, (size_t)headLength, &h) ||
        !Tokenize(body, (size_t)bodyLength, &b) || CodePage(h) != CodePage(b))
        return NULL;
    size_t hFontOpen, hFontClose, bFontOpen, bFontClose;
    long hHighest, bHighest;
    int hText = FirstTopWord(h, "pard"), bText = FirstTopWord(b, "pard");
    if (hText < 0 || bText < 0 || !TableGroup(h, "fonttbl", &hFontOpen, &hFontClose) ||
        !TableGroup(b, "fonttbl", &bFontOpen, &bFontClose) || !FontGroups(head, h, hFontOpen, hFontClose, &hHighest) ||
        !FontGroups(body, b, bFontOpen, bFontClose, &bHighest) || (size_t)bText < bFontClose)
        return NULL;
    // The head's colours after the body's, or in a table of their own.
    size_t hColourOpen, hColourClose, bColourOpen, bColourClose;
    std::string headColours;
    if (TableGroup(h, "colortbl", &hColourOpen, &hColourClose))
        ColourEntries(head, h, hColourOpen, hColourClose, &headColours);
    bool bodyColours = TableGroup(b, "colortbl", &bColourOpen, &bColourClose);
    int bodyColourCount = bodyColours ? ColourEntries(body, b, bColourOpen, bColourClose, NULL) : 1;
    if (bodyColours && ((size_t)bText < bColourClose || bodyColourCount == 0))
        return NULL; // a table after the text, or no automatic entry to count from
    Renumbering by = {bHighest + 1, bodyColourCount - 1};
    std::string headFonts = Renumbered(head, h, hFontOpen + 2, hFontClose, by);
    // The head's text: from its \pard to its closing brace.
    size_t headEnd = DocumentEnd(h);
    if (headEnd < (size_t)hText || headEnd == h.size())
        return NULL;
    std::string headText = Renumbered(head, h, (size_t)hText, headEnd, by);

    std::string out;
    out.reserve((size_t)bodyLength + headFonts.size() + headColours.size() + headText.size() + 32);
    out.append(body, b[bFontClose].at);
    out += headFonts;
    if (bodyColours) {
        out.append(body + b[bFontClose].at, b[bColourClose].at - b[bFontClose].at);
        out += headColours;
        out.append(body + b[bColourClose].at, b[bText].at - b[bColourClose].at);
    } else {
        out.append(body + b[bFontClose].at, b[bFontClose].end - b[bFontClose].at);
        if (!headColours.empty())
            out += "{\\colortbl ;" + headColours + "}";
        out.append(body + b[bFontClose].end, b[bText].at - b[bFontClose].end);
    }
    out += "\\plain ";
    out += headText;
    out.append(body + b[bText].at, (size_t)bodyLength - b[bText].at);
    return Finished(out, outLength);
}

// True when the document's first group, after its brace and header words,
// is its font table: its brace and closing brace in *open and *close.
static bool FirstGroupIsFontTable(const std::vector<RtfToken>& tokens, size_t* open, size_t* close)
{
    size_t first = 1;
    while (first < tokens.size() && tokens[first].kind == RTF_WORD)
        first++;
    return TableGroup(tokens, "fonttbl", open, close) && *open == first;
}

char* RtfWithoutFontTable(const char* rtf, int length, const char* fontTable, int* outLength)
{
    *outLength = 0;
    std::vector<RtfToken> tokens;
    if (rtf == NULL || length <= 0 || fontTable == NULL || !Tokenize(rtf, (size_t)length, &tokens))
        return NULL;
    size_t open = 0, close = 0;
    if (!FirstGroupIsFontTable(tokens, &open, &close))
        return NULL;
    size_t from = tokens[open].at, to = tokens[close].end;
    if (to - from != strlen(fontTable) || memcmp(rtf + from, fontTable, to - from) != 0)
        return NULL;
    std::string text(rtf, from);
    text.append(rtf + to, (size_t)length - to);
    return Finished(text, outLength);
}

namespace {

// The code page a font's \fcharset reads \'xx bytes in; -1 for a set not
// named here.
long CharsetCodePage(long charset)
{
    static const long pairs[][2] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                    {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257},
                                    {204, 1251}, {222, 874},  {238, 1250}};
    for (const auto& pair : pairs)
        if (pair[0] == charset)
            return pair[1];
    return -1;
}

// Words after a font table that could give the text another font or read
// its bytes in another code page once the table is gone.
bool SwitchesFontOrCodePage(const RtfToken& t, long font)
{
    static const char* const words[] = {"plain",    "s",       "cs",  "ds",  "ts", "stylesheet", "fonttbl", "deff",
                                        "fcharset", "ansicpg", "cpg", "mac", "pc", "pca",        NULL};
    if (t.kind != RTF_WORD)
        return false;
    if (t.word == "f" || t.word == "af")
        return !t.hasNumber || t.number != font;
    for (int i = 0; words[i] != NULL; i++)
        if (t.word == words[i])
            return true;
    return false;
}

} // namespace

int RtfLoneFontTable(const char* rtf, int length, int* from, int* to)
{
    *from = *to = 0;
    std::vector<RtfToken> tokens;
    if (rtf == NULL || length <= 0 || !Tokenize(rtf, (size_t)length, &tokens))
        return 0;
    size_t open = 0, close = 0;
    if (!FirstGroupIsFontTable(tokens, &open, &close))
        return 0;
    long deff = -1, codePage = -1;
    for (size_t i = 1; i < open; i++) {
        if (tokens[i].word == "deff" && tokens[i].hasNumber)
            deff = tokens[i].number;
        else if (tokens[i].word == "ansicpg" && tokens[i].hasNumber)
            codePage = tokens[i].number;
        else if (tokens[i].word == "mac" || tokens[i].word == "pc" || tokens[i].word == "pca")
            return 0;
    }
    // One font group, of words and its name only.
    int fonts = 0;
    long font = -1, charset = -1;
    for (size_t i = open + 2; i < close; i++) {
        const RtfToken& t = tokens[i];
        if (t.depth == 2 && t.kind == RTF_TEXT && isspace((unsigned char)rtf[t.at]))
            continue;
        if (t.depth != 3)
            return 0;
        if (t.kind == RTF_OPEN)
            fonts++;
        else if (t.kind == RTF_WORD && t.word == "f")
            font = font == -1 && t.hasNumber ? t.number : -2;
        else if (t.kind == RTF_WORD && t.word == "fcharset")
            charset = charset == -1 && t.hasNumber ? t.number : -2;
        else if (t.kind == RTF_WORD && t.word == "cpg")
            return 0;
    }
    if (fonts != 1 || font < 0 || font != deff || charset < 0 || codePage <= 0 || CharsetCodePage(charset) != codePage)
        return 0;
    for (size_t i = close + 1; i < tokens.size(); i++)
        if (SwitchesFontOrCodePage(tokens[i], font))
            return 0;
    *from = (int)tokens[open].at;
    *to = (int)tokens[close].end;
    return 1;
}
