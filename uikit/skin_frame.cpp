/*
 * skin_frame.cpp - frame geometry and colours of skinned dialogs.
 */
#include "uikit/skin_frame.h"

HRGN SkinCreateWindowRegion(int width, int height, int cornerRows)
{
    // Row y from the top and from the bottom loses INSET[y] pixels at each end: at width 100 with
    // three rows, row 0 keeps x 3 to 96, row 1 2 to 97, row 2 1 to 98.
    static const int INSET[3] = {3, 2, 1};
    if (width <= 0 || height <= 0)
        return NULL;
    // Only the upper bound is clamped; zero or a negative count cuts nothing.
    if (cornerRows > 3)
        cornerRows = 3;
    HRGN region = ::CreateRectRgn(0, 0, width, height);
    // Stops cutting once region creation has failed, returning NULL.
    for (int y = 0; y < cornerRows && region != NULL; y++) {
        int rows[2] = {y, height - 1 - y};
        for (int row : rows) {
            HRGN left = ::CreateRectRgn(0, row, INSET[y], row + 1);
            HRGN right = ::CreateRectRgn(width - INSET[y], row, width, row + 1);
            ::CombineRgn(region, region, left, RGN_DIFF);
            ::CombineRgn(region, region, right, RGN_DIFF);
            ::DeleteObject(left);
            ::DeleteObject(right);
        }
    }
    return region;
}

LRESULT SkinHitTest(const RECT& w, POINT p, BOOL resizable, BOOL maximised, BOOL frameless, BOOL* onBorder)
{
    LRESULT hit = 0;
    // Sides and corners use a 4-pixel band; the plain bottom border takes 5 pixels.
    if (resizable && !maximised && !frameless) {
        BOOL nearTop = p.y >= w.top && p.y <= w.top + 4;
        BOOL nearBottom = p.y >= w.bottom - 4 && p.y <= w.bottom;
        if (p.x >= w.left && p.x <= w.left + 4)
            hit = nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        else if (p.x >= w.right - 4 && p.x <= w.right)
            hit = nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
        else if (nearTop)
            hit = HTTOP;
        else if (p.y >= w.bottom - 5 && p.y <= w.bottom)
            hit = HTBOTTOM;
    }
    if (onBorder != NULL)
        *onBorder = hit != 0;
    if (hit != 0)
        return hit;
    // A point off every border moves a framed window by its caption.
    return frameless ? HTNOWHERE : HTCAPTION;
}

CRect SkinResolveRect(const RECT& r, int clientWidth, int clientHeight)
{
    CRect resolved(r);
    // A left of -110 in a 720-wide client resolves to 610.
    if (resolved.left < 0)
        resolved.left += clientWidth;
    if (resolved.right < 0)
        resolved.right += clientWidth;
    if (resolved.top < 0)
        resolved.top += clientHeight;
    if (resolved.bottom < 0)
        resolved.bottom += clientHeight;
    return resolved;
}

int SkinColorMean(COLORREF c)
{
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

COLORREF SkinBorderColor(COLORREF skin)
{
    // Done in int so the subtraction cannot wrap: 55 becomes 5 and 30 becomes 0.
    int r = GetRValue(skin) - 50, g = GetGValue(skin) - 50, b = GetBValue(skin) - 50;
    return RGB(r < 0 ? 0 : r, g < 0 ? 0 : g, b < 0 ? 0 : b);
}

COLORREF SkinCaptionTextColor(COLORREF skin)
{
    return SkinColorMean(skin) > 149 ? (COLORREF)0x774907 : RGB(255, 255, 255);
}

COLORREF SkinElementTextColor(COLORREF skin, COLORREF dark, int threshold)
{
    return SkinColorMean(skin) > threshold ? dark : RGB(255, 255, 255);
}
