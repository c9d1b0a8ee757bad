/*
 * own_account.cpp - the own bare jid for the conversation windows.
 */
#include "conversation/own_account.h"

#include <stddef.h>

#include "engine/account.h"
#include "engine/client_context.h"

const char* ConversationOwnBareJid()
{
    Account* account = EngineCurrentAccount();
    return account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
}
