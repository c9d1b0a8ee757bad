// The signed-in account as the shell asks for it (see own_account.h).
#include "shell/own_account.h"

#include <stddef.h>
#include <stdlib.h>

#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/jid.h"

const char* OwnBareJidOf(const Account* account)
{
    if (account == NULL)
        return NULL;
    // The jid text is the fallback and is returned as is, so it may be NULL as well.
    return account->jidParts != NULL && account->jidParts->bareJid != NULL ? account->jidParts->bareJid : account->jid;
}

CString OwnAvatarPathOf(const Account* account)
{
    CString path;
    AvatarInfo* avatar = account != NULL ? account->avatar : NULL;
    // A missing or empty photo name skips the folder lookup entirely.
    if (avatar == NULL || avatar->photo == NULL || avatar->photo[0] == 0)
        return path;
    // AvatarFolder's result is a heap text, freed once it has been copied.
    char* folder = AvatarFolder(avatar);
    if (folder == NULL)
        return path;
    path = CString::FromGbk(folder);
    free(folder);
    // A backslash is added only when missing, so folder "x" and "x\" both give "x\photo".
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
        path += L"\\";
    path += CString::FromGbk(avatar->photo);
    return path;
}

CString OwnAvatarPath()
{
    return OwnAvatarPathOf(g_clientContext != NULL ? g_clientContext->account : NULL);
}
