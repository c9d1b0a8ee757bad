// Shared helpers of the smiley tests: where the DLL and the test pictures are,
// registering the control with regsvr32, an apartment for each test, a real
// Rich Edit 2.0 control in a shown top-level window, and a message pump.
#ifndef VT_SMILEY_TESTS_SUPPORT_H
#define VT_SMILEY_TESTS_SUPPORT_H

#include <windows.h>
#include <richedit.h>
#include <richole.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "smiley/blinkface.h"
#include "tests/support/wait.h"

// Folder of the test program (Blinkface.dll and fixtures\ are there), with a
// trailing backslash.
std::wstring TestFolder();
std::wstring BlinkfaceDllPath();
// A picture made at build time: anim4.gif (four 24 x 24 frames red, green,
// blue, yellow; delays 0, 5, 25, 10 hundredths), still.bmp (30 x 20 blue),
// still.png (16 x 32 green), corrupt.gif.
std::wstring FixturePath(const wchar_t* name);

// Runs "regsvr32 /s [/u] Blinkface.dll" and returns its exit code.
DWORD RunRegsvr32(bool unregister);
// Registers the control once per process.
void EnsureBlinkfaceRegistered();

// Pumps this thread's messages for ms (PumpUntil: tests/support/wait.h).
void PumpFor(DWORD ms);

// A BSTR that frees itself.
struct Bstr {
    BSTR value;
    explicit Bstr(const std::wstring& text) : value(SysAllocStringLen(text.c_str(), (UINT)text.size())) {}
    Bstr() : value(NULL) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

// A shown top-level window holding a Rich Edit 2.0 control; the parent records
// the smileys' draw notifications and may answer them (see notifyHook).
struct RichEditWindow {
    HWND frame;
    HWND edit;
    std::function<void(NMHDR*)> notifyHook;  // called for every WM_NOTIFY

    RichEditWindow(int x = 10, int y = 10);
    ~RichEditWindow();
    IRichEditOle* Ole() const;  // caller releases
    void SetText(const wchar_t* text);
    void Select(LONG from, LONG to);
};

// Test fixture: OLE initialised on the test thread, the control registered.
class SmileyComTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new control through COM, as the client makes it.
    IBlinkfaceCtrl* NewControl();
};

// The embedded object at index in the rich edit and its REOBJECT.
bool GetEmbedded(IRichEditOle* ole, LONG index, REOBJECT* reo);

// Colour of one pixel of a 32-bit top-down DIB (0x00RRGGBB).
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    DWORD* bits;
    int width, height;
    Canvas(int w, int h, COLORREF fill);
    ~Canvas();
    DWORD Pixel(int x, int y) const { return bits[y * width + x] & 0x00FFFFFF; }
};

#endif
