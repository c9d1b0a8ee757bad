/*
 * rtf_picture.cpp - the "\pict" group of a picture (see rtf_picture.h).
 */
#include "conversation/rtf_picture.h"

#include <objidl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/thread_error.h"

static const char kHexDigits[] = "0123456789abcdef";

char* RtfPictureGroup(const BYTE* pixels, int width, int height)
{
    if (pixels == NULL || width < 1 || height < 1)
        return NULL;
    long long pixelBytes = (long long)width * height * 4;
    long long dataBytes = (long long)sizeof(BITMAPINFOHEADER) + RTF_PICTURE_GAP + pixelBytes;
    char head[160];
    int headLength = snprintf(head, sizeof(head), "{\\pict\\dibitmap0\\picw%d\\pich%d\\picwgoal%lld\\pichgoal%lld ",
                              width, height, (long long)width * RTF_PICTURE_TWIPS_PER_PIXEL,
                              (long long)height * RTF_PICTURE_TWIPS_PER_PIXEL);
    long long total = headLength + dataBytes * 2 + 1; // the hex, "}"
    if (headLength <= 0 || total >= 0x7FFFFFFF)
        return NULL;
    char* group = (char*)malloc((size_t)total + 1);
    if (group == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = (DWORD)pixelBytes;
    char* out = group;
    memcpy(out, head, (size_t)headLength);
    out += headLength;
    static const BYTE gap[4] = {0, 0, 0, 0};
    const struct {
        const BYTE* bytes;
        long long length;
    } parts[] = {{(const BYTE*)&header, (long long)sizeof(header)}, {gap, RTF_PICTURE_GAP}, {pixels, pixelBytes}};
    for (const auto& part : parts)
        for (long long i = 0; i < part.length; i++) {
            *out++ = kHexDigits[part.bytes[i] >> 4];
            *out++ = kHexDigits[part.bytes[i] & 15];
        }
    *out++ = '}';
    *out = 0;
    return group;
}

char* RtfPictureOfBitmap(HBITMAP bitmap)
{
    BITMAP info = {};
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth < 1 || info.bmHeight < 1)
        return NULL;
    BITMAPINFO wanted = {};
    wanted.bmiHeader.biSize = sizeof(wanted.bmiHeader);
    wanted.bmiHeader.biWidth = info.bmWidth;
    wanted.bmiHeader.biHeight = info.bmHeight; // bottom-up
    wanted.bmiHeader.biPlanes = 1;
    wanted.bmiHeader.biBitCount = 32;
    wanted.bmiHeader.biCompression = BI_RGB;
    size_t bytes = (size_t)info.bmWidth * (size_t)info.bmHeight * 4;
    BYTE* pixels = (BYTE*)malloc(bytes);
    if (pixels == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* group = NULL;
    HDC screen = ::GetDC(NULL);
    int rows = screen != NULL ? ::GetDIBits(screen, bitmap, 0, (UINT)info.bmHeight, pixels, &wanted, DIB_RGB_COLORS)
                              : 0;
    if (screen != NULL)
        ::ReleaseDC(NULL, screen);
    if (rows == info.bmHeight) {
        // The fourth byte of each pixel is unused: the same in every copy.
        for (size_t i = 3; i < bytes; i += 4)
            pixels[i] = 0;
        group = RtfPictureGroup(pixels, info.bmWidth, info.bmHeight);
    }
    free(pixels);
    return group;
}

// The bitmap of a packed DIB (header, colour table, pixels); NULL when it
// cannot be made.
static HBITMAP BitmapOfDib(const BITMAPINFO* dib, SIZE_T size)
{
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    if (size < sizeof(BITMAPINFOHEADER) || h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size)
        return NULL;
    SIZE_T colours = h.biClrUsed != 0 ? h.biClrUsed : h.biBitCount <= 8 ? ((SIZE_T)1 << h.biBitCount) : 0;
    SIZE_T masks = h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
    SIZE_T offset = h.biSize + masks + colours * sizeof(RGBQUAD);
    if (offset >= size)
        return NULL;
    HDC screen = ::GetDC(NULL);
    if (screen == NULL)
        return NULL;
    HBITMAP bitmap = ::CreateDIBitmap(screen, &h, CBM_INIT, (const BYTE*)dib + offset, dib, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    return bitmap;
}

static IDataObject* DataOf(IUnknown* object)
{
    IDataObject* data = NULL;
    if (object == NULL || FAILED(object->QueryInterface(IID_IDataObject, (void**)&data)))
        return NULL;
    return data;
}

static FORMATETC BitmapFormat()
{
    FORMATETC format = {CF_BITMAP, NULL, DVASPECT_CONTENT, -1, TYMED_GDI};
    return format;
}

static FORMATETC DibFormat()
{
    FORMATETC format = {CF_DIB, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return format;
}

BOOL RtfPictureAvailable(IUnknown* object)
{
    IDataObject* data = DataOf(object);
    if (data == NULL)
        return FALSE;
    FORMATETC bitmap = BitmapFormat(), dib = DibFormat();
    BOOL offered = data->QueryGetData(&bitmap) == S_OK || data->QueryGetData(&dib) == S_OK;
    data->Release();
    return offered;
}

char* RtfPictureOfObject(IUnknown* object)
{
    IDataObject* data = DataOf(object);
    if (data == NULL)
        return NULL;
    char* group = NULL;
    FORMATETC format = BitmapFormat();
    STGMEDIUM medium = {};
    if (SUCCEEDED(data->GetData(&format, &medium))) {
        group = RtfPictureOfBitmap(medium.hBitmap);
        ::ReleaseStgMedium(&medium);
    }
    format = DibFormat();
    if (group == NULL && SUCCEEDED(data->GetData(&format, &medium))) {
        const BITMAPINFO* dib = (const BITMAPINFO*)::GlobalLock(medium.hGlobal);
        HBITMAP bitmap = dib != NULL ? BitmapOfDib(dib, ::GlobalSize(medium.hGlobal)) : NULL;
        if (dib != NULL)
            ::GlobalUnlock(medium.hGlobal);
        group = RtfPictureOfBitmap(bitmap);
        if (bitmap != NULL)
            ::DeleteObject(bitmap);
        ::ReleaseStgMedium(&medium);
    }
    data->Release();
    return group;
}
