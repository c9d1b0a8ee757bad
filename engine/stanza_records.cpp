// Readers of message and presence stanzas, and the record free functions.
// A stanza document is read in one pass over its root element: the root's
// attributes by name, then its child elements in document order, which gives
// the same texts as selecting the absolute paths ("/message/body",
// "/presence/x/item", ...) one by one, at a fraction of the cost (every XPath
// selection costs about as much as parsing a small stanza). Runs on the
// receive thread; the records then belong to the dispatch queues.
#include "engine/stanza_records.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
#include "engine/room_table.h"
#include "engine/stanza_dom.h"
#include "foundation/charset.h"
#include "foundation/codecs.h"
#include "foundation/list.h"
#include "engine/text_fields.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// Namespace URI that marks an "x" child of a presence as a room (muc#user) element; compared
// exactly, and copied into mucNamespace when it matches.
#define MUC_USER_NAMESPACE L"http://jabber.org/protocol/muc#user"
// zlib cannot expand data by more than about 1032 to 1; a larger announced
// length cannot be honest and is not allocated.
#define ZIP_MAX_RATIO 1040

// Attribute names as BSTRs, made once for the process.
enum AttributeName {
    // Indexes into s_attributeLiterals and s_attributeNames; the literal table must keep the same
    // order, so a name added here needs its literal at the same position, before A_COUNT.
    A_FROM, A_ORGFROM, A_ID, A_LANG, A_TIME, A_TO, A_TYPE, A_SUBTYPE, A_MBTYPE, A_MSGID, A_URL,
    A_COMPRESS, A_ORGLEN, A_SID, A_CODE, A_ROOMNAME, A_CLIENTADDR, A_CLIENTPORT, A_LOGIN,
    A_LOCALADDR, A_LOCALPORT, A_JID, A_AFFILIATION, A_ROLE, A_STAMP, A_COUNT
};
// ReadMessageAttributes compares attribute names against these literals directly. Every other
// lookup goes through the BSTR copies in s_attributeNames.
static const wchar_t* const s_attributeLiterals[A_COUNT] = {
    L"from", L"orgfrom", L"id", L"xml:lang", L"time", L"to", L"type", L"subtype", L"mbtype", L"msgid", L"url",
    L"compress", L"orglen", L"sid", L"code", L"roomname", L"clientaddr", L"clientport", L"login",
    L"localaddr", L"localport", L"jid", L"affiliation", L"role", L"stamp"};
// Filled once by MakeAttributeNames and never freed; an entry stays NULL when its allocation
// failed.
static BSTR s_attributeNames[A_COUNT];
static INIT_ONCE s_namesOnce = INIT_ONCE_STATIC_INIT;

// Runs at most once per process under s_namesOnce, whichever thread reads the first stanza. It
// reports success even when some allocations fail, so AttributeNamesReady checks the results
// itself.
static BOOL CALLBACK MakeAttributeNames(PINIT_ONCE, PVOID, PVOID*)
{
    for (int i = 0; i < A_COUNT; i++) s_attributeNames[i] = SysAllocString(s_attributeLiterals[i]);
    return TRUE;
}

// Every reader calls this before touching s_attributeNames. When any name is missing, the readers
// skip the document and return a record without stanza data.
static bool AttributeNamesReady(void)
{
    InitOnceExecuteOnce(&s_namesOnce, MakeAttributeNames, NULL, NULL);
    for (int i = 0; i < A_COUNT; i++)
        if (!s_attributeNames[i]) return false;
    return true;
}

// Value of an attribute: NULL when missing, "" when empty.
static char* Attribute(IXMLDOMElement* element, int name)
{
    // getAttribute reports a missing attribute as S_FALSE with a null variant, which fails the
    // S_OK test and gives NULL. A present but empty value converts "" of length 0 to an empty heap
    // text.
    VARIANT value;
    VariantInit(&value);
    char* result = NULL;
    if (element->getAttribute(s_attributeNames[name], &value) == S_OK && value.vt == VT_BSTR)
        result = XMPPWideToAnsi(value.bstrVal ? value.bstrVal : L"", (int)SysStringLen(value.bstrVal));
    VariantClear(&value);
    return result;
}

