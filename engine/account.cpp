// The Account record: its initial state, the per-user folders and database, and
// the status label. UI thread (logon, main window) and the receive thread
// (login callbacks open the user data).
#include "engine/account.h"

#include <stdlib.h>
#include <string.h>

#include "engine/client_context.h"
#include "engine/user_files.h"
#include "foundation/foundation.h"

void AccountInit(Account* account)
{
    if (account == NULL)
        return;
    // Zeroing leaves every text pointer NULL, so later frees of old texts through ReplaceText or
    // AccountSetName do nothing the first time. Only the three non-zero defaults are then set.
    memset((void*)account, 0, sizeof(*account));
    account->serverPort = g_clientConfig.defaultPort;
    account->status = ACCOUNT_STATUS_OFFLINE;
    account->awayReason = AWAY_REASON_NONE;
}

// Guards the own name (see AccountSetName).
static SysOnceLock g_accountNameLock = SYS_ONCE_LOCK_INIT;

char* AccountNameCopy(const Account* account)
{
    if (account == NULL)
        return NULL;
    SysOnceLockEnter(&g_accountNameLock);
    // An empty name counts as none and gives NULL. The copy is made inside the lock, so
    // AccountSetName cannot free the text while it is being copied.
    char* copy = account->name != NULL && account->name[0] != 0 ? StrDup(account->name) : NULL;
    SysOnceLockLeave(&g_accountNameLock);
    return copy;
}

char* AccountDisplayName(const Account* account)
{
    char* name = AccountNameCopy(account);
    if (name != NULL)
        return name;
    // The result is non-NULL unless StrDup fails, because the last fallback is a copy of "".
    return StrDup(account != NULL && account->jid != NULL ? account->jid : "");
}

void AccountSetName(Account* account, char* name)
{
    // The name is freed even without an account, because the caller handed over its ownership.
    if (account == NULL) {
        free(name);
        return;
    }
    SysOnceLockEnter(&g_accountNameLock);
    char* old = account->name;
    account->name = name;
    SysOnceLockLeave(&g_accountNameLock);
    // The old text is freed after leaving the lock, which is safe to do because readers only copy
    // the name while holding the lock.
    free(old);
}

int AccountOpenUserData(Account* account)
{
    // The bare jid must pass the folder-name check before any path is built from it.
    if (account == NULL || account->jidParts == NULL || !JidIsSafeFolderName(account->jidParts->bareJid))
        return 1;
    const char* jid = account->jidParts->bareJid;
    // Folders are ensured from parent to child: users, then users\<jid>, then its three
    // subfolders.
    char* users = StrPrintf("%s\\users", g_exeDir);
    UserFolderEnsure(users);
    free(users);
    char* own = AccountUserDir(jid, NULL);
    UserFolderEnsure(own);
    free(own);
    static const char* const kSubFolders[] = {"conf", "data", "files"};
    char* data = NULL;
    for (int i = 0; i < 3; i++) {
        char* folder = AccountUserDir(jid, kSubFolders[i]);
        UserFolderEnsure(folder);
        // Index 1 is "data". That path is kept for the database and freed after MessageLogOpen.
        if (i == 1)
            data = folder;
        else
            free(folder);
    }
    int result = MessageLogOpen(data, &account->messageDb);
    free(data);
    return result;
}

char* AccountStatusLabel(Account* account)
{
    if (account == NULL)
        return NULL;
    // Each known status gives a new heap copy of its fixed label, and any other value gives NULL.
    switch (account->status) {
    case ACCOUNT_STATUS_OFFLINE:
        return StrDup("\xC0\xEB\xCF\xDF");
    case ACCOUNT_STATUS_ONLINE:
        return StrDup("\xD4\xDA\xCF\xDF");
    case ACCOUNT_STATUS_INVISIBLE:
        return StrDup("\xD2\xFE\xC9\xED");
    case ACCOUNT_STATUS_BUSY:
        return StrDup("\xC3\xA6\xC2\xB5");
    case ACCOUNT_STATUS_AWAY:
        return StrDup("\xC0\xEB\xBF\xAA");
    default:
        return NULL;
    }
}
