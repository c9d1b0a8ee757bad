/*
 * own_account.cpp - the signed-in account read from g_clientContext for the
 * conversation windows.
 */
#include "conversation/own_account.h"

#include <stddef.h>

#include "engine/account.h"
#include "engine/client_context.h"

Account* ConversationOwnAccount()
{
    return g_clientContext != NULL ? g_clientContext->account : NULL;
}

const char* ConversationOwnBareJid()
{
    Account* account = ConversationOwnAccount();
    return account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
}
