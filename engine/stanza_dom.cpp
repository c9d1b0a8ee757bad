// XPath helpers over parsed stanzas and the UTF-16 to ANSI (GBK) conversion
// of every text the engine takes from a stanza. Used by the stanza readers and
// the iq result handlers on the receive thread.
#include "engine/stanza_dom.h"

#include <stdlib.h>
#include <wchar.h>
#include "foundation/thread_error.h"

char* XMPPWideToAnsi(const wchar_t* text, int length)
{
    if (!text) return NULL;
    if (length < 0) length = (int)wcslen(text);
    // A DBCS code page needs at most two bytes per UTF-16 unit.
    int room = length * 2 + 1;
    char* out = (char*)calloc((size_t)room, 1);
    if (!out) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    if (length == 0) return out;
    int written = WideCharToMultiByte(CP_ACP, 0, text, length, out, room - 1, "?", NULL);
    if (written <= 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
        // Code pages such as UTF-8 take no replacement character.
        written = WideCharToMultiByte(CP_ACP, 0, text, length, out, room - 1, NULL, NULL);
    }
    if (written <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        int needed = WideCharToMultiByte(CP_ACP, 0, text, length, NULL, 0, NULL, NULL);
        char* larger = (char*)calloc((size_t)needed + 1, 1);
        if (!larger) {
            free(out);
            SetError(ERR_MEMORY, NULL);
            return NULL;
        }
        free(out);
        out = larger;
        WideCharToMultiByte(CP_ACP, 0, text, length, out, needed, NULL, NULL);
    }
    return out;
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
