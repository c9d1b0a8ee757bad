/*
 * white_wash.cpp - white washes and constant-alpha blends. A colour is a
 * 1 x 1 bitmap that AlphaBlend stretches over the target; white and black,
 * which every paint uses, stay made for the thread's life.
 */
#include "uikit/white_wash.h"

namespace {

// A 1 x 1 pixel of one colour in a memory DC, stretched by AlphaBlend.
class SolidPixel {
public:
    explicit SolidPixel(COLORREF colour)
    {
        m_dc = ::CreateCompatibleDC(NULL);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = 1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = NULL;
        m_bitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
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
    SolidPixel(const SolidPixel&) = delete;
    SolidPixel& operator=(const SolidPixel&) = delete;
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

const SolidPixel& ThreadWhite()
{
    static thread_local SolidPixel white(RGB(255, 255, 255));
    return white;
}

const SolidPixel& ThreadBlack()
{
    static thread_local SolidPixel black(RGB(0, 0, 0));
    return black;
}

// Blends one line (w x h at x, y) of the wash with alpha.
void BlendLine(HDC target, HDC source, int x, int y, int w, int h, BYTE alpha)
{
    if (source == NULL) {
        ThreadWhite().Blend(target, x, y, w, h, alpha);
        return;
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    ::GdiAlphaBlend(target, x, y, w, h, source, x, y, w, h, blend);
}

}

BYTE WashAlpha(int percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    return (BYTE)(255 - 255 * percent / 100);
}

void BlendWhiteGradient(const RECT& rect, HDC target, HDC whiteSource, int percentFrom, int percentTo, BOOL byColumns)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (target == NULL || w <= 0 || h <= 0)
        return;
    int from = WashAlpha(percentFrom), to = WashAlpha(percentTo);
    if (from == to) {
        BlendLine(target, whiteSource, rect.left, rect.top, w, h, (BYTE)from);
        return;
    }
    int n = byColumns ? w : h;
    for (int i = 0; i < n; i++) {
        BYTE alpha = (BYTE)(from + (to - from) * i / n);
        if (byColumns)
            BlendLine(target, whiteSource, rect.left + i, rect.top, 1, h, alpha);
        else
            BlendLine(target, whiteSource, rect.left, rect.top + i, w, 1, alpha);
    }
}

void BlendSolid(HDC dc, const RECT& rect, COLORREF colour, BYTE alpha)
{
    if (dc == NULL || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (colour == RGB(255, 255, 255)) {
        ThreadWhite().Blend(dc, rect.left, rect.top, w, h, alpha);
    } else if (colour == RGB(0, 0, 0)) {
        ThreadBlack().Blend(dc, rect.left, rect.top, w, h, alpha);
    } else {
        SolidPixel pixel(colour);
        pixel.Blend(dc, rect.left, rect.top, w, h, alpha);
    }
}

void BlendWhiteRows(HDC dc, const RECT& rect, int alphaFrom, int alphaTo)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dc == NULL || w <= 0 || h <= 0)
        return;
    for (int i = 0; i < h; i++)
        ThreadWhite().Blend(dc, rect.left, rect.top + i, w, 1, (BYTE)(alphaFrom + (alphaTo - alphaFrom) * i / h));
}
