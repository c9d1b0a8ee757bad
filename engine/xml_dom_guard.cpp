// The check before the platform's XML parser (see xml_dom_guard.h): one pass
// over the markup, looking only at where each "<" leads.
#include "engine/xml_dom_guard.h"

#include <stddef.h>
#include <wchar.h>

#include "foundation/strings.h"

namespace {

struct Cursor {
    const wchar_t* at;
    const wchar_t* end;
};

bool StartsWith(const Cursor& c, const wchar_t* text)
{
    const wchar_t* p = c.at;
    for (; *text != L'\0'; p++, text++) {
        if (p >= c.end || *p != *text)
            return false;
    }
    return true;
}

bool IsAsciiLetter(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Moves past the first occurrence of marker; false (at the end) when there is none.
bool SkipPast(Cursor* c, const wchar_t* marker)
{
    while (c->at < c->end && !StartsWith(*c, marker))
        c->at++;
    if (c->at >= c->end)
        return false;
    c->at += wcslen(marker);
    return true;
}

void SkipSpace(Cursor* c)
{
    while (c->at < c->end && XmlIsSpace(*c->at))
        c->at++;
}

// A pseudo-attribute value of the declaration is acceptable for its name.
bool DeclarationValueIsSane(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t length)
{
    if (nameLength == 7 && wcsncmp(name, L"version", 7) == 0) {
        if (length < 3 || length > 2 + XML_DECLARATION_MAX_VERSION_DIGITS || value[0] != L'1' || value[1] != L'.')
            return false;
        for (size_t i = 2; i < length; i++) {
            if (!IsDigit(value[i]))
                return false;
        }
        return true;
    }
    if (nameLength == 8 && wcsncmp(name, L"encoding", 8) == 0) {
        if (length == 0 || !IsAsciiLetter(value[0]))
            return false;
        for (size_t i = 1; i < length; i++) {
            wchar_t ch = value[i];
            if (!IsAsciiLetter(ch) && !IsDigit(ch) && ch != L'.' && ch != L'_' && ch != L'-')
                return false;
        }
        return true;
    }
    if (nameLength == 10 && wcsncmp(name, L"standalone", 10) == 0)
        return (length == 3 && wcsncmp(value, L"yes", 3) == 0) || (length == 2 && wcsncmp(value, L"no", 2) == 0);
    return false;
}

// An XML declaration from just after "<?xml" to past its "?>".
bool DeclarationIsSane(Cursor* c)
{
    for (;;) {
        bool spaced = c->at < c->end && XmlIsSpace(*c->at);
        SkipSpace(c);
        if (StartsWith(*c, L"?>")) {
            c->at += 2;
            return true;
        }
        if (!spaced)
            return false;
        const wchar_t* name = c->at;
        while (c->at < c->end && IsAsciiLetter(*c->at))
            c->at++;
        size_t nameLength = (size_t)(c->at - name);
        SkipSpace(c);
        if (c->at >= c->end || *c->at != L'=')
            return false;
        c->at++;
        SkipSpace(c);
        if (c->at >= c->end || (*c->at != L'"' && *c->at != L'\''))
            return false;
        wchar_t quote = *c->at++;
        const wchar_t* value = c->at;
        while (c->at < c->end && *c->at != quote)
            c->at++;
        if (c->at >= c->end || !DeclarationValueIsSane(name, nameLength, value, (size_t)(c->at - value)))
            return false;
        c->at++;
    }
}

// A processing instruction from its "<?": the declaration ("xml" in any
// case, then white space or "?>") must be sane; others are passed over.
bool InstructionIsSane(Cursor* c)
{
    c->at += 2;
    const wchar_t* target = c->at;
    if (c->end - target >= 3 && (target[0] | 0x20) == L'x' && (target[1] | 0x20) == L'm' &&
        (target[2] | 0x20) == L'l' && (c->end - target == 3 || XmlIsSpace(target[3]) || target[3] == L'?')) {
        c->at += 3;
        return DeclarationIsSane(c);
    }
    SkipPast(c, L"?>");
    return true;
}

// A comment from its "<!--": its first "--" must begin its "-->".
bool CommentIsSane(Cursor* c)
{
    c->at += 4;
    if (!SkipPast(c, L"--"))
        return false;
    if (c->at >= c->end || *c->at != L'>')
        return false;
    c->at++;
    return true;
}

// A start tag from its "<": no "<" before its ">".
bool StartTagIsSane(Cursor* c)
{
    for (c->at++; c->at < c->end; c->at++) {
        if (*c->at == L'>') {
            c->at++;
            return true;
        }
        if (*c->at == L'<')
            return false;
    }
    return true; // unterminated: the parser refuses it on its own
}

} // namespace

bool XmlDomInputAccepted(const wchar_t* text, int length)
{
    if (text == NULL || length <= 0)
        return true;
    Cursor c = {text, text + length};
    while (c.at < c.end) {
        if (*c.at != L'<') {
            c.at++;
        } else if (StartsWith(c, L"<?")) {
            if (!InstructionIsSane(&c))
                return false;
        } else if (StartsWith(c, L"<!--")) {
            if (!CommentIsSane(&c))
                return false;
        } else if (StartsWith(c, L"<![CDATA[")) {
            SkipPast(&c, L"]]>");
        } else if (StartsWith(c, L"<!") || StartsWith(c, L"</")) {
            SkipPast(&c, L">");
        } else if (!StartTagIsSane(&c)) {
            return false;
        }
    }
    return true;
}
