// Reading iq answers (see iq_answer.h). Receive thread only.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <new>
#include <string>
#include <tinyxml.h>

#include "engine/iq_answer.h"
#include "engine/stanza_dom.h"
#include "foundation/foundation.h"
#include "foundation/xml_nesting.h"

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

// Only a node that is actually found counts. selectSingleNode returns S_FALSE with no node when
// nothing matches, and a failed BSTR allocation is treated as E_OUTOFMEMORY. The found node is
// released at once because only its presence is reported.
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
    // A path that cannot be allocated returns NULL before any query runs. A failed selectNodes
    // also ends in NULL, so callers see one result for both failures.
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
    // At the end of the list nextNode returns S_FALSE. Any result other than S_OK ends the
    // caller's loop with NULL.
    if (list->nextNode(&node) != S_OK)
        return NULL;
    return node;
}

// A UTF-16 text as new UTF-8 bytes (NUL-terminated), NULL when memory is short.
static char* WideToUtf8(const wchar_t* text, int length)
{
    // The first call only measures the output. The extra terminator byte makes the result a valid
    // text even when size is 0 (empty input or a failed conversion). For example, L"é" with length
    // 1 gives size 2, and 3 bytes are allocated.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, NULL, 0, NULL, NULL);
    char* utf8 = (char*)SysAllocZero(size + 1);
    if (utf8 != NULL && size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, size, NULL, NULL);
    return utf8;
}

// The answer's packed payload unpacked and wrapped as "<iq><query>" +
// payload + "</query></iq>"; NULL when it does not unpack.
static char* UnpackedQuery(IXMLDOMDocument2* document)
{
    char* orglenText = XMPPGetNodeAttr(document, L"/iq/query", L"orglen");
    char* packedText = XMPPGetNodeText(document, L"/iq/query");
    // A missing or non-numeric orglen gives 0 through atoi and skips unpacking. Only 1 through
    // IQ_ANSWER_MAX_PAYLOAD is passed on as the expected unpacked size, so orglen="300000000" is
    // refused.
    int orglen = orglenText != NULL ? atoi(orglenText) : 0;
    char* unpacked = NULL;
    if (packedText != NULL && orglen > 0 && orglen <= IQ_ANSWER_MAX_PAYLOAD)
        unpacked = UnzipBase64((int)strlen(packedText), packedText, orglen);
    free(orglenText);
    free(packedText);
    char* prefixed = unpacked != NULL ? PrependIqQuery(unpacked) : NULL;   // takes unpacked
    char* wrapped = prefixed != NULL ? StrAppend(prefixed, "</query></iq>") : NULL;
    // On success the appended text replaces prefixed. On failure prefixed is still owned here and
    // is freed.
    if (wrapped == NULL)
        free(prefixed);
    return wrapped;
}

// The answer's own /iq/query as UTF-8 text; NULL when it has none.
static char* PlainQuery(IXMLDOMDocument2* document)
{
    IXMLDOMNode* query = NULL;
    BSTR path = SysAllocString(L"/iq/query");
    if (path == NULL || document->selectSingleNode(path, &query) != S_OK)
        query = NULL;
    SysFreeString(path);
    if (query == NULL)
        return NULL;
    BSTR xml = NULL;
    char* text = NULL;
    // get_xml serialises the query element together with its children. SysStringLen gives the
    // exact length, so no terminator scan is needed.
    if (query->get_xml(&xml) == S_OK && xml != NULL)
        text = WideToUtf8(xml, (int)SysStringLen(xml));
    SysFreeString(xml);
    query->Release();
    return text;
}

TiXmlDocument* IqAnswerItems(IXMLDOMDocument2* document)
{
    if (document == NULL)
        return NULL;
    char* compress = XMPPGetNodeAttr(document, L"/iq/query", L"compress");
    // The compress value is compared case-insensitively, so "ZIP" also selects the packed path.
    bool packed = compress != NULL && StrICompare(compress, "zip") == 0;
    free(compress);
    char* text = packed ? UnpackedQuery(document) : PlainQuery(document);
    if (text == NULL)
        return NULL;
    // With nothrow new, a shortage of memory yields NULL instead of an exception. The text is
    // still freed below.
    TiXmlDocument* items = new (std::nothrow) TiXmlDocument();
    if (items != NULL) {
        // a payload nested deeper than any answer is refused before it is parsed
        bool parsed = XmlParseBounded(items, text, TIXML_ENCODING_UTF8);
        const TiXmlElement* root = items->RootElement();
        // Packed text is wrapped in <iq>, so its query is looked for as the root's child. Plain
        // text is the query element itself. Any other shape discards the document.
        bool found = parsed && root != NULL &&
                     (packed ? root->FirstChildElement("query") != NULL : root->ValueStr() == "query");
        if (!found) {
            delete items;
            items = NULL;
        }
    }
    free(text);
    return items;
}

