/*
 * skin_picture_cache.cpp - one decoded copy per skin picture file.
 */
#include "uikit/skin_picture_cache.h"

#include <string.h>

#include <map>
#include <string>

#include "foundation/threads.h"

namespace {

// One cache entry: the file's size and last write time when it was decoded, and the decoded
// picture.
struct DecodedPicture {
    ULONGLONG size = 0;
    FILETIME written = {};
    CImage image;
};

// The map is built on first use. It owns its entries through raw pointers, which are deleted only
// on replacement or clear.
std::map<std::wstring, DecodedPicture*>& Pictures()
{
    static std::map<std::wstring, DecodedPicture*> pictures;
    return pictures;
}

// Counts every decode attempt, including ones that fail. Both this counter and the map are changed
// only while g_lock is held.
int g_decodes = 0;
SysOnceLock g_lock = SYS_ONCE_LOCK_INIT;

// Joins the file size's high and low halves into 64 bits.
BOOL FileStamp(const wchar_t* path, ULONGLONG* size, FILETIME* written)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    *size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    *written = data.ftLastWriteTime;
    return TRUE;
}

BOOL CopyPicture(CImage& to, const CImage& from)
{
    // The copy gets the source's width, height and alpha flag; a source without pixel bits gives a
    // failure.
    if (from.IsNull() || from.GetBits() == NULL || !to.Create(from.GetWidth(), from.GetHeight(), from.HasAlpha()))
        return FALSE;
    // The pixels are copied as one block of pitch times height bytes.
    memcpy(to.GetBits(), from.GetBits(), (size_t)from.GetPitch() * from.GetHeight());
    return TRUE;
}

} // namespace

static HRESULT LoadLocked(CImage& image, const wchar_t* path, ULONGLONG size, const FILETIME& written)
{
    std::map<std::wstring, DecodedPicture*>& pictures = Pictures();
    auto found = pictures.find(path);
    if (found != pictures.end()) {
        DecodedPicture* known = found->second;
        // A matching size and write time means the stored decode is still valid. Otherwise the
        // stale entry is deleted and the file is decoded afresh.
        if (known->size == size && ::CompareFileTime(&known->written, &written) == 0)
            return CopyPicture(image, known->image) ? S_OK : E_FAIL;
        delete known;
        pictures.erase(found);
    }
    DecodedPicture* decoded = new DecodedPicture;
    g_decodes++;
    // A failed decode is not stored, and any stale entry for the path is already gone.
    if (decoded->image.Load(path) != S_OK) {
        delete decoded;
        return E_FAIL;
    }
    decoded->size = size;
    decoded->written = written;
    // Entries are keyed by the path exactly as given, so two spellings of one file are decoded
    // separately.
    pictures[path] = decoded;
    return CopyPicture(image, decoded->image) ? S_OK : E_FAIL;
}

HRESULT SkinPictureLoad(CImage& image, const wchar_t* path)
{
    // The image is emptied first, so every failure path leaves it empty.
    image.Destroy();
    ULONGLONG size = 0;
    FILETIME written = {};
    // The file stamp is read before the lock is taken; only the map lookup and decode run under
    // it.
    if (path == NULL || !FileStamp(path, &size, &written))
        return E_FAIL;
    SysOnceLockEnter(&g_lock);
    HRESULT result = LoadLocked(image, path, size, written);
    SysOnceLockLeave(&g_lock);
    return result;
}

void SkinPictureCacheClear(void)
{
    SysOnceLockEnter(&g_lock);
    std::map<std::wstring, DecodedPicture*>& pictures = Pictures();
    for (auto& entry : pictures)
        delete entry.second;
    pictures.clear();
    SysOnceLockLeave(&g_lock);
}

int SkinPictureDecodeCount(void)
{
    return g_decodes;
}
