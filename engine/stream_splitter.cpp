// The stream splitter: a character-by-character state machine over the
// received UTF-16 text that recognises the stream header and every complete
// top-level stanza, then hands each on as its own small document. It runs on
// the connection thread only. See stream_splitter.h for the states.
#include "engine/stream_splitter.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/xml_dom.h"
#include "engine/xmpp.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// Texts larger than this are freed when emptied instead of kept for reuse.
#define SPLITTER_KEEP_CAPACITY 65536

static const wchar_t CDATA_OPENER[] = L"<![CDATA[";
static const wchar_t COMMENT_OPENER[] = L"<!--";

// ---- growable texts ----------------------------------------------------

static bool TextReserve(SplitterText* text, int needed)
{
    if (needed < text->capacity) return true;
    int capacity = text->capacity ? text->capacity : 64;
    while (capacity <= needed) capacity = capacity > (1 << 28) ? needed + 1 : capacity * 2;
    wchar_t* chars = (wchar_t*)realloc(text->chars, (size_t)capacity * sizeof(wchar_t));
    if (!chars) {
        SetError(ERR_MEMORY, NULL);
        return false;
    }
    text->chars = chars;
    text->capacity = capacity;
    return true;
}

static bool TextAppend(SplitterText* text, wchar_t c)
{
    if (text->length + 1 >= text->capacity && !TextReserve(text, text->length + 1)) return false;
    text->chars[text->length++] = c;
    text->chars[text->length] = 0;
    return true;
}

static bool TextAppendRun(SplitterText* text, const wchar_t* chars, int count)
{
    if (count <= 0) return true;
    if (!TextReserve(text, text->length + count)) return false;
    memcpy(text->chars + text->length, chars, (size_t)count * sizeof(wchar_t));
    text->length += count;
    text->chars[text->length] = 0;
    return true;
}

static void TextFree(SplitterText* text)
{
    free(text->chars);
    text->chars = NULL;
    text->length = 0;
    text->capacity = 0;
}

static void TextClear(SplitterText* text)
{
    if (text->capacity > SPLITTER_KEEP_CAPACITY) {
        TextFree(text);
        return;
    }
    text->length = 0;
    if (text->chars) text->chars[0] = 0;
}

static bool TextEquals(const SplitterText* a, const SplitterText* b)
{
    return a->length == b->length && (a->length == 0 || memcmp(a->chars, b->chars, a->length * sizeof(wchar_t)) == 0);
}

static bool TextEndsWith(const SplitterText* text, const wchar_t* suffix, int suffixLength)
{
    return text->length >= suffixLength &&
           memcmp(text->chars + text->length - suffixLength, suffix, suffixLength * sizeof(wchar_t)) == 0;
}

static const wchar_t* TextChars(const SplitterText* text)
{
    return text->chars ? text->chars : L"";
}

// ---- attribute maps ----------------------------------------------------

static SplitterAttribute* MapFind(SplitterAttributeMap* map, const SplitterText* name)
{
    for (int i = 0; i < map->count; i++)
        if (TextEquals(&map->items[i].name, name)) return &map->items[i];
    return NULL;
}

// Sets name -> value (replacing an entry of the same name); at most limit entries.
static bool MapSet(SplitterAttributeMap* map, const SplitterText* name, const SplitterText* value, int limit)
{
    SplitterAttribute* item = MapFind(map, name);
    if (!item) {
        if (map->count >= limit) return true;
        if (map->count == map->capacity) {
            int capacity = map->capacity ? map->capacity * 2 : 8;
            SplitterAttribute* items = (SplitterAttribute*)realloc(map->items, capacity * sizeof(SplitterAttribute));
            if (!items) {
                SetError(ERR_MEMORY, NULL);
                return false;
            }
            memset(items + map->capacity, 0, (capacity - map->capacity) * sizeof(SplitterAttribute));
            map->items = items;
            map->capacity = capacity;
        }
        item = &map->items[map->count++];
        item->name.length = 0;
        if (!TextAppendRun(&item->name, name->chars, name->length)) return false;
    }
    item->value.length = 0;
    if (item->value.chars) item->value.chars[0] = 0;
    return TextAppendRun(&item->value, value->chars, value->length);
}

