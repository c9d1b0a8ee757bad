/*
 * bit_slider.cpp - CBitSlider: a bitmap-painted trackbar with a thumb window.
 */
#include "uikit/bit_slider.h"

BEGIN_MESSAGE_MAP(CBitSlider, CSliderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CBitSlider::~CBitSlider() { FreeStrips(); }

// Deletes only strips it owns. The comparison keeps one strip shared by both fields from being
// deleted twice. Both fields always end NULL and unowned, so a second call does nothing.
void CBitSlider::FreeStrips()
{
    if (m_bOwnsStrips) {
        delete m_pFirst;
        if (m_pSecond != m_pFirst)
            delete m_pSecond;
    }
    m_pFirst = m_pSecond = NULL;
    m_bOwnsStrips = FALSE;
}

void CBitSlider::CreateThumb()
{
    if (m_thumb.m_hWnd != NULL)
        return;
    // The thumb uses its own class with a black background brush, the same as CBitWnd::Create.
    LPCWSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW),
                                      (HBRUSH)::GetStockObject(BLACK_BRUSH));
    CRect empty(0, 0, 0, 0);
    if (!m_thumb.CWnd::Create(cls, L"", WS_CHILD | WS_VISIBLE, empty, this, 0))
        return;
    BitmapStrip* strip = new BitmapStrip(12, (UINT)BITSLIDER_THUMB_BITMAP, 6);
    // The thumb window owns this strip and frees it itself.
    m_thumb.SetStrip(strip, TRUE);
    // Sizes the thumb to one frame; GetBitThumbRect later reads the thumb's client size to place
    // it.
    m_thumb.SetWindowPos((HWND)NULL, 0, 0, strip->m_frameWidth, strip->m_frameHeight, SWP_NOMOVE | SWP_NOZORDER);
    // Forwarding sends the thumb's mouse messages on to the trackbar, which is how dragging the
    // thumb moves the slider.
    m_thumb.m_bForwardMouse = TRUE;
    if (m_tip.Create(this)) {
        m_tip.AddTool(this);
        m_tip.AddTool(&m_thumb);
        m_tip.SetDelayTime(TTDT_AUTOMATIC, 100);
    }
}

void CBitSlider::LoadSkin()
{
    // Freeing first lets LoadSkin run again without leaking the earlier strips.
    FreeStrips();
    m_pFirst = new BitmapStrip(0, (UINT)BITSLIDER_CHANNEL_BITMAP, 0);
    m_pSecond = new BitmapStrip(0, (UINT)BITSLIDER_CHANNEL_BITMAP, 0);
    m_bOwnsStrips = TRUE;
    if (!m_pFirst->IsEmpty())
        SetWindowPos((HWND)NULL, 0, 0, m_pFirst->m_width, m_pFirst->m_height, SWP_NOMOVE | SWP_NOZORDER);
}

// For example, a horizontal trackbar thumb rectangle from 40 to 50 with a 6-pixel thumb gives left
// = 40 + (10 - 6) / 2 = 42, so the result runs from 42 to 48, starting m_nThumbOffset down.
CRect CBitSlider::GetBitThumbRect() const
{
    CRect r;
    GetThumbRect(&r);
    CRect thumb;
    if (m_thumb.m_hWnd != NULL)
        m_thumb.GetClientRect(&thumb);
    int w = thumb.Width();
    int h = thumb.Height();
    if (GetStyle() & TBS_VERT) {
        int top = r.top + (r.Height() - h) / 2;
        return CRect(m_nThumbOffset, top, m_nThumbOffset + w, top + h);
    }
    int left = r.left + (r.Width() - w) / 2;
    return CRect(left, m_nThumbOffset, left + w, m_nThumbOffset + h);
}

BOOL CBitSlider::PreTranslateMessage(MSG* msg)
{
    if (m_tip.m_hWnd != NULL)
        m_tip.RelayEvent(msg);
    return CSliderCtrl::PreTranslateMessage(msg);
}

void CBitSlider::OnPaint()
{
    CPaintDC dc(this);
    // Returning after CPaintDC is built still validates the area, so a slider without its thumb or
    // strips does not get WM_PAINT again and again.
    if (m_thumb.m_hWnd == NULL || m_pFirst == NULL || m_pSecond == NULL || m_pFirst->IsEmpty() || m_pSecond->IsEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    CRect thumb = GetBitThumbRect();
    if (GetStyle() & TBS_VERT) {
        // Each strip is drawn from the same source offset as its destination, so the two parts
        // join as one picture at the thumb's edge. For example, with the client 100 wide and
        // thumb.right 48, the first strip fills 0 to 48 and the second fills 48 to 100 from source
        // x 48.
        m_pFirst->Draw(dc.m_hDC, 0, 0, client.Width(), thumb.bottom, 0, 0);
        if (client.bottom > thumb.bottom)
            m_pSecond->Draw(dc.m_hDC, 0, thumb.bottom, client.Width(), client.bottom - thumb.bottom, 0, thumb.bottom);
    } else {
        m_pFirst->Draw(dc.m_hDC, 0, 0, thumb.right, client.Height(), 0, 0);
        if (client.right > thumb.right)
            m_pSecond->Draw(dc.m_hDC, thumb.right, 0, client.right - thumb.right, client.Height(), thumb.right, 0);
    }
    // The thumb window follows the trackbar's own position each time the slider paints.
    m_thumb.MoveWindow(&thumb, TRUE);
}

BOOL CBitSlider::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Nothing is erased, since OnPaint covers the whole channel itself.
    return TRUE;
}

void CBitSlider::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    // The flag is shared by every CBitWnd and set by hover, not by a hit test on this thumb. When
    // it is set, the trackbar's default handling starts the drag.
    if (BitWndThumbHovered())
        Default();
    else
        SendMessage(TBM_SETPOS, TRUE, 0);
}

void CBitSlider::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    // Invalidating before Default repaints the channel for the position the drag ended at.
    Invalidate();
    Default();
}

BOOL CBitSlider::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)delta;
    (void)point;
    // Answering TRUE without calling Default swallows the wheel.
    return TRUE;
}

BOOL CBitSlider::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_hCursor != NULL) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CSliderCtrl::OnSetCursor(wnd, hitTest, message);
}
