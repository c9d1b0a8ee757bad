// The iq dispatcher: pending answers to their handlers by request kind, and
// the pushes that come without a request (file-transfer signals, delivery
// receipts, server pings, photo updates). Receive thread only.
#include <stdlib.h>
#include <string.h>

#include "engine/iq_dispatcher.h"
#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_answer.h"
#include "engine/iq_request_table.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/send_queue.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"

ChatWindowPoster g_postToChatWindow = NULL;

typedef void (*IqHandler)(IXMLDOMDocument2* document, IqRequest* request);

static IqHandler HandlerOfKind(int kind)
{
    switch (kind) {
    case IQ_AUTH_FIELDS: return XMPPOnAuthFields;
    case IQ_AUTH: return XMPPOnAuthResult;
    case IQ_DISCO_ITEMS: return XMPPOnDiscoItems;
    case IQ_ROSTER: return XMPPOnRoster;
    case IQ_VCARD_GET: return XMPPOnVCard;
    case IQ_GROUP_TREE: return XMPPOnGroupTree;
    case IQ_ALL_USERS: return XMPPOnAllUsers;
    case IQ_VCARD_SET: return XMPPOnVCardSet;
    case IQ_MODULE_LIST: return XMPPOnModuleList;
    case IQ_SEND_DATA: return XMPPOnSendData;
    case IQ_USER_CONFIG: return XMPPOnUserConfig;
    case IQ_ALL_GROUPS: return XMPPOnAllGroups;
    case IQ_GROUP_USERS: return XMPPOnGroupUsers;
    case IQ_SET_USER_ROSTER: return XMPPOnRosterChange;
    case IQ_ROSTER_REFRESH: return XMPPOnRosterRefresh;
    case IQ_DEL_USER_ROSTER: return XMPPOnRosterChange;
    default: return NULL;   // an answer to a kind without handler is dropped
    }
}

void XMPPCloseAndDisconnect(void)
{
    if (!QuitFlag)
        XMPPSendLoginRaw("</stream:stream>");
    if (g_clientContext != NULL)
        g_clientContext->xmpp.Disconnect();
}

// Answers a server ping: the answer swaps the ping's from and to.
static void AnswerPing(IXMLDOMDocument2* document)
{
    char* to = XMPPGetNodeAttr(document, L"/iq", L"to");
    char* from = XMPPGetNodeAttr(document, L"/iq", L"from");
    char* id = XMPPGetNodeAttr(document, L"/iq", L"id");
    char* escapedTo = XmlEscape(to != NULL ? to : "");
    char* escapedFrom = XmlEscape(from != NULL ? from : "");
    char* escapedId = XmlEscape(id != NULL ? id : "");
    char* text = StrPrintf("<iq from=\"%s\" to=\"%s\" id=\"%s\" type=\"result\"/>", escapedTo != NULL ? escapedTo : "",
                           escapedFrom != NULL ? escapedFrom : "", escapedId != NULL ? escapedId : "");
    // Answered at once, also while a new stream logs in.
    XMPPSendLoginRaw(text);
    free(text);
    free(escapedId);
    free(escapedFrom);
    free(escapedTo);
    free(id);
    free(from);
    free(to);
}

void XMPPOnIq(IXMLDOMDocument2* document, const char* id)
{
    if (document == NULL)
        return;
    // Only a result or an error answers one of our requests. A get or a set
    // is the sender's own, even with the id of a request of ours: ids are
    // unique per sender only, and clients started in the same second count
    // the same ids.
    char* type = XMPPGetNodeAttr(document, L"/iq", L"type");
    bool answer = type != NULL && (strcmp(type, "result") == 0 || strcmp(type, "error") == 0);
    IqRequest* request = answer ? IqRequestTake(id) : NULL;
    if (request != NULL) {
        IqHandler handler = HandlerOfKind(request->kind);
        if (handler != NULL)
            handler(document, request);
        IqRequestFree(request);
    } else {
        char* ns = XMPPGetNodeNs(document, L"/iq/query");
        if (ns != NULL && StrICompare(ns, "vt:iq:senddata") == 0)
            XMPPOnSendData(document, NULL);
        else if (ns != NULL && strcmp(ns, "vt:iq:message_status") == 0)
            XMPPOnMessageStatus(document);
        free(ns);
    }
    char* from = XMPPGetNodeAttr(document, L"/iq", L"from");
    if (type != NULL && strcmp(type, "get") == 0 && IqAnswerHasNode(document, L"/iq/ping"))
        AnswerPing(document);
    else if (type != NULL && strcmp(type, "set") == 0 && from != NULL && IqAnswerHasNode(document, L"/iq/vCard") &&
             IqAnswerHasNode(document, L"/iq/vCard/PHOTO"))
        XMPPStoreVCardPhoto(document, from, true);
    free(from);
    free(type);
}