static void MapClear(SplitterAttributeMap* map)
{
    for (int i = 0; i < map->count; i++) {
        TextClear(&map->items[i].name);
        TextClear(&map->items[i].value);
    }
    map->count = 0;
}

static void MapFree(SplitterAttributeMap* map)
{
    for (int i = 0; i < map->capacity; i++) {
        TextFree(&map->items[i].name);
        TextFree(&map->items[i].value);
    }
    free(map->items);
    map->items = NULL;
    map->count = 0;
    map->capacity = 0;
}

static bool IsNamespaceDeclaration(const SplitterText* name)
{
    if (name->length == 5) return memcmp(name->chars, L"xmlns", 5 * sizeof(wchar_t)) == 0;
    return name->length > 6 && memcmp(name->chars, L"xmlns:", 6 * sizeof(wchar_t)) == 0;
}

// ---- the splitter --------------------------------------------------------

XMPPStreamSplitter* XMPPStreamSplitterCreate(XMPPConnection* connection, void* owner)
{
    XMPPStreamSplitter* splitter = (XMPPStreamSplitter*)calloc(1, sizeof(XMPPStreamSplitter));
    if (!splitter) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    splitter->connection = connection;
    splitter->owner = owner;
    return splitter;
}

void XMPPStreamSetHandlers(XMPPStreamSplitter* splitter, XMPPHeaderHandler onHeader, XMPPStanzaHandler onStanza,
                           XMPPParseErrorHandler onParseError)
{
    splitter->onHeader = onHeader;
    splitter->onStanza = onStanza;
    splitter->onParseError = onParseError;
}

void XMPPStreamSetFilter(XMPPStreamSplitter* splitter, XMPPElementFilter takes)
{
    splitter->takes = takes;
}

void XMPPStreamSplitterFree(XMPPStreamSplitter* splitter)
{
    if (!splitter) return;
    TextFree(&splitter->raw);
    TextFree(&splitter->elementName);
    TextFree(&splitter->attributeName);
    TextFree(&splitter->attributeValue);
    MapFree(&splitter->namespaces);
    MapFree(&splitter->attributes);
    free(splitter);
}

// Empties everything gathered for the current fragment.
static void ClearFragment(XMPPStreamSplitter* splitter)
{
    TextClear(&splitter->raw);
    MapClear(&splitter->attributes);
    TextClear(&splitter->elementName);
    TextClear(&splitter->attributeName);
    TextClear(&splitter->attributeValue);
    splitter->tagState = TAG_BEFORE;
    splitter->depth = 0;
    splitter->sectionEnd = NULL;
    splitter->inChildTag = false;
    splitter->childQuote = 0;
}

void XMPPStreamReset(XMPPStreamSplitter* splitter)
{
    if (!splitter) return;
    splitter->outerState = SPLIT_PROLOG;
    ClearFragment(splitter);
}

void XMPPStreamDropPartial(XMPPStreamSplitter* splitter)
{
    if (!splitter || splitter->outerState < SPLIT_BETWEEN_STANZAS) return;
    splitter->outerState = SPLIT_BETWEEN_STANZAS;
    ClearFragment(splitter);
}

static wchar_t PreviousChar(const XMPPStreamSplitter* splitter)
{
    return splitter->raw.length >= 2 ? splitter->raw.chars[splitter->raw.length - 2] : 0;
}

// The stream header is complete: keep its namespace declarations and hand it on.
static bool EndStreamHeader(XMPPStreamSplitter* splitter)
{
    for (int i = 0; i < splitter->attributes.count; i++) {
        SplitterAttribute* attribute = &splitter->attributes.items[i];
        if (IsNamespaceDeclaration(&attribute->name) &&
            !MapSet(&splitter->namespaces, &attribute->name, &attribute->value, XMPP_SPLITTER_MAX_NAMESPACES))
            return false;
    }
    if (splitter->onHeader) splitter->onHeader(splitter->owner, TextChars(&splitter->raw));
    ClearFragment(splitter);
    splitter->outerState = SPLIT_BETWEEN_STANZAS;
    return true;
}

