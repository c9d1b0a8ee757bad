/*
 * files.cpp - BufferedFile, whole-file reads, file copy, folder wipe and
 * enumeration, path helpers.
 *
 * A BufferedFile keeps the handle's position equal to the caller's logical
 * position: buffered reads move it forward by what they hand out, a refill
 * puts it back after reading ahead, and buffered writes reach the handle
 * only when the buffer is written out. Paths are GBK text, so path scanning
 * steps over double-byte characters; they reach the system through its wide
 * functions, so that they mean the same whatever the system's code page.
 */
#include "foundation/files.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "foundation/charset.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

namespace {

const int COPY_CHUNK = 2048;
const int OPEN_ATTEMPTS = 4;

int Fail(int code)
{
    SetError(code, NULL);
    return code;
}

/* True when the last character of path is a backslash; a GBK trail byte
 * that happens to be 0x5C is part of its character, not a separator. */
bool EndsWithBackslash(const char* path)
{
    bool last = false;
    for (const char* p = path; *p;) {
        if (IsDBCSLeadByteEx(CHARSET_GBK, (BYTE)*p) && p[1]) {
            last = false;
            p += 2;
        } else {
            last = *p == '\\';
            p++;
        }
    }
    return last;
}

bool SeekHandle(BufferedFile* file, long long distance, DWORD method, long long* position)
{
    LARGE_INTEGER move;
    LARGE_INTEGER now;
    move.QuadPart = distance;
    if (!SetFilePointerEx(file->handle, move, &now, method)) {
        file->lastFailure = FILE_FAILURE_SEEK;
        SetError(ERR_FILE_SEEK, NULL);
        return false;
    }
    if (position)
        *position = now.QuadPart;
    return true;
}

/* Writes bytes straight to the handle until all are written or the system
 * writes nothing; returns the count written, or ERR_FILE_WRITE when the
 * very first write fails. */
int WriteDirect(BufferedFile* file, const char* bytes, int length)
{
    int written = 0;
    while (written < length) {
        DWORD done = 0;
        if (!WriteFile(file->handle, bytes + written, (DWORD)(length - written), &done, NULL)) {
            if (written == 0)
                return Fail(ERR_FILE_WRITE);
            break;
        }
        if (done == 0)
            break;
        written += (int)done;
    }
    return written;
}

/* Writes the write buffer out; on failure its bytes are dropped. */
int WriteOut(BufferedFile* file)
{
    int count = file->writeCount;
    if (count == 0)
        return 0;
    file->writeCount = 0;
    if (WriteDirect(file, file->writeBuffer, count) != count)
        return Fail(ERR_FILE_WRITE);
    return 0;
}

/* Opens the wide path with up to attempts tries, 100 ms apart. */
HANDLE OpenHandleWide(const wchar_t* wide, DWORD access, DWORD share, DWORD disposition, DWORD flags, int attempts)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int i = 0; i < attempts && handle == INVALID_HANDLE_VALUE; i++) {
        if (i > 0)
            Sleep(100);
        handle = CreateFileW(wide, access, share, NULL, disposition, flags, NULL);
    }
    return handle;
}

/* Opens path with up to attempts tries, 100 ms apart. */
HANDLE OpenHandle(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags, int attempts)
{
    if (!path || strlen(path) >= FILE_PATH_MAX)
        return INVALID_HANDLE_VALUE;
    wchar_t* wide = GbkToWide(path, -1);
    if (!wide)
        return INVALID_HANDLE_VALUE;
    HANDLE handle = OpenHandleWide(wide, access, share, disposition, flags, attempts);
    free(wide);
    return handle;
}

/* Converts the find data of the wide search into dir's GBK entry. */
void TakeEntry(DirHandle* dir, const WIN32_FIND_DATAW* found)
{
    dir->attributes = found->dwFileAttributes;
    char* name = WideToGbk(found->cFileName, -1);
    SysSnprintf(dir->name, sizeof(dir->name), "%s", name != NULL ? name : "");
    free(name);
}

/* Wraps an open handle in a new record named path (cut to the record's
 * room); NULL (the handle closed) when there is no handle or no memory. */
