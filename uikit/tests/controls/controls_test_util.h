/*
 * controls_test_util.h - helpers of the skinned-control tests: a shown parent
 * window that records the requests its children send, pixel reads from the
 * screen, waiting on a condition while the messages flow, and small image
 * files written for a test.
 */
#ifndef VANTRI_UIKIT_TESTS_CONTROLS_TEST_UTIL_H
#define VANTRI_UIKIT_TESTS_CONTROLS_TEST_UTIL_H

#include <functional>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "classlib/tests/test_windows.h"
#include "tests/support/wait.h"

// A shown top-level window that records scroll requests, the tab messages
// and what else it is sent.
class RecordingParent : public CWnd {
public:
    struct Request {
        UINT message;
        int code;
        int pos;
        HWND from;
    };
    std::vector<Request> scrolls;
    std::vector<std::pair<WPARAM, LPARAM>> hovers;  // 32798
    std::vector<std::pair<WPARAM, LPARAM>> selects; // WM_USER + 100
    // Called for each scroll request after it is recorded (may be empty).
    std::function<void(const Request&)> onScroll;

    BOOL CreateShown(int width, int height);
    int CountScrolls(int code) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// PumpUntil with the class library's message filter (PreTranslateMessage,
// so dialogs answer their keys) and a 10 s guard against a hang; the final
// done().
bool WaitFor(const std::function<bool()>& done);
// The colour at a client point of a window (read through the window's DC).
COLORREF ClientPixel(HWND hWnd, int x, int y);
// Writes a 24-bit BMP file of width x height with pixel(x, y) (y from the
// top) at each place; false when the file cannot be written.
bool WriteBmpFile(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& pixel);
// Writes a 24-bit BMP of width x height filled with colour, pixel (px, py)
// (when px >= 0) in colour2; returns its path in the temp folder.
std::wstring WriteSolidBmp(const wchar_t* name, int width, int height, COLORREF colour, int px = -1, int py = -1,
                           COLORREF colour2 = 0);
// Colour of white blended over dst with alpha (0..255), as AlphaBlend does it.
COLORREF BlendWhite(COLORREF dst, int alpha);
// Whether two colours differ by at most tolerance in every channel.
bool NearColour(COLORREF a, COLORREF b, int tolerance = 3);

#endif
