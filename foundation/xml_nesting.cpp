/*
 * xml_nesting.cpp - the nesting check before TinyXML parses outside text.
 *
 * The walk follows TinyXML's parser token by token (its Identify, element,
 * attribute, text, entity, comment, CDATA, declaration and unknown-node
 * rules, with the same character classes from the C library), so that it
 * sees exactly the start tags the parser would open. Where the parser would
 * stop with an error the walk stops too; where it cannot tell, it goes on,
 * which can only find a deeper nesting, never a shallower one.
 */
#include "foundation/xml_nesting.h"

#include <ctype.h>
#include <string.h>

typedef struct XmlWalk {
    bool utf8;    /* UTF-8 rules (multi-byte characters, byte-order marks) */
    int maxDepth; /* deepest nesting accepted */
    int depth;    /* elements open at the current position */
    bool refused; /* too deep, or the parser would read past the NUL */
} XmlWalk;

static bool IsWhite(char c)
{
    return isspace((unsigned char)c) || c == '\n' || c == '\r';
}

static bool IsNameStart(unsigned char c)
{
    return c < 127 ? (isalpha(c) != 0 || c == '_') : true;
}

static bool IsNameChar(unsigned char c)
{
    return c < 127 ? (isalnum(c) != 0 || c == '_' || c == '-' || c == '.' || c == ':') : true;
}

/* Whether text at p begins with tag (ASCII case folded when ignoreCase). */
static bool StartsWith(const char* p, const char* tag, bool ignoreCase)
{
    for (; *tag != '\0'; p++, tag++) {
        char a = *p, b = *tag;
        if (ignoreCase) {
            a = (char)tolower((unsigned char)a);
            b = (char)tolower((unsigned char)b);
        }
        if (*p == '\0' || a != b) return false;
    }
    return true;
}

/* White space skipped (and UTF-8 byte-order marks with UTF-8 rules). */
static const char* SkipWhite(const XmlWalk* walk, const char* p)
{
    for (;;) {
        const unsigned char* u = (const unsigned char*)p;
        if (walk->utf8 && u[0] == 0xef &&
            ((u[1] == 0xbb && u[2] == 0xbf) || (u[1] == 0xbf && (u[2] == 0xbe || u[2] == 0xbf)))) {
            p += 3;
        } else if (*p != '\0' && IsWhite(*p)) {
            p++;
        } else {
            return p;
        }
    }
}

/* A name (start character, then name characters); NULL when none starts at p. */
static const char* SkipName(const char* p)
{
    if (*p == '\0' || !IsNameStart((unsigned char)*p)) return NULL;
    while (*p != '\0' && IsNameChar((unsigned char)*p)) p++;
    return p;
}

/* After a character reference "&#...;": the parser searches the next ";" and
 * reads the digits back from it, so everything before the last "x" (or "#")
 * is passed over unread. NULL where it reports an error. */
static const char* SkipCharReference(const char* p)
{
    bool hex = p[2] == 'x';
    if (hex && p[3] == '\0') return NULL;
    const char* semicolon = strchr(p + (hex ? 3 : 2), ';');
    if (semicolon == NULL) return NULL;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); q--) {
        bool digit = (*q >= '0' && *q <= '9') || (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')));
        if (!digit) return NULL;
    }
    return semicolon + 1;
}

/* Length of the character a lead byte starts, as the parser counts it. */
static int Utf8Length(unsigned char c)
{
    if (c >= 0xc2 && c <= 0xdf) return 2;
    if (c >= 0xe0 && c <= 0xef) return 3;
    if (c >= 0xf0 && c <= 0xf4) return 4;
    return 1;
}

/* One character of text or of an attribute value; NULL on a parse error or
 * a multi-byte character cut off by the NUL (the walk is then refused). */
static const char* SkipChar(XmlWalk* walk, const char* p)
{
    int length = walk->utf8 ? Utf8Length((unsigned char)*p) : 1;
    if (length == 1) {
        if (p[0] == '&' && p[1] == '#' && p[2] != '\0') return SkipCharReference(p);
        return p + 1;
    }
    for (int i = 1; i < length; i++) {
        if (p[i] == '\0') {
            walk->refused = true;
            return NULL;
        }
    }
    return p + length;
}

/* Text up to and past end; trim also passes white space over without
 * decoding it. NULL on an error or when nothing follows end. */
static const char* SkipText(XmlWalk* walk, const char* p, const char* end, bool trim)
{
    if (trim) p = SkipWhite(walk, p);
    while (*p != '\0' && !StartsWith(p, end, false)) {
        if (trim && IsWhite(*p)) {
            p++;
        } else if ((p = SkipChar(walk, p)) == NULL) {
            return NULL;
        }
    }
    if (*p != '\0') p += strlen(end);
    return *p != '\0' ? p : NULL;
}

