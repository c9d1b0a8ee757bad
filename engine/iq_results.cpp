// Result handlers outside the login chain: all groups (add-friend tree), group
// users, vCards (profile cards, own card, photos), vCard photo upload, the
// server's per-user limits and the server module list. Receive thread only.
#include <stdlib.h>
#include <string.h>

#include "engine/iq_dispatcher.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_answer.h"
#include "engine/iq_request_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_dom.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"

// Passes a NULL argument. Handlers call this last, after their stores are updated, so the asker
// reads the new values.
static void RunCallback(IqRequest* request)
{
    if (request != NULL && request->callback != NULL)
        request->callback(request->userData, NULL);
}

// Replaces *field by value when the answer carried one (value is taken).
static void ReplaceWhenGiven(char** field, char* value)
{
    // An absent node keeps the old value instead of blanking it; a given value is owned by the
    // field from here on.
    if (value == NULL)
        return;
    free(*field);
    *field = value;
}

void XMPPOnAllGroups(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    // An error answer changes nothing, and loaded stays as it was.
    if (!IqAnswerIsResult(document))
        return;
    XMPPAddGroupPaths(document, &DepartmentStore);
    DepartmentStore.loaded = 1;
}

// true when a callback is registered for code.
static bool EventHasCallback(int code)
{
    // A code without a slot gives a negative index and counts as having no callback.
    int slot = XMPPEventSlotIndex(code);
    return g_xmppEventTable != NULL && slot >= 0 && g_xmppEventTable->slots[slot].callback != NULL;
}

void XMPPOnGroupUsers(IXMLDOMDocument2* document, IqRequest* request)
{
    (void)request;
    if (!IqAnswerIsResult(document))
        return;
    ListNode* contacts = NULL;
    TiXmlDocument* items = IqAnswerItems(document);
    for (const TiXmlElement* item = IqAnswerNextItem(items, NULL, "item"); item != NULL;
         item = IqAnswerNextItem(items, item, "item")) {
        RosterContact* contact = XMPPContactFromItem(item);
        if (contact != NULL) {
            // On failure the contact is freed here, because no list holds it; the first node that
            // succeeds becomes the head that is passed on.
            ListNode* node = ListAppend(contacts, contact);   // the new node
            if (node == NULL)
                RosterFreeContact(contact);
            else if (contacts == NULL)
                contacts = node;   // the list is held by its first node
        }
    }
    IqAnswerItemsFree(items);
    // Set even when the answer held no items; contacts is then NULL.
    MainRosterStore.loaded = 1;
    // The callback owns the list; without one nobody would free it.
    if (EventHasCallback(XMPP_EV_GROUP_USERS))
        XMPPFireCallback(contacts, XMPP_EV_GROUP_USERS);
    else
        ListFree(contacts, RosterFreeContact);
}

// Telephone and mobile of the TEL nodes (a later TEL replaces an earlier one).
static void ReadTelephones(IXMLDOMDocument2* document, char** telephone, char** mobile)
{
    IXMLDOMNodeList* tels = IqAnswerSelect(document, L"/iq/vCard/TEL");
    IXMLDOMNode* tel;
    while ((tel = IqAnswerNextNode(tels)) != NULL) {
        bool voice = IqAnswerHasNode(tel, L"VOICE");
        bool cell = IqAnswerHasNode(tel, L"CELL");
        tel->AddRef();
        // The AddRef above pays for the reference this call drops, so the Release below still ends
        // the loop's own reference to tel.
        char* number = XMPPGetChildText(tel, L"NUMBER");   // releases the extra reference
        // A TEL with both VOICE and CELL fills both fields, each with its own copy. A later TEL of
        // a kind replaces an earlier one: TEL VOICE 111, then TEL CELL 222, then TEL VOICE 333
        // gives telephone 333 and mobile 222.
        if (voice) {
            free(*telephone);
            *telephone = StrDup(number);
        }
        if (cell) {
            free(*mobile);
            *mobile = StrDup(number);
        }
        free(number);
        tel->Release();
    }
    if (tels != NULL)
        tels->Release();
}

