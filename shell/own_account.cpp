// The signed-in account as the shell asks for it (see own_account.h).
#include "shell/own_account.h"

#include <stddef.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"


const char* OwnBareJidOf(const Account* account)
{
    if (account == NULL)
        return NULL;
    return account->jidParts != NULL && account->jidParts->bareJid != NULL ? account->jidParts->bareJid : account->jid;
}
