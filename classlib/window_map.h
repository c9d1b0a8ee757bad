/*
 * window_map.h - which object a window belongs to, kept in the process.
 * Every message a window of ours receives looks its object up; a window
 * property would cost a round trip to the window server on each message.
 * Internal to classlib; safe to call from any thread.
 */
#ifndef VANTRI_CLASSLIB_WINDOW_MAP_H
#define VANTRI_CLASSLIB_WINDOW_MAP_H

#include <windows.h>

class CWnd;

// The object attached to window, or NULL when it has none.
CWnd* WindowMapFind(HWND window);

// Attaches object to window. FALSE (nothing changes) when window or object
// is NULL or window already has an object.
BOOL WindowMapAdd(HWND window, CWnd* object);

// Detaches object from window; nothing happens when another object (or
// none) is attached to it.
void WindowMapRemove(HWND window, CWnd* object);

#endif