// Presence only: an empty value still counts, which is how the presence's login flag is read.
static bool HasAttribute(IXMLDOMElement* element, int name)
{
    VARIANT value;
    VariantInit(&value);
    bool present = element->getAttribute(s_attributeNames[name], &value) == S_OK && value.vt == VT_BSTR;
    VariantClear(&value);
    return present;
}

// Missing or non-numeric text gives 0 through atoi, so 0 also stands for an absent attribute.
static int AttributeInt(IXMLDOMElement* element, int name)
{
    char* text = Attribute(element, name);
    int value = text ? atoi(text) : 0;
    free(text);
    return value;
}

// Text of a node: NULL when empty.
static char* NodeText(IXMLDOMNode* node)
{
    // A failed get_text leaves text NULL; SysFreeString accepts that, so the BSTR is released on
    // every path.
    BSTR text = NULL;
    if (node->get_text(&text) != S_OK) text = NULL;
    char* result = NULL;
    if (text && SysStringLen(text) > 0) result = XMPPWideToAnsi(text, (int)SysStringLen(text));
    SysFreeString(text);
    return result;
}

// The body's text into record: GBK, and where GBK cannot hold all of it
// also escaped for RTF and as UTF-8.
static void ReadBody(IXMLDOMNode* node, MessageRecord* record)
{
    // The GBK body is always produced. bodyRtf and bodyUtf8 stay NULL unless the UTF-16 text holds
    // a character GBK cannot represent, so readers can test bodyUtf8 to know whether body lost
    // characters.
    BSTR text = NULL;
    if (node->get_text(&text) != S_OK) text = NULL;
    int length = (int)SysStringLen(text);
    if (length > 0) {
        record->body = XMPPWideToAnsi(text, length);
        if (!WideFitsCodePage(CHARSET_GBK, text, length)) {
            record->bodyRtf = WideToRtfEscaped(text, length);
            record->bodyUtf8 = WideToCodePage(CP_UTF8, text, length);
        }
    }
    SysFreeString(text);
}

// Walks the element children of a node in document order. Usage:
//   for (ChildWalk w(parent); w.Next();) { w.element, w.name ... }
struct ChildWalk {
    // Sibling read ahead, taken before node is handed to the caller; the destructor releases it
    // when the loop ends early.
    IXMLDOMNode* next;
    IXMLDOMNode* node;
    IXMLDOMElement* element;
    BSTR name;

    // A NULL parent, or one without children, leaves next NULL, so the first Next returns false.
    explicit ChildWalk(IXMLDOMNode* parent) : next(NULL), node(NULL), element(NULL), name(NULL)
    {
        if (parent && parent->get_firstChild(&next) != S_OK) next = NULL;
    }
    // Drop releases the current element, node and name; next is released separately because Drop
    // must keep it between steps.
    ~ChildWalk() { Drop(); if (next) next->Release(); }
    void Drop()
    {
        if (element) element->Release();
        if (node) node->Release();
        SysFreeString(name);
        element = NULL;
        node = NULL;
        name = NULL;
    }
    // Each call first releases the previous child, so references from one step never outlive the
    // next. Text, comment and other non-element nodes are dropped and skipped until an element
    // with a name is found.
    bool Next()
    {
        Drop();
        while (next) {
            node = next;
            if (node->get_nextSibling(&next) != S_OK) next = NULL;
            DOMNodeType type = NODE_INVALID;
            if (node->get_nodeType(&type) == S_OK && type == NODE_ELEMENT &&
                SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, (void**)&element)) && element &&
                node->get_nodeName(&name) == S_OK && name)
                return true;
            Drop();
        }
        return false;
    }
    // Exact, case-sensitive comparison with the node's name as the DOM reports it.
    bool Is(const wchar_t* literal) const { return name && wcscmp(name, literal) == 0; }
};

// The returned root carries a reference the caller must release; a root with another name is
// released here and NULL returned, so a presence document given to the message reader yields
// nothing.
static IXMLDOMElement* RootElement(IXMLDOMDocument2* document, const wchar_t* expectedName)
{
    if (!document) return NULL;
    IXMLDOMElement* root = NULL;
    if (document->get_documentElement(&root) != S_OK || !root) return NULL;
    BSTR name = NULL;
    bool matches = root->get_nodeName(&name) == S_OK && name && wcscmp(name, expectedName) == 0;
    SysFreeString(name);
    if (!matches) {
        root->Release();
        return NULL;
    }
    return root;
}

