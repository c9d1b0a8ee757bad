/*
 * shell_test_util.h - helpers of the shell-control tests: a 32-bit drawing
 * surface whose pixels can be read back, screen shots of a screen rectangle
 * (written when VANTRI_SHOT_DIR names a folder), and real mouse input.
 */
#ifndef VANTRI_UIKIT_TESTS_SHELL_TEST_UTIL_H
#define VANTRI_UIKIT_TESTS_SHELL_TEST_UTIL_H

#include <windows.h>

#include <string>

#include "tests/support/screen_capture.h"

// A memory DC over a top-down 32-bit DIB section of width x height.
class PixelSurface {
public:
    PixelSurface(int width, int height, COLORREF fill = RGB(1, 2, 3));
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    HDC Dc() const { return m_dc; }
    // The colour at (x, y); CLR_INVALID outside.
    COLORREF Pixel(int x, int y) const;
    // The largest x in [left, right) of rows [top, bottom) whose colour is
    // not background; -1 when every pixel is background.
    int RightmostOther(int left, int top, int right, int bottom, COLORREF background) const;
    // Whether any pixel of the rectangle has exactly this colour.
    bool Contains(const RECT& rect, COLORREF colour) const;

private:
    int m_width, m_height;
    HDC m_dc = NULL;
    HBITMAP m_bitmap = NULL;
    HGDIOBJ m_old = NULL;
    DWORD* m_bits = NULL;
};

// Whether the screen already shows what the window holds in the client
// rectangle (Wine hands window contents to the X server a little later).
bool ScreenShowsWindow(HWND window, const RECT& clientRect);
// Moves the pointer to (x, y) and presses and releases the button there
// through the input queue (SendInput). A double click when twice.
void ClickAt(int x, int y, bool right = false, bool twice = false);
// Presses or releases the left button at the current pointer position.
void LeftButton(bool down);
// Moves the pointer through the input queue.
void MoveMouseTo(int x, int y);

#endif
