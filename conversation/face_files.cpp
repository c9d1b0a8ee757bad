#include "conversation/face_files.h"

#include <stdlib.h>

#include "conversation/face_aliases.h"
#include "engine/client_context.h"
#include "smiley/blinkface_prefetch.h"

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
    // The file or folder is there (as the shell's PathFileExists asks); not
    // through shlwapi.h, whose Str* and Path* names would reach the sources
    // compiled after this one in a batch.
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        path.Empty();
cleanup:
    free(folder);
    return path;
}

int PrefetchFacePictures(IUnknown* smileyControl)
{
    static bool s_done = false;
    if (s_done || smileyControl == NULL)
        return 0;
    IBlinkfacePrefetch* prefetch = NULL;
    if (FAILED(smileyControl->QueryInterface(IID_IBlinkfacePrefetch, (void**)&prefetch)) || prefetch == NULL)
        return 0;
    CString paths[FACE_COUNT];
    const wchar_t* files[FACE_COUNT];
    int count = 0;
    for (int face = 0; face < FACE_COUNT; face++) {
        paths[face] = GetFaceFilePath(face);
        if (!paths[face].IsEmpty())
            files[count++] = paths[face];
    }
    // Height 0: the natural size, as the rich edits insert their smileys.
    if (count > 0 && SUCCEEDED(prefetch->PrefetchFiles(files, count, 0)))
        s_done = true;
    prefetch->Release();
    return s_done ? count : 0;
}