// Unpacks a base64 zlib body announced as orglen bytes. NULL when it does not
// unpack (or the announced length cannot be honest), so the packed text stays.
static char* UnpackBody(const char* packed, int orglen)
{
    // The buffer is one byte larger than the decoded room and zero-filled, which leaves the
    // decoded bytes terminated.
    int length = (int)strlen(packed);
    unsigned char* bytes = (unsigned char*)calloc((size_t)Base64DecodeRoom(length) + 1, 1);
    if (!bytes) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    int packedLength = Base64Decode(packed, length, bytes);
    char* plain = NULL;
    // The long long product avoids int overflow. With 100 packed bytes at most 100 * 1040 + 1024 =
    // 105024 is accepted; a larger orglen, a zero or negative one, or an empty decode skips
    // unpacking.
    if (packedLength > 0 && orglen > 0 && (long long)orglen <= (long long)packedLength * ZIP_MAX_RATIO + 1024) {
        plain = (char*)calloc((size_t)orglen + 1, 1);
        if (!plain) {
            SetError(ERR_MEMORY, NULL);
        } else {
            // uncompress may write at most orglen bytes. Data that unpacks to more, or corrupt
            // data, fails and gives NULL; the extra calloc byte keeps plain terminated.
            uLongf plainLength = (uLongf)orglen;
            if (uncompress((Bytef*)plain, &plainLength, bytes, (uLong)packedLength) != Z_OK) {
                free(plain);
                plain = NULL;
            }
        }
    }
    free(bytes);
    return plain;
}

// The attributes of the message element in one pass over them (absent ones
// stay NULL; asking for each of the thirteen names costs twice as much).
static void ReadMessageAttributes(IXMLDOMElement* root, MessageRecord* record, char** compress, char** orglen)
{
    // Each slot pairs an attribute name with the field that receives it; compress and orglen are
    // handed back to the caller instead of being stored in the record.
    struct Slot {
        int name;
        char** field;
    } slots[] = {{A_FROM, &record->from},       {A_ORGFROM, &record->orgfrom}, {A_ID, &record->id},
                 {A_LANG, &record->lang},       {A_TIME, &record->time},       {A_TO, &record->to},
                 {A_TYPE, &record->type},       {A_SUBTYPE, &record->subtype}, {A_MBTYPE, &record->mbtype},
                 {A_MSGID, &record->msgid},     {A_URL, &record->url},         {A_COMPRESS, compress},
                 {A_ORGLEN, orglen}};
    IXMLDOMNamedNodeMap* attributes = NULL;
    if (root->get_attributes(&attributes) != S_OK || !attributes) return;
    IXMLDOMNode* attribute = NULL;
    while (attributes->nextNode(&attribute) == S_OK && attribute) {
        BSTR name = NULL;
        if (attribute->get_nodeName(&name) == S_OK && name) {
            for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); i++) {
                // A slot whose field is already set is skipped, so once a name has been matched
                // later attributes cannot overwrite it; break stops at the first slot that
                // matches.
                if (*slots[i].field || wcscmp(name, s_attributeLiterals[slots[i].name]) != 0) continue;
                VARIANT value;
                VariantInit(&value);
                if (attribute->get_nodeValue(&value) == S_OK && value.vt == VT_BSTR)
                    *slots[i].field = XMPPWideToAnsi(value.bstrVal ? value.bstrVal : L"", (int)SysStringLen(value.bstrVal));
                VariantClear(&value);
                break;
            }
        }
        SysFreeString(name);
        attribute->Release();
        attribute = NULL;
    }
    attributes->Release();
}

