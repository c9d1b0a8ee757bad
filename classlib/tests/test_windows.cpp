/*
 * test_windows.cpp - the pump helper of the class-library tests.
 */
#include "classlib/tests/test_windows.h"

namespace {

const UINT MARKER = WM_APP + 0x3F00;

class MarkerWindow : public CWnd {
public:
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
    MarkerWindow marker;
    CreateTestWindow(&marker, L"marker");
    marker.PostMessage(MARKER);
    while (!marker.seen && AfxPumpMessage()) {
    }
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
    int dx = (r.left + r.right) / 2 - (area.left + area.right) / 2;
    int dy = (r.top + r.bottom) / 2 - (area.top + area.bottom) / 2;
    if (dx < -8 || dx > 8 || dy < -8 || dy > 8)
        return ::testing::AssertionFailure() << "stands at " << r.left << "," << r.top << " (" << r.right - r.left
                                             << " x " << r.bottom - r.top << "), " << dx << "," << dy
                                             << " off the middle of " << area.left << "," << area.top << "-"
                                             << area.right << "," << area.bottom;
    return ::testing::AssertionSuccess();
}
