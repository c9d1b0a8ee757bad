// The compose-mail command (chat_mail.h).
#include "conversation/chat_mail.h"

#include <stdlib.h>

#include "classlib/classlib.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/webmail_key_task.h"

char* ChatComposeMailAddress(const Account* account, const char* key, const char* peerJid)
{
    // Every required input is checked before anything is allocated; an empty webmail host counts
    // as missing, so the result is NULL.
    if (account == NULL || account->jidParts == NULL || account->webmailServer == NULL ||
        account->webmailServer[0] == 0 || key == NULL || peerJid == NULL)
        return NULL;
    const char* host = account->webmailServer;
    bool hasScheme = _strnicmp(host, "http", 4) == 0;
    // A NULL node or domain is encoded as empty text, so the address is still built, with an empty
    // uid or domain value.
    char* values[4] = {WebmailUrlEncode(key), WebmailUrlEncode(account->jidParts->node ? account->jidParts->node : ""),
                       WebmailUrlEncode(account->jidParts->domain ? account->jidParts->domain : ""),
                       WebmailUrlEncode(peerJid)};
    char* address = NULL;
    // If any encoding returned NULL, no address is formatted and NULL is returned.
    if (values[0] && values[1] && values[2] && values[3])
        address = StrPrintf("%s%s:%d%s/mailmain?type=login&md5sid=%s&uid=%s&domain=%s"
                            "&loginclass=corvel.customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=composer"
                            "&to=%s",
                            hasScheme ? "" : "http://", host, account->webmailPort,
                            account->webmailPathPrefix ? account->webmailPathPrefix : "", values[0], values[1],
                            values[2], values[3]);
    // All four encoded values are freed whether or not the address was built.
    for (char* value : values)
        free(value);
    return address;
}

// The compose page for the peer (context) once the key has come.
static char* ComposeAddress(void* context, const char* key)
{
    // The account is read when the key arrives, not when the command was run.
    return ChatComposeMailAddress(g_clientContext ? g_clientContext->account : NULL, key, (const char*)context);
}

int ChatComposeMail(const char* peerJid)
{
    // The peer is copied so that it lives until the deferred callback runs; free is handed over as
    // its release.
    char* peer = peerJid != NULL ? StrDup(peerJid) : NULL;
    if (peer == NULL)
        return 0;
    return WebmailOpenPageLater(ComposeAddress, free, peer, LOG_CODE_CHAT_MAIL_BROWSER);
}