void XMPPStoreVCardPhoto(IXMLDOMDocument2* document, const char* jid, bool contactOnly)
{
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    const char* ownBare = account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
    JidParts* parts = JidParse(jid != NULL ? jid : ownBare);
    if (parts == NULL)
        return;
    // The jid names a folder below the user's folders: only a safe name may.
    if (!JidIsSafeFolderName(parts->bareJid)) {
        JidPartsFree(parts);
        return;
    }
    bool own = !contactOnly && (jid == NULL || (ownBare != NULL && StrICompare(jid, ownBare) == 0));
    AvatarInfo* avatar = NULL;
    if (own && account != NULL) {
        if (account->avatar == NULL)
            account->avatar = (AvatarInfo*)SysAllocZero((int)sizeof(AvatarInfo));
        avatar = account->avatar;
    } else if (!own) {
        avatar = (AvatarInfo*)SysAllocZero((int)sizeof(AvatarInfo));
        if (avatar != NULL)
            avatar->kind = AVATAR_KIND_CONTACT;
    }
    if (avatar != NULL) {
        char* type = XMPPGetNodeText(document, L"/iq/vCard/PHOTO/TYPE");
        char* binval = XMPPGetNodeText(document, L"/iq/vCard/PHOTO/BINVAL");
        AvatarLoad(avatar, parts->bareJid);
        if (AvatarSaveBase64(type, avatar, binval) == 0)
            AvatarSave(avatar);
        free(binval);
        free(type);
        if (!own)
            AvatarInfoFree(avatar);
    }
    JidPartsFree(parts);
}

// Decimal attribute of /iq/query, 0 when absent.
static int QueryInt(IXMLDOMDocument2* document, const wchar_t* name)
{
    char* text = XMPPGetNodeAttr(document, L"/iq/query", name);
    int value = text != NULL ? atoi(text) : 0;
    free(text);
    return value;
}

void XMPPOnSendData(IXMLDOMDocument2* document, IqRequest* request)
{
    char* sendId = XMPPGetNodeAttr(document, L"/iq/query", L"sendid");
    if (sendId == NULL)
        return;
    SendDataRecord* record = SendDataRecordNew();
    if (record == NULL) {
        free(sendId);
        return;
    }
    record->sendId = sendId;
    bool known = true;
    char* result = XMPPGetNodeAttr(document, L"/iq/query", L"result");
    if (result != NULL && strcmp(result, "accept") == 0) {
        record->result = SEND_DATA_ACCEPT;
        record->port = QueryInt(document, L"port");
        record->start = QueryInt(document, L"start");
    } else if (result != NULL && strcmp(result, "startsend") == 0) {
        record->result = SEND_DATA_START;
        record->port = QueryInt(document, L"port");
        record->size = QueryInt(document, L"size");
        record->fileName = XMPPGetNodeAttr(document, L"/iq/query", L"filename");
    } else if (result != NULL && strcmp(result, "reject") == 0) {
        record->result = SEND_DATA_REJECT;
    } else if (result != NULL && strcmp(result, "cancelsend") == 0) {
        record->result = SEND_DATA_CANCEL;
    } else {
        known = false;   // a record with the send id only
    }
    free(result);
    if (known) {
        record->from = XMPPGetNodeAttr(document, L"/iq", L"from");
        record->to = XMPPGetNodeAttr(document, L"/iq", L"to");
    }
    if (request != NULL && request->callback != NULL)
        request->callback(request->userData, record);
    else
        QueueIncomingSendData(record);
}

// The chat window a receipt from from belongs to: the one kept under from,
// else, when from names a resource of someone who is not a discussion
// group, the one kept under the bare jid (a server that routes by the book
// sends the receipt from the peer's full jid, and one-to-one windows are
// kept under bare jids). NULL when there is none.
static ChatWindowRef* ReceiptChatWindow(const char* from)
{
    ChatWindowRef* chat = FindChatWindow(from);
    if (chat != NULL || strchr(from, '/') == NULL)
        return chat;
    char* bare = JidBareCopy(from);
    if (bare != NULL && RoomFind(bare) == NULL)
        chat = FindChatWindow(bare);
    free(bare);
    return chat;
}

void XMPPOnMessageStatus(IXMLDOMDocument2* document)
{
    char* sendId = XMPPGetNodeAttr(document, L"/iq/query", L"sendid");
    char* result = XMPPGetNodeAttr(document, L"/iq/query", L"result");
    char* from = XMPPGetNodeAttr(document, L"/iq", L"from");
    // A copy written again is receipted again: its chat window marks the
    // message once.
    ChatReceiptKind kind = CHAT_RECEIPT_UNKNOWN;
    if (sendId != NULL && result != NULL && strcmp(result, "reach") == 0)
        kind = ChatOutboxReached(sendId);
    if (from != NULL && g_clientContext != NULL)
        ChatOutboxPeerActive(from, &g_clientContext->xmpp.connection);
    if (sendId != NULL && result != NULL && from != NULL && kind != CHAT_RECEIPT_REPEAT) {
        ChatWindowRef* chat = ReceiptChatWindow(from);
        ChatWindowPoster post = g_postToChatWindow;
        if (chat != NULL && post != NULL) {
            char* copy = StrDup(sendId);
            if (copy != NULL && !post(chat, WM_IM_MSGREACHED, 0, (LPARAM)copy))
                free(copy);
        }
    }
    free(from);
    free(result);
    free(sendId);
}
