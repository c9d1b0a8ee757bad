// Copies of what the screen (or a device context) shows, for tests that look
// at the pixels of a real window and for the pictures a test leaves behind
// in VANTRI_SHOT_DIR.
#ifndef VANTRI_TESTS_SUPPORT_SCREEN_CAPTURE_H
#define VANTRI_TESTS_SUPPORT_SCREEN_CAPTURE_H

#include <windows.h>

#include <string>
#include <vector>

// A rectangle of pixels, top row first, each 0x00RRGGBB.
struct CapturedPixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;

    bool Empty() const { return pixels.empty(); }
    // The pixel at (x, y) as 0x00RRGGBB; (x, y) must lie inside.
    DWORD At(int x, int y) const { return pixels[(size_t)y * width + x]; }
    // The same as a COLORREF (RGB()).
    COLORREF Colour(int x, int y) const
    {
        DWORD p = At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// Copies the pixels of r (in dc's coordinates) out of dc. Empty when r is
// empty or the copy could not be made.
CapturedPixels CaptureDc(HDC dc, const RECT& r);

// Copies the screen's pixels within r (screen coordinates).
CapturedPixels CaptureScreen(const RECT& r);

// Copies the screen's pixels where the window stands (its window rectangle).
CapturedPixels CaptureWindowArea(HWND window);

// Writes the pixels as a 24-bit BMP file. False when there is nothing to
// write or the file cannot be written.
bool WriteCapturedBmp(const CapturedPixels& shot, const std::wstring& path);

// When VANTRI_SHOT_DIR is set: copies the screen within r and writes it as
// "<VANTRI_SHOT_DIR>\<name>.bmp", returning the path. Returns the empty text
// (and writes nothing) without the variable, for an empty r, or on failure.
std::wstring SaveScreenShot(const RECT& r, const wchar_t* name);

#endif
