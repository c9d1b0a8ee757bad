// The login chain: authentication fields -> digest authentication -> disco
// items -> group tree -> all users -> roster -> first presence, and the roster
// refresh and roster change answers that reuse its roster reading. Each
// handler stores what its answer carries, sends the next request and fires the
// events the logon waits for. The chain's requests pass the send queue's login
// gate; its end (the first presence, or the accepted authentication of a
// reconnect) opens the gate for what waited. A step that shows the login
// cannot succeed ends it through XMPPLoginImpossible. Receive thread only.
#include <stdlib.h>
#include <string.h>

#include "engine/iq_dispatcher.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_answer.h"
#include "engine/iq_request_table.h"
#include "engine/login_failure.h"
#include "engine/own_presence.h"
#include "engine/roster_store.h"
#include "engine/send_queue.h"
#include "engine/session_id.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_dom.h"
#include "engine/transfer_channels.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// Registers a request of kind and queues format (whose one "%s" is the id)
// as a login text.
static void SendLoginRequest(int kind, const char* format)
{
    if (QuitFlag)
        return;
    IqRequest* request = XMPPNewRequest(kind, NULL, NULL);
    if (request == NULL)
        return;
    char* text = StrPrintf(format, request->idText);
    XMPPSendLoginRaw(text);
    free(text);
}

// The login chain has finished: what waited behind the gate goes out.
static void OpenGate(void)
{
    if (g_clientContext != NULL)
        XMPPSendQueueGate(&g_clientContext->xmpp.connection, false);
}

// The names of the authentication fields the server offers, for the log.
static char* OfferedFields(IXMLDOMNode* fields)
{
    static const wchar_t* const names[] = {L"username", L"password", L"resource", L"digest"};
    char* text = StrDup("offered:");
    for (const wchar_t* name : names) {
        if (text == NULL || fields == NULL || !IqAnswerHasNode(fields, name))
            continue;
        char* ansi = XMPPWideToAnsi(name, -1);
        char* longer = ansi != NULL ? StrPrintf("%s %s", text, ansi) : NULL;
        free(ansi);
        if (longer != NULL) {
            free(text);
            text = longer;
        }
    }
    return text;
}

char* XMPPLoginValue(const char* gbk)
{
    char* utf8 = GbkToUtf8(gbk != NULL ? gbk : "");
    char* escaped = XmlEscape(utf8 != NULL ? utf8 : "");
    free(utf8);
    return escaped;
}

// body + "<name>" + value + "</name>"; body is taken (freed on failure, NULL then).
static char* AppendElement(char* body, const char* name, const char* value)
{
    char* element = body != NULL ? StrPrintf("<%s>%s</%s>", name, value != NULL ? value : "", name) : NULL;
    char* joined = element != NULL ? StrAppend(body, element) : NULL;
    if (joined == NULL)
        free(body);
    free(element);
    return joined;
}

// ---------------------------------------------------------------------------
// Authentication

void XMPPOnAuthFields(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    Account* account = EngineCurrentAccount();
    if (account == NULL || account->jidParts == NULL)
        return;
    // A refused query: an authentication without fields would only be
    // refused in turn, and taken for a wrong password.
    if (!IqAnswerIsResult(document)) {
        XMPPLoginImpossible(LOGIN_FAILURE_AUTH_QUERY_REFUSED, document, L"/iq/error", NULL);
        return;
    }
    IXMLDOMNode* fields = IqAnswerAuthQuery(document);
    bool wantUser = fields != NULL && IqAnswerHasNode(fields, L"username");
    bool wantResource = fields != NULL && IqAnswerHasNode(fields, L"resource");
    bool wantDigest = fields != NULL && IqAnswerHasNode(fields, L"digest");
    // Without a digest the server could only take the password in clear,
    // which this client does not send.
    char* offered = wantDigest ? NULL : OfferedFields(fields);
    if (fields != NULL)
        fields->Release();
    if (!wantDigest) {
        XMPPLoginImpossible(LOGIN_FAILURE_NO_DIGEST, NULL, NULL, offered);
        free(offered);
        return;
    }

    char* body = StrDup("");
    if (wantUser) {
        char* user = XMPPLoginValue(account->jidParts->bareJid);
        body = AppendElement(body, "username", user);
        free(user);
    }
    if (wantResource) {
        char* resource = XMPPLoginValue(account->jidParts->resource);
        body = AppendElement(body, "resource", resource);
        free(resource);
    }
    if (wantDigest) {
        char* session = SessionIdCopy();
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_AUTH_SESSION, "auth sessionid(%s)",
                 session != NULL ? session : "");
        char* digest = XMPPAuthDigest(session, account->password);
        free(session);
        body = AppendElement(body, "digest", digest);
        if (digest != NULL)
            SecureZeroMemory(digest, strlen(digest));
        free(digest);
    }
    IqRequest* auth = XMPPNewRequest(IQ_AUTH, NULL, NULL);
    if (auth != NULL && body != NULL) {
        char* text = StrPrintf("<iq type=\"set\" id=\"%s\"><query xmlns=\"jabber:iq:auth\">%s</query></iq>",
                               auth->idText, body);
        if (!QuitFlag)
            XMPPSendLoginRaw(text);
        if (text != NULL)
            SecureZeroMemory(text, strlen(text));
        free(text);
    }
    if (body != NULL)
        SecureZeroMemory(body, strlen(body));
    free(body);
}

