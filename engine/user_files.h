// Small file helpers of the per-user folders: creating a folder when missing
// and replacing a file's content in one step. Used by the account, the user
// settings, the avatars and the folder helpers; any thread.
#ifndef VANTRI_ENGINE_USER_FILES_H
#define VANTRI_ENGINE_USER_FILES_H

// Creates the folder when it is missing. Returns 0 (also when it exists), or
// ERR_DIR_CREATE (recorded); ERR_MEMORY for a NULL path.
int UserFolderEnsure(const char* path);

// Replaces the file at path by length bytes: they are written to path + ".tmp"
// first and then moved over the old file, so a failed write leaves the old
// file as it was. A read-only old file is made writable first. Returns 0, or
// ERR_FILE_CREATE / ERR_FILE_WRITE (recorded).
int UserFileReplace(const char* path, const void* bytes, int length);

// The same with a copy of the file at sourcePath as the new content. Returns 0,
// or ERR_FILE_OPEN / ERR_FILE_CREATE / ERR_FILE_WRITE (recorded).
int UserFileReplaceByCopy(const char* path, const char* sourcePath);

#endif
