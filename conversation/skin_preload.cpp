// The chat window's skin pictures decoded ahead (skin_preload.h).
#include "conversation/skin_preload.h"

#include <stdlib.h>

#include <string>

#include "classlib/image.h"
#include "foundation/threads.h"
#include "uikit/skin_path.h"
#include "uikit/skin_picture_cache.h"

// Decodes the PNG pictures of folder (a heap text ending in "\", freed here).
static int DecodeFolder(void* argument)
{
    wchar_t* folder = (wchar_t*)argument;
    std::wstring pattern = std::wstring(folder) + L"*.png";
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(find, &found)) {
        CImage scratch;
        SkinPictureLoad(scratch, (std::wstring(folder) + found.cFileName).c_str());
    }
    if (find != INVALID_HANDLE_VALUE)
        ::FindClose(find);
    free(folder);
    return 0;
}

HANDLE ChatSkinPreloadStart(void)
{
    // The paths the windows ask the cache for (SkinFilePath).
    CString path = SkinFilePath(L"ChatDlgSkin\\");
    wchar_t* folder = path.IsEmpty() ? NULL : _wcsdup(path);
    if (folder == NULL)
        return NULL;
    HANDLE thread = SysStartThread(DecodeFolder, folder);
    if (thread == NULL)
        free(folder);
    return thread;
}