// Replaces *field by the attribute of /iq (NULL when absent).
static void StoreLoginAttribute(IXMLDOMDocument2* document, const wchar_t* name, char** field)
{
    char* value = XMPPGetNodeAttr(document, L"/iq", name);
    free(*field);
    *field = value;
}

void XMPPOnAuthResult(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    Account* account = EngineCurrentAccount();
    if (!IqAnswerIsResult(document)) {
        // Only not-authorized is a wrong account or password; any other
        // refusal (a server error, a missing service) must not be shown as one.
        bool conflict = IqAnswerHasNode(document, L"/iq/error/conflict");
        char* code = XMPPGetNodeAttr(document, L"/iq/error", L"code");
        bool wrong = IqAnswerHasNode(document, L"/iq/error/not-authorized") || (code != NULL && strcmp(code, "401") == 0);
        free(code);
        if (!conflict && !wrong) {
            XMPPLoginImpossible(LOGIN_FAILURE_AUTH_REFUSED, document, L"/iq/error", NULL);
            return;
        }
        XMPPCloseAndDisconnect();
        XMPPFireCallback(NULL, conflict ? XMPP_EV_AUTH_CONFLICT : XMPP_EV_AUTH_FAILED);
        return;
    }
    // The session is up on this line, and from now on worth resuming.
    if (g_clientContext != NULL) {
        g_clientContext->xmpp.connection.sessionLoggedIn = true;
        g_clientContext->xmpp.connection.lineLoggedIn = true;
    }
    if (account != NULL) {
        StoreLoginAttribute(document, L"webmailserver", &account->webmailServer);
        char* port = XMPPGetNodeAttr(document, L"/iq", L"webmailport");
        account->webmailPort = port != NULL ? atoi(port) : 0;
        free(port);
        StoreLoginAttribute(document, L"webmailprefix", &account->webmailPathPrefix);
        StoreLoginAttribute(document, L"bulletinurl", &account->bulletinUrl);
        char* cas = XMPPGetNodeAttr(document, L"/iq", L"bulletinusecas");
        account->bulletinCas = cas != NULL && StrICompare(cas, "true") == 0;
        free(cas);
        char* relays = XMPPGetNodeAttr(document, L"/iq", L"transproxy");
        if (relays != NULL)
            TransProxyParseList(relays);
        free(relays);
    }
    if (g_clientContext != NULL && !g_clientContext->reconnecting && account != NULL &&
        account->jidParts != NULL && !QuitFlag) {
        IqRequest* disco = XMPPNewRequest(IQ_DISCO_ITEMS, NULL, NULL);
        if (disco != NULL) {
            char* from = XmlEscape(account->jid != NULL ? account->jid : "");
            char* domain = XmlEscape(account->jidParts->domain != NULL ? account->jidParts->domain : "");
            char* text = StrPrintf("<iq id=\"%s\" type=\"get\" from=\"%s\" to=\"%s\">"
                                   "<query xmlns=\"http://jabber.org/protocol/disco#items\"/></iq>",
                                   disco->idText, from != NULL ? from : "", domain != NULL ? domain : "");
            XMPPSendLoginRaw(text);
            free(text);
            free(domain);
            free(from);
        }
    }
    // A reconnect's chain ends here.
    if (g_clientContext != NULL && g_clientContext->reconnecting)
        OpenGate();
    XMPPFireCallback(NULL, XMPP_EV_LOGIN_OK);
}

// An error answer to a directory query of the login chain: the server does
// not serve the organisation's directory.
static bool DirectoryRefused(IXMLDOMDocument2* document)
{
    if (IqAnswerIsResult(document))
        return false;
    XMPPLoginImpossible(LOGIN_FAILURE_DIRECTORY_REFUSED, document, L"/iq/error", NULL);
    return true;
}

// ---------------------------------------------------------------------------
// Directory

void XMPPOnDiscoItems(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (DirectoryRefused(document))
        return;
    SendLoginRequest(IQ_GROUP_TREE, "<iq type=\"get\" id=\"%s\"><query xmlns=\"vt:iq:group\"/></iq>");
}

void XMPPAddGroupPaths(IXMLDOMDocument2* document, RosterStore* store)
{
    TiXmlDocument* items = IqAnswerItems(document);
    for (const TiXmlElement* group = IqAnswerNextItem(items, NULL, "group"); group != NULL;
         group = IqAnswerNextItem(items, group, "group")) {
        char* path = IqAnswerItemText(group, NULL);
        if (path != NULL)
            RosterAddGroupPath(path, store);
        free(path);
    }
    IqAnswerItemsFree(items);
}

