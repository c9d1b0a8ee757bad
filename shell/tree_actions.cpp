/*
 * tree_actions.cpp - the contact trees' double-click actions (tree_actions.h).
 */
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"

#include "engine/client_context.h"
#include "engine/account.h"
#include "engine/jid.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"
#include "shell/webmail_key_task.h"

// Every hook starts NULL, and each caller checks its hook before calling it, so an action nobody
// has filled in is skipped without effect.
TreeActionHooks g_treeActions = {};

BOOL TreeIsOwnJid(const char* jid)
{
    // A missing jid, context or account answers FALSE rather than comparing against nothing.
    if (jid == NULL || g_clientContext == NULL || g_clientContext->account == NULL)
        return FALSE;
    Account* account = g_clientContext->account;
    // The own jid is the parsed bare jid when the account has parts, otherwise the account's raw
    // jid text as it stands.
    const char* own = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    if (own == NULL)
        return FALSE;
    size_t ownLength = strlen(own);
    const char* slash = strchr(jid, '/');
    size_t length = slash != NULL ? (size_t)(slash - jid) : strlen(jid);
    return length == ownLength && _strnicmp(jid, own, length) == 0;
}

// "http://host:port<prefix>/mailmain?type=login&md5sid=key&uid=node&domain=
// domain" followed by tail and, when folder is set, its encoded text.
static char* WebmailLoginUrl(const char* host, int port, const char* prefix, const char* key, const char* node,
                             const char* domain, const char* tail, const char* folder)
{
    // Host and key are required. Node, domain and folder fall back to empty text before encoding.
    if (host == NULL || key == NULL)
        return NULL;
    char* result = NULL;
    char* nodeText = WebmailUrlEncode(node != NULL ? node : "");
    char* domainText = WebmailUrlEncode(domain != NULL ? domain : "");
    char* folderText = WebmailUrlEncode(folder != NULL ? folder : "");
    // When any encoding fails, result stays NULL, and the pieces that did encode are still
    // released at cleanup.
    if (nodeText == NULL || domainText == NULL || folderText == NULL)
        goto cleanup;
    result = StrPrintf("%s%s:%d%s/mailmain?type=login&md5sid=%s&uid=%s&domain=%s%s%s",
                       _strnicmp(host, "http", 4) == 0 ? "" : "http://", host, port, prefix != NULL ? prefix : "",
                       key, nodeText, domainText, tail, folderText);
cleanup:
    free(nodeText);
    free(domainText);
    free(folderText);
    return result;
}

char* BuildWebmailFolderUrl(const char* host, int port, const char* prefix, const char* key, const char* node,
                            const char* domain, const char* folder)
{
    // The tail ends in "&mbtype=", so the encoded folder that WebmailLoginUrl appends becomes its
    // value.
    return WebmailLoginUrl(host, port, prefix, key, node, domain,
                           "&loginclass=corvel.customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=msglist"
                           "&mbtype=",
                           folder != NULL ? folder : "");
}

char* BuildWebmailMailboxUrl(const char* host, int port, const char* prefix, const char* key, const char* node,
                             const char* domain)
{
    // A NULL folder encodes to empty text, so nothing follows "&style=enterprise".
    return WebmailLoginUrl(host, port, prefix, key, node, domain, "&style=enterprise", NULL);
}

// A page of the account's webmail: its folder, or with mailbox its main page.
struct WebmailPage {
    char* folder; // heap copy, NULL for the mailbox
    BOOL mailbox;
};

// Releases a page together with its folder copy. It is handed to WebmailOpenPageLater as the
// release for the page.
static void FreeWebmailPage(void* context)
{
    WebmailPage* page = (WebmailPage*)context;
    free(page->folder);
    free(page);
}

// The page's address once the key is known; NULL without a key or account.
static char* WebmailPageAddress(void* context, const char* key)
{
    WebmailPage* page = (WebmailPage*)context;
    // The account is looked up again when the address is built, not when the page was queued, so
    // an account gone by then yields NULL.
    if (key == NULL || g_clientContext == NULL || g_clientContext->account == NULL)
        return NULL;
    Account* account = g_clientContext->account;
    JidParts* parts = account->jidParts;
    // Without parsed jid parts, node and domain stay NULL, and the builders encode them as empty
    // text.
    const char* node = parts != NULL ? parts->node : NULL;
    const char* domain = parts != NULL ? parts->domain : NULL;
    return page->mailbox ? BuildWebmailMailboxUrl(account->webmailServer, account->webmailPort,
                                                  account->webmailPathPrefix, key, node, domain)
                         : BuildWebmailFolderUrl(account->webmailServer, account->webmailPort,
                                                 account->webmailPathPrefix, key, node, domain, page->folder);
}

// Opens the account's webmail page in the browser once the key has come (the
// key is fetched off this thread).
static void OpenWebmailPage(const char* folder, BOOL mailbox, int logCode)
{
    if (g_clientContext == NULL || g_clientContext->account == NULL)
        return;
    WebmailPage* page = (WebmailPage*)SysAllocZero(sizeof(WebmailPage));
    if (page == NULL)
        return;
    page->mailbox = mailbox;
    page->folder = folder != NULL ? StrDup(folder) : NULL;
    // Ownership of page passes here along with FreeWebmailPage. The address itself is built later
    // by WebmailPageAddress.
    WebmailOpenPageLater(WebmailPageAddress, FreeWebmailPage, page, logCode);
}

void TreeOpenWebmailFolder(const char* folder, int logCode)
{
    OpenWebmailPage(folder, FALSE, logCode);
}

void OpenWebmailMailbox(int logCode)
{
    OpenWebmailPage(NULL, TRUE, logCode);
}

void TreeRunDoubleClick(int mode, BOOL roomEntries, const char* jid, const char* key, const CString& name,
                        int logCode)
{
    switch (mode) {
    case TREE_MODE_CHAT:
        // In room mode the key serves as both the room jid and the path for openChat, and jid is
        // ignored.
        if (roomEntries) {
            if (g_treeActions.openChat != NULL && key != NULL)
                g_treeActions.openChat(key, key, name, TRUE);
        } else if (jid != NULL && !TreeIsOwnJid(jid) && g_treeActions.openChat != NULL) {
            // A person's chat opens only for a jid other than the own account's, so
            // double-clicking oneself does nothing.
            g_treeActions.openChat(jid, key, name, FALSE);
        }
        break;
    case TREE_MODE_HISTORY:
        if (jid != NULL && g_treeActions.showHistory != NULL)
            g_treeActions.showHistory(jid);
        break;
    case TREE_MODE_WEBMAIL:
        // In webmail mode the key names the folder; jid and name are unused.
        TreeOpenWebmailFolder(key, logCode);
        break;
    default:
        break;
    }
}
