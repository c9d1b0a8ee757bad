/*
 * own_account.h - the own bare jid as the conversation windows see it: the
 * chat window and the message manager read it through this call (the own
 * account is EngineCurrentAccount()). UI thread.
 */
#ifndef VANTRI_CONVERSATION_OWN_ACCOUNT_H
#define VANTRI_CONVERSATION_OWN_ACCOUNT_H

// The own bare jid ("user@server"), or NULL when there is no account or its
// jid was not parsed. Owned by the account.
const char* ConversationOwnBareJid();

#endif