BufferedFile* WrapHandle(HANDLE handle, const char* path)
{
    if (handle == INVALID_HANDLE_VALUE)
        return NULL;
    BufferedFile* file = (BufferedFile*)calloc(1, sizeof(BufferedFile));
    if (!file) {
        CloseHandle(handle);
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    SysSnprintf(file->path, sizeof(file->path), "%s", path != NULL ? path : "");
    file->handle = handle;
    return file;
}

/* Opens path and wraps the handle in a new record; NULL when either fails. */
BufferedFile* OpenBuffered(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                           int attempts)
{
    return WrapHandle(OpenHandle(path, access, share, disposition, flags, attempts), path);
}

/* OpenBuffered of a wide path; the record is named by its GBK form ("?" for
 * what GBK lacks). */
BufferedFile* OpenBufferedWide(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                               int attempts)
{
    if (!path)
        return NULL;
    char* name = WideToGbk(path, -1);
    BufferedFile* file = WrapHandle(OpenHandleWide(path, access, share, disposition, flags, attempts), name);
    free(name);
    return file;
}

/* Maps path read-only and copies it into a zero-filled buffer with extra
 * trailing bytes; NULL for a missing or empty file. */
char* ReadMapped(const char* path, int extra, int* size)
{
    if (size)
        *size = 0;
    HANDLE handle = OpenHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 1);
    if (handle == INVALID_HANDLE_VALUE) {
        SetError(ERR_FILE_OPEN, NULL);
        return NULL;
    }
    char* data = NULL;
    DWORD length = GetFileSize(handle, NULL);
    HANDLE mapping = NULL;
    const void* view = NULL;
    if (length == INVALID_FILE_SIZE || length == 0 || length > 0x7FFFFFF0u) {
        SetError(ERR_FILE_READ, NULL);
        goto cleanup;
    }
    mapping = CreateFileMappingW(handle, NULL, PAGE_READONLY, 0, length, NULL);
    view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, length) : NULL;
    if (!view) {
        SetError(ERR_FILE_READ, NULL);
        goto cleanup;
    }
    data = (char*)calloc(1, (size_t)length + (size_t)extra);
    if (!data) {
        SetError(ERR_MEMORY, NULL);
        goto cleanup;
    }
    memcpy(data, view, length);
    if (size)
        *size = (int)length;

cleanup:
    if (view)
        UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
    CloseHandle(handle);
    return data;
}

} // namespace

/* The write-buffered record of an opened file, at its end unless truncate. */
static BufferedFile* ForWriting(BufferedFile* file, bool truncate)
{
    if (!file)
        return NULL;
    file->writeBuffered = 1;
    if (!truncate && !SeekHandle(file, 0, FILE_END, NULL)) {
        CloseHandle(file->handle);
        free(file);
        return NULL;
    }
    return file;
}

BufferedFile* FileOpen(const char* path, bool shareRead, bool truncate)
{
    return ForWriting(OpenBuffered(path, GENERIC_READ | GENERIC_WRITE, shareRead ? FILE_SHARE_READ : 0,
                                   truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, OPEN_ATTEMPTS),
                      truncate);
}

BufferedFile* FileOpenWide(const wchar_t* path, bool shareRead, bool truncate)
{
    return ForWriting(OpenBufferedWide(path, GENERIC_READ | GENERIC_WRITE, shareRead ? FILE_SHARE_READ : 0,
                                       truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, OPEN_ATTEMPTS),
                      truncate);
}

/* The read-buffered record of an opened file. */
static BufferedFile* ForReading(BufferedFile* file)
{
    if (file)
        file->readBuffered = 1;
    return file;
}

BufferedFile* FileOpenRead(const char* path)
{
    return ForReading(OpenBuffered(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 1));
}

BufferedFile* FileOpenReadWide(const wchar_t* path)
{
    return ForReading(OpenBufferedWide(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 1));
}

int FileWrite(int length, BufferedFile* file, const void* bytes)
{
    if (!file || length < 0 || (length > 0 && !bytes))
        return Fail(ERR_FILE_WRITE);
    if (length == 0)
        return 0;
    /* The handle already stands at the logical position, so read-ahead
     * bytes are simply dropped. */
    file->readPosition = 0;
    file->readCount = 0;

    if (file->writeBuffered && length < FILE_BUFFER_SIZE) {
        if (file->writeCount + length >= FILE_BUFFER_SIZE && WriteOut(file) < 0)
            return ERR_FILE_WRITE;
        memcpy(file->writeBuffer + file->writeCount, bytes, (size_t)length);
        file->writeCount += length;
        return length;
    }
    if (WriteOut(file) < 0)
        return ERR_FILE_WRITE;
    return WriteDirect(file, (const char*)bytes, length);
}

