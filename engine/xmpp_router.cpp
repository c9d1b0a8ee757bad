// The inbound stream's fragments after the splitter: stream header, stanza
// routing and the parse-error log entry. Connection (receive) thread only.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/xmpp_router.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/chat_duplicates.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/iq_answer.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/message_receipt.h"
#include "engine/send_queue.h"
#include "engine/session_id.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_connection.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

bool XMPPRouterTakes(const wchar_t* elementName)
{
    return elementName != NULL && (wcscmp(elementName, L"iq") == 0 || wcscmp(elementName, L"message") == 0 ||
                                   wcscmp(elementName, L"presence") == 0);
}

bool XMPPRouteStanza(const wchar_t* elementName, IXMLDOMDocument2* document)
{
    if (elementName == NULL || document == NULL)
        return true;
    if (wcscmp(elementName, L"iq") == 0) {
        char* id = XMPPGetNodeAttr(document, L"/iq", L"id");
        XMPPOnIq(document, id);
        free(id);
    } else if (wcscmp(elementName, L"message") == 0) {
        XMPPOnMessage(document);
    } else if (wcscmp(elementName, L"presence") == 0) {
        XMPPOnPresence(document);
    }
    return true;
}

// A one-to-one chat message (type chat, no orgfrom) that arrived before: its
// sender wrote it again after a dropped line.
static bool IsChatCopy(const MessageRecord* record)
{
    if (record->type == NULL || StrICompare(record->type, "chat") != 0 || record->orgfrom != NULL)
        return false;
    return ChatMessageSeenBefore(record->from, record->id);
}

// A message of type "error": the server could not deliver a message of ours
// (its id). It is no message from the peer: nothing is shown, stored or
// answered with a receipt. A kept chat message waits for its next try; the
// peer's chat window is told either way.
static void OnDeliveryError(IXMLDOMDocument2* document, const MessageRecord* record)
{
    char* condition = IqAnswerErrorCondition(document, L"/message/error");
    if (!ChatOutboxFailed(record->id, condition) && record->from != NULL)
        ChatDeliveryReport(record->from, record->id, record->body, condition, false);
    free(condition);
}

void XMPPOnMessage(IXMLDOMDocument2* document)
{
    MessageRecord* record = ParseMessageStanza(document);
    if (record == NULL)
        return;
    if (g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_MESSAGE_REACHED,
                 "new message reach(from:%s)", record->from != NULL ? record->from : "");
    if (record->type != NULL && StrICompare(record->type, "error") == 0) {
        OnDeliveryError(document, record);
        MessageRecordFree(record);
        return;
    }
    // The sender is there: what was given up on it gets one more write.
    if (record->from != NULL && g_clientContext != NULL)
        ChatOutboxPeerActive(record->from, &g_clientContext->xmpp.connection);
    if (IsChatCopy(record)) {
        // Shown already; its receipt may be what a dropped line swallowed.
        MessageReceiptSend(record);
        MessageRecordFree(record);
        return;
    }
    QueueIncomingMessage(record);
}

void XMPPOnPresence(IXMLDOMDocument2* document)
{
    PresenceRecord* record = ParsePresenceStanza(document);
    if (record == NULL)
        return;
    if (g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_PRESENCE_REACHED,
                 "new presence reach(from:%s)", record->from != NULL ? record->from : "");
    // A peer's availability decides when unanswered chat messages to it go
    // out again (chat_outbox.h); room presences say nothing of it.
    if (record->from != NULL && record->mucNamespace == NULL) {
        bool available = record->type == NULL || StrICompare(record->type, "invisible") == 0;
        bool away = record->type != NULL && StrICompare(record->type, "unavailable") == 0;
        if ((available || away) && g_clientContext != NULL)
            ChatOutboxPeerPresence(record->from, available, &g_clientContext->xmpp.connection);
    }
    QueueIncomingPresence(record);
}

// An attribute of the document element as a new ANSI text, NULL when absent.
static char* RootAttribute(IXMLDOMDocument2* document, const wchar_t* name)
{
    IXMLDOMElement* root = NULL;
    if (document->get_documentElement(&root) != S_OK || root == NULL)
        return NULL;
    char* value = NULL;
    VARIANT v;
    VariantInit(&v);
    BSTR attribute = SysAllocString(name);
    if (attribute != NULL && root->getAttribute(attribute, &v) == S_OK && v.vt == VT_BSTR)
        value = XMPPWideToAnsi(v.bstrVal, -1);
    VariantClear(&v);
    SysFreeString(attribute);
    root->Release();
    return value;
}

