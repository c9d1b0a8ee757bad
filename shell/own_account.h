// The own bare jid as the shell's windows and units ask for it (the own
// account is EngineCurrentAccount()). UI thread.
#ifndef VANTRI_SHELL_OWN_ACCOUNT_H
#define VANTRI_SHELL_OWN_ACCOUNT_H

struct Account;


// The own bare jid of account: its parsed bare jid, or the account's jid
// text when it has no parsed form; NULL for a NULL account. Points into
// account (not owned by the caller).
const char* OwnBareJidOf(const Account* account);

#endif
