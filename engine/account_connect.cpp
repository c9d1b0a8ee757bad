// AccountConnect: the logon's entry into the engine (UI thread). Stores the
// account's login values and starts the connection through the XMPP object.
#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"

// Replaces *field by a copy of text (the old text is freed).
static void ReplaceText(char** field, const char* text)
{
    char* copy = text != NULL ? StrDup(text) : NULL;
    free(*field);
    *field = copy;
}

// A jid the client can log in with: node "@" domain, neither empty, and a bare
// jid that can name the user's folder.
static bool IsLoginJid(const JidParts* parts)
{
    return parts != NULL && parts->node != NULL && parts->node[0] != '\0' && parts->domain != NULL &&
           parts->domain[0] != '\0' && JidIsSafeFolderName(parts->bareJid);
}

int AccountConnect(Account* account, const char* jid, const char* password)
{
    if (account == NULL)
        return 1;
    JidParts* parts = JidParse(jid);
    if (!IsLoginJid(parts)) {
        JidPartsFree(parts);
        return 1;
    }
    if (parts->resource == NULL || parts->resource[0] == '\0') {
        free(parts->resource);
        parts->resource = StrDup(ACCOUNT_DEFAULT_RESOURCE);
    }
    char* configured = ConfigDefaultServerCopy();
    ReplaceText(&account->serverHost, configured);
    free(configured);
    account->serverPort = g_clientConfig.defaultPort;
    ReplaceText(&account->jid, jid);
    JidPartsFree(account->jidParts);
    account->jidParts = parts;
    if (account->password != NULL)
        SecureZeroMemory(account->password, strlen(account->password));
    ReplaceText(&account->password, password);

    // The server name goes to the connection as wide text.
    const char* host = account->serverHost != NULL ? account->serverHost : "";
    wchar_t* server = GbkToWide(host, -1);
    if (server != NULL) {
        if (g_clientContext != NULL)
            g_clientContext->xmpp.Connect(server, account->serverPort, false);
        free(server);
    }
    return 0;
}
