// A bitmap written as a BMP file (see capture_bitmap_file.h).
#include "conversation/capture_bitmap_file.h"

#include <stdlib.h>
#include <string.h>

// Examples: a 16-bit display gives 24, a 2-bit display gives 4, and a 32-bit display stays 32.
WORD BitmapFileBits(int displayBits) {
    if (displayBits <= 1) return 1;
    if (displayBits <= 4) return 4;
    if (displayBits <= 8) return 8;
    if (displayBits <= 24) return 24;
    return (WORD)displayBits;
}

namespace {

BOOL WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    // Success needs both the call to succeed and every byte to be written.
    return WriteFile(file, data, size, &written, NULL) && written == size;
}

} // namespace

BOOL WriteBitmapFile(HBITMAP bitmap, const wchar_t* path) {
    BOOL ok = FALSE;
    BITMAP info;
    BITMAPINFO* header = NULL;
    BYTE* pixels = NULL;
    HDC screen = NULL;
    HPALETTE oldPalette = NULL;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD tableSize, imageSize;
    WORD bits;
    BITMAPFILEHEADER fileHeader;

    // GetObjectW fills in the bitmap's width and height; it returns zero when the handle is not a
    // bitmap.
    if (bitmap == NULL || GetObjectW(bitmap, sizeof info, &info) == 0)
        goto done;
    {
        HDC display = CreateDCW(L"DISPLAY", NULL, NULL, NULL);
        if (display == NULL)
            goto done;
        // The display's depth is the number of colour planes times the bits per pixel on each
        // plane.
        bits = BitmapFileBits(GetDeviceCaps(display, PLANES) * GetDeviceCaps(display, BITSPIXEL));
        DeleteDC(display);
    }
    // A colour table is only needed at 8 bits or fewer. For example, 8 bits gives 256 entries of 4
    // bytes, which is 1024 bytes.
    tableSize = bits <= 8 ? (DWORD)(1u << bits) * sizeof(RGBQUAD) : 0;
    // Each row is padded to a multiple of 4 bytes. For example, width 10 at 24 bits is 240 bits,
    // (240 + 31) / 32 = 8 DWORDs, so 32 bytes per row.
    imageSize = (DWORD)info.bmHeight * ((((DWORD)bits * info.bmWidth + 31) / 32) * 4);
    // calloc zeroes the header fields that are not set below, along with the colour table.
    header = (BITMAPINFO*)calloc(1, sizeof(BITMAPINFOHEADER) + tableSize);
    // At least one byte is allocated, so a NULL result can only mean allocation failed, even for a
    // zero-sized image.
    pixels = (BYTE*)malloc(imageSize ? imageSize : 1);
    if (header == NULL || pixels == NULL)
        goto done;
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header->bmiHeader.biWidth = info.bmWidth;
    header->bmiHeader.biHeight = info.bmHeight;
    header->bmiHeader.biPlanes = 1;
    header->bmiHeader.biBitCount = bits;
    header->bmiHeader.biCompression = BI_RGB;

    screen = GetDC(NULL);
    if (screen == NULL)
        goto done;
    // With the default palette selected, GetDIBits builds the colour table from it. The old
    // palette is put back in the cleanup.
    oldPalette = SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    RealizePalette(screen);
    // A bitmap of zero height yields zero lines without that being an error.
    if (GetDIBits(screen, bitmap, 0, (UINT)info.bmHeight, pixels, header, DIB_RGB_COLORS) == 0 && info.bmHeight > 0)
        goto done;
    // GetDIBits may fill in the image size; the header written says what we computed.
    header->bmiHeader.biSizeImage = 0;

    memset(&fileHeader, 0, sizeof fileHeader);
    fileHeader.bfType = 0x4D42; // "BM"
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + tableSize;
    fileHeader.bfSize = fileHeader.bfOffBits + imageSize;
    file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                       NULL);
    if (file == INVALID_HANDLE_VALUE)
        goto done;
    ok = WriteAll(file, &fileHeader, sizeof fileHeader) &&
         WriteAll(file, header, sizeof(BITMAPINFOHEADER) + tableSize) && WriteAll(file, pixels, imageSize);

// Every path ends here, and each resource is released only if it was acquired.
done:
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (screen != NULL) {
        if (oldPalette != NULL) {
            SelectPalette(screen, oldPalette, FALSE);
            RealizePalette(screen);
        }
        ReleaseDC(NULL, screen);
    }
    free(pixels);
    free(header);
    return ok;
}
