// The screen capture in the screen's own pixels (see capture_dpi.h).
#include "conversation/capture_dpi.h"

namespace {

// The awareness contexts, as Windows numbers them.
const HANDLE kPerMonitorAwareV2 = (HANDLE)(LONG_PTR)-4;
const HANDLE kPerMonitorAware = (HANDLE)(LONG_PTR)-3;

// The signature of SetThreadDpiAwarenessContext: it takes the new context and returns the thread's
// previous one, or NULL when it refuses the context.
typedef HANDLE(WINAPI* ThreadDpiSetter)(HANDLE context);

ThreadDpiSetter ThreadContextSetter()
{
    // The export is looked up at run time, so the program still loads where it is absent, and a
    // NULL result leaves the thread as it was; GetModuleHandleW takes no reference, so nothing
    // needs freeing.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != NULL ? (ThreadDpiSetter)(void*)GetProcAddress(user32, "SetThreadDpiAwarenessContext") : NULL;
}

// MulDiv multiplies and divides in 64 bits and rounds to the nearest, e.g. 1366 from 96 to 144
// gives 2049.
LONG Scale(LONG value, int fromDpi, int toDpi)
{
    return (LONG)MulDiv((int)value, toDpi, fromDpi);
}

} // namespace

RECT CaptureScaleRect(const RECT& rect, int fromDpi, int toDpi)
{
    if (fromDpi <= 0 || toDpi <= 0)
        return rect;
    RECT scaled = {Scale(rect.left, fromDpi, toDpi), Scale(rect.top, fromDpi, toDpi), Scale(rect.right, fromDpi, toDpi),
                   Scale(rect.bottom, fromDpi, toDpi)};
    return scaled;
}

RECT CaptureScreenRect(const RECT& monitor, int dpi, BOOL aware)
{
    // E.g. a monitor seen as {0,0,1280,720} at dpi 144 gives {0,0,1920,1080} when aware.
    return aware ? CaptureScaleRect(monitor, 96, dpi) : monitor;
}

CaptureDpiAwareness::CaptureDpiAwareness()
{
    ThreadDpiSetter set = ThreadContextSetter();
    if (set == NULL)
        return;
    // Version 2 also scales nothing behind the window's back; Windows 10
    // before 1703 knows only the first.
    m_old = set(kPerMonitorAwareV2);
    // A NULL result means the version 2 context was refused, so the first version is tried; if
    // both fail, m_old stays NULL, Aware() is FALSE and the destructor restores nothing.
    if (m_old == NULL)
        m_old = set(kPerMonitorAware);
}

CaptureDpiAwareness::~CaptureDpiAwareness()
{
    // The thread's awareness is put back only when the constructor changed it.
    ThreadDpiSetter set = m_old != NULL ? ThreadContextSetter() : NULL;
    if (set != NULL)
        set(m_old);
}

int CaptureMonitorDpi(SIZE seen, SIZE mode)
{
    if (seen.cx <= 0 || seen.cy <= 0 || mode.cx <= 0 || mode.cy <= 0)
        return 96;
    // E.g. seen 1280x720 with mode 1920x1080 gives 144 by both ratios; when they differ, the
    // larger wins.
    int byWidth = MulDiv(96, mode.cx, seen.cx);
    int byHeight = MulDiv(96, mode.cy, seen.cy);
    return byWidth > byHeight ? byWidth : byHeight;
}

SIZE CapturePrimaryModeSize()
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    SIZE size = {0, 0};
    // A NULL device name asks for the current display; on failure the size stays {0,0}, which
    // CaptureMonitorDpi turns into 96.
    if (EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &mode)) {
        size.cx = (LONG)mode.dmPelsWidth;
        size.cy = (LONG)mode.dmPelsHeight;
    }
    return size;
}

RECT CapturePrimaryMonitorRect()
{
    POINT origin = {0, 0};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // The origin always lies on the primary monitor; the system metrics are used only if the
    // monitor lookup fails.
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    if (monitor != NULL && GetMonitorInfoW(monitor, &info))
        return info.rcMonitor;
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen;
}
