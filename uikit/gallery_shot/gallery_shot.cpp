/*
 * These helpers serve programs that picture windows. GalleryPump runs this thread's message loop
 * for a while so the pictured windows can paint. GallerySaveScreen copies a screen rectangle
 * through a 24-bit DIB section and writes it as a BMP: file header, info header, then the pixel
 * rows. The pump is what lets windows finish drawing before a save copies the screen.
 */
#include "uikit/gallery_shot/gallery_shot.h"

#include <cstdio>

void GalleryPump(DWORD ms)
{
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
        MSG msg;
        while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

bool GallerySaveScreen(const RECT& rect, const std::wstring& path)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    HDC screen = ::GetDC(NULL);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // A positive height makes a bottom-up DIB, which is the row order BMP files store.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = NULL;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    // Rows are padded to 4 bytes: w = 101 gives 303 bytes, rounded up to 304. Both the file size
    // and the pixel write use this stride.
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(file) + sizeof(BITMAPINFOHEADER) + stride * h), 0, 0,
                             (DWORD)(sizeof(file) + sizeof(BITMAPINFOHEADER))};
    FILE* out = _wfopen(path.c_str(), L"wb");
    bool saved = out != NULL;
    if (saved) {
        fwrite(&file, sizeof(file), 1, out);
        fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, out);
        fwrite(bits, 1, (size_t)stride * h, out);
        fclose(out);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(NULL, screen);
    return saved;
}
