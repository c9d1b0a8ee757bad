// Helpers of the shell's benchmark programs (mainwin, client): figures
// printed one a line as "name: value unit", the median of repeated runs, and
// waiting for the real client's top-level window to show.
#ifndef VANTRI_SHELL_BENCH_BENCH_FIGURES_H
#define VANTRI_SHELL_BENCH_BENCH_FIGURES_H

#include <windows.h>

#include <cstdio>

#include "tests/support/median.h"

// One figure line on stdout, flushed at once.
inline void Figure(const char* name, double value, const char* unit)
{
    printf("%s: %.1f %s\n", name, value, unit);
    fflush(stdout);
}

// A visible top-level window titled title, asked for every 2 ms (each look
// costs the Wine server a walk of the windows: more often would slow the
// client measured); NULL after milliseconds.
inline HWND WaitShown(const wchar_t* title, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        HWND window = FindWindowW(NULL, title);
        if (window != NULL && IsWindowVisible(window))
            return window;
        Sleep(2);
    }
    return NULL;
}

#endif