// Tag rules of a start tag (the stream header's or a stanza's). false when
// the tag cannot be read (white space inside an attribute name).
static bool TagChar(XMPPStreamSplitter* splitter, wchar_t c)
{
    switch (splitter->tagState) {
    case TAG_BEFORE:
        if (XmlIsSpace(c)) return true;
        if (c == L'<') {
            TextClear(&splitter->elementName);
            splitter->tagState = TAG_ELEMENT_NAME;
            return true;
        }
        return TextAppend(&splitter->elementName, c);
    case TAG_ELEMENT_NAME:
        if (!XmlIsSpace(c) && c != L'>' && c != L'/') return TextAppend(&splitter->elementName, c);
        splitter->tagState = TAG_BETWEEN_ATTRIBUTES;
        return TagChar(splitter, c);
    case TAG_BETWEEN_ATTRIBUTES:
        if (c == L'>') return EndStreamHeader(splitter); // only the header's '>' comes here
        if (XmlIsSpace(c) || c == L'/') return true;
        TextClear(&splitter->attributeName);
        TextClear(&splitter->attributeValue);
        splitter->tagState = TAG_ATTRIBUTE_NAME;
        return TagChar(splitter, c);
    case TAG_ATTRIBUTE_NAME:
        if ((c == L'"' || c == L'\'') && PreviousChar(splitter) == L'=') {
            splitter->quote = c;
            splitter->tagState = TAG_ATTRIBUTE_VALUE;
            return true;
        }
        if (c == L'=') return true;
        if (XmlIsSpace(c)) return false;
        return TextAppend(&splitter->attributeName, c);
    case TAG_ATTRIBUTE_VALUE:
        if (c == splitter->quote) {
            splitter->tagState = TAG_BETWEEN_ATTRIBUTES;
            return MapSet(&splitter->attributes, &splitter->attributeName, &splitter->attributeValue, 0x7FFFFFFF);
        }
        return TextAppend(&splitter->attributeValue, c);
    }
    return true;
}

// Namespaces of the answers after which the server starts a new stream on the
// same line: TLS goes on encrypted, compression compressed.
static const wchar_t TLS_NAMESPACE[] = L"urn:ietf:params:xml:ns:xmpp-tls";
static const wchar_t COMPRESS_NAMESPACE[] = L"http://jabber.org/protocol/compress";

static bool TextIs(const SplitterText* text, const wchar_t* word)
{
    return text->chars != NULL && wcscmp(text->chars, word) == 0;
}

// The value of attribute name (NUL-terminated) in map, or NULL.
static const SplitterText* MapValue(SplitterAttributeMap* map, const wchar_t* name)
{
    SplitterText key = {(wchar_t*)name, (int)wcslen(name), 0};
    SplitterAttribute* item = MapFind(map, &key);
    return item != NULL ? &item->value : NULL;
}

// true when the current element's local name is local and its namespace
// (declared on the element itself, else by the stream header) is ns.
static bool ElementIs(XMPPStreamSplitter* splitter, const wchar_t* local, const wchar_t* ns)
{
    const wchar_t* name = TextChars(&splitter->elementName);
    const wchar_t* colon = wcschr(name, L':');
    if (wcscmp(colon != NULL ? colon + 1 : name, local) != 0) return false;
    wchar_t declaration[64] = L"xmlns";
    if (colon != NULL) {
        size_t prefix = (size_t)(colon - name);
        if (prefix + 7 > sizeof(declaration) / sizeof(declaration[0])) return false;
        declaration[5] = L':';
        wmemcpy(declaration + 6, name, prefix);
        declaration[6 + prefix] = 0;
    }
    const SplitterText* value = MapValue(&splitter->attributes, declaration);
    if (value == NULL) value = MapValue(&splitter->namespaces, declaration);
    return value != NULL && TextIs(value, ns);
}

