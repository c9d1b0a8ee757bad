// Reading iq answers: the result test, node lists by XPath, and the payload
// of an answer that may come packed (compress="zip" with orglen: the text of
// /iq/query is the zlib-compressed, base64-encoded UTF-8 payload of the query).
// Used by the iq dispatcher and the result handlers on the receive thread.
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

// The document whose /iq/query holds the answer's items: for a packed answer a
// new document "<iq><query>" + unpacked payload + "</query></iq>", otherwise
// the answer itself (with one more reference). NULL when a packed payload does
// not unpack or load: the caller then handles an empty list. The caller
// releases what it gets.
IXMLDOMDocument2* IqAnswerPayload(IXMLDOMDocument2* document);

// The child element of /iq whose namespace is "jabber:iq:auth" (the
// authentication fields); NULL when there is none. The caller releases it.
IXMLDOMNode* IqAnswerAuthQuery(IXMLDOMNode* document);

#endif
