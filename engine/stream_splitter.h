// XMPPStreamSplitter: cuts the endless XML document of the XMPP stream into
// the stream header and one small, self-contained document per top-level
// stanza, without building a tree. It is fed the received text (UTF-16)
// character by character, keeps the raw text of the current fragment, and
// hands on each complete fragment: the header to the header handler, each
// stanza (with the stream header's namespace declarations carried into its
// start tag) parsed by MSXML to the stanza handler. One splitter lives in the
// XMPPConnection for the whole run; it is used only by the connection thread.
#ifndef VANTRI_ENGINE_STREAM_SPLITTER_H
#define VANTRI_ENGINE_STREAM_SPLITTER_H

#include <windows.h>
#include <msxml2.h>

struct XMPPConnection;

// Outer states.
enum XMPPSplitterOuterState {
    SPLIT_PROLOG = 0,
    SPLIT_STREAM_HEADER = 1,
    SPLIT_BETWEEN_STANZAS = 2,
    SPLIT_IN_STANZA = 3,
    SPLIT_STANZA_END_TAG = 4,
    SPLIT_SKIPPED_MARKUP = 5 // a comment or processing instruction between stanzas, dropped
};

// Tag states.
enum XMPPSplitterTagState {
    TAG_BEFORE = 0,
    TAG_ELEMENT_NAME = 1,
    TAG_BETWEEN_ATTRIBUTES = 2,
    TAG_ATTRIBUTE_NAME = 3,
    TAG_ATTRIBUTE_VALUE = 4
};

// Largest fragment (header or stanza) in characters; a longer one is refused
// like an unparsable stanza, so a peer cannot make the splitter grow without end.
#define XMPP_SPLITTER_MAX_FRAGMENT (16 * 1024 * 1024)
// Most namespace declarations kept from stream headers.
#define XMPP_SPLITTER_MAX_NAMESPACES 32

// A growable UTF-16 text.
struct SplitterText {
    wchar_t* chars;  // NUL-terminated; NULL until the first character
    int length;
    int capacity;
};

// One attribute (name -> value) of a start tag.
struct SplitterAttribute {
    SplitterText name;
    SplitterText value;
};

// A small map of attributes in insertion order.
struct SplitterAttributeMap {
    SplitterAttribute* items;
    int count;
    int capacity;
};

// Handlers of complete fragments (the connection wires them to
// XMPPOnStreamHeader, XMPPRouteStanza and XMPPReportParseError).
// Header: the raw text of the declaration and the stream start tag.
typedef void (*XMPPHeaderHandler)(void* owner, const wchar_t* headerText);
// Stanza: the element name and the loaded document (released by the splitter
// afterwards; handlers copy what they keep). Returns true when routed.
typedef bool (*XMPPStanzaHandler)(void* owner, const wchar_t* elementName, IXMLDOMDocument2* document);
// Parse failure: the document (its parseError tells why) and the text.
typedef void (*XMPPParseErrorHandler)(void* owner, IXMLDOMDocument2* document, const wchar_t* text);
// Whether the stanza handler takes elements of this name: others are
// dropped unparsed (a stream full of elements nobody reads costs no parsing).
typedef bool (*XMPPElementFilter)(void* owner, const wchar_t* elementName);

struct XMPPStreamSplitter {
    XMPPConnection* connection;        // the connection it belongs to
    void* owner;                       // passed to the handlers
    int outerState;                    // XMPPSplitterOuterState
    int tagState;                      // XMPPSplitterTagState
    SplitterText raw;                  // every character fed since the last fragment was handed on
    SplitterAttributeMap namespaces;   // xmlns and xmlns:* of the last stream header (kept for the stream)
    SplitterAttributeMap attributes;   // attributes of the current start tag
    SplitterText elementName;          // name of the current top-level element
    SplitterText attributeName;        // attribute being read
    SplitterText attributeValue;
    wchar_t quote;                     // quote that opened the current attribute value
    int depth;                         // nesting level inside the current stanza
    const wchar_t* sectionEnd;         // "]]>", "-->" or "?>" inside a CDATA section, comment or
                                       // processing instruction (NULL outside one)
    int sectionStart;                  // length of raw where that section's content starts
    bool inChildTag;                   // inside the markup of a child start or end tag
    wchar_t childQuote;                // quote of an attribute value in a child tag, 0 outside
    XMPPHeaderHandler onHeader;
    XMPPStanzaHandler onStanza;
    XMPPParseErrorHandler onParseError;
    XMPPElementFilter takes;           // NULL: every element is parsed and handed on
};

// New splitter in the prolog state with empty texts and maps, belonging to
// connection; the handlers are called with owner. NULL with ERR_MEMORY.
XMPPStreamSplitter* XMPPStreamSplitterCreate(XMPPConnection* connection, void* owner);

// Sets the three handlers (any may be NULL: that fragment is then dropped,
// a stanza counting as routed).
void XMPPStreamSetHandlers(XMPPStreamSplitter* splitter, XMPPHeaderHandler onHeader, XMPPStanzaHandler onStanza,
                           XMPPParseErrorHandler onParseError);

// Sets the filter of element names (NULL: every element is handed on).
// Elements it refuses are skipped whole, well-formed or not.
void XMPPStreamSetFilter(XMPPStreamSplitter* splitter, XMPPElementFilter takes);

// Frees the splitter and its texts; NULL is ignored.
void XMPPStreamSplitterFree(XMPPStreamSplitter* splitter);

// Feeds length characters of received text (-1: up to the NUL). Returns true
// when every character was consumed, false when a fragment could not be
// parsed (white space in an attribute name, a stanza MSXML cannot load, a
// fragment beyond XMPP_SPLITTER_MAX_FRAGMENT); the rest of the text is then
// dropped and the caller ends the connection.
bool XMPPStreamFeed(XMPPStreamSplitter* splitter, const wchar_t* text, int length);

// Back to the prolog state with empty raw text (first connect, end of a
// connection thread, before a session restart). The namespace map is kept.
void XMPPStreamReset(XMPPStreamSplitter* splitter);

// Drops the stanza begun so far and goes on between stanzas, inside the
// stream (the header and its namespaces are kept). After a session resume on a
// new line: the rest of a stanza cut off by the old line never comes, and
// the resumed stream goes on with whole stanzas. Nothing happens in the prolog
// or the stream header.
void XMPPStreamDropPartial(XMPPStreamSplitter* splitter);

// Parses the raw text of the complete stanza elementName (namespace
// declarations of the stream header added to its start tag) into a new
// document and hands it to the stanza handler, or to the parse-error handler
// when it does not load. Returns the handler's result, false on a parse error.
bool XMPPDispatchStanza(const wchar_t* elementName, XMPPStreamSplitter* splitter);

#endif