// The element just completed makes the server start a new stream: a TLS
// proceed or a compression confirmation, and only while this side asked for
// it (the connection's request flag). Nothing else does, whatever its name.
static bool RestartsStream(XMPPStreamSplitter* splitter)
{
    XMPPConnection* connection = splitter->connection;
    if (connection == NULL) return false;
    return (connection->tlsRequested && ElementIs(splitter, L"proceed", TLS_NAMESPACE)) ||
           (connection->compressionRequested && ElementIs(splitter, L"compressed", COMPRESS_NAMESPACE));
}

// A stanza is complete: dispatch it (when anything takes elements of its
// name) and start over.
static bool CompleteStanza(XMPPStreamSplitter* splitter)
{
    splitter->outerState = SPLIT_BETWEEN_STANZAS;
    const wchar_t* name = TextChars(&splitter->elementName);
    bool routed = true;
    if (splitter->takes == NULL || splitter->takes(splitter->owner, name))
        routed = XMPPDispatchStanza(name, splitter);
    splitter->outerState = RestartsStream(splitter) ? SPLIT_PROLOG : SPLIT_BETWEEN_STANZAS;
    ClearFragment(splitter);
    return routed;
}

// Markup whose content is not looked at starts after the last character
// read; it ends at the first end text after that.
static void StartSection(XMPPStreamSplitter* splitter, const wchar_t* end)
{
    splitter->sectionEnd = end;
    splitter->sectionStart = splitter->raw.length;
}

// c ends the current section.
static bool EndsSection(const XMPPStreamSplitter* splitter, wchar_t c)
{
    int length = (int)wcslen(splitter->sectionEnd);
    return c == L'>' && splitter->raw.length - length >= splitter->sectionStart &&
           TextEndsWith(&splitter->raw, splitter->sectionEnd, length);
}

// Inside a stanza: counts child elements until the stanza's own end tag.
// CDATA sections, comments and processing instructions are no elements.
static void StanzaContentChar(XMPPStreamSplitter* splitter, wchar_t c)
{
    if (splitter->sectionEnd) {
        if (EndsSection(splitter, c)) splitter->sectionEnd = NULL;
        return;
    }
    if (splitter->childQuote) {
        if (c == splitter->childQuote) splitter->childQuote = 0;
        return;
    }
    if ((c == L'[' && TextEndsWith(&splitter->raw, CDATA_OPENER, 9)) ||
        (c == L'-' && TextEndsWith(&splitter->raw, COMMENT_OPENER, 4))) {
        StartSection(splitter, c == L'[' ? L"]]>" : L"-->");
        splitter->inChildTag = false;
        splitter->depth--; // the "<!" had counted as an opening
        return;
    }
    wchar_t previous = PreviousChar(splitter);
    if (previous == L'<' && !splitter->inChildTag && c == L'?') {
        StartSection(splitter, L"?>");
        return;
    }
    if (previous == L'<' && !splitter->inChildTag) {
        splitter->inChildTag = true;
        if (c != L'/') {
            splitter->depth++;
        } else if (splitter->depth == 0) {
            splitter->outerState = SPLIT_STANZA_END_TAG;
        } else {
            splitter->depth--;
        }
        return;
    }
    if (!splitter->inChildTag) return;
    if (c == L'"' || c == L'\'') {
        splitter->childQuote = c;
    } else if (c == L'>') {
        if (previous == L'/') splitter->depth--;
        splitter->inChildTag = false;
    }
}

