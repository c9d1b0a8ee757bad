// Widening a window inside its monitor's work area (window_fit.h).
#include "conversation/window_fit.h"

RECT WindowFitWidth(const RECT& window, int delta, const RECT& workArea)
{
    int width = window.right - window.left + delta;
    // Narrowing past zero gives width 0: 100 wide with delta -150 becomes 0.
    if (width < 0)
        width = 0;
    RECT fitted = {window.left, window.top, window.left + width, window.bottom};
    if (delta <= 0)
        return fitted;
    int left = window.left;
    // Growing: left 1500, width 400 + 200 = 600, work right 1920; 2100 exceeds 1920, so left
    // becomes 1320. The left-edge check runs after this one, so a window wider than the work area
    // ends at its left edge.
    if (left + width > workArea.right)
        left = workArea.right - width;
    if (left < workArea.left)
        left = workArea.left;
    fitted.left = left;
    fitted.right = left + width;
    return fitted;
}

void WindowGrowWidth(HWND window, int delta)
{
    RECT now;
    if (!::GetWindowRect(window, &now))
        return;
    MONITORINFO monitor = {sizeof monitor};
    RECT work;
    // When the monitor cannot be queried, the work area from SystemParametersInfo is used instead.
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT fitted = WindowFitWidth(now, delta, work);
    ::SetWindowPos(window, NULL, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}
