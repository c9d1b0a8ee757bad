#include "uikit/white_wash.h"

namespace {

// A 1 x 1 pixel of one colour in a memory DC, stretched by AlphaBlend.
class SolidPixel {
public:
    SolidPixel(HDC like, COLORREF colour)
    {
        m_dc = ::CreateCompatibleDC(like);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = NULL;
        m_bitmap = ::CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        if (bits != NULL)
            *(DWORD*)bits = RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~SolidPixel()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    void Blend(HDC dc, int x, int y, int w, int h, BYTE alpha) const
    {
        if (w <= 0 || h <= 0)
            return;
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
        ::GdiAlphaBlend(dc, x, y, w, h, m_dc, 0, 0, 1, 1, blend);
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

}

BYTE WashAlpha(int percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    return (BYTE)(255 - 255 * percent / 100);
}

void WashWhite(HDC dc, const RECT& rect, int percentFrom, int percentTo, BOOL byColumns)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dc == NULL || w <= 0 || h <= 0)
        return;
    SolidPixel white(dc, RGB(255, 255, 255));
    int from = WashAlpha(percentFrom), to = WashAlpha(percentTo);
    if (from == to) {
        white.Blend(dc, rect.left, rect.top, w, h, (BYTE)from);
        return;
    }
    int n = byColumns ? w : h;
    for (int i = 0; i < n; i++) {
        BYTE alpha = (BYTE)(from + (to - from) * i / n);
        if (byColumns)
            white.Blend(dc, rect.left + i, rect.top, 1, h, alpha);
        else
            white.Blend(dc, rect.left, rect.top + i, w, 1, alpha);
    }
}

void BlendSolid(HDC dc, const RECT& rect, COLORREF colour, BYTE alpha)
{
    if (dc == NULL || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    SolidPixel pixel(dc, colour);
    pixel.Blend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, alpha);
}

void BlendWhiteRows(HDC dc, const RECT& rect, int alphaFrom, int alphaTo)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dc == NULL || w <= 0 || h <= 0)
        return;
    SolidPixel white(dc, RGB(255, 255, 255));
    for (int i = 0; i < h; i++)
        white.Blend(dc, rect.left, rect.top + i, w, 1, (BYTE)(alphaFrom + (alphaTo - alphaFrom) * i / h));
}