static bool HandleChar(XMPPStreamSplitter* splitter, wchar_t c)
{
    switch (splitter->outerState) {
    case SPLIT_PROLOG:
        if (splitter->raw.length == 2 && splitter->raw.chars[1] != L'?') {
            // The stream starts without an XML declaration.
            splitter->outerState = SPLIT_STREAM_HEADER;
            splitter->tagState = TAG_BEFORE;
            wchar_t first = splitter->raw.chars[0];
            return TagChar(splitter, first) && (splitter->outerState != SPLIT_STREAM_HEADER || TagChar(splitter, c));
        }
        if (c == L'>' && PreviousChar(splitter) == L'?') {
            splitter->outerState = SPLIT_STREAM_HEADER;
            splitter->tagState = TAG_BEFORE;
        }
        return true;
    case SPLIT_STREAM_HEADER:
        return TagChar(splitter, c);
    case SPLIT_BETWEEN_STANZAS:
        splitter->depth = 0;
        if (c == L'>' && splitter->tagState != TAG_ATTRIBUTE_VALUE) {
            if (PreviousChar(splitter) == L'/') return CompleteStanza(splitter);
            splitter->outerState = SPLIT_IN_STANZA;
            splitter->inChildTag = false;
            splitter->childQuote = 0;
            splitter->sectionEnd = NULL;
            return true;
        }
        if (!TagChar(splitter, c)) return false;
        if (splitter->tagState == TAG_ELEMENT_NAME) {
            // A comment or processing instruction instead of a stanza.
            const SplitterText* name = &splitter->elementName;
            if (name->length == 1 && name->chars[0] == L'?') {
                splitter->outerState = SPLIT_SKIPPED_MARKUP;
                StartSection(splitter, L"?>");
            } else if (name->length == 3 && memcmp(name->chars, L"!--", 3 * sizeof(wchar_t)) == 0) {
                splitter->outerState = SPLIT_SKIPPED_MARKUP;
                StartSection(splitter, L"-->");
            }
        }
        return true;
    case SPLIT_IN_STANZA:
        StanzaContentChar(splitter, c);
        return true;
    case SPLIT_STANZA_END_TAG:
        if (c == L'>') return CompleteStanza(splitter);
        return true;
    case SPLIT_SKIPPED_MARKUP:
        if (EndsSection(splitter, c)) {
            ClearFragment(splitter);
            splitter->outerState = SPLIT_BETWEEN_STANZAS;
        }
        return true;
    }
    return true;
}

// Number of leading characters of text (at most count) that cannot change any
// state inside a stanza: the text between markup, and the parts of child tags,
// attribute values and CDATA sections up to their next significant character.
// They are only collected, so they are appended in one run.
static int QuietRun(const XMPPStreamSplitter* splitter, const wchar_t* text, int count)
{
    int n = 0;
    if (splitter->outerState == SPLIT_STANZA_END_TAG || splitter->outerState == SPLIT_SKIPPED_MARKUP) {
        while (n < count && text[n] != L'>') n++;
    } else if (splitter->outerState != SPLIT_IN_STANZA) {
        return 0;
    } else if (splitter->sectionEnd) {
        while (n < count && text[n] != L'>') n++;
    } else if (splitter->childQuote) {
        while (n < count && text[n] != splitter->childQuote) n++;
    } else if (splitter->inChildTag) {
        while (n < count && text[n] != L'"' && text[n] != L'\'' && text[n] != L'>' && text[n] != L'[' &&
               text[n] != L'-')
            n++;
    } else if (splitter->raw.length == 0 || splitter->raw.chars[splitter->raw.length - 1] != L'<') {
        // Between markup: everything up to the next "<" ("<" decides with the character after it).
        while (n < count && text[n] != L'<') n++;
    }
    return n;
}

// Number of leading characters of text (at most count) that, inside a start
// tag, only extend the element name, an attribute name or an attribute value;
// *target receives the text they extend.
static int TagRun(XMPPStreamSplitter* splitter, const wchar_t* text, int count, SplitterText** target)
{
    if (splitter->outerState != SPLIT_STREAM_HEADER && splitter->outerState != SPLIT_BETWEEN_STANZAS) return 0;
    int n = 0;
    switch (splitter->tagState) {
    case TAG_ELEMENT_NAME:
        // The first three characters one by one: they may open a comment.
        if (splitter->elementName.length < 3) return 0;
        while (n < count && !XmlIsSpace(text[n]) && text[n] != L'>' && text[n] != L'/') n++;
        *target = &splitter->elementName;
        break;
    case TAG_ATTRIBUTE_NAME:
        // Not after "=" (a quote there opens the value).
        if (splitter->raw.length > 0 && splitter->raw.chars[splitter->raw.length - 1] == L'=') return 0;
        while (n < count && !XmlIsSpace(text[n]) && text[n] != L'>' && text[n] != L'=' && text[n] != L'"' &&
               text[n] != L'\'')
            n++;
        *target = &splitter->attributeName;
        break;
    case TAG_ATTRIBUTE_VALUE:
        while (n < count && text[n] != splitter->quote) n++;
        *target = &splitter->attributeValue;
        break;
    }
    return n;
}

