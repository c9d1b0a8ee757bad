// Construction of the one ClientContext (UI thread, at start-up): the XMPP
// object, the code page, cleared flags, the program, skin and module folders,
// and the empty Account.
#include "engine/client_context.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/account.h"
#include "foundation/foundation.h"

// New wide text: the program folder (GBK, no trailing "\") followed by tail.
static wchar_t* ProgramSubFolder(const char* exeDir, const wchar_t* tail)
{
    int folderLength = MultiByteToWideChar(CHARSET_GBK, 0, exeDir, -1, NULL, 0);
    if (folderLength <= 0)
        folderLength = 1;
    size_t tailLength = wcslen(tail);
    wchar_t* path = (wchar_t*)SysAllocZero((int)((folderLength + tailLength + 1) * sizeof(wchar_t)));
    if (path == NULL)
        return NULL;
    MultiByteToWideChar(CHARSET_GBK, 0, exeDir, -1, path, folderLength);
    wcscat(path, tail);
    return path;
}

ClientContext::ClientContext()
{
    codePage = (wchar_t*)SysAllocZero(4 * sizeof(wchar_t));
    if (codePage != NULL)
        wcscpy(codePage, L"GBK");
    account = NULL;
    skinPath = NULL;
    modulePath = NULL;
    captureTaken = false;
    uiReady = false;
    mainWindow = NULL;
    reconnecting = false;
    connThreadActive = false;
    online = false;
    loginRefused = false;
    loggedInOnce = false;
    offlineByChoice = false;
    sessionId = NULL;
    requestedStatus = 0;

    memset(exeDir, 0, sizeof(exeDir));
    ProgramFolder(exeDir, (int)sizeof(exeDir));
    memcpy(g_exeDir, exeDir, sizeof(g_exeDir));

    skinPath = ProgramSubFolder(exeDir, PROGRAM_SKIN_SUBFOLDER);
    modulePath = ProgramSubFolder(exeDir, L"\\module\\");
    if (modulePath != NULL && GetFileAttributesW(modulePath) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectoryW(modulePath, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
        SetError(ERR_DIR_CREATE, NULL); // construction goes on

    account = (Account*)SysAllocZero(sizeof(Account));
    if (account != NULL)
        AccountInit(account);
}
