// Folder helpers below the program folder (skin, module and contact folders),
// the chat-window lookup, and the expansion of server-given URL templates. They
// read ClientContext and Account fields without a lock (written only during
// login); the chat-window table is used under its mutex. UI and receive threads.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/session_id.h"
#include "engine/user_files.h"
#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

// New wide text a + b (NULL parts count as empty); NULL with ERR_MEMORY.
static wchar_t* WideConcat(const wchar_t* a, const wchar_t* b)
{
    size_t lengthA = a != NULL ? wcslen(a) : 0;
    size_t lengthB = b != NULL ? wcslen(b) : 0;
    wchar_t* text = (wchar_t*)SysAllocZero((int)((lengthA + lengthB + 1) * sizeof(wchar_t)));
    if (text == NULL)
        return NULL;
    if (lengthA > 0)
        memcpy(text, a, lengthA * sizeof(wchar_t));
    if (lengthB > 0)
        memcpy(text + lengthA, b, lengthB * sizeof(wchar_t));
    return text;
}

static int EnsureFolderW(const wchar_t* path)
{
    if (CreateDirectoryW(path, NULL) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    SetError(ERR_DIR_CREATE, NULL);
    return ERR_DIR_CREATE;
}

wchar_t* GetSkinPath(const wchar_t* relativeName)
{
    return WideConcat(g_clientContext != NULL ? g_clientContext->skinPath : NULL, relativeName);
}

// A sub path stays below the module folder: relative, without ".." parts.
static bool IsContainedSubPath(const wchar_t* subPath)
{
    if (subPath[0] == L'\\' || subPath[0] == L'/' || wcschr(subPath, L':') != NULL)
        return false;
    const wchar_t* part = subPath;
    while (*part != 0) {
        size_t length = wcscspn(part, L"\\/");
        if (length == 2 && part[0] == L'.' && part[1] == L'.')
            return false;
        part += length;
        if (*part != 0)
            part++;
    }
    return true;
}

wchar_t* GetModulePath(const wchar_t* subPath)
{
    if (subPath == NULL)
        return WideConcat(NULL, NULL);
    if (!IsContainedSubPath(subPath)) {
        SetError(ERR_DIR_CREATE, NULL);
        return NULL;
    }
    wchar_t* path = WideConcat(g_clientContext != NULL ? g_clientContext->modulePath : NULL, subPath);
    if (path != NULL && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        EnsureFolderW(path); // the path is returned either way
    return path;
}

char* AccountUserDir(const char* jid, const char* sub)
{
    if (jid == NULL)
        return NULL;
    if (sub != NULL)
        return StrPrintf("%s\\users\\%s\\%s", g_exeDir, jid, sub);
    return StrPrintf("%s\\users\\%s", g_exeDir, jid);
}

char* GetRosterDir(const char* contactJid)
{
    if (contactJid == NULL || g_clientContext == NULL || g_clientContext->account == NULL ||
        g_clientContext->account->jidParts == NULL)
        return NULL;
    const char* ownJid = g_clientContext->account->jidParts->bareJid;
    if (!JidIsSafeFolderName(ownJid) || !JidIsSafeFolderName(contactJid)) {
        SetError(ERR_DIR_CREATE, NULL);
        return NULL;
    }
    char* rosterFolder = AccountUserDir(ownJid, "roster");
    if (rosterFolder == NULL)
        return NULL;
    UserFolderEnsure(rosterFolder);
    char* path = StrPrintf("%s\\%s", rosterFolder, contactJid);
    free(rosterFolder);
    if (path != NULL)
        UserFolderEnsure(path);
    return path;
}

ChatWindowRef* FindChatWindow(const char* jid)
{
    if (jid == NULL || ChatWindowTable == NULL)
        return NULL;
    SysMutexGuard guard(-1, ChatWindowTableMutex);
    return guard.held() ? (ChatWindowRef*)HashFind(ChatWindowTable, jid) : NULL; // else ERR_TIMEOUT recorded
}

void BroadcastPresenceToChats(PresenceRecord* record, ChatPresenceUpdate update)
{
    if (ChatWindowTable == NULL)
        return;
    SysMutexGuard guard(-1, ChatWindowTableMutex);
    if (!guard.held())
        return; // ERR_TIMEOUT recorded
    int count = ChatWindowTable->entryCount;
    void** chats = HashValues(ChatWindowTable);
    if (chats != NULL && update != NULL) {
        for (int i = 0; i < count; i++)
            update((ChatWindowRef*)chats[i], record);
    }
    free(chats);
}

// Replaces every occurrence of token in *text by value (when both exist and
// the token occurs); *text is replaced by the new text.
static void ReplaceToken(char** text, const char* token, const char* value)
{
    if (*text == NULL || value == NULL)
        return;
    char* replaced = StrReplaceAll(*text, token, value);
    if (replaced != NULL) {
        free(*text);
        *text = replaced;
    }
}

char* ExpandUrlTemplate(const char* urlTemplate)
{
    if (urlTemplate == NULL)
        return NULL;
    char* text = StrDup(urlTemplate);
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    if (account == NULL || text == NULL)
        return text;
    ReplaceToken(&text, "^useraccount", account->jidParts != NULL ? account->jidParts->bareJid : NULL);
    char* session = SessionIdCopy();
    ReplaceToken(&text, "^sessionid", session);
    free(session);
    if (account->password != NULL) {
        // "^md5password" begins differently from "^password", so the first
        // replacement never eats the second token.
        ReplaceToken(&text, "^password", account->password);
        char digest[33] = {0};
        Md5Hex(account->password, (int)strlen(account->password), digest);
        char* md5 = StrPrintf("{md5}%s", digest);
        ReplaceToken(&text, "^md5password", md5);
        SecureZeroMemory(digest, sizeof(digest));
        free(md5);
    }
    return text;
}
