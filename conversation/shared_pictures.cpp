/*
 * shared_pictures.cpp - BMP files loaded once (shared_pictures.h).
 */
#include "conversation/shared_pictures.h"

#include <map>
#include <string>

namespace {

// A cache entry: the loaded bitmap plus the file's size and last-write time when it was loaded.
// Both must still match the file for the entry to be reused.
struct SharedPicture {
    HBITMAP bitmap;
    ULONGLONG size;     // the file's size when read
    FILETIME written;   // its time of last change then
};

std::map<std::wstring, SharedPicture> g_pictures; // by path as given

} // namespace

HBITMAP SharedPictureLoad(const wchar_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA file;
    // The file's attributes are read before the cache is looked at, so a path that can no longer
    // be queried gives NULL even when a bitmap for it is cached.
    if (path == NULL || !::GetFileAttributesExW(path, GetFileExInfoStandard, &file))
        return NULL;
    ULONGLONG size = ((ULONGLONG)file.nFileSizeHigh << 32) | file.nFileSizeLow;
    auto found = g_pictures.find(path);
    if (found != g_pictures.end() && found->second.size == size &&
        ::CompareFileTime(&found->second.written, &file.ftLastWriteTime) == 0)
        return found->second.bitmap;
    HBITMAP bitmap = (HBITMAP)::LoadImageW(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (bitmap == NULL)
        return NULL;
    // The new bitmap is loaded before the old one is deleted. A failed reload therefore leaves the
    // old entry untouched and returns NULL.
    if (found != g_pictures.end()) {
        ::DeleteObject(found->second.bitmap);
        found->second = SharedPicture{bitmap, size, file.ftLastWriteTime};
    } else {
        g_pictures[path] = SharedPicture{bitmap, size, file.ftLastWriteTime};
    }
    return bitmap;
}
