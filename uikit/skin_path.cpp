/*
 * skin_path.cpp - skin file paths for the window code: the program folder's
 * skin folder, found once, followed by a file's relative name.
 */
#include "uikit/skin_path.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "foundation/charset.h"
#include "foundation/files.h"
#include "foundation/threads.h"

// The skin folder, made on first use (any thread) and kept for the run;
// NULL when the program folder cannot be had.
static wchar_t* g_skinFolder = NULL;
static INIT_ONCE g_skinFolderOnce = INIT_ONCE_STATIC_INIT;

static BOOL CALLBACK FindSkinFolder(PINIT_ONCE, PVOID, PVOID*)
{
    char program[1024];
    wchar_t* folder = ProgramFolder(program, (int)sizeof(program)) == 0 ? GbkToWide(program, -1) : NULL;
    if (folder != NULL) {
        size_t length = wcslen(folder) + wcslen(PROGRAM_SKIN_SUBFOLDER) + 1;
        g_skinFolder = (wchar_t*)SysAllocZero((int)(length * sizeof(wchar_t)));
        if (g_skinFolder != NULL) {
            wcscpy(g_skinFolder, folder);
            wcscat(g_skinFolder, PROGRAM_SKIN_SUBFOLDER);
        }
    }
    free(folder);
    return TRUE;
}

wchar_t* SkinPath(const wchar_t* relativeName)
{
    InitOnceExecuteOnce(&g_skinFolderOnce, FindSkinFolder, NULL, NULL);
    const wchar_t* folder = g_skinFolder != NULL ? g_skinFolder : L"";
    const wchar_t* name = relativeName != NULL ? relativeName : L"";
    size_t length = wcslen(folder) + wcslen(name) + 1;
    wchar_t* path = (wchar_t*)SysAllocZero((int)(length * sizeof(wchar_t)));
    if (path == NULL)
        return NULL;
    wcscpy(path, folder);
    wcscat(path, name);
    return path;
}

wchar_t* GetSkinPathFromString(CString relativeName)
{
    return SkinPath(relativeName);
}

CString SkinFilePath(const wchar_t* relativeName)
{
    wchar_t* path = SkinPath(relativeName);
    CString result(path);
    free(path);
    return result;
}