/* name = value, the value quoted or bare. NULL on an error. */
static const char* SkipAttribute(XmlWalk* walk, const char* p)
{
    p = SkipWhite(walk, p);
    if (*p == '\0' || (p = SkipName(p)) == NULL || *p == '\0') return NULL;
    p = SkipWhite(walk, p);
    if (*p != '=') return NULL;
    p = SkipWhite(walk, p + 1);
    if (*p == '\0') return NULL;
    if (*p == '\'' || *p == '"') {
        char end[2] = {*p, '\0'};
        return SkipText(walk, p + 1, end, false);
    }
    for (; *p != '\0' && !IsWhite(*p) && *p != '/' && *p != '>'; p++) {
        if (*p == '\'' || *p == '"') return NULL;
    }
    return p;
}

/* "<?xml ... >": its version, encoding and standalone values are read as
 * attributes (quotes hide a ">"), anything else word by word. */
static const char* SkipDeclaration(XmlWalk* walk, const char* p)
{
    p += 5;
    while (p != NULL && *p != '\0') {
        if (*p == '>') return p + 1;
        p = SkipWhite(walk, p);
        if (StartsWith(p, "version", true) || StartsWith(p, "encoding", true) || StartsWith(p, "standalone", true)) {
            p = SkipAttribute(walk, p);
        } else {
            while (*p != '\0' && *p != '>' && !IsWhite(*p)) p++;
        }
    }
    return NULL;
}

/* Up to and past the next occurrence of end; at the NUL when there is none. */
static const char* SkipPast(const char* p, const char* end)
{
    while (*p != '\0' && !StartsWith(p, end, false)) p++;
    return *p != '\0' ? p + strlen(end) : p;
}

/* A start tag from its "<"; opens an element unless it closes itself. */
static const char* SkipStartTag(XmlWalk* walk, const char* p)
{
    p = SkipName(SkipWhite(walk, p + 1));
    if (p == NULL || *p == '\0') return NULL;
    for (;;) {
        p = SkipWhite(walk, p);
        if (*p == '\0') return NULL;
        if (*p == '/') return p[1] == '>' ? p + 2 : NULL;
        if (*p == '>') {
            if (++walk->depth > walk->maxDepth) {
                walk->refused = true;
                return NULL;
            }
            return p + 1;
        }
        p = SkipAttribute(walk, p);
        if (p == NULL || *p == '\0') return NULL;
    }
}

/* One node that starts with "<" (not an end tag), as the parser tells them. */
static const char* SkipNode(XmlWalk* walk, const char* p)
{
    if (StartsWith(p, "<?xml", true)) return SkipDeclaration(walk, p);
    if (StartsWith(p, "<!--", false)) return SkipPast(p + 4, "-->");
    if (StartsWith(p, "<![CDATA[", false)) {
        p = SkipPast(p + 9, "]]>");
        return *p != '\0' ? p : NULL;
    }
    if (p[1] != '!' && IsNameStart((unsigned char)p[1])) return SkipStartTag(walk, p);
    p = strchr(p + 1, '>'); /* anything else is passed over to its ">" */
    return p != NULL ? p + 1 : NULL;
}

/* An end tag from its "</"; the name is not matched against the open one (a
 * mismatch stops the parser, and walking on can only find more depth). */
static const char* SkipEndTag(XmlWalk* walk, const char* p)
{
    p += 2;
    while (*p != '\0' && IsNameChar((unsigned char)*p)) p++;
    p = SkipWhite(walk, p);
    if (*p != '>') return NULL;
    walk->depth--;
    return p + 1;
}

/* Walks text to where the parser would stop; false when it is refused. */
static bool WalkFits(const char* text, bool utf8, int maxDepth)
{
    XmlWalk walk = {utf8, maxDepth, 0, false};
    const char* p = text;
    while (p != NULL) {
        p = SkipWhite(&walk, p);
        if (*p == '\0') break;
        if (walk.depth == 0) {
            /* document level: only nodes, and "</" is an unknown node */
            p = *p == '<' ? SkipNode(&walk, p) : NULL;
        } else if (*p != '<') {
            p = SkipText(&walk, p, "<", true);
            if (p != NULL) p--; /* the "<" starts the next node */
        } else if (p[1] == '/') {
            p = SkipEndTag(&walk, p);
        } else {
            p = SkipNode(&walk, p);
        }
    }
    return !walk.refused;
}

bool XmlNestingFits(const char* text, TiXmlEncoding encoding, int maxDepth)
{
    if (text == NULL) return true;
    switch (encoding) {
    case TIXML_ENCODING_UTF8: return WalkFits(text, true, maxDepth);
    case TIXML_ENCODING_LEGACY: return WalkFits(text, false, maxDepth);
    default: return WalkFits(text, true, maxDepth) && WalkFits(text, false, maxDepth);
    }
}

bool XmlParseBounded(TiXmlDocument* document, const char* text, TiXmlEncoding encoding)
{
    if (!XmlNestingFits(text, encoding, XML_MAX_NESTING)) {
        document->Clear();
        document->SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, NULL, NULL, encoding);
        return false;
    }
    document->Parse(text, NULL, encoding);
    return !document->Error();
}
