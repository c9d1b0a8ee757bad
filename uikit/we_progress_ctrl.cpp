/*
 * we_progress_ctrl.cpp - CWEProgressCtrl: the skin-coloured progress bar.
 */
#include "uikit/we_progress_ctrl.h"

#include "uikit/skin_colour.h"
#include "uikit/white_wash.h"

BEGIN_MESSAGE_MAP(CWEProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

int WEProgressFilledWidth(int width, int lower, int upper, int pos)
{
    // An empty range paints no fill and avoids dividing by zero. Example: width 200, range 0..100,
    // pos 25 gives 200 × 0.25 = 50 pixels.
    if (upper == lower)
        return 0;
    float f = (float)(pos - lower) / (float)(upper - lower);
    return (int)(width * f);
}

void CWEProgressCtrl::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    CProgressCtrl::SetRange(lower, upper);
    // Invalidate(FALSE), because background erasing is turned off and OnPaint covers every client
    // pixel itself.
    Invalidate(FALSE);
}

int CWEProgressCtrl::SetPos(int pos)
{
    m_nPos = pos;
    int old = CProgressCtrl::SetPos(pos);
    Invalidate(FALSE);
    return old;
}

void CWEProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC mem;
    CBitmap bitmap;
    // The frame is drawn off-screen and copied with one BitBlt; if either the DC or the bitmap
    // cannot be made, nothing is painted.
    if (!mem.CreateCompatibleDC(dc.m_hDC) || !bitmap.CreateCompatibleBitmap(dc.m_hDC, client.Width(), client.Height()))
        return;
    HBITMAP old = mem.SelectObject(&bitmap);
    CRect filled(0, 0, WEProgressFilledWidth(client.Width(), m_nLower, m_nUpper, m_nPos), client.Height());
    mem.FillSolidRect(&client, 0xFFFFFF);
    if (filled.Width() > 0) {
        mem.FillSolidRect(&filled, GetAppSkinColour());
        // The body gets an even 50% white wash, and the last column gets a row gradient from no
        // white at the top to 30% at the bottom.
        CRect body(filled.left, filled.top, filled.right - 1, filled.bottom);
        CRect last(filled.right - 1, filled.top, filled.right, filled.bottom);
        BlendWhiteGradient(body, mem.m_hDC, NULL, 50, 50);
        BlendWhiteGradient(last, mem.m_hDC, NULL, 100, 30);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), mem.m_hDC, 0, 0, SRCCOPY);
    // The old bitmap goes back in before mem and bitmap are destroyed.
    mem.SelectObject(old);
}

BOOL CWEProgressCtrl::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // TRUE skips erasing, since OnPaint fills the whole client area.
    return TRUE;
}

void CWEProgressCtrl::OnNcPaint()
{
    CRect frame;
    GetWindowRect(&frame);
    ScreenToClient(&frame);
    // The window rectangle in client coordinates, shifted one pixel, is framed through the window
    // DC.
    frame.OffsetRect(1, 1);
    CWindowDC dc(this);
    CBrush brush(WEPROGRESS_FRAME_COLOUR);
    dc.FrameRect(&frame, brush.m_hObject);
}
