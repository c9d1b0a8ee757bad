/*
 * shared_pictures.h - BMP files loaded once for every static picture made
 * of them: a receipt mark or a date separator's line is the same file each
 * time, read and decoded once. A file that changed (another capture under
 * the same name) is read again. UI thread.
 */
#ifndef VANTRI_CONVERSATION_SHARED_PICTURES_H
#define VANTRI_CONVERSATION_SHARED_PICTURES_H

#include <windows.h>

// The bitmap of the BMP file path as it is now (its size and time of last
// change as when it was read). The bitmap stays the cache's: callers copy
// what they keep and never delete it; it stays valid until a later call
// finds the file changed and replaces it. NULL when the file cannot be read as a
// bitmap (the system's error code then in GetLastError).
HBITMAP SharedPictureLoad(const wchar_t* path);

#endif
