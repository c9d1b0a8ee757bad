/*
 * bit_wnd.cpp - CBitWnd: a bitmap window with hover, pressed and toggled looks.
 */
#include "uikit/bit_wnd.h"

#include <atomic>

// Shared by every CBitWnd on any thread: set on hover, cleared on leave; CBitSlider reads it
// through BitWndThumbHovered.
static std::atomic<BOOL> g_thumbHovered{FALSE};

BOOL BitWndThumbHovered() { return g_thumbHovered; }

BEGIN_MESSAGE_MAP(CBitWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CBitWnd::~CBitWnd() { FreeStrip(); }

BOOL CBitWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    LPCWSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW),
                                      (HBRUSH)::GetStockObject(BLACK_BRUSH));
    return CWnd::Create(cls, L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Passing the current strip only changes who owns it, so the strip is not deleted under the
// caller.
void CBitWnd::SetStrip(BitmapStrip* strip, BOOL owns)
{
    if (strip == m_pStrip) {
        m_bOwnsStrip = owns;
        return;
    }
    FreeStrip();
    m_pStrip = strip;
    m_bOwnsStrip = owns;
}

void CBitWnd::FreeStrip()
{
    if (m_bOwnsStrip)
        delete m_pStrip;
    m_pStrip = NULL;
    m_bOwnsStrip = FALSE;
}

// The current frame is painted during erase; there is no WM_PAINT handler.
BOOL CBitWnd::OnEraseBkgnd(CDC* dc)
{
    if (m_pStrip != NULL)
        m_pStrip->DrawFrame(m_nFrame, dc->m_hDC);
    return TRUE;
}

// The point is mapped into the parent's client coordinates, as the parent's mouse handlers expect;
// nothing is sent unless forwarding is on.
void CBitWnd::ForwardToParent(UINT message, UINT flags, CPoint point)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!m_bForwardMouse || parent == NULL)
        return;
    ::MapWindowPoints(m_hWnd, parent, &point, 1);
    ::SendMessageW(parent, message, flags, MAKELPARAM(point.x, point.y));
}

void CBitWnd::OnMouseMove(UINT flags, CPoint point)
{
    // The parent goes first: a trackbar that gets the move asks for its own
    // leave message, which ends this window's tracking (one tracked window
    // per thread); tracking is asked for again after it.
    ForwardToParent(WM_MOUSEMOVE, flags, point);
    // Tracking is asked for again while forwarding, since the parent's own tracking ends ours.
    // Hover is asked for only while not hovered, so it fires once per entry.
    if (!m_bTracking || m_bForwardMouse) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | (m_bHovered ? 0u : (DWORD)TME_HOVER), m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&track);
    }
}

void CBitWnd::OnMouseHover(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    int frames = m_pStrip != NULL ? m_pStrip->m_count : 0;
    // A toggled window shows frame 2 whatever the strip holds. Otherwise frame 1 needs at least
    // two frames; a one-frame strip stays on 0.
    m_nFrame = m_bToggled ? 2 : (frames > 1 ? 1 : 0);
    m_bHovered = TRUE;
    g_thumbHovered = TRUE;
    Invalidate();
}

void CBitWnd::OnMouseLeave()
{
    int frames = m_pStrip != NULL ? m_pStrip->m_count : 0;
    // On leaving, a toggled window keeps frame 2 only when the strip has more than one frame.
    m_nFrame = (m_bToggled && frames > 1) ? 2 : 0;
    g_thumbHovered = FALSE;
    m_bHovered = FALSE;
    m_bTracking = FALSE;
    Invalidate();
}

void CBitWnd::OnLButtonDown(UINT flags, CPoint point)
{
    int frames = m_pStrip != NULL ? m_pStrip->m_count : 0;
    // The frame is chosen from the toggle state before it flips. A pressed look needs three or
    // more frames and an untoggled window.
    m_nFrame = (!m_bToggled && frames > 2) ? 2 : 0;
    if (m_bToggleMode)
        m_bToggled = !m_bToggled;
    Invalidate();
    // WM_COMMAND goes to the parent once per click, either here on press or on release, as
    // m_bNotifyOnPress chooses.
    if (m_bNotifyOnPress)
        ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, (WPARAM)GetDlgCtrlID(), (LPARAM)m_hWnd);
    ForwardToParent(WM_LBUTTONDOWN, flags, point);
}

void CBitWnd::OnLButtonUp(UINT flags, CPoint point)
{
    // A toggled window keeps the frame it was given on press.
    if (!m_bToggled) {
        int frames = m_pStrip != NULL ? m_pStrip->m_count : 0;
        m_nFrame = frames > 1 ? 1 : 0;
        Invalidate();
    }
    if (!m_bNotifyOnPress)
        ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, (WPARAM)GetDlgCtrlID(), (LPARAM)m_hWnd);
    ForwardToParent(WM_LBUTTONUP, flags, point);
}

BOOL CBitWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_hCursor != NULL) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CBitWnd::OnNcDestroy()
{
    // An owned strip is freed with the window; the destructor's FreeStrip then finds nothing left
    // to free.
    FreeStrip();
    CWnd::OnNcDestroy();
}
