#include "conversation/face_files.h"

#include <shlwapi.h>
#include <stdlib.h>

#include "engine/client_context.h"

CString GetFaceFilePath(int face)
{
    CString path;
    wchar_t* folder = NULL;
    if (g_clientContext == NULL || g_clientContext->skinPath == NULL || face < 0)
        goto cleanup;
    folder = GetSkinPath(L"Face");
    if (folder == NULL)
        goto cleanup;
    path.Format(L"%s\\%03d.gif", folder, face);
    if (!::PathFileExistsW(path))
        path.Empty();
cleanup:
    free(folder);
    return path;
}
