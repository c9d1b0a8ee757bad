/*
 * picture_file.cpp - photo files as picture objects (see picture_file.h).
 */
#include "uikit/picture_file.h"

#include <olectl.h>
#include <string.h>

#include "uikit/en_bitmap.h"

// Only a buffer that starts with all eight of these bytes goes to GDI+.
static const BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

PictureReader PictureReaderOf(const void* bytes, size_t size)
{
    // A NULL buffer or one shorter than the signature goes to the OLE reader.
    if (bytes != NULL && size >= sizeof(kPngSignature) && memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0)
        return PICTURE_READER_GDIPLUS;
    return PICTURE_READER_OLE;
}

// A picture object that owns bitmap (deleted here when none can be made).
static IPicture* PictureOfBitmap(HBITMAP bitmap)
{
    if (bitmap == NULL)
        return NULL;
    PICTDESC description = {};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    IPicture* picture = NULL;
    // TRUE hands the bitmap to the picture object, which deletes it when destroyed; on failure
    // nothing owns it, so it is deleted here.
    if (FAILED(::OleCreatePictureIndirect(&description, IID_IPicture, TRUE, (void**)&picture)) || picture == NULL) {
        ::DeleteObject(bitmap);
        return NULL;
    }
    return picture;
}

IPicture* PictureFileLoad(LPCWSTR fileName, COLORREF background)
{
    IPicture* picture = NULL;
    // A NULL name becomes an empty path, so the open fails and NULL comes back.
    HANDLE file = ::CreateFileW(fileName != NULL ? fileName : L"", GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                0, NULL);
    HGLOBAL memory = NULL;
    IStream* stream = NULL;
    void* at = NULL;
    DWORD size = 0, read = 0;
    PictureReader reader = PICTURE_READER_OLE;
    // Nothing else is held yet, so this returns directly; done would close the invalid handle.
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    size = ::GetFileSize(file, NULL);
    if (size == INVALID_FILE_SIZE || size == 0)
        goto done;
    memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    at = memory != NULL ? ::GlobalLock(memory) : NULL;
    if (at == NULL)
        goto done;
    // A short read fails too, so a reader only ever sees the whole file.
    if (!::ReadFile(file, at, size, &read, NULL) || read != size) {
        ::GlobalUnlock(memory);
        goto done;
    }
    // The signature is read from the copy in memory; a PNG then goes to CEnBitmap::LoadPng by file
    // name, and the copy is freed at done.
    reader = PictureReaderOf(at, size);
    ::GlobalUnlock(memory);
    if (reader == PICTURE_READER_GDIPLUS) {
        picture = PictureOfBitmap(CEnBitmap::LoadPng(fileName, background));
        goto done;
    }
    // TRUE makes the stream free the memory on its release, which is why memory is cleared once
    // the stream exists.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream)))
        goto done;
    memory = NULL; // the stream owns it now
    if (FAILED(::OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&picture)))
        picture = NULL;
// Every path after the open ends here: the stream is released or the memory freed (never both),
// and the file is closed.
done:
    if (stream != NULL)
        stream->Release();
    if (memory != NULL)
        ::GlobalFree(memory);
    ::CloseHandle(file);
    return picture;
}

HRESULT PictureRenderScaled(IPicture* picture, HDC dc, int left, int top, int width, int height)
{
    if (picture == NULL)
        return E_POINTER;
    // They stay 0 if a getter fails.
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    // HALFTONE moves the brush origin; put it back for the caller's patterns.
    POINT brushOrigin = {0, 0};
    int oldMode = ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, &brushOrigin);
    // The source starts at hmHeight with a negative height because HIMETRIC runs upward, so the
    // whole picture lands upright in width x height.
    HRESULT hr = picture->Render(dc, left, top, width, height, 0, hmHeight, hmWidth, -hmHeight, NULL);
    ::SetBrushOrgEx(dc, brushOrigin.x, brushOrigin.y, NULL);
    // A zero means the mode could not be set, so there is no earlier mode to restore.
    if (oldMode != 0)
        ::SetStretchBltMode(dc, oldMode);
    return hr;
}