int FileRead(int length, BufferedFile* file, void* buffer)
{
    if (!file || length < 0 || (length > 0 && !buffer)) {
        if (file)
            file->lastFailure = FILE_FAILURE_READ;
        return Fail(ERR_FILE_READ);
    }
    WriteOut(file);
    if (length == 0)
        return 0;
    char* out = (char*)buffer;
    DWORD got = 0;
    if (!file->readBuffered) {
        if (!ReadFile(file->handle, out, (DWORD)length, &got, NULL)) {
            file->lastFailure = FILE_FAILURE_READ;
            return Fail(ERR_FILE_READ);
        }
        return (int)got;
    }

    int done = 0;
    int held = file->readCount - file->readPosition;
    if (held > 0) {
        done = held < length ? held : length;
        memcpy(out, file->readBuffer + file->readPosition, (size_t)done);
        file->readPosition += done;
        SeekHandle(file, done, FILE_CURRENT, NULL);
    }
    int remainder = length - done;
    if (remainder == 0)
        return done;

    if (remainder < FILE_BUFFER_SIZE) {
        file->readPosition = 0;
        file->readCount = 0;
        if (!ReadFile(file->handle, file->readBuffer, FILE_BUFFER_SIZE, &got, NULL)) {
            file->lastFailure = FILE_FAILURE_READ;
            return done > 0 ? done : Fail(ERR_FILE_READ);
        }
        int handOut = (int)got < remainder ? (int)got : remainder;
        memcpy(out + done, file->readBuffer, (size_t)handOut);
        file->readCount = (int)got;
        file->readPosition = handOut;
        if ((int)got > handOut)
            SeekHandle(file, -(long long)((int)got - handOut), FILE_CURRENT, NULL);
        return done + handOut;
    }

    file->readPosition = 0;
    file->readCount = 0;
    if (!ReadFile(file->handle, out + done, (DWORD)remainder, &got, NULL)) {
        file->lastFailure = FILE_FAILURE_READ;
        return done > 0 ? done : Fail(ERR_FILE_READ);
    }
    return done + (int)got;
}

int FileVPrintf(const char* format, BufferedFile* file, va_list args)
{
    if (!file || !format)
        return 0;
    char* text = StrVPrintf(format, args);
    if (!text)
        return ERR_MEMORY;
    int result = FileWrite((int)strlen(text), file, text);
    free(text);
    return result;
}

int FilePrintf(BufferedFile* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FileVPrintf(format, file, args);
    va_end(args);
    return result;
}

int FileFlush(BufferedFile* file)
{
    if (!file)
        return Fail(ERR_FILE_SYNC);
    if (WriteOut(file) < 0 || !FlushFileBuffers(file->handle)) {
        file->lastFailure = FILE_FAILURE_SYNC;
        return Fail(ERR_FILE_SYNC);
    }
    return 0;
}

long long FileTell(BufferedFile* file)
{
    if (!file)
        return Fail(ERR_FILE_SEEK);
    WriteOut(file);
    return FileRawTell(file);
}

long long FileSize(BufferedFile* file)
{
    if (!file)
        return -1;
    WriteOut(file);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file->handle, &size))
        return -1;
    return size.QuadPart;
}

int FileAtEnd(BufferedFile* file)
{
    if (!file)
        return 0;
    long long position = FileTell(file);
    long long size = FileSize(file);
    return position >= 0 && position == size ? 1 : 0;
}

void FileClose(BufferedFile* file)
{
    if (!file)
        return;
    WriteOut(file);
    CloseHandle(file->handle);
    free(file);
}

long long FileRawTell(BufferedFile* file)
{
    if (!file)
        return Fail(ERR_FILE_SEEK);
    long long position = 0;
    if (!SeekHandle(file, 0, FILE_CURRENT, &position))
        return ERR_FILE_SEEK;
    return position;
}

int FileRawSeek(long long position, BufferedFile* file)
{
    if (!file)
        return Fail(ERR_FILE_SEEK);
    /* Buffered bytes belong to the old position: write pending ones there
     * and forget the read-ahead. */
    WriteOut(file);
    file->readPosition = 0;
    file->readCount = 0;
    return SeekHandle(file, position, FILE_BEGIN, NULL) ? 0 : ERR_FILE_SEEK;
}

char* ReadFileData(const char* path, int* size)
{
    return ReadMapped(path, 0, size);
}

