/*
 * Drawing surfaces whose pixels tests read back, a check that the screen matches a window, and
 * pointer input sent through the system queue. PixelSurface owns a memory DC over a top-down
 * 32-bit DIB section: code draws through Dc(), then Pixel reads one point, and RightmostOther and
 * Contains scan rectangles built on Pixel. ScreenShowsWindow compares a window DC capture with a
 * screen capture of the same rectangle. The mouse helpers all go through SendMouse, and
 * MoveMouseTo also sets the cursor position directly.
 */
#include "uikit/tests/shell/shell_test_util.h"

#include "uikit/tests/controls/controls_test_util.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

PixelSurface::PixelSurface(int width, int height, COLORREF fill) : m_width(width), m_height(height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y starts at m_bits + y * width, which is
    // the layout Pixel reads.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_dc = ::CreateCompatibleDC(NULL);
    // m_bits points into the section's own memory and stays NULL when creation fails; Pixel then
    // answers CLR_INVALID.
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, (void**)&m_bits, NULL, 0);
    m_old = ::SelectObject(m_dc, m_bitmap);
    RECT all = {0, 0, width, height};
    // Every pixel starts in the fill colour, so any other colour read back was drawn there.
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(m_dc, &all, brush);
    ::DeleteObject(brush);
}

PixelSurface::~PixelSurface()
{
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
}

COLORREF PixelSurface::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_bits == NULL)
        return CLR_INVALID;
    ::GdiFlush();
    DWORD p = m_bits[y * m_width + x];
    // The DIB stores 0x00RRGGBB while RGB() puts red in the low byte, so the channels are
    // reordered: p = 0x00102030 gives RGB(0x10, 0x20, 0x30).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int PixelSurface::RightmostOther(int left, int top, int right, int bottom, COLORREF background) const
{
    // Columns are scanned from the right, so the first column holding a non-background pixel is
    // the rightmost one.
    for (int x = right - 1; x >= left; x--)
        for (int y = top; y < bottom; y++)
            if (Pixel(x, y) != background)
                return x;
    return -1;
}

bool PixelSurface::Contains(const RECT& rect, COLORREF colour) const
{
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            if (Pixel(x, y) == colour)
                return true;
    return false;
}

bool ScreenShowsWindow(HWND window, const RECT& r)
{
    HDC windowDc = ::GetDC(window);
    CapturedPixels own = CaptureDc(windowDc, r);
    ::ReleaseDC(window, windowDc);
    POINT from = {r.left, r.top}, to = {r.right, r.bottom};
    ::ClientToScreen(window, &from);
    ::ClientToScreen(window, &to);
    CapturedPixels screen = CaptureScreen(RECT{from.x, from.y, to.x, to.y});
    // An empty capture of the window counts as not shown, even when the screen capture is empty
    // too.
    return !own.Empty() && own.pixels == screen.pixels;
}

static void SendMouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute input wants 0..65535 across the primary screen; adding 65535 rounds up so the
        // point maps back to pixel x. On a 1920-wide screen x = 1200 gives 78708735 / 1920 =
        // 40994.
        input.mi.dx = (x * 65536 + 65535) / ::GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = (y * 65536 + 65535) / ::GetSystemMetrics(SM_CYSCREEN);
    }
    ::SendInput(1, &input, sizeof(input));
}

void MoveMouseTo(int x, int y)
{
    ::SetCursorPos(x, y);
    // SetCursorPos moves the cursor at once, and the queued move lets windows see it as real
    // pointer input.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}

void LeftButton(bool down)
{
    // No coordinates are given, so the button acts wherever the pointer is.
    SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

void ClickAt(int x, int y, bool right, bool twice)
{
    MoveMouseTo(x, y);
    // With twice, two down/up pairs go out back to back, which the system may take as a double
    // click.
    for (int i = 0; i < (twice ? 2 : 1); i++) {
        SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    }
}