bool XMPPStreamFeed(XMPPStreamSplitter* splitter, const wchar_t* text, int length)
{
    if (!splitter || !text) return splitter != NULL;
    if (length < 0) length = (int)wcslen(text);
    for (int i = 0; i < length;) {
        if (splitter->raw.length >= XMPP_SPLITTER_MAX_FRAGMENT) return false;
        int room = XMPP_SPLITTER_MAX_FRAGMENT - splitter->raw.length;
        SplitterText* target = NULL;
        int run = QuietRun(splitter, text + i, length - i);
        if (run == 0) run = TagRun(splitter, text + i, length - i, &target);
        if (run > 0) {
            if (run > room) run = room;
            if (!TextAppendRun(&splitter->raw, text + i, run)) return false;
            if (target && !TextAppendRun(target, text + i, run)) return false;
            i += run;
            continue;
        }
        if (!TextAppend(&splitter->raw, text[i])) return false;
        if (!HandleChar(splitter, text[i])) return false;
        i++;
    }
    return true;
}

// Position in raw right after the element name of the first start tag.
static int NamespaceInsertPosition(const SplitterText* raw)
{
    int i = 0;
    while (i < raw->length && raw->chars[i] != L'<') i++;
    if (i == raw->length) return raw->length;
    for (i++; i < raw->length; i++) {
        wchar_t c = raw->chars[i];
        if (c == L'/' || c == L'>' || XmlIsSpace(c)) return i;
    }
    return raw->length;
}

// Appends count characters to the text being built at *at.
static void Put(wchar_t** at, const wchar_t* chars, int count)
{
    if (count > 0) memcpy(*at, chars, (size_t)count * sizeof(wchar_t));
    *at += count;
}

bool XMPPDispatchStanza(const wchar_t* elementName, XMPPStreamSplitter* splitter)
{
    if (!splitter) return false;
    // The stanza's text with the missing namespace declarations, built
    // straight into the string MSXML loads.
    int position = NamespaceInsertPosition(&splitter->raw);
    long long length = splitter->raw.length;
    for (int i = 0; i < splitter->namespaces.count; i++) {
        SplitterAttribute* declaration = &splitter->namespaces.items[i];
        if (!MapFind(&splitter->attributes, &declaration->name))
            length += declaration->name.length + declaration->value.length + 4;
    }
    BSTR text = length < 0x7FFFFFFF ? SysAllocStringLen(NULL, (UINT)length) : NULL;
    if (!text) {
        SetError(ERR_MEMORY, NULL);
        return false;
    }
    wchar_t* at = text;
    Put(&at, splitter->raw.chars, position);
    for (int i = 0; i < splitter->namespaces.count; i++) {
        SplitterAttribute* declaration = &splitter->namespaces.items[i];
        if (MapFind(&splitter->attributes, &declaration->name)) continue;
        Put(&at, L" ", 1);
        Put(&at, declaration->name.chars, declaration->name.length);
        Put(&at, L"=\"", 2);
        Put(&at, declaration->value.chars, declaration->value.length);
        Put(&at, L"\"", 1);
    }
    Put(&at, splitter->raw.chars + position, splitter->raw.length - position);
    *at = 0;

    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoadBstr(text, &loaded);
    bool routed;
    if (loaded) {
        routed = splitter->onStanza ? splitter->onStanza(splitter->owner, elementName, document) : true;
    } else {
        if (splitter->onParseError) splitter->onParseError(splitter->owner, document, text);
        routed = false;
    }
    if (document) document->Release();
    SysFreeString(text);
    return routed;
}

// This file's own macros end here (sources may be compiled in batches).
#undef SPLITTER_KEEP_CAPACITY
