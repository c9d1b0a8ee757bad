/*
 * window_fit.h - a window that widens to the right stays inside its
 * monitor's work area: the chat window's side area (files, history) grows
 * it, and at the screen's right edge the grown part would be out of reach.
 * WindowFitWidth is the plain arithmetic; WindowGrowWidth applies it to a
 * window. UI thread for the window function.
 */
#ifndef VANTRI_CONVERSATION_WINDOW_FIT_H
#define VANTRI_CONVERSATION_WINDOW_FIT_H

#include <windows.h>

// The rectangle of window after its width changes by delta pixels (its
// left edge kept, the right edge moving), moved but never shrunk to stay
// inside workArea horizontally: a window that grows past the work area's
// right edge moves left until it ends there, and a window left of the work
// area's left edge moves right to start there (so a window wider than the
// work area starts at its left edge). Top and bottom are kept. A window that
// narrows (delta <= 0) keeps its left edge.
RECT WindowFitWidth(const RECT& window, int delta, const RECT& workArea);

// Changes the width of the top-level window by delta pixels as
// WindowFitWidth places it in the work area of the monitor it is on (the
// nearest one). Neither activates it nor changes its z-order. A window that
// is no window is left alone.
void WindowGrowWidth(HWND window, int delta);

#endif
