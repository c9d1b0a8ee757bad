// Reading texts out of a parsed stanza (an MSXML DOM document) by XPath, the
// way the stanza readers and the iq result handlers need them. Every text is
// converted from UTF-16 to GBK (code page 936 whatever the system's own code
// page is; a character GBK cannot hold becomes "?") and returned as a new zero-filled heap text that
// the caller frees with free(); NULL means absent (or empty where noted).
// Threads: used on the thread that owns the document (the receive thread).
#ifndef VANTRI_ENGINE_STANZA_DOM_H
#define VANTRI_ENGINE_STANZA_DOM_H

#include <windows.h>
#include <msxml2.h>

// Text of the first node selected by xpath below node (a document or any
// node); NULL when no node is selected or its text is empty.
char* XMPPGetNodeText(IXMLDOMNode* document, const wchar_t* xpath);

// Value of attribute name of the first node selected by xpath; NULL when the
// node or the attribute is missing; an empty attribute gives an empty text.
char* XMPPGetNodeAttr(IXMLDOMNode* document, const wchar_t* xpath, const wchar_t* name);

// Value of attribute name of node (as XMPPGetNodeAttr). Releases the node
// reference it was given (NULL is accepted and gives NULL).
char* XMPPGetAttr(IXMLDOMNode* node, const wchar_t* name);

// Text of node; NULL when empty. Releases the node (NULL gives NULL).
char* XMPPNodeText(IXMLDOMNode* node);

// Text of the first node selected by xpath below node; NULL when none or
// empty. Releases node and the selected node.
char* XMPPGetChildText(IXMLDOMNode* node, const wchar_t* xpath);

// Namespace URI of the first node selected by xpath; NULL when no node is
// selected or it has no namespace.
char* XMPPGetNodeNs(IXMLDOMNode* document, const wchar_t* xpath);

// UTF-16 text (length characters, -1 up to the NUL) as a new heap text in
// GBK, unrepresentable characters as "?". NULL for NULL
// text; NULL with ERR_MEMORY recorded when allocation fails.
char* XMPPWideToAnsi(const wchar_t* text, int length);

#endif
