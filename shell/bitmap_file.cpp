// The shell's bitmap helpers.
#include "shell/bitmap_file.h"

// Without this step, a failed load would leave the previous picture in place instead of an empty
// object.
BOOL LoadBitmapFile(CBitmap& bitmap, const wchar_t* path)
{
    bitmap.DeleteObject();
    // LR_LOADFROMFILE reads path as a file name rather than a resource name. With LR_DEFAULTSIZE
    // and a requested size of 0 by 0, the picture keeps the file's own width and height.
    HBITMAP loaded = (HBITMAP)::LoadImageW(NULL, path != NULL ? path : L"", IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_DEFAULTSIZE);
    // The caller still gets FALSE after the message box and the posted quit, so it must not go on
    // to draw with the bitmap.
    if (loaded == NULL) {
        wchar_t text[256] = L"";
        ::LoadStringW(::GetModuleHandleW(NULL), 1, text, 256);
        ::MessageBoxW(NULL, text, L"", MB_OK);
        ::PostQuitMessage(0);
        return FALSE;
    }
    // Attach gives the handle to bitmap, whose next DeleteObject releases it.
    bitmap.Attach(loaded);
    return TRUE;
}

// Width and height of a bitmap; (0, 0) when it has none.
static SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    SIZE size = {0, 0};
    // GetObjectW returns 0 for a handle it cannot describe. The size then stays (0, 0), which
    // makes both drawing helpers return early.
    if (bitmap != NULL && ::GetObjectW(bitmap, sizeof(info), &info) != 0) {
        size.cx = info.bmWidth;
        size.cy = info.bmHeight;
    }
    return size;
}

void BlitBitmap(HDC dc, HBITMAP bitmap, int x, int y)
{
    SIZE size = BitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    HDC mem = ::CreateCompatibleDC(dc);
    if (mem == NULL)
        return;
    // The memory DC's previous object is put back before DeleteDC, so the bitmap is not left
    // selected into a deleted DC.
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

void TileBitmap(HBITMAP bitmap, HDC dc, int left, int top, int right, int bottom)
{
    SIZE size = BitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0 || left >= right || top >= bottom)
        return;
    HDC mem = ::CreateCompatibleDC(dc);
    if (mem == NULL)
        return;
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    // Steps by whole tiles from (left, top). A 40-wide tile over left 0 and right 100 is drawn at
    // x 0, 40 and 80, and the last copy reaches x 120.
    for (int y = top; y < bottom; y += size.cy)
        for (int x = left; x < right; x += size.cx)
            ::BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}
