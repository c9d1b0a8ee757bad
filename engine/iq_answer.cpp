// Reading iq answers (see iq_answer.h). Receive thread only.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/iq_answer.h"
#include "engine/stanza_dom.h"
#include "engine/xml_dom.h"
#include "foundation/foundation.h"

// Largest uncompressed payload accepted from a packed answer; a larger orglen
// is not believed (it would only make the client allocate for nothing).
#define IQ_ANSWER_MAX_PAYLOAD (256 * 1024 * 1024)

bool IqAnswerIsResult(IXMLDOMNode* document)
{
    char* type = XMPPGetNodeAttr(document, L"/iq", L"type");
    bool result = type != NULL && strcmp(type, "result") == 0;
    free(type);
    return result;
}

bool IqAnswerHasNode(IXMLDOMNode* node, const wchar_t* xpath)
{
    if (node == NULL)
        return false;
    IXMLDOMNode* found = NULL;
    BSTR path = SysAllocString(xpath);
    HRESULT hr = path != NULL ? node->selectSingleNode(path, &found) : E_OUTOFMEMORY;
    SysFreeString(path);
    if (found != NULL)
        found->Release();
    return hr == S_OK && found != NULL;
}

IXMLDOMNodeList* IqAnswerSelect(IXMLDOMNode* node, const wchar_t* xpath)
{
    if (node == NULL)
        return NULL;
    IXMLDOMNodeList* list = NULL;
    BSTR path = SysAllocString(xpath);
    if (path == NULL)
        return NULL;
    if (FAILED(node->selectNodes(path, &list)))
        list = NULL;
    SysFreeString(path);
    return list;
}

IXMLDOMNode* IqAnswerNextNode(IXMLDOMNodeList* list)
{
    if (list == NULL)
        return NULL;
    IXMLDOMNode* node = NULL;
    if (list->nextNode(&node) != S_OK)
        return NULL;
    return node;
}

IXMLDOMDocument2* IqAnswerPayload(IXMLDOMDocument2* document)
{
    char* compress = XMPPGetNodeAttr(document, L"/iq/query", L"compress");
    bool packed = compress != NULL && StrICompare(compress, "zip") == 0;
    free(compress);
    if (!packed) {
        document->AddRef();
        return document;
    }
    IXMLDOMDocument2* payload = NULL;
    char* orglenText = XMPPGetNodeAttr(document, L"/iq/query", L"orglen");
    char* packedText = XMPPGetNodeText(document, L"/iq/query");
    int orglen = orglenText != NULL ? atoi(orglenText) : 0;
    char* unpacked = NULL;
    if (packedText != NULL && orglen > 0 && orglen <= IQ_ANSWER_MAX_PAYLOAD)
        unpacked = UnzipBase64((int)strlen(packedText), packedText, orglen);
    char* prefixed = unpacked != NULL ? PrependIqQuery(unpacked) : NULL;   // takes unpacked
    char* wrapped = prefixed != NULL ? StrAppend(prefixed, "</query></iq>") : NULL;
    if (wrapped == NULL)
        free(prefixed);
    if (wrapped != NULL) {
        int wideLength = MultiByteToWideChar(CP_UTF8, 0, wrapped, -1, NULL, 0);
        wchar_t* wide = wideLength > 0 ? (wchar_t*)SysAllocZero(wideLength * (int)sizeof(wchar_t)) : NULL;
        if (wide != NULL) {
            MultiByteToWideChar(CP_UTF8, 0, wrapped, -1, wide, wideLength);
            bool loaded = false;
            payload = XmlDomLoad(wide, -1, &loaded);
            if (payload != NULL && !loaded) {
                payload->Release();
                payload = NULL;
            }
            free(wide);
        }
        free(wrapped);
    }
    free(orglenText);
    free(packedText);
    return payload;
}

IXMLDOMNode* IqAnswerAuthQuery(IXMLDOMNode* document)
{
    IXMLDOMNodeList* children = IqAnswerSelect(document, L"/iq/*");
    IXMLDOMNode* match = NULL;
    IXMLDOMNode* child;
    while (match == NULL && (child = IqAnswerNextNode(children)) != NULL) {
        BSTR ns = NULL;
        if (child->get_namespaceURI(&ns) == S_OK && ns != NULL && wcscmp(ns, L"jabber:iq:auth") == 0)
            match = child;
        else
            child->Release();
        SysFreeString(ns);
    }
    if (children != NULL)
        children->Release();
    return match;
}