// Seconds since 1970 (UTC). The C library's time() costs as much as reading a
// whole stanza here (it consults the time zone on every call).
static __int64 ArrivalNowSeconds(void)
{
    // FILETIME counts 100-nanosecond ticks since 1601; subtracting the ticks from 1601 to 1970 and
    // dividing by ten million gives whole seconds since 1970.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return (__int64)((ticks.QuadPart - 116444736000000000ULL) / 10000000ULL);
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
static __int64 DaysFromCivil(int year, int month, int day)
{
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the end of the shifted year. The epoch itself gives 0: year 1969, era 4, yearOfEra 369,
    // dayOfYear 306, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    year -= month <= 2;
    __int64 era = (year >= 0 ? year : year - 399) / 400;
    int yearOfEra = (int)(year - era * 400);
    int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Returns 0 for NULL or any stamp it cannot read, so 0 means no usable send time. The %n count
// lets the remaining text be checked after the seconds.
__int64 XMPPDelayStampSeconds(const char* stamp)
{
    if (!stamp) return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // "CCYY-MM-DDThh:mm:ss" or the legacy "CCYYMMDDThh:mm:ss".
    if (sscanf(stamp, "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 &&
        sscanf(stamp, "%4d%2d%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
        return 0;
    // Years before 1970 are refused; second 60 is allowed for a leap second. Day 31 is not checked
    // against the month's length.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;
    // A fraction of a second after the seconds is skipped without being rounded.
    const char* rest = stamp + used;
    if (*rest == '.')
        for (rest++; *rest >= '0' && *rest <= '9'; rest++) {
        }
    int offset = 0;
    // The zone offset is subtracted to reach UTC: "10:00:00+02:00" gives the seconds of 08:00 that
    // day, and "-02:00" adds the two hours instead.
    if (*rest == '+' || *rest == '-') {
        int offsetHours = 0, offsetMinutes = 0;
        if (sscanf(rest + 1, "%2d:%2d", &offsetHours, &offsetMinutes) != 2) return 0;
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (*rest == '-' ? -1 : 1);
    } else if (*rest != 'Z' && *rest != 0) {
        return 0;
    }
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

// The namespace of a node, compared with ns.
static bool InNamespace(IXMLDOMNode* node, const wchar_t* ns)
{
    BSTR uri = NULL;
    bool same = node->get_namespaceURI(&uri) == S_OK && uri && wcscmp(uri, ns) == 0;
    SysFreeString(uri);
    return same;
}

// NULL only when the record itself cannot be allocated. A document that is not a message, or
// missing attribute names, still gives a record, empty apart from arrivalTime.
MessageRecord* ParseMessageStanza(IXMLDOMDocument2* document)
{
    MessageRecord* record = (MessageRecord*)calloc(1, sizeof(MessageRecord));
    if (!record) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    IXMLDOMElement* root = AttributeNamesReady() ? RootElement(document, L"message") : NULL;
    if (root) {
        char* compress = NULL;
        char* orglen = NULL;
        ReadMessageAttributes(root, record, &compress, &orglen);

        // Body, subject, thread, the first vtraction's attributes and the error each take the
        // first matching child only; later duplicates are ignored.
        bool bodySeen = false, subjectSeen = false, threadSeen = false, actionSeen = false, errorSeen = false;
        bool isError = record->type && strcmp(record->type, "error") == 0;
        for (ChildWalk child(root); child.Next();) {
            if (!bodySeen && child.Is(L"body")) {
                bodySeen = true;
                ReadBody(child.node, record);
            } else if (!subjectSeen && child.Is(L"subject")) {
                subjectSeen = true;
                record->subject = NodeText(child.node);
            } else if (!threadSeen && child.Is(L"thread")) {
                threadSeen = true;
                record->thread = NodeText(child.node);
            } else if (child.Is(L"vtraction")) {
                if (!actionSeen) {
                    actionSeen = true;
                    record->actionType = Attribute(child.element, A_TYPE);
                    record->actionSid = Attribute(child.element, A_SID);
                    record->actionSubtype = Attribute(child.element, A_SUBTYPE);
                }
                // The first param of each kind below any vtraction, in document order.
                bool p1 = record->actionParam1 != NULL, p2 = record->actionParam2 != NULL;
                // Params already read under an earlier vtraction stay; each later vtraction can
                // only fill the params still missing.
                bool p3 = record->actionParam3 != NULL;
                for (ChildWalk param(child.node); param.Next();) {
                    if (!p1 && param.Is(L"param1")) {
                        p1 = true;
                        record->actionParam1 = NodeText(param.node);
                    } else if (!p2 && param.Is(L"param2")) {
                        p2 = true;
                        record->actionParam2 = NodeText(param.node);
                    } else if (!p3 && param.Is(L"param3")) {
                        p3 = true;
                        record->actionParam3 = NodeText(param.node);
                    }
                }
            } else if (!record->sentTime && ((child.Is(L"delay") && InNamespace(child.node, L"urn:xmpp:delay")) ||
                                             (child.Is(L"x") && InNamespace(child.node, L"jabber:x:delay")))) {
                // sentTime stays 0 when the stamp is unreadable, so a later delay element can
                // still supply it.
                char* stamp = Attribute(child.element, A_STAMP);
                record->sentTime = XMPPDelayStampSeconds(stamp);
                free(stamp);
            } else if (isError && !errorSeen && child.Is(L"error") && HasAttribute(child.element, A_CODE)) {
                // The error is read only for a message of type "error", and only from an error
                // element that carries a code attribute.
                errorSeen = true;
                record->errorCode = Attribute(child.element, A_CODE);
                record->errorText = NodeText(child.node);
            }
        }

        // "zip" matches in any case. A missing, zero or non-numeric orglen turns zip back off, so
        // the body is kept as sent.
        if (compress && StrICompare(compress, "zip") == 0) {
            record->zip = 1;
            record->orglen = orglen ? atoi(orglen) : 0;
            if (record->orglen == 0) record->zip = 0;
        }
        free(compress);
        free(orglen);
        // On success the unpacked text replaces body, and the RTF and UTF-8 forms are dropped
        // because ReadBody built them from the packed text. On failure zip stays 1 and body keeps
        // the packed text.
        if (record->zip && record->body) {
            char* plain = UnpackBody(record->body, record->orglen);
            if (plain) {
                free(record->body);
                record->body = plain;
                free(record->bodyRtf);
                free(record->bodyUtf8);
                record->bodyRtf = record->bodyUtf8 = NULL;
            }
        }
        root->Release();
    }
    // Set on every path, including a document that was not a message.
    record->arrivalTime = ArrivalNowSeconds();
    return record;
}

// Default priority of a presence without a priority element.
static int DefaultPriority(const char* type, const char* show)
{
    // A presence with any type gets 8 when invisible and 0 otherwise (unavailable, subscribe and
    // the like); without a type the show decides, with 8 for no show or an unknown one.
    if (type) return StrICompare(type, "invisible") == 0 ? 8 : 0;
    if (!show) return 8;
    if (StrICompare(show, "chat") == 0) return 10;
    if (StrICompare(show, "away") == 0) return 4;
    if (StrICompare(show, "xa") == 0) return 2;
    if (StrICompare(show, "dnd") == 0) return 6;
    return 8;
}

// Reads the muc#user items and status of every "x" child of the presence.
static void ReadRoomItems(IXMLDOMElement* root, PresenceRecord* record)
{
    // Items are collected from every "x" child, not only the muc#user one; statusSeen spans all of
    // them, so only the first status element's code is kept.
    bool statusSeen = false;
    ListNode* tail = NULL;
    for (ChildWalk x(root); x.Next();) {
        if (!x.Is(L"x")) continue;
        for (ChildWalk child(x.node); child.Next();) {
            if (child.Is(L"item")) {
                // An item that cannot be allocated or appended is skipped; the members already
                // listed stay.
                RoomMemberItem* item = (RoomMemberItem*)calloc(1, sizeof(RoomMemberItem));
                if (!item) {
                    SetError(ERR_MEMORY, NULL);
                    continue;
                }
                item->jid = Attribute(child.element, A_JID);
                item->affiliation = Attribute(child.element, A_AFFILIATION);
                item->role = Attribute(child.element, A_ROLE);
                // Appending after tail keeps the document order without walking the list; the
                // first node becomes the list's head.
                ListNode* node = ListAppend(tail, item);
                if (!node) {
                    RoomFreeMemberItem(item);
                    continue;
                }
                if (!record->members) record->members = node;
                tail = node;
                record->itemCount++;
                // When several items are owners the last one's jid is kept as ownerJid.
                if (item->affiliation && strcmp(item->affiliation, "owner") == 0) {
                    free(record->ownerJid);
                    record->ownerJid = StrDup(item->jid);
                }
            } else if (!statusSeen && child.Is(L"status")) {
                statusSeen = true;
                record->statusCode = AttributeInt(child.element, A_CODE);
            }
        }
    }
}

PresenceRecord* ParsePresenceStanza(IXMLDOMDocument2* document)
{
    PresenceRecord* record = (PresenceRecord*)calloc(1, sizeof(PresenceRecord));
    if (!record) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    IXMLDOMElement* root = AttributeNamesReady() ? RootElement(document, L"presence") : NULL;
    // A document that is not a presence, or missing attribute names, gives an otherwise empty
    // record with the priority of a presence without type or show.
    if (!root) {
        record->priority = 8;
        return record;
    }
    record->from = Attribute(root, A_FROM);
    record->roomName = Attribute(root, A_ROOMNAME);
    record->type = Attribute(root, A_TYPE);
    record->clientAddr = Attribute(root, A_CLIENTADDR);
    record->clientPort = AttributeInt(root, A_CLIENTPORT);
    // Presence of the login attribute alone sets the flag, whatever its value.
    record->login = HasAttribute(root, A_LOGIN) ? 1 : 0;
    record->localAddr = Attribute(root, A_LOCALADDR);
    record->localPort = AttributeInt(root, A_LOCALPORT);

    bool showSeen = false, statusSeen = false, prioritySeen = false, xSeen = false, isMuc = false;
    for (ChildWalk child(root); child.Next();) {
        if (!showSeen && child.Is(L"show")) {
            showSeen = true;
            record->show = NodeText(child.node);
        } else if (!statusSeen && child.Is(L"status")) {
            statusSeen = true;
            record->status = NodeText(child.node);
        } else if (!prioritySeen && child.Is(L"priority")) {
            prioritySeen = true;
            char* text = NodeText(child.node);
            record->priority = text ? atoi(text) : 0;
            free(text);
        } else if (!xSeen && child.Is(L"x")) {
            xSeen = true;
            BSTR uri = NULL;
            if (child.node->get_namespaceURI(&uri) == S_OK && uri && wcscmp(uri, MUC_USER_NAMESPACE) == 0)
                isMuc = true;
            SysFreeString(uri);
        }
    }
    // An explicit priority, even non-numeric text read as 0, wins over the default.
    if (!prioritySeen) record->priority = DefaultPriority(record->type, record->show);
    if (isMuc) {
        record->mucNamespace = XMPPWideToAnsi(MUC_USER_NAMESPACE, -1);
        ReadRoomItems(root, record);
    }
    root->Release();
    return record;
}

// Only the text fields listed here go through FREE_TEXT_FIELDS; zip, orglen, sentTime and
// arrivalTime are left as they are.
void MessageRecordClear(MessageRecord* record)
{
    if (!record) return;
    char** texts[] = {&record->body, &record->bodyRtf, &record->bodyUtf8, &record->errorCode, &record->errorText,
                      &record->from, &record->orgfrom, &record->id, &record->lang, &record->time, &record->to,
                      &record->subject, &record->thread,
                      &record->actionType, &record->actionSid, &record->actionSubtype, &record->actionParam1,
                      &record->actionParam2, &record->actionParam3, &record->type, &record->subtype,
                      &record->mbtype, &record->msgid, &record->url};
    FREE_TEXT_FIELDS(texts);
}

// Takes void* so it fits where a free function of that type is expected; NULL is ignored.
void MessageRecordFree(void* record)
{
    if (!record) return;
    MessageRecordClear((MessageRecord*)record);
    free(record);
}

void PresenceRecordClear(PresenceRecord* record)
{
    if (!record) return;
    char** texts[] = {&record->from, &record->show, &record->type, &record->status, &record->mucNamespace,
                      &record->ownerJid, &record->roomName, &record->clientAddr, &record->localAddr};
    FREE_TEXT_FIELDS(texts);
    // Each member is freed with RoomFreeMemberItem, then members and itemCount are reset together
    // so the count never describes a freed list.
    ListFree(record->members, RoomFreeMemberItem);
    record->members = NULL;
    record->itemCount = 0;
}

void PresenceRecordFree(PresenceRecord* record)
{
    if (!record) return;
    PresenceRecordClear(record);
    free(record);
}

// Zero-filled, so its text fields start NULL and can be passed to SendDataRecordFree before they
// are set.
SendDataRecord* SendDataRecordNew(void)
{
    SendDataRecord* record = (SendDataRecord*)calloc(1, sizeof(SendDataRecord));
    if (!record) SetError(ERR_MEMORY, NULL);
    return record;
}

// Frees the four texts the record owns and then the record; NULL is ignored.
void SendDataRecordFree(SendDataRecord* record)
{
    if (!record) return;
    free(record->sendId);
    free(record->from);
    free(record->to);
    free(record->fileName);
    free(record);
}

// This file's own macros end here (sources may be compiled in batches).
#undef MUC_USER_NAMESPACE
#undef ZIP_MAX_RATIO