char* ReadWholeFile(const char* path)
{
    return ReadMapped(path, 1, NULL);
}

int CopyFileData(const char* target, const char* source)
{
    if (!target || !source)
        return Fail(ERR_FILE_OPEN);
    BufferedFile* in = FileOpenRead(source);
    if (!in)
        return Fail(ERR_FILE_OPEN);
    bool existed = FileAttributes(target) != INVALID_FILE_ATTRIBUTES;
    BufferedFile* out = FileOpen(target, false, false);
    if (!out) {
        FileClose(in);
        return Fail(ERR_FILE_CREATE);
    }
    long long originalSize = FileSize(out);

    char chunk[COPY_CHUNK];
    int result = 0;
    for (;;) {
        int got = FileRead(COPY_CHUNK, in, chunk);
        if (got == 0)
            break;
        if (got < 0 || FileWrite(got, out, chunk) != got) {
            result = ERR_FILE_WRITE;
            break;
        }
        if (got < COPY_CHUNK)
            break;
    }
    FileClose(in);
    if (result < 0) {
        /* Take back only what this copy appended: the target's earlier
         * content is not ours to lose. */
        out->writeCount = 0;
        if (existed && originalSize >= 0 && SeekHandle(out, originalSize, FILE_BEGIN, NULL))
            SetEndOfFile(out->handle);
        FileClose(out);
        if (!existed)
            FileDelete(target);
        return Fail(ERR_FILE_WRITE);
    }
    FileClose(out);
    return 0;
}

