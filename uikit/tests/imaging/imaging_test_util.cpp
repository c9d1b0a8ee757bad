/*
 * Helpers shared by the imaging tests. They find the pictures placed beside the test executable
 * and read files into movable global memory for the memory-based loaders. They also convert
 * between 0x00RRGGBB pixel vectors and GDI bitmaps through one top-down 32-bit header, and compute
 * plain reference results for shrinking and enlarging. A global gtest environment initialises OLE
 * before the first test and uninitialises it after the last.
 */
#include "uikit/tests/imaging/imaging_test_util.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// The program initialises OLE on its UI thread before any window; so do the tests.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::OleInitialize(NULL); }
    void TearDown() override { ::OleUninitialize(); }
};
// Registering at static initialisation hands the environment to gtest, which owns and runs it; the
// variable exists only to make that call happen.
const ::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// The negative height makes the DIB top-down, so index 0 of a pixel vector is the top-left pixel.
// Writing and reading both use this header, so the layout matches both ways.
BITMAPINFOHEADER Header32(int width, int height)
{
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    return h;
}

} // namespace

// Characters of 128 and above become '?', and a null pointer gives an empty string.
std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text != NULL && *text != 0; text++)
        out += *text < 128 ? (char)*text : '?';
    return out;
}

// Keeps the executable's path up to and including its last separator. With no separator, npos + 1
// wraps to 0, the directory is empty, and the name resolves against the current directory.
std::wstring ImagingData(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(NULL, exe, MAX_PATH);
    std::wstring dir(exe, n);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    return dir + L"imaging_data\\" + name;
}

// At least one byte is allocated so that an empty file still yields a valid handle, and ReadFile
// is skipped for it. A failed or short read frees the memory and returns NULL; *size is written
// only on success.
HGLOBAL ReadToGlobal(const std::wstring& path, DWORD* size)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    DWORD bytes = ::GetFileSize(file, NULL);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes > 0 ? bytes : 1);
    DWORD read = 0;
    void* at = ::GlobalLock(memory);
    BOOL ok = bytes == 0 || ::ReadFile(file, at, bytes, &read, NULL);
    ::GlobalUnlock(memory);
    ::CloseHandle(file);
    if (!ok || read != bytes) {
        ::GlobalFree(memory);
        return NULL;
    }
    *size = bytes;
    return memory;
}

// The bitmap matches the screen's format, and the pixels are copied in through the top-down
// header. pixels must hold width x height entries.
HBITMAP BitmapFromColours(const std::vector<DWORD>& pixels, int width, int height)
{
    BITMAPINFOHEADER h = Header32(width, height);
    HDC screen = ::GetDC(NULL);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::SetDIBits(screen, bitmap, 0, height, pixels.data(), (BITMAPINFO*)&h, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    return bitmap;
}

// A temporary memory DC holds the bitmap, and the previous object is selected back before the DC
// is deleted so the bitmap stays usable. GetPixel answers a COLORREF with red in the low byte,
// unlike the 0x00RRGGBB vectors.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC mem = ::CreateCompatibleDC(NULL);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    COLORREF c = ::GetPixel(mem, x, y);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return c;
}

// The size comes from GetObjectW, and the pixels are read back through the same top-down header.
// The high byte is masked so comparisons ignore whatever ends up there. On failure *width and
// *height are left unchanged.
std::vector<DWORD> ColoursOf(HBITMAP bitmap, int* width, int* height)
{
    BITMAP info = {};
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0)
        return {};
    *width = info.bmWidth;
    *height = info.bmHeight;
    std::vector<DWORD> pixels((size_t)info.bmWidth * info.bmHeight);
    BITMAPINFOHEADER h = Header32(info.bmWidth, info.bmHeight);
    HDC screen = ::GetDC(NULL);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), (BITMAPINFO*)&h, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// The same seed always gives the same pixels, each masked to 24 bits.
std::vector<DWORD> RandomColours(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<DWORD> out(count);
    for (DWORD& p : out)
        p = rng() & 0xFFFFFF;
    return out;
}

// c = 0 is the lowest byte, 1 the middle byte and 2 the third byte.
static int Channel(DWORD p, int c) { return (p >> (8 * c)) & 0xFF; }

// Output sizes truncate. With w = 4 and factor 0.5 (step 2), colEnd is {1, 3}, so each output
// pixel averages two source columns. With factor 2 (step 0.5), colEnd[0] and colEnd[1] are both 0,
// so output column 1 starts at 1, covers nothing and stays white.
std::vector<DWORD> ReferenceShrink(const std::vector<DWORD>& src, int w, int h, double factor, int* outW, int* outH)
{
    *outW = (int)(w * factor);
    *outH = (int)(h * factor);
    std::vector<DWORD> out((size_t)*outW * *outH, 0xFFFFFF);
    double step = 1.0 / factor;
    // Output pixel j covers the source pixels up to (j + 0.5) x step that
    // the pixel before it did not.
    std::vector<int> colEnd(*outW), rowEnd(*outH);
    for (int x = 0; x < *outW; x++)
        colEnd[x] = std::min(w - 1, (int)((x + 0.5) * step));
    for (int y = 0; y < *outH; y++)
        rowEnd[y] = std::min(h - 1, (int)((y + 0.5) * step));
    for (int y = 0; y < *outH; y++) {
        int y0 = y == 0 ? 0 : rowEnd[y - 1] + 1;
        for (int x = 0; x < *outW; x++) {
            int x0 = x == 0 ? 0 : colEnd[x - 1] + 1;
            long sum[3] = {0, 0, 0};
            long n = 0;
            for (int sy = y0; sy <= rowEnd[y]; sy++)
                for (int sx = x0; sx <= colEnd[x]; sx++, n++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += Channel(src[sy * w + sx], c);
            // An empty box keeps the white it was given.
            if (n == 0)
                continue;
            out[y * *outW + x] = (DWORD)(sum[0] / n) | (DWORD)(sum[1] / n) << 8 | (DWORD)(sum[2] / n) << 16;
        }
    }
    return out;
}

std::vector<DWORD> ReferenceEnlarge(const std::vector<DWORD>& src, int w, int h, double factor, int* outW, int* outH)
{
    *outW = (int)(w * factor);
    *outH = (int)(h * factor);
    std::vector<DWORD> out((size_t)*outW * *outH, 0);
    double step = 1.0 / factor;
    double sy = 0;
    for (int y = 0; y < *outH; y++, sy += step) {
        double sx = 0;
        for (int x = 0; x < *outW; x++, sx += step) {
            int ix = std::min((int)sx, w - 1), iy = std::min((int)sy, h - 1);
            double fx = sx - (int)sx, fy = sy - (int)sy;
            DWORD p = src[iy * w + ix];
            DWORD r = src[iy * w + std::min(ix + 1, w - 1)];
            DWORD b = src[std::min(iy + 1, h - 1) * w + ix];
            DWORD v = 0;
            for (int c = 0; c < 3; c++) {
                double horizontal = fx * Channel(r, c) + (1 - fx) * Channel(p, c);
                double vertical = (1 - fy) * Channel(p, c) + fy * Channel(b, c);
                v |= (DWORD)(int)((horizontal + vertical) * 0.5) << (8 * c);
            }
            out[y * *outW + x] = v;
        }
    }
    return out;
}
