// The own bare jid and the own avatar picture as the shell's windows and
// units ask for them (the own account is EngineCurrentAccount()). UI thread.
#ifndef VANTRI_SHELL_OWN_ACCOUNT_H
#define VANTRI_SHELL_OWN_ACCOUNT_H

#include "classlib/text.h"

struct Account;


// The own bare jid of account: its parsed bare jid, or the account's jid
// text when it has no parsed form; NULL for a NULL account. Points into
// account (not owned by the caller).
const char* OwnBareJidOf(const Account* account);

// The full path of account's own avatar photo (its avatar folder and photo
// file); empty for a NULL account or one without a photo.
CString OwnAvatarPathOf(const Account* account);

// OwnAvatarPathOf the client's account: the skins' own-avatar source
// (SetOwnAvatarPathSource), set at start-up.
CString OwnAvatarPath();

#endif
