// Reading iq answers: the result test, node lists by XPath, and the items of
// an answer that may come packed (compress="zip" with orglen: the text of
// /iq/query is the zlib-compressed, base64-encoded UTF-8 payload of the query).
// The items (directory answers hold tens of thousands) are read with the light
// TinyXML reader rather than the platform DOM, whose node objects cost several
// microseconds each. Used by the iq dispatcher and the result handlers on the
// receive thread.
#ifndef VANTRI_ENGINE_IQ_ANSWER_H
#define VANTRI_ENGINE_IQ_ANSWER_H

#include <windows.h>
#include <msxml2.h>

// true when the type attribute of /iq is exactly "result".
bool IqAnswerIsResult(IXMLDOMNode* document);

// true when xpath selects a node below node.
bool IqAnswerHasNode(IXMLDOMNode* node, const wchar_t* xpath);

// The nodes xpath selects below node; NULL when none or on failure. The
// caller releases the list.
IXMLDOMNodeList* IqAnswerSelect(IXMLDOMNode* node, const wchar_t* xpath);

// Next node of a list (NULL at the end or for a NULL list); the caller
// releases each node it gets.
IXMLDOMNode* IqAnswerNextNode(IXMLDOMNodeList* list);

class TiXmlDocument;
class TiXmlElement;

// The query of the answer that holds its items: for a packed answer the query
// of "<iq><query>" + unpacked payload + "</query></iq>", otherwise /iq/query
// as the answer carries it. NULL when the answer has no query, or a packed
// payload does not unpack or parse: the caller then handles an empty list.
// Free with IqAnswerItemsFree.
TiXmlDocument* IqAnswerItems(IXMLDOMDocument2* document);
void IqAnswerItemsFree(TiXmlDocument* items);

// The query's first child element named name (previous NULL), or the next
// one after previous; NULL at the end.
const TiXmlElement* IqAnswerNextItem(const TiXmlDocument* items, const TiXmlElement* previous, const char* name);

// An item's attribute as a new text in the ANSI code page: an empty text when
// the attribute is empty, NULL when it is absent.
char* IqAnswerItemAttr(const TiXmlElement* item, const char* name);

// The text of the item's first child element named child (the item's own text
// when child is NULL) as a new text in the ANSI code page; NULL when there is
// no such element or its text is empty.
char* IqAnswerItemText(const TiXmlElement* item, const char* child);

// The child element of /iq whose namespace is "jabber:iq:auth" (the
// authentication fields); NULL when there is none. The caller releases it.
IXMLDOMNode* IqAnswerAuthQuery(IXMLDOMNode* document);

// The error condition of an error answer, for logs and decisions: the name of
// the first child element of the error element at errorPath ("/iq/error",
// "/message/error") other than "text", followed by " (code)" when the error
// has a code attribute ("service-unavailable (503)"); the code alone when
// there is no condition element. New heap text; NULL when there is no error
// element (or memory is short).
char* IqAnswerErrorCondition(IXMLDOMNode* document, const wchar_t* errorPath);

#endif
