/*
 * own_account.h - the signed-in account as the conversation windows see it:
 * the chat window and the message manager read the own account and bare jid
 * through these two calls. UI thread.
 */
#ifndef VANTRI_CONVERSATION_OWN_ACCOUNT_H
#define VANTRI_CONVERSATION_OWN_ACCOUNT_H

struct Account;

// The account of g_clientContext; NULL when there is no context or no account
// (before login, in tests that set none). Owned by the context.
Account* ConversationOwnAccount();

// The own bare jid ("user@server"), or NULL when there is no account or its
// jid was not parsed. Owned by the account.
const char* ConversationOwnBareJid();

#endif
