// XPath helpers over parsed stanzas and the UTF-16 to GBK conversion
// of every text the engine takes from a stanza. Used by the stanza readers and
// the iq result handlers on the receive thread.
#include "engine/stanza_dom.h"

#include <stdlib.h>
#include <wchar.h>
#include "foundation/charset.h"
#include "foundation/thread_error.h"

char* XMPPWideToAnsi(const wchar_t* text, int length)
{
    return WideToGbk(text, length);
}

static IXMLDOMNode* SelectFirst(IXMLDOMNode* node, const wchar_t* xpath)
{
    if (!node || !xpath) return NULL;
    BSTR query = SysAllocString(xpath);
    if (!query) return NULL;
    IXMLDOMNode* found = NULL;
    if (node->selectSingleNode(query, &found) != S_OK) found = NULL;
    SysFreeString(query);
    return found;
}

// Text of a BSTR as a heap ANSI text, NULL when empty; frees the BSTR.
static char* TakeNonEmpty(BSTR text)
{
    char* result = NULL;
    if (text && SysStringLen(text) > 0) result = XMPPWideToAnsi(text, (int)SysStringLen(text));
    SysFreeString(text);
    return result;
}

char* XMPPNodeText(IXMLDOMNode* node)
{
    if (!node) return NULL;
    BSTR text = NULL;
    if (node->get_text(&text) != S_OK) text = NULL;
    node->Release();
    return TakeNonEmpty(text);
}

char* XMPPGetAttr(IXMLDOMNode* node, const wchar_t* name)
{
    if (!node) return NULL;
    char* result = NULL;
    IXMLDOMElement* element = NULL;
    BSTR attribute = name ? SysAllocString(name) : NULL;
    if (attribute && SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, (void**)&element)) && element) {
        VARIANT value;
        VariantInit(&value);
        if (element->getAttribute(attribute, &value) == S_OK && value.vt == VT_BSTR)
            result = XMPPWideToAnsi(value.bstrVal ? value.bstrVal : L"", (int)SysStringLen(value.bstrVal));
        VariantClear(&value);
        element->Release();
    }
    SysFreeString(attribute);
    node->Release();
    return result;
}

char* XMPPGetNodeText(IXMLDOMNode* document, const wchar_t* xpath)
{
    return XMPPNodeText(SelectFirst(document, xpath));
}

char* XMPPGetNodeAttr(IXMLDOMNode* document, const wchar_t* xpath, const wchar_t* name)
{
    return XMPPGetAttr(SelectFirst(document, xpath), name);
}

char* XMPPGetChildText(IXMLDOMNode* node, const wchar_t* xpath)
{
    char* result = XMPPNodeText(SelectFirst(node, xpath));
    if (node) node->Release();
    return result;
}

char* XMPPGetNodeNs(IXMLDOMNode* document, const wchar_t* xpath)
{
    IXMLDOMNode* node = SelectFirst(document, xpath);
    if (!node) return NULL;
    BSTR uri = NULL;
    if (node->get_namespaceURI(&uri) != S_OK) uri = NULL;
    node->Release();
    return TakeNonEmpty(uri);
}
