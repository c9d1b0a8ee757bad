// Folder creation and whole-file replacement for the per-user files.
#include "engine/user_files.h"

#include <stdlib.h>

#include <windows.h>

#include "foundation/foundation.h"

int UserFolderEnsure(const char* path)
{
    if (path == NULL)
        return ERR_MEMORY;
    if (FolderMake(path))
        return 0;
    SetError(ERR_DIR_CREATE, NULL);
    return ERR_DIR_CREATE;
}

// Moves the finished temporary file over path; ERR_FILE_WRITE on failure
// (the temporary file is removed then).
static int MoveIntoPlace(const char* temporary, const char* path)
{
    DWORD attributes = FileAttributes(path);
    // Replacing a read-only file fails, so its read-only flag is dropped first while its other
    // attributes are kept; when INVALID_FILE_ATTRIBUTES comes back nothing is changed.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // SetFileAttributesW takes a wide path; when the conversion gives NULL the flag stays and
        // the move below may fail.
        wchar_t* wide = GbkToWide(path, -1);
        if (wide != NULL)
            SetFileAttributesW(wide, attributes & ~FILE_ATTRIBUTE_READONLY);
        free(wide);
    }
    if (!FileMove(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        FileDelete(temporary);
        SetError(ERR_FILE_WRITE, NULL);
        return ERR_FILE_WRITE;
    }
    return 0;
}

int UserFileReplace(const char* path, const void* bytes, int length)
{
    if (path == NULL)
        return ERR_FILE_CREATE;
    char* temporary = StrPrintf("%s.tmp", path);
    if (temporary == NULL)
        return ERR_MEMORY;
    int result = 0;
    BufferedFile* file = FileOpen(temporary, false, true);
    if (file == NULL) {
        SetError(ERR_FILE_CREATE, NULL);
        result = ERR_FILE_CREATE;
        goto done;
    }
    // A length of 0 writes nothing but still flushes, leaving an empty file to move in; a short
    // write or a failed flush both count as a write failure.
    if ((length > 0 && FileWrite(length, file, bytes) != length) || FileFlush(file) != 0) {
        FileClose(file);
        FileDelete(temporary);
        SetError(ERR_FILE_WRITE, NULL);
        result = ERR_FILE_WRITE;
        goto done;
    }
    FileClose(file);
    result = MoveIntoPlace(temporary, path);
done:
    free(temporary);
    return result;
}

int UserFileReplaceByCopy(const char* path, const char* sourcePath)
{
    if (path == NULL || sourcePath == NULL)
        return ERR_FILE_OPEN;
    char* temporary = StrPrintf("%s.tmp", path);
    if (temporary == NULL)
        return ERR_MEMORY;
    FileDelete(temporary); // the copy appends: start from nothing
    // CopyFileData's own error code is returned as is; a failed copy may leave a partial temporary
    // file, which is deleted.
    int result = CopyFileData(temporary, sourcePath);
    if (result == 0)
        result = MoveIntoPlace(temporary, path);
    else
        FileDelete(temporary);
    free(temporary);
    return result;
}