void XMPPOnGroupTree(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (DirectoryRefused(document))
        return;
    XMPPAddGroupPaths(document, &MainRosterStore);
    XMPPFireCallback(NULL, XMPP_EV_GROUPS_LOADED);
    SendLoginRequest(IQ_ALL_USERS, "<iq type=\"get\" id=\"%s\"><query xmlns=\"vt:iq:allusers\"/></iq>");
}

static int SubscriptionOf(const char* text)
{
    if (text == NULL)
        return ROSTER_SUB_NONE;
    if (StrICompare(text, "to") == 0)
        return ROSTER_SUB_TO;
    if (StrICompare(text, "from") == 0)
        return ROSTER_SUB_FROM;
    if (StrICompare(text, "both") == 0)
        return ROSTER_SUB_BOTH;
    return ROSTER_SUB_NONE;
}

RosterContact* XMPPContactFromItem(const TiXmlElement* item)
{
    char* jid = IqAnswerItemAttr(item, "jid");
    if (jid == NULL)
        return NULL;
    RosterContact* contact = RosterNewContact();
    if (contact == NULL) {
        free(jid);
        return NULL;
    }
    contact->state = ACCOUNT_STATUS_OFFLINE;
    contact->jid = jid;
    contact->name = IqAnswerItemAttr(item, "name");
    char* subscription = IqAnswerItemAttr(item, "subscription");
    contact->subscription = SubscriptionOf(subscription);
    free(subscription);
    contact->storePath = StrPrintf("/%s", jid);
    return contact;
}

void XMPPOnAllUsers(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (DirectoryRefused(document))
        return;
    TiXmlDocument* items = IqAnswerItems(document);
    for (const TiXmlElement* item = IqAnswerNextItem(items, NULL, "item"); item != NULL;
         item = IqAnswerNextItem(items, item, "item")) {
        RosterContact* contact = XMPPContactFromItem(item);   // NULL without a jid
        // A jid the table knows already keeps its record; this copy goes.
        if (contact != NULL && RosterAddUser(contact) != 0)
            RosterFreeContact(contact);
    }
    IqAnswerItemsFree(items);
    MainRosterStore.loaded = 1;
    XMPPFireCallback(NULL, XMPP_EV_USERS_LOADED);
    SendLoginRequest(IQ_ROSTER, "<iq type=\"get\" id=\"%s\"><query xmlns=\"jabber:iq:roster\"/></iq>");
}

// ---------------------------------------------------------------------------
// Roster

int XMPPParseRoster(IXMLDOMDocument2* document)
{
    if (!IqAnswerIsResult(document)) {
        XMPPCloseAndDisconnect();
        return 0;
    }
    TiXmlDocument* items = IqAnswerItems(document);
    for (const TiXmlElement* item = IqAnswerNextItem(items, NULL, "item"); item != NULL;
         item = IqAnswerNextItem(items, item, "item")) {
        RosterContact* contact = XMPPContactFromItem(item);
        if (contact == NULL)
            continue;
        contact->subtype = IqAnswerItemAttr(item, "subtype");
        contact->groupPath = IqAnswerItemText(item, "group");
        int placed = contact->subtype != NULL && StrICompare(contact->subtype, "myfriends") == 0
                         ? RosterAddFriend(contact)
                         : RosterAddContactToGroup(contact);
        int listed = RosterAddUser(contact);
        // A record that no table took (its jid was known there already) is
        // freed, so that a second login chain does not leak a copy of every
        // contact.
        if (placed != 0 && listed != 0)
            RosterFreeContact(contact);
    }
    IqAnswerItemsFree(items);
    return 1;
}

// A refreshed roster stored: fire event and announce the user's state as it
// is now (a busy or away user stays so for the peers, status text included).
static void StoreRoster(IXMLDOMDocument2* document, int event)
{
    if (!XMPPParseRoster(document))
        return;
    XMPPFireCallback(NULL, event);
    if (!QuitFlag)
        XMPPSendOwnPresence();
}

void XMPPOnRoster(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (DirectoryRefused(document) || !XMPPParseRoster(document))
        return;
    XMPPFireCallback(NULL, XMPP_EV_ROSTER_LOADED);
    // The end of the chain: the first presence ahead of everything that
    // waited behind the gate, then the rest in the order it was queued.
    if (!QuitFlag && g_clientContext != NULL)
        XMPPQueueSendLoginFirst(XMPP_FIRST_PRESENCE, &g_clientContext->xmpp.connection);
    OpenGate();
}

void XMPPOnRosterRefresh(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    StoreRoster(document, XMPP_EV_ROSTER_REFRESHED);
}

void XMPPOnRosterChange(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (IqAnswerIsResult(document))
        XMPPRequestRosterRefresh();
}
