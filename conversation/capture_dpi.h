/*
 * capture_dpi.h - the screen capture in the screen's own pixels. The client
 * is not DPI aware: at 125 % or 150 % scaling Windows shows such a process a
 * smaller, scaled screen, and a capture made there comes out coarse or cut.
 * Where Windows has per-thread awareness (Windows 10 1607 and later) the
 * capture runs DPI aware: its window, the frozen picture and the annotations
 * are then all in physical pixels. Elsewhere it keeps to the monitor's
 * rectangle as the process sees it, so window, picture and annotations still
 * agree. Window-free; UI thread.
 */
#ifndef VANTRI_CONVERSATION_CAPTURE_DPI_H
#define VANTRI_CONVERSATION_CAPTURE_DPI_H

#include <windows.h>

// A rectangle in the pixels of one DPI mapped to another (96 is 100 %),
// each edge rounded to the nearest pixel. rect unchanged for a DPI <= 0.
RECT CaptureScaleRect(const RECT& rect, int fromDpi, int toDpi);

// The screen the capture freezes, in the pixels its window works in:
// monitor is the monitor's rectangle as a process that is not DPI aware sees
// it and dpi the monitor's; aware says that the capture runs DPI aware
// (physical pixels: the rectangle scaled from 96 to dpi), otherwise the
// rectangle as seen.
RECT CaptureScreenRect(const RECT& monitor, int dpi, BOOL aware);

// While it lives, the calling thread is per-monitor DPI aware where Windows
// has per-thread awareness (looked up at run time: SetThreadDpiAwarenessContext
// is missing before Windows 10 1607); windows made meanwhile stay aware for
// their life. The old awareness comes back at its end.
class CaptureDpiAwareness {
public:
    CaptureDpiAwareness();
    ~CaptureDpiAwareness();
    // TRUE when the thread was made DPI aware.
    BOOL Aware() const { return m_old != NULL; }

private:
    CaptureDpiAwareness(const CaptureDpiAwareness&) = delete;
    CaptureDpiAwareness& operator=(const CaptureDpiAwareness&) = delete;
    HANDLE m_old = NULL; // the thread's awareness context before, NULL when unchanged
};

// The DPI of a monitor from its size as a process that is not DPI aware sees
// it and its display mode's size in pixels (which Windows never scales): 96
// times the wider ratio, rounded; 96 when either size is empty.
int CaptureMonitorDpi(SIZE seen, SIZE mode);

// The primary monitor's rectangle as the calling thread sees it (physical
// pixels in a DPI-aware thread).
RECT CapturePrimaryMonitorRect();

// The primary display's mode size in pixels; an empty size when unknown.
SIZE CapturePrimaryModeSize();

#endif