// Reads the session id and stream version from the header text.
static void StoreStreamIdentity(Account* account, const wchar_t* headerText)
{
    static const wchar_t closing[] = L"</stream:stream>";
    size_t length = wcslen(headerText);
    size_t closingLength = sizeof(closing) / sizeof(closing[0]) - 1;
    wchar_t* text = (wchar_t*)SysAllocZero((int)((length + closingLength + 1) * sizeof(wchar_t)));
    if (text == NULL)
        return;
    memcpy(text, headerText, length * sizeof(wchar_t));
    memcpy(text + length, closing, closingLength * sizeof(wchar_t));
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(text, -1, &loaded);
    if (document != NULL && loaded) {
        // A new stream: its session is not logged in yet.
        XMPPClearSessionId();
        SessionIdReplace(RootAttribute(document, L"id"));
        free(account->streamVersion);
        account->streamVersion = RootAttribute(document, L"version");
    }
    if (document != NULL)
        document->Release();
    free(text);
}

void XMPPOnStreamHeader(const wchar_t* headerText)
{
    ClientContext* context = g_clientContext;
    Account* account = context != NULL ? context->account : NULL;
    if (account == NULL || account->jidParts == NULL || headerText == NULL)
        return;
    StoreStreamIdentity(account, headerText);

    IqRequest* request = XMPPNewRequest(IQ_AUTH_FIELDS, NULL, NULL);
    if (request == NULL)
        return;
    unsigned long address = 0;
    int port = 0;
    XMPPTransportLocalEndpoint(&context->xmpp.connection.transport, &address, &port);
    const unsigned char* octets = (const unsigned char*)&address;
    // Addressed to the own domain, as the stream header is: a server that
    // knows itself by name refuses a request to the address the client was
    // configured with ("127.0.0.1"), and the login could not go on.
    char* host = XmlEscape(account->jidParts->domain != NULL ? account->jidParts->domain : "");
    char* user = XMPPLoginValue(account->jid);
    char* text = StrPrintf("<iq type=\"get\" id=\"%s\" to=\"%s\" localaddr=\"%u.%u.%u.%u\" localport=\"%d\">"
                           "<query xmlns=\"jabber:iq:auth\"><username>%s</username></query></iq>",
                           request->idText, host != NULL ? host : "", octets[0], octets[1], octets[2], octets[3],
                           port, user != NULL ? user : "");
    XMPPSendLoginRaw(text);
    free(text);
    free(user);
    free(host);
}

// A BSTR as a new ANSI text ("" for NULL).
static char* BstrToAnsi(BSTR text)
{
    char* value = XMPPWideToAnsi(text != NULL ? text : L"", -1);
    return value;
}

void XMPPReportParseError(IXMLDOMDocument2* document, const wchar_t* text)
{
    if (!g_clientConfig.syncLogging)
        return;
    long code = 0, line = 0, position = 0;
    BSTR reason = NULL, source = NULL;
    IXMLDOMParseError* error = NULL;
    if (document != NULL && document->get_parseError(&error) == S_OK && error != NULL) {
        error->get_errorCode(&code);
        error->get_line(&line);
        error->get_linepos(&position);
        error->get_reason(&reason);
        error->get_srcText(&source);
        error->Release();
    }
    char* reasonText = BstrToAnsi(reason);
    char* sourceText = BstrToAnsi(source);
    char* stanzaText = XMPPWideToAnsi(text != NULL ? text : L"", -1);
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_PARSE_ERROR_REPORT,
             "ERROR: MSXML2::IXMLDOMDocument::loadXML failed while attempting to load XML received from the "
             "XMPP server\r\nERROR: Error code:    0x%08lX\r\nERROR: Line number:   %ld\r\n"
             "ERROR: Line position: %ld\r\nERROR: Reason:        %s\r\nERROR: Line Source:   %s\r\n"
             "ERROR: XML Source:    %s",
             (unsigned long)code, line, position, reasonText != NULL ? reasonText : "",
             sourceText != NULL ? sourceText : "", stanzaText != NULL ? stanzaText : "");
    free(stanzaText);
    free(sourceText);
    free(reasonText);
    SysFreeString(source);
    SysFreeString(reason);
}
