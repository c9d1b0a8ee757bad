/*
 * xml_nesting.h - refusing XML nested deeper than any real document before
 * TinyXML parses it.
 *
 * TinyXML parses an element's content by recursion, one level of the call
 * stack per open element, with no limit: a few thousand nested elements from
 * a file or a server overflow a thread's stack. The check here walks the
 * text the way TinyXML's parser tokenises it (the same comments, CDATA
 * sections, quoted values, entities and multi-byte characters), without
 * recursion and without building nodes, and finds the deepest nesting the
 * parser would reach before it stops. Every TinyXML parse of outside text
 * (configuration file, user.xml, avatar.xml, iq answers) goes through
 * XmlParseBounded.
 *
 * Threads: no shared state; callable from any thread.
 */
#ifndef VANTRI_FOUNDATION_XML_NESTING_H
#define VANTRI_FOUNDATION_XML_NESTING_H

#include <tinyxml.h>

/* Deepest element nesting accepted: the client's own files and the server's
 * answers nest fewer than ten levels; the parser's stack gives out in the
 * thousands. */
#define XML_MAX_NESTING 256

/* Whether TinyXML, parsing text with encoding, nests at most maxDepth elements
 * deep and reads nothing past the text's NUL (a multi-byte UTF-8 lead byte
 * cut off by the end of the text would make it read on). TIXML_ENCODING_UNKNOWN
 * is checked as both UTF-8 and legacy text. NULL text: true (nothing to
 * parse). Linear in the text's length; no allocation. */
bool XmlNestingFits(const char* text, TiXmlEncoding encoding, int maxDepth);

/* Parses text into document (which should be empty) unless XmlNestingFits
 * refuses it at XML_MAX_NESTING; then document holds no nodes and the parse
 * error TIXML_ERROR_PARSING_ELEMENT, so a caller handles the refusal as any
 * other text that is not XML. Result: true when document parsed without error.
 * NULL text gives TinyXML's own empty-document error. */
bool XmlParseBounded(TiXmlDocument* document, const char* text, TiXmlEncoding encoding);

#endif
