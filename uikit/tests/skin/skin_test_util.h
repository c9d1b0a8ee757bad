/*
 * skin_test_util.h - helpers of the skin engine's tests: a shown popup
 * dialog that records the messages the skin sends it, the skin folder made
 * known to the engine, pictures written into it, and mouse input at element
 * coordinates in the order the system delivers it (hit test first).
 */
#ifndef VANTRI_UIKIT_TESTS_SKIN_SKIN_TEST_UTIL_H
#define VANTRI_UIKIT_TESTS_SKIN_SKIN_TEST_UTIL_H

#include <functional>
#include <string>
#include <vector>

#include "uikit/skin_dlg.h"
#include "uikit/tests/controls/controls_test_util.h"

// A shown WS_POPUP window that records every message numbered 5000 or
// above (element ids, 32908, 32798, 5031) and runs onMessage for it.
class SkinTestDialog : public CWnd {
public:
    struct Sent {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Sent> sent;
    std::function<void(UINT)> onMessage;

    BOOL CreateShown(int x, int y, int width, int height);
    // How many times message was received (with the given parameters when
    // they are not -1).
    int Count(UINT message, WPARAM wParam = (WPARAM)-1, LPARAM lParam = (LPARAM)-1) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Gives the engine a client context whose skin folder is the one beside
// the test program (once).
void UseProgramSkinFolder();
// Writes a width x height BMP of one colour into the skin folder's
// "vt_test" folder; returns its name relative to the skin folder.
std::wstring WriteSkinBmp(const wchar_t* name, int width, int height, COLORREF colour);
// Writes bytes that are no picture under name in "vt_test"; returns the relative name.
std::wstring WriteSkinJunk(const wchar_t* name);
// Full path of a name relative to the skin folder.
std::wstring SkinFullPath(const std::wstring& relative);

// Mouse input at a client point of the skinned window, as the system sends
// it: the cursor is put there, WM_NCHITTEST decides whether a client or a
// frame move follows.
void MouseMoveTo(HWND hWnd, int x, int y);
// Button down and up at a client point (after a move there); the message
// kind follows the hit test as above.
void MouseDown(HWND hWnd, int x, int y);
void MouseUp(HWND hWnd, int x, int y);
void ClickAt(HWND hWnd, int x, int y);
// Repaints the whole window now.
void RepaintNow(HWND hWnd);

#endif
