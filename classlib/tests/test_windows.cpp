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