void XMPPOnVCard(IXMLDOMDocument2* document, IqRequest* request)
{
    // An error answer (the server holds no vCard) stores nothing, but the
    // asker still hears that its answer came.
    if (!IqAnswerIsResult(document)) {
        RunCallback(request);
        return;
    }
    char* name = XMPPGetNodeText(document, L"/iq/vCard/FN");
    char* organisation = XMPPGetNodeText(document, L"/iq/vCard/ORG/ORGNAME");
    char* telephone = NULL;
    char* mobile = NULL;
    ReadTelephones(document, &telephone, &mobile);
    char* from = XMPPGetNodeAttr(document, L"/iq", L"from");
    // An answer with from updates that roster contact; one without from is taken as the own card.
    if (from != NULL) {
        RosterContact* contact = RosterFindByJid(from);
        if (contact != NULL) {
            ReplaceWhenGiven(&contact->name, name);
            ReplaceWhenGiven(&contact->organisation, organisation);
            ReplaceWhenGiven(&contact->telephone, telephone);
            ReplaceWhenGiven(&contact->mobile, mobile);
            // Values handed over are set to NULL so the frees below skip them; when no contact
            // matches, they are freed there instead.
            name = organisation = telephone = mobile = NULL;
        }
    } else if (g_clientContext != NULL && g_clientContext->account != NULL) {
        Account* account = g_clientContext->account;
        if (name != NULL)
            AccountSetName(account, name);
        ReplaceWhenGiven(&account->organisation, organisation);
        ReplaceWhenGiven(&account->telephone, telephone);
        ReplaceWhenGiven(&account->mobile, mobile);
        name = organisation = telephone = mobile = NULL;
    }
    free(name);
    free(organisation);
    free(telephone);
    free(mobile);
    // from may be NULL here, which XMPPStoreVCardPhoto stores as the own avatar; contactOnly false
    // lets a from equal to the own bare jid do the same.
    if (IqAnswerHasNode(document, L"/iq/vCard/PHOTO"))
        XMPPStoreVCardPhoto(document, from, false);
    free(from);
    RunCallback(request);
}

void XMPPOnVCardSet(IXMLDOMDocument2* document, IqRequest* request)
{
    // An error answer runs no callback.
    if (IqAnswerIsResult(document))
        RunCallback(request);
}

void XMPPOnUserConfig(IXMLDOMDocument2* document, IqRequest* request)
{
    UserSettings* settings =
        g_clientContext != NULL && g_clientContext->account != NULL ? g_clientContext->account->settings : NULL;
    // Settings change only on a result, but the callback below runs for every answer.
    if (settings != NULL && IqAnswerIsResult(document)) {
        char* barred = XMPPGetNodeText(document, L"/iq/query/xmpp_disable_sendmessage");
        // An element that is present but empty sets false, and an absent one leaves the setting
        // alone. Case is ignored: "TRUE" gives true, "yes" gives false.
        if (barred != NULL || IqAnswerHasNode(document, L"/iq/query/xmpp_disable_sendmessage"))
            settings->sendingBarred = barred != NULL && StrICompare(barred, "true") == 0;
        free(barred);
        char* size = XMPPGetNodeText(document, L"/iq/query/xmpp_send_file_size");
        // Text that is not a number gives 0 megabytes through atoi.
        if (size != NULL)
            settings->maxFileMb = atoi(size);
        free(size);
        char* groups = XMPPGetNodeText(document, L"/iq/query/xmpp_create_groupchat");
        if (groups != NULL || IqAnswerHasNode(document, L"/iq/query/xmpp_create_groupchat"))
            settings->mayCreateGroups = groups != NULL && StrICompare(groups, "true") == 0;
        free(groups);
    }
    RunCallback(request);
}

// Text of a child of a module node (the node stays the caller's).
static char* ModuleChild(IXMLDOMNode* module, const wchar_t* name)
{
    // Balances the reference XMPPGetChildText drops, so module stays valid for the caller's
    // Release.
    module->AddRef();
    return XMPPGetChildText(module, name);
}

void XMPPOnModuleList(IXMLDOMDocument2* document, IqRequest* request)
{
    // An error answer adds no module and fires neither the callback nor XMPP_EV_MODULES_LOADED.
    if (!IqAnswerIsResult(document))
        return;
    // Only module nodes that carry an id attribute are read.
    IXMLDOMNodeList* modules = IqAnswerSelect(document, L"/iq/query/modulelist/module[@id]");
    IXMLDOMNode* node;
    while ((node = IqAnswerNextNode(modules)) != NULL) {
        ServerModule* module = (ServerModule*)SysAllocZero((int)sizeof(ServerModule));
        if (module != NULL) {
            // Each attribute read is preceded by an AddRef in the same way as ModuleChild, so the
            // Release after the block ends the loop's own reference.
            node->AddRef();
            module->id = XMPPGetAttr(node, L"id");
            node->AddRef();
            module->name = XMPPGetAttr(node, L"name");
            node->AddRef();
            module->url = XMPPGetAttr(node, L"url");
            module->desc = ModuleChild(node, L"desc");
            module->icon = ModuleChild(node, L"icon");
            char* cas = ModuleChild(node, L"cas");
            // Only "true", in any case, sets cas; a missing child gives false.
            module->cas = cas != NULL && StrICompare(cas, "true") == 0;
            free(cas);
            AddServerModule(module);
        }
        node->Release();
    }
    if (modules != NULL)
        modules->Release();
    RunCallback(request);
    // Fired after every module is added and after the request's callback, with no argument.
    XMPPFireCallback(NULL, XMPP_EV_MODULES_LOADED);
}
