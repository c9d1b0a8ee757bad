/*
 * The constructor makes a memory DC and bitmap and shifts the viewport. With rect left 10 and top
 * 20, the origin becomes (-10, -20), so drawing at (10, 20) lands at bitmap pixel (0, 0). The
 * destructor copies the bitmap back and restores the DC's previous bitmap.
 */
#include "uikit/skin_mem_dc.h"

CSkinMemDC::CSkinMemDC(CDC* target, const RECT& rect) : m_target(target), m_rect(rect)
{
    if (target == NULL || target->m_hDC == NULL)
        return;
    CreateCompatibleDC(target->m_hDC);
    // An empty rectangle leaves no bitmap, so the destructor copies nothing back.
    if (m_rect.Width() <= 0 || m_rect.Height() <= 0)
        return;
    if (m_bitmap.CreateCompatibleBitmap(target->m_hDC, m_rect.Width(), m_rect.Height()))
        m_oldBitmap = SelectObject(m_bitmap.m_hObject);
    // Callers draw at the rectangle's own coordinates.
    SetViewportOrg(-m_rect.left, -m_rect.top);
}

CSkinMemDC::~CSkinMemDC()
{
    if (m_hDC == NULL)
        return;
    if (m_bitmap.m_hObject != NULL) {
        // The origin is reset so that the source of the copy starts at bitmap pixel (0, 0).
        SetViewportOrg(0, 0);
        ::BitBlt(m_target->m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, 0, 0, SRCCOPY);
        SelectObject(m_oldBitmap);
    }
    DeleteDC();
}
