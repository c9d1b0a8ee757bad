// Screen and device-context copies through a 32-bit top-down DIB section.
#include "tests/support/screen_capture.h"

#include <stdio.h>
#include <stdlib.h>

CapturedPixels CaptureDc(HDC dc, const RECT& r)
{
    CapturedPixels shot;
    int width = r.right - r.left, height = r.bottom - r.top;
    // No DC, or a rectangle of zero or negative width or height, gives an empty capture with width
    // and height 0.
    if (dc == NULL || width <= 0 || height <= 0)
        return shot;
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so the pixels come out top row first as
    // CapturedPixels holds them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (memory != NULL && bitmap != NULL) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, dc, r.left, r.top, SRCCOPY)) {
            // Makes the blit finish before the DIB's bits are read directly.
            GdiFlush();
            shot.width = width;
            shot.height = height;
            shot.pixels.assign((const DWORD*)bits, (const DWORD*)bits + (size_t)width * height);
            // Clears the fourth byte of each 32-bit pixel, which holds no colour, leaving
            // 0x00RRGGBB.
            for (DWORD& p : shot.pixels)
                p &= 0xFFFFFF;
        }
        // Deselects the bitmap before it is deleted, as GDI does not delete a bitmap still
        // selected into a DC.
        SelectObject(memory, old);
    }
    if (bitmap != NULL)
        DeleteObject(bitmap);
    if (memory != NULL)
        DeleteDC(memory);
    return shot;
}

CapturedPixels CaptureScreen(const RECT& r)
{
    HDC screen = GetDC(NULL);
    CapturedPixels shot = CaptureDc(screen, r);
    ReleaseDC(NULL, screen);
    return shot;
}

CapturedPixels CaptureWindowArea(HWND window)
{
    RECT r = {};
    if (window == NULL || !GetWindowRect(window, &r))
        return CapturedPixels();
    return CaptureScreen(r);
}

bool WriteCapturedBmp(const CapturedPixels& shot, const std::wstring& path)
{
    if (shot.Empty())
        return false;
    // Each BMP row is padded to a multiple of 4 bytes: 5 pixels take 15 bytes and round up to 16.
    int row = (shot.width * 3 + 3) & ~3;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = shot.width;
    header.biHeight = shot.height; // bottom-up, as BMP files usually are
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = (DWORD)row * shot.height;
    BITMAPFILEHEADER file = {};
    // The two bytes "BM" in file order.
    file.bfType = 0x4D42;
    // The pixels follow the 14-byte file header and the 40-byte info header, at offset 54.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + header.biSizeImage;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == NULL)
        return false;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&header, sizeof(header), 1, f) == 1;
    std::vector<unsigned char> line((size_t)row, 0);
    // Starts with the bottom row, as the positive biHeight makes the file bottom-up.
    for (int y = shot.height - 1; ok && y >= 0; y--) {
        for (int x = 0; x < shot.width; x++) {
            DWORD p = shot.At(x, y);
            // Each pixel is stored blue, green, red, the byte order of a 24-bit BMP.
            line[(size_t)x * 3] = (unsigned char)(p & 0xFF);
            line[(size_t)x * 3 + 1] = (unsigned char)((p >> 8) & 0xFF);
            line[(size_t)x * 3 + 2] = (unsigned char)((p >> 16) & 0xFF);
        }
        ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    // The file is closed even after a failed write; a failed close also counts as failure.
    return fclose(f) == 0 && ok;
}

std::wstring SaveScreenShot(const RECT& r, const wchar_t* name)
{
    const wchar_t* folder = _wgetenv(L"VANTRI_SHOT_DIR");
    // With the variable unset or empty nothing is captured or written.
    if (folder == NULL || folder[0] == 0 || name == NULL)
        return std::wstring();
    CapturedPixels shot = CaptureScreen(r);
    std::wstring path = std::wstring(folder) + L"\\" + name + L".bmp";
    if (!WriteCapturedBmp(shot, path))
        return std::wstring();
    return path;
}
