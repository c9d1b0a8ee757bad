/*
 * test_windows.cpp - the pump helper of the class-library tests.
 */
#include "classlib/tests/test_windows.h"

namespace {

// A message number in the WM_APP range. Only MarkerWindow handles it, and PumpPostedMessages waits
// for it.
const UINT MARKER = WM_APP + 0x3F00;

class MarkerWindow : public CWnd {
public:
    // Set by OnMarker. It ends the pump loop in PumpPostedMessages.
    bool seen = false;

protected:
    LRESULT OnMarker(WPARAM, LPARAM)
    {
        seen = true;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MarkerWindow, CWnd)
    ON_MESSAGE(MARKER, OnMarker)
END_MESSAGE_MAP()

} // namespace

void PumpPostedMessages()
{
    // A new marker window is made for each call, so a marker from an earlier pump can never end
    // this one.
    MarkerWindow marker;
    CreateTestWindow(&marker, L"marker");
    marker.PostMessage(MARKER);
    // The loop also stops when AfxPumpMessage returns FALSE, so the wait can end without the
    // marker arriving.
    while (!marker.seen && AfxPumpMessage()) {
    }
    // The marker window is destroyed on every call, because its object is local to this function.
    marker.DestroyWindow();
}

::testing::AssertionResult StandsInTheMiddle(HWND window, HWND owner)
{
    RECT r, area;
    if (!::GetWindowRect(window, &r))
        return ::testing::AssertionFailure() << "no window";
    if (owner != NULL)
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Compares centres, not corners. A 400-wide window at left 150 and a 300-wide area at left 200
    // both have centre x 350, so dx is 0.
    int dx = (r.left + r.right) / 2 - (area.left + area.right) / 2;
    int dy = (r.top + r.bottom) / 2 - (area.top + area.bottom) / 2;
    // Allows 8 pixels of drift in each direction before the window counts as off the middle.
    if (dx < -8 || dx > 8 || dy < -8 || dy > 8)
        return ::testing::AssertionFailure() << "stands at " << r.left << "," << r.top << " (" << r.right - r.left
                                             << " x " << r.bottom - r.top << "), " << dx << "," << dy
                                             << " off the middle of " << area.left << "," << area.top << "-"
                                             << area.right << "," << area.bottom;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsItsTextWhole(HWND edit)
{
    wchar_t text[64] = L"";
    // Only the first 63 characters are read and measured.
    int length = ::GetWindowTextW(edit, text, 64);
    RECT format = {};
    ::SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&format);
    HDC dc = ::GetDC(edit);
    // The text is measured in the edit's own font, and the DC's old font is put back before the DC
    // is released.
    HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageW(edit, WM_GETFONT, 0, 0));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(edit, dc);
    LRESULT first = ::SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
    // EM_POSFROMCHAR packs x into the low word. The cast to short keeps it negative when the first
    // character has scrolled off to the left.
    int x = (short)LOWORD(first);
    // Fails when the text is wider than the formatting rectangle, or when its first character
    // starts left of that rectangle.
    if (size.cx <= format.right - format.left && x >= format.left)
        return ::testing::AssertionSuccess();
    char shown[64] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, shown, sizeof shown, NULL, NULL);
    return ::testing::AssertionFailure() << "\"" << shown << "\" is " << size.cx << " px wide, its first character at "
                                         << x << "; the box's text room " << format.left << ".." << format.right;
}
