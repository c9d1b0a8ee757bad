/*
 * html_reader.cpp - the simple HTML reader (see html_reader.h).
 */
#include "docformat/html_reader.h"

#include <cstdlib>

#include "docformat/html_entities.h"
#include "docformat/html_handlers.h"

namespace DoxEngine {

/* Highest Unicode character number a reference may give. */
static const unsigned long HTML_MAX_CODE = 0x10FFFF;

static bool IsTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// A name ends at anything else: "&amp " stops at the space, while "&#x41;" is read whole.
static bool IsEntityChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

static std::string LowerAscii(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = (char)(ch - 'A' + 'a');
    return text;
}

/*
 * Reads name[=value] pairs from text starting at pos: values may be quoted
 * with " or ' or run to the next white space; names are lower-cased.
 */
static void ParseAttributes(const std::string& text, size_t pos, std::map<std::string, std::string>& attributes)
{
    size_t n = text.size();
    while (pos < n) {
        // Slashes are skipped like spaces, so "<br / >" yields no attribute.
        while (pos < n && (IsTagSpace(text[pos]) || text[pos] == '/'))
            pos++;
        size_t start = pos;
        while (pos < n && !IsTagSpace(text[pos]) && text[pos] != '=' && text[pos] != '/')
            pos++;
        // Nothing name-like is left (end of text or a bare '='): parsing stops and the rest is
        // ignored.
        if (pos == start)
            break;
        std::string name = LowerAscii(text.substr(start, pos - start));
        while (pos < n && IsTagSpace(text[pos]))
            pos++;
        std::string value;
        if (pos < n && text[pos] == '=') {
            pos++;
            while (pos < n && IsTagSpace(text[pos]))
                pos++;
            if (pos < n && (text[pos] == '"' || text[pos] == '\'')) {
                char quote = text[pos++];
                size_t end = text.find(quote, pos);
                if (end == std::string::npos)
                    end = n;
                value = text.substr(pos, end - pos);
                pos = end < n ? end + 1 : n;
            } else {
                start = pos;
                while (pos < n && !IsTagSpace(text[pos]))
                    pos++;
                value = text.substr(start, pos - start);
                // "<a href=x/>" gives "x", but "href=x/ title=y" keeps "x/", because only a slash
                // at the very end of the tag text is dropped.
                if (pos == n && !value.empty() && value.back() == '/')
                    value.pop_back(); /* the slash of a self-closing tag */
            }
        }
        attributes[name] = value;
    }
}

HtmlReader::HtmlReader(std::istream& in, WriterInterface& writer, const Logger& logger)
    : inScript(false), inIframe(false), input_(in), writer_(writer), logger_(logger), afterNewline(true),
      atStart(true)
{
    // The style starts out with the reader's logger, and the handlers pass copies of it on through
    // SetTextStyle.
    style_.logger = logger;
    HtmlAddHandlers(tags_);
    HtmlAddEntities(entities_);
}

HtmlReader::~HtmlReader() {}

void HtmlReader::SetTextStyle(const TextStyle& style)
{
    style_ = style;
    writer_.SetStyle(style_);
}

void HtmlReader::WriteTextChar(int c)
{
    if (!inScript && !inIframe) {
        // Bytes 128-255 become -128..-1, the code-page form WriteChar expects: 0xC4 (196) becomes
        // -60.
        int code = (signed char)c;
        writer_.WriteChar(&code);
    }
    afterNewline = false;
}

bool HtmlReader::Read()
{
    int c;
    if (!input_.Get(&c))
        return false;
    if (atStart) {
        atStart = false;
        if (c == 0xEF) {
            /* Drop a UTF-8 byte-order mark; any other text starting with
               this byte (a GBK lead byte) is kept. */
            int second, third;
            // The input is the single byte 0xEF: it is written as text and reading ends.
            if (!input_.Get(&second)) {
                WriteTextChar(c);
                return false;
            }
            // Only one character can be put back, so the first byte is written now and the second
            // waits for the next Read.
            if (second != 0xBB) {
                input_.PutBack(second);
                WriteTextChar(c);
                return true;
            }
            // EF BB BF is dropped whole; a different third byte goes back, and the first two are
            // written as text.
            if (input_.Get(&third)) {
                if (third == 0xBF)
                    return true;
                input_.PutBack(third);
            }
            WriteTextChar(c);
            WriteTextChar(second);
            return !input_.Ended();
        }
    }
    switch (c) {
    case '\n':
        // Consecutive breaks give one space, and a break at the very start gives none, since
        // afterNewline starts true: "a\n\nb" writes "a b".
        if (!afterNewline && !inScript && !inIframe) {
            int space = ' ';
            writer_.WriteChar(&space);
        }
        afterNewline = true;
        break;
    case '\r':
        // '\r' is dropped, so "\r\n" counts as one break.
        break;
    case '&':
        ReadEntity();
        // An entity or tag ends the break run, so a later line break writes a space again.
        afterNewline = false;
        break;
    case '<':
        ReadTag();
        afterNewline = false;
        break;
    default:
        WriteTextChar(c);
        break;
    }
    return !input_.Ended();
}

void HtmlReader::SkipComment()
{
    /* The opening "!--" counts, so "<!-->" and "<!--->" end at once. */
    char last[3] = {'!', '-', '-'};
    int c;
    // Stops once the three latest characters are "-->"; if the input ends first, the rest is
    // consumed and nothing is written.
    while (input_.Get(&c)) {
        last[0] = last[1];
        last[1] = last[2];
        last[2] = (char)c;
        if (last[0] == '-' && last[1] == '-' && last[2] == '>')
            return;
    }
}

void HtmlReader::ReadTag()
{
    std::string text;
    int c;
    // Without '>' the rest of the input becomes the tag text, which is still handled.
    while (input_.Get(&c) && c != '>') {
        text += (char)c;
        // True only when the first three characters are "!--", so "<!DOCTYPE ...>" is read as an
        // unknown tag and skipped.
        if (text.size() == 3 && text == "!--") {
            SkipComment();
            return;
        }
    }
    if (text.empty())
        return;
    HtmlTag tag;
    size_t start = 0;
    if (text[0] == '/') {
        tag.closing = true;
        start = 1;
    } else {
        tag.opening = true;
        tag.closing = text.back() == '/';
    }
    size_t end = start;
    while (end < text.size() && !IsTagSpace(text[end]))
        end++;
    tag.name = LowerAscii(text.substr(start, end - start));
    /* "<br/>": the slash of a self-closing tag is not part of its name. */
    if (tag.name.size() > 1 && tag.name.back() == '/') {
        tag.name.pop_back();
        end--;
    }
    ParseAttributes(text, end, tag.attributes);
    auto it = tags_.find(tag.name);
    if (it != tags_.end())
        it->second->Handle(*this, tag);
}

void HtmlReader::ReadEntity()
{
    std::string name;
    int c;
    for (;;) {
        if (!input_.Get(&c))
            return; /* input ends inside the reference: nothing is written */
        if (c == ';')
            break;
        if (!IsEntityChar(c)) {
            // The character that ended the name goes back for the next Read, so "&amp<b>" still
            // reads the tag.
            input_.PutBack(c);
            break;
        }
        name += (char)c;
    }
    if (name.empty()) {
        /* A lone ampersand ("Tom & Jerry") is text. */
        WriteTextChar('&');
        return;
    }
    if (name[0] != '#') {
        auto it = entities_.find(name);
        // Unknown names write nothing, so "&foo;" disappears.
        if (it != entities_.end() && !inScript && !inIframe) {
            int code = it->second;
            writer_.WriteChar(&code);
        }
        return;
    }
    const char* digits = name.c_str() + 1;
    int base = 10;
    // "&#x41;" and "&#X41;" are read in base 16, "&#65;" in base 10; all three give 65.
    if (*digits == 'x' || *digits == 'X') {
        digits++;
        base = 16;
    }
    char* stop = nullptr;
    // strtoul stops at the first character that is not a digit, so "&#65a;" still gives 65.
    unsigned long value = strtoul(digits, &stop, base);
    /* No digits, NUL or beyond Unicode: not a character, nothing is written. */
    if (stop == digits || value == 0 || value > HTML_MAX_CODE)
        return;
    int code = (int)value;
    writer_.WriteChar(&code);
}

}  // namespace DoxEngine
