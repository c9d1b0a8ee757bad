/*
 * files.h - the file layer: BufferedFile (a Windows file handle with a
 * 1024-byte write or read buffer), whole-file reads through a read-only
 * mapping, appending file copy, recursive wipe of a folder's contents,
 * directory enumeration and small path helpers.
 *
 * Paths are GBK text (code page 936, whatever the system's own code page is),
 * at most 259 bytes; they reach the system through its wide functions. Used by
 * the log writer, the configuration file, the per-user files and the file
 * transfers. A BufferedFile belongs to one thread at a time (the log writer
 * guards its file with its own mutex); the other functions are stateless.
 */
#ifndef VANTRI_FOUNDATION_FILES_H
#define VANTRI_FOUNDATION_FILES_H

#include <stdarg.h>
#include <winsock2.h>
#include <windows.h>

#include "foundation/format_check.h"

#define FILE_BUFFER_SIZE 1024
#define FILE_PATH_MAX 260 /* buffer size: 259 characters and NUL */

/* lastFailure values of a BufferedFile. */
enum {
    FILE_FAILURE_NONE = 0,
    FILE_FAILURE_READ = 2,
    FILE_FAILURE_SYNC = 3,
    FILE_FAILURE_SEEK = 4
};

typedef struct BufferedFile {
    char path[FILE_PATH_MAX]; /* the path it was opened with */
    HANDLE handle;
    int lastFailure;    /* FILE_FAILURE_* */
    int writeBuffered;  /* set by FileOpen */
    int readBuffered;   /* set by FileOpenRead */
    char writeBuffer[FILE_BUFFER_SIZE];
    int writeCount;     /* bytes waiting in writeBuffer (at most 1023) */
    char readBuffer[FILE_BUFFER_SIZE];
    int readPosition;   /* next byte to hand out from readBuffer */
    int readCount;      /* bytes held in readBuffer */
} BufferedFile;

/* A folder enumeration started by DirOpen. Step with DirNext; end with
 * DirClose. */
typedef struct DirHandle {
    char path[FILE_PATH_MAX]; /* folder path with a trailing backslash */
    HANDLE find;
    char name[FILE_PATH_MAX]; /* current entry's name (GBK) */
    DWORD attributes;         /* current entry's attributes */
} DirHandle;

/*
 * Opens path for reading and writing with the write buffer. truncate: an
 * existing file is emptied, a missing one created; otherwise opened or
 * created and positioned at the end. shareRead lets others read meanwhile.
 * Up to 4 attempts 100 ms apart. NULL when all fail (nothing recorded) or
 * ERR_MEMORY.
 */
BufferedFile* FileOpen(const char* path, bool shareRead, bool truncate);

/* Opens an existing file read-only (shared for reading) with the read
 * buffer; one attempt. NULL on failure. */
BufferedFile* FileOpenRead(const char* path);

/* FileOpen and FileOpenRead of a wide path: a file whose name GBK cannot
 * hold. The record's path is the GBK form ("?" for what GBK lacks). */
BufferedFile* FileOpenWide(const wchar_t* path, bool shareRead, bool truncate);
BufferedFile* FileOpenReadWide(const wchar_t* path);

/* Writes length bytes; returns the count written or ERR_FILE_WRITE. */
int FileWrite(int length, BufferedFile* file, const void* bytes);

/* Reads up to length bytes; returns the count (0 at the end) or
 * ERR_FILE_READ (lastFailure 2). */
int FileRead(int length, BufferedFile* file, void* buffer);

/* Formats with StrVPrintf and writes; FileWrite's result; 0 for NULL file
 * or format. */
int FilePrintf(BufferedFile* file, const char* format, ...) SYS_PRINTF_FORMAT(2, 3);
int FileVPrintf(const char* format, BufferedFile* file, va_list args) SYS_PRINTF_FORMAT(1, 0);

/* Writes the buffer out and flushes the system's buffers; 0 or
 * ERR_FILE_SYNC (lastFailure 3). */
