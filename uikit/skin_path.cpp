/*
 * skin_path.cpp - skin file paths for the window code.
 */
#include "uikit/skin_path.h"

#include <stdlib.h>

#include "engine/client_context.h"

wchar_t* GetSkinPathFromString(CString relativeName)
{
    return GetSkinPath(relativeName);
}

CString SkinFilePath(const wchar_t* relativeName)
{
    wchar_t* path = GetSkinPath(relativeName);
    CString result(path);
    free(path);
    return result;
}