void IqAnswerItemsFree(TiXmlDocument* items)
{
    delete items;
}

// Both document shapes from IqAnswerItems are accepted, descending into <iq> when that is the
// root. Once previous is given, items is ignored and iteration moves sibling by sibling with the
// same name filter.
const TiXmlElement* IqAnswerNextItem(const TiXmlDocument* items, const TiXmlElement* previous, const char* name)
{
    if (previous != NULL)
        return previous->NextSiblingElement(name);
    if (items == NULL)
        return NULL;
    const TiXmlElement* query = items->RootElement();
    if (query != NULL && query->ValueStr() == "iq")
        query = query->FirstChildElement("query");
    return query != NULL ? query->FirstChildElement(name) : NULL;
}

// UTF-8 text as a new text in the ANSI code page (ASCII is copied as it is).
static char* Utf8ToAnsiCodePage(const char* text)
{
    const unsigned char* p = (const unsigned char*)text;
    // An all-ASCII value is copied with StrDup and skips both conversions. The scan stops at the
    // first byte of 0x80 or above.
    while (*p != 0 && *p < 0x80)
        p++;
    if (*p == 0)
        return StrDup(text);
    // Passing -1 makes the length include the terminator. Invalid UTF-8 gives 0, and the function
    // then returns NULL.
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    wchar_t* wide = length > 0 ? (wchar_t*)SysAllocZero(length * (int)sizeof(wchar_t)) : NULL;
    if (wide == NULL)
        return NULL;
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, length);
    char* ansi = XMPPWideToAnsi(wide, -1);
    free(wide);
    return ansi;
}

char* IqAnswerItemAttr(const TiXmlElement* item, const char* name)
{
    const char* value = item != NULL ? item->Attribute(name) : NULL;
    return value != NULL ? Utf8ToAnsiCodePage(value) : NULL;
}

char* IqAnswerItemText(const TiXmlElement* item, const char* child)
{
    // With child NULL, the item's own text is read.
    const TiXmlElement* element = item != NULL && child != NULL ? item->FirstChildElement(child) : item;
    const char* text = element != NULL ? element->GetText() : NULL;
    // An empty text becomes NULL here. IqAnswerItemAttr, by contrast, returns a new empty text for
    // an empty attribute.
    return text != NULL && text[0] != '\0' ? Utf8ToAnsiCodePage(text) : NULL;
}

IXMLDOMNode* IqAnswerAuthQuery(IXMLDOMNode* document)
{
    IXMLDOMNodeList* children = IqAnswerSelect(document, L"/iq/*");
    IXMLDOMNode* match = NULL;
    IXMLDOMNode* child;
    // The loop stops at the first child in the jabber:iq:auth namespace. That child is kept
    // unreleased for the caller, and every other child is released. IqAnswerNextNode also copes
    // with a NULL list.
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

char* IqAnswerErrorCondition(IXMLDOMNode* document, const wchar_t* errorPath)
{
    if (document == NULL || errorPath == NULL || !IqAnswerHasNode(document, errorPath))
        return NULL;
    // For L"/iq/error" this selects every child of the error element.
    std::wstring children = std::wstring(errorPath) + L"/*";
    IXMLDOMNodeList* list = IqAnswerSelect(document, children.c_str());
    char* condition = NULL;
    IXMLDOMNode* child;
    while (condition == NULL && (child = IqAnswerNextNode(list)) != NULL) {
        BSTR name = NULL;
        // A child named "text" is skipped. The first other child's base name, without any
        // namespace prefix, becomes the condition.
        if (child->get_baseName(&name) == S_OK && name != NULL && wcscmp(name, L"text") != 0)
            condition = XMPPWideToAnsi(name, -1);
        SysFreeString(name);
        child->Release();
    }
    if (list != NULL)
        list->Release();
    char* code = XMPPGetNodeAttr(document, errorPath, L"code");
    char* text = NULL;
    // A condition of "service-unavailable" with code "503" gives "service-unavailable (503)". With
    // neither present, the result is a new empty text.
    if (condition != NULL && code != NULL)
        text = StrPrintf("%s (%s)", condition, code);
    else if (condition != NULL)
        text = StrDup(condition);
    else
        text = StrDup(code != NULL ? code : "");
    free(code);
    free(condition);
    return text;
}

// This file's own macros end here (sources may be compiled in batches).
#undef IQ_ANSWER_MAX_PAYLOAD