int FileFlush(BufferedFile* file);

/* Logical position (after writing the buffer out), or ERR_FILE_SEEK. */
long long FileTell(BufferedFile* file);

/* Size after writing the buffer out; -1 on failure. */
long long FileSize(BufferedFile* file);

/* 1 when the logical position equals the size, else 0. */
int FileAtEnd(BufferedFile* file);

/* Writes the buffer out, closes the handle, frees the record; NULL ignored. */
void FileClose(BufferedFile* file);

/* The handle's raw position, or ERR_FILE_SEEK (lastFailure 4). */
long long FileRawTell(BufferedFile* file);

/* Moves the handle to position; 0 or ERR_FILE_SEEK (lastFailure 4). */
int FileRawSeek(long long position, BufferedFile* file);

/* New heap buffer with the whole file (no NUL) and its size in *size;
 * NULL for a missing or empty file. Caller frees. */
char* ReadFileData(const char* path, int* size);

/* New zero-filled buffer of size + 1 with the whole file, NUL-terminated;
 * NULL for a missing or empty file. Caller frees. */
char* ReadWholeFile(const char* path);

/* Appends the whole source file to target (created when missing).
 * 0, or ERR_FILE_OPEN / ERR_FILE_CREATE / ERR_FILE_WRITE (recorded). */
int CopyFileData(const char* target, const char* source);

/* Deletes every file and sub-folder below folder; the folder stays.
 * 0, or a negative code (ERR_FILE_OPEN, ERR_DIR_REMOVE) recorded. */
int WipeDirectory(const char* folder);

/* Starts enumerating folder and copies the first entry's name into name
 * (260 chars). NULL when the folder cannot be enumerated. */
DirHandle* DirOpen(const char* folder, char* name);

/* Steps dir to its next entry (name, attributes): 1, or 0 at the end or for
 * NULL. */
int DirNext(DirHandle* dir);

/* Ends the enumeration and frees dir; NULL ignored. */
void DirClose(DirHandle* dir);

/* The attributes of path, INVALID_FILE_ATTRIBUTES when it is missing (or
 * NULL). */
DWORD FileAttributes(const char* path);

/* Creates the folder path; true when it was made or already there. */
bool FolderMake(const char* path);

/* MoveFileEx of from to to with flags (MOVEFILE_*); true when it moved. */
bool FileMove(const char* from, const char* to, DWORD flags);

/* Clears the file's attributes and deletes it; failures ignored. Returns 0. */
int FileDelete(const char* path);
/* FileDelete of a wide path; NULL ignored. Returns 0. */
int FileDeleteWide(const wchar_t* path);

/*
 * The GBK path that names the same file as the wide path: the path itself
 * when GBK holds every character of it; otherwise its folder part in the
 * system's short form (8.3 names, which are ASCII) followed by its last part,
 * or the whole path's short form. New heap text that the caller frees; NULL
 * for NULL, when no GBK form names the file (a volume without short names),
 * or with ERR_MEMORY recorded.
 */
char* FilePathFromWide(const wchar_t* path);

/*
 * The program's folder (the executable's, without the trailing backslash) as
 * a GBK path (FilePathFromWide) into folder, size bytes. 0, or -1 when it
 * cannot be had or does not fit (folder is empty then).
 */
int ProgramFolder(char* folder, int size);

/* The skin's folder below the program folder (the client's ClientContext and
 * the skinned windows name it alike). */
#define PROGRAM_SKIN_SUBFOLDER L"\\themes\\blue\\zh-cn\\"

/* Appends a backslash unless path ends with one (empty -> "\\"); returns
 * path. The buffer must have room for one more character. */
char* AppendBackslash(char* path);

/* The file name part of a GBK path: what follows its last backslash or
 * slash (a GBK trail byte 0x5C is part of its character), else the whole
 * path; points into path. NULL for NULL. */
const char* PathFileNamePart(const char* path);

#endif
