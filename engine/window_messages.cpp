// How the engine reaches the main window: the window handle the main window
// publishes when it exists, and the one posting helper every engine module
// uses (dispatchers, room table, roster refresh).
#include "engine/window_messages.h"

std::atomic<HWND> g_mainWindowHandle(NULL);

BOOL PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = g_mainWindowHandle;
    if (!window) return FALSE;
    return PostMessageW(window, message, wParam, lParam);
}