int WipeDirectory(const char* folder)
{
    char name[FILE_PATH_MAX];
    DirHandle* dir = DirOpen(folder, name);
    if (!dir)
        return Fail(ERR_FILE_OPEN);
    int result = 0;
    char path[FILE_PATH_MAX];
    do {
        const char* entry = dir->name;
        if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0)
            continue;
        int length = snprintf(path, sizeof(path), "%s%s", dir->path, entry);
        bool isFolder = (dir->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (length < 0 || length >= (int)sizeof(path)) {
            if (isFolder)
                result = Fail(ERR_DIR_REMOVE);
            continue;
        }
        if (isFolder) {
            /* A link is removed, never followed: what it points at lies
             * outside the folder being wiped. */
            if (!(dir->attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                WipeDirectory(path);
            wchar_t* wide = GbkToWide(path, -1);
            if (!wide || !RemoveDirectoryW(wide))
                result = Fail(ERR_DIR_REMOVE);
            free(wide);
        } else {
            FileDelete(path);
        }
    } while (DirNext(dir));
    DirClose(dir);
    return result;
}

DirHandle* DirOpen(const char* folder, char* name)
{
    /* An empty folder would enumerate the drive's root. */
    if (!folder || !*folder || strlen(folder) + 2 >= FILE_PATH_MAX)
        return NULL;
    DirHandle* dir = (DirHandle*)calloc(1, sizeof(DirHandle));
    if (!dir) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    strcpy(dir->path, folder);
    AppendBackslash(dir->path);
    char pattern[FILE_PATH_MAX];
    snprintf(pattern, sizeof(pattern), "%s*", dir->path);
    wchar_t* wide = GbkToWide(pattern, -1);
    WIN32_FIND_DATAW found;
    dir->find = wide ? FindFirstFileW(wide, &found) : INVALID_HANDLE_VALUE;
    free(wide);
    if (dir->find == INVALID_HANDLE_VALUE) {
        free(dir);
        return NULL;
    }
    TakeEntry(dir, &found);
    if (name) {
        strncpy(name, dir->name, FILE_PATH_MAX - 1);
        name[FILE_PATH_MAX - 1] = 0;
    }
    return dir;
}

int FileDeleteWide(const wchar_t* path)
{
    if (path) {
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
    }
    return 0;
}

int FileDelete(const char* path)
{
    if (!path)
        return 0;
    wchar_t* wide = GbkToWide(path, -1);
    FileDeleteWide(wide);
    free(wide);
    return 0;
}

char* AppendBackslash(char* path)
{
    if (!path)
        return NULL;
    if (!EndsWithBackslash(path))
        strcat(path, "\\");
    return path;
}

int DirNext(DirHandle* dir)
{
    WIN32_FIND_DATAW found;
    if (!dir || !FindNextFileW(dir->find, &found))
        return 0;
    TakeEntry(dir, &found);
    return 1;
}

void DirClose(DirHandle* dir)
{
    if (!dir)
        return;
    FindClose(dir->find);
    free(dir);
}

DWORD FileAttributes(const char* path)
{
    wchar_t* wide = path ? GbkToWide(path, -1) : NULL;
    DWORD attributes = wide ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
    free(wide);
    return attributes;
}

bool FolderMake(const char* path)
{
    wchar_t* wide = path ? GbkToWide(path, -1) : NULL;
    bool made = wide && (CreateDirectoryW(wide, NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    free(wide);
    return made;
}

bool FileMove(const char* from, const char* to, DWORD flags)
{
    wchar_t* wideFrom = from ? GbkToWide(from, -1) : NULL;
    wchar_t* wideTo = to ? GbkToWide(to, -1) : NULL;
    bool moved = wideFrom && wideTo && MoveFileExW(wideFrom, wideTo, flags);
    free(wideFrom);
    free(wideTo);
    return moved;
}

/* text in GBK when GBK holds every character of it, else NULL. */
static char* ExactGbk(const wchar_t* text)
{
    BOOL lossy = FALSE;
    int size = WideCharToMultiByte(CHARSET_GBK, WC_NO_BEST_FIT_CHARS, text, -1, NULL, 0, NULL, &lossy);
    if (size <= 0 || lossy)
        return NULL;
    char* out = (char*)SysAllocZero(size);
    if (out)
        WideCharToMultiByte(CHARSET_GBK, WC_NO_BEST_FIT_CHARS, text, -1, out, size, NULL, NULL);
    return out;
}

/* The short form of path (new heap text), or NULL. */
static wchar_t* ShortForm(const wchar_t* path)
{
    DWORD size = GetShortPathNameW(path, NULL, 0);
    if (size == 0)
        return NULL;
    wchar_t* out = (wchar_t*)SysAllocZero((int)(size + 1) * (int)sizeof(wchar_t));
    if (out && GetShortPathNameW(path, out, size + 1) == 0) {
        free(out);
        return NULL;
    }
    return out;
}

char* FilePathFromWide(const wchar_t* path)
{
    if (!path)
        return NULL;
    char* gbk = ExactGbk(path);
    if (gbk)
        return gbk;
    /* The last part may not exist yet (a file about to be saved): only its
     * folder is asked for its short form. */
    const wchar_t* slash = wcsrchr(path, L'\\');
    if (slash && slash > path) {
        size_t folderLength = (size_t)(slash - path);
        wchar_t* folder = (wchar_t*)SysAllocZero((int)(folderLength + 1) * (int)sizeof(wchar_t));
        wchar_t* shortFolder = NULL;
        if (folder) {
            memcpy(folder, path, folderLength * sizeof(wchar_t));
            shortFolder = ShortForm(folder);
        }
        free(folder);
        if (shortFolder) {
            size_t length = wcslen(shortFolder) + wcslen(slash) + 1;
            wchar_t* joined = (wchar_t*)SysAllocZero((int)length * (int)sizeof(wchar_t));
            if (joined) {
                wcscpy(joined, shortFolder);
                wcscat(joined, slash);
                gbk = ExactGbk(joined);
            }
            free(joined);
            free(shortFolder);
            if (gbk)
                return gbk;
        }
    }
    wchar_t* whole = ShortForm(path);
    if (whole)
        gbk = ExactGbk(whole);
    free(whole);
    return gbk;
}

int ProgramFolder(char* folder, int size)
{
    wchar_t module[32768];
    if (!folder || size <= 0)
        return -1;
    folder[0] = 0;
    DWORD length = GetModuleFileNameW(NULL, module, sizeof(module) / sizeof(module[0]));
    if (length == 0 || length >= sizeof(module) / sizeof(module[0]))
        return -1;
    wchar_t* slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = 0;
    char* gbk = FilePathFromWide(module);
    int result = gbk && (int)strlen(gbk) < size ? 0 : -1;
    if (result == 0)
        strcpy(folder, gbk);
    free(gbk);
    return result;
}

const char* PathFileNamePart(const char* path)
{
    if (path == NULL)
        return NULL;
    const char* name = path;
    for (const char* p = path; *p;) {
        if (IsDBCSLeadByteEx(CHARSET_GBK, (BYTE)*p) && p[1]) {
            p += 2;
        } else {
            if (*p == '\\' || *p == '/')
                name = p + 1;
            p++;
        }
    }
    return name;
}
