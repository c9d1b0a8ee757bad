/*
 * Helpers for the skinned-control tests: RecordingParent's window procedure logs scroll requests
 * and two other messages into vectors that a test then inspects. WaitFor pumps messages through
 * the class library's filter until a condition holds. The remaining helpers read window pixels,
 * write BMP files and compute expected colours for comparing rendered pixels.
 */
#include "uikit/tests/controls/controls_test_util.h"

#include <cstdlib>

BOOL RecordingParent::CreateShown(int width, int height)
{
    // A white background brush, followed by a synchronous paint, makes unpainted client pixels
    // read as white.
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                  L"controls test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width, height, NULL, NULL))
        return FALSE;
    UpdateWindow();
    return TRUE;
}

int RecordingParent::CountScrolls(int code) const
{
    int n = 0;
    // Each matching request adds 1, because a true comparison converts to 1.
    for (const Request& r : scrolls)
        n += r.code == code;
    return n;
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
        // HIWORD is sign-extended through short so that negative thumb positions stay negative;
        // lParam carries the sending scroll bar.
        Request r = {message, (int)LOWORD(wParam), (int)(short)HIWORD(wParam), (HWND)lParam};
        scrolls.push_back(r);
        if (onScroll)
            onScroll(r);
        // Scroll requests are recorded and then swallowed, without default handling.
        return 0;
    }
    if (message == 32798) {
        hovers.push_back({wParam, lParam});
        return 0;
    }
    if (message == WM_USER + 100) {
        selects.push_back({wParam, lParam});
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The pump skips dispatching any message that the class library's pre-translation consumed.
static bool ClassLibraryFilter(MSG* msg) { return AfxPreTranslateMessage(msg) != FALSE; }

bool WaitFor(const std::function<bool()>& done) { return PumpUntil(done, 10000, ClassLibraryFilter); }

COLORREF ClientPixel(HWND hWnd, int x, int y)
{
    // The window's own DC reads what was drawn into the window, whether or
    // not it has reached the X server yet.
    HDC dc = ::GetDC(hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(hWnd, dc);
    return c;
}

bool WriteBmpFile(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& pixel)
{
    // Rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    int row = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = row * height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<BYTE> pixels(info.biSizeImage);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // With a positive height the file stores rows bottom-up, so file row y takes image row
            // height - 1 - y.
            COLORREF c = pixel(x, height - 1 - y);
            // Each pixel is written as blue, green, red.
            BYTE* p = &pixels[y * row + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == NULL)
        return false;
    fwrite(&file, sizeof(file), 1, f);
    fwrite(&info, sizeof(info), 1, f);
    fwrite(pixels.data(), 1, pixels.size(), f);
    fclose(f);
    return true;
}

std::wstring WriteSolidBmp(const wchar_t* name, int width, int height, COLORREF colour, int px, int py,
                           COLORREF colour2)
{
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    // The default px of -1 matches no column, which leaves the whole image one colour.
    WriteBmpFile(path, width, height, [&](int x, int y) { return x == px && y == py ? colour2 : colour; });
    return path;
}

COLORREF BlendWhite(COLORREF dst, int alpha)
{
    // For each channel, white at alpha over d: alpha 128 over 0 gives 128 * 255 / 255 = 128.
    auto mix = [alpha](int d) { return (255 * alpha + d * (255 - alpha)) / 255; };
    return RGB(mix(GetRValue(dst)), mix(GetGValue(dst)), mix(GetBValue(dst)));
}

bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
           std::abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
           std::abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance;
}
