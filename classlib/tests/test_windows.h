/*
 * test_windows.h - helpers of the class-library tests: a plain top-level
 * window class and a pump that handles everything posted so far.
 */
#ifndef VANTRI_CLASSLIB_TESTS_TEST_WINDOWS_H
#define VANTRI_CLASSLIB_TESTS_TEST_WINDOWS_H

#include <gtest/gtest.h>

#include "classlib/classlib.h"

// Creates wnd as a hidden top-level window of a plain class; FALSE on failure.
inline BOOL CreateTestWindow(CWnd* wnd, LPCWSTR title = L"classlib test", int width = 300, int height = 200)
{
    return wnd->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW),
                                                (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                         title, WS_POPUP, 50, 50, width, height, NULL, NULL);
}

// Posts a marker to a window of its own after everything posted so far and
// runs the layer's pump until the marker arrives: every earlier posted
// message has then been handled (posted messages keep their order).
void PumpPostedMessages();

// Whether window stands in the middle (within 8 pixels each way) of
// owner's window, or of the work area without an owner; says where it
// stands when it does not.
::testing::AssertionResult StandsInTheMiddle(HWND window, HWND owner = NULL);

// Whether an edit shows all of its one-line text: the text, in the edit's
// font, fits the edit's formatting rectangle from its first character on.
::testing::AssertionResult ShowsItsTextWhole(HWND edit);

#endif
