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

// The pixels of a 32-bit DIB section selected into a DC that draws at its
// origin without clipping: blends into it are done on the pixels directly,
// with the rounding of GDI's constant-alpha blend.
struct DirectPixels {
    BYTE* bits = NULL;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next (negative: bottom-up)

    explicit DirectPixels(HDC dc)
    {
        if (dc == NULL || ::GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY)
            return;
        HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
        DIBSECTION dib;
        if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBits == NULL ||
            dib.dsBm.bmBitsPixel != 32)
            return;
        if (dib.dsBmih.biCompression == BI_BITFIELDS &&
            (dib.dsBitfields[0] != 0xFF0000 || dib.dsBitfields[1] != 0xFF00 || dib.dsBitfields[2] != 0xFF))
            return;
        POINT viewport, window;
        ::GetViewportOrgEx(dc, &viewport);
        ::GetWindowOrgEx(dc, &window);
        if (viewport.x != 0 || viewport.y != 0 || window.x != 0 || window.y != 0 ||
            ::GetGraphicsMode(dc) != GM_COMPATIBLE || ::GetMapMode(dc) != MM_TEXT)
            return;
        HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
        int clipped = ::GetClipRgn(dc, clip);
        ::DeleteObject(clip);
        if (clipped != 0)
            return;
        ::GdiFlush();
        width = dib.dsBm.bmWidth;
        height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
        if (width <= 0 || height <= 0)
            return;
        int rowBytes = dib.dsBm.bmWidthBytes;
        // The header does not tell reliably whether row 0 comes first in
        // memory: change the first pixel in memory and see which row shows it.
        BYTE* first = (BYTE*)dib.dsBm.bmBits;
        COLORREF top = ::GetPixel(dc, 0, 0), bottom = ::GetPixel(dc, 0, height - 1);
        DWORD saved = *(DWORD*)first;
        *(DWORD*)first = saved ^ 0x00FFFFFF;
        BOOL topMoved = ::GetPixel(dc, 0, 0) != top, bottomMoved = ::GetPixel(dc, 0, height - 1) != bottom;
        *(DWORD*)first = saved;
        if (height == 1 || (topMoved && !bottomMoved)) {
            bits = first;
            stride = rowBytes;
        } else if (bottomMoved && !topMoved) {  // bottom-up: row 0 is the last in memory
            bits = first + (size_t)(height - 1) * rowBytes;
            stride = -rowBytes;
        }
    }
    bool Usable() const { return bits != NULL; }

    // Blends colour over the part of (x, y, w, h) inside the bitmap.
    void Blend(int x, int y, int w, int h, COLORREF colour, BYTE alpha) const
    {
        int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
        int right = x + w > width ? width : x + w, bottom = y + h > height ? height : y + h;
        if (left >= right || top >= bottom)
            return;
        // dst = (src * a + dst * (255 - a)) / 255, rounded; per channel in B, G, R order.
        const int a = alpha, rest = 255 - alpha;
        const int sb = GetBValue(colour) * a + 127, sg = GetGValue(colour) * a + 127, sr = GetRValue(colour) * a + 127;
        for (int row = top; row < bottom; row++) {
            BYTE* p = bits + (ptrdiff_t)row * stride + left * 4;
            for (int col = left; col < right; col++, p += 4) {
                p[0] = (BYTE)((sb + p[0] * rest) / 255);
                p[1] = (BYTE)((sg + p[1] * rest) / 255);
                p[2] = (BYTE)((sr + p[2] * rest) / 255);
            }
        }
    }
};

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
    int n = byColumns ? w : h;
    DirectPixels direct(whiteSource == NULL ? target : NULL);
    if (direct.Usable()) {
        for (int i = 0; i < (from == to ? 1 : n); i++) {
            BYTE alpha = (BYTE)(from == to ? from : from + (to - from) * i / n);
            if (from == to)
                direct.Blend(rect.left, rect.top, w, h, RGB(255, 255, 255), alpha);
            else if (byColumns)
                direct.Blend(rect.left + i, rect.top, 1, h, RGB(255, 255, 255), alpha);
            else
                direct.Blend(rect.left, rect.top + i, w, 1, RGB(255, 255, 255), alpha);
        }
        return;
    }
    if (from == to) {
        BlendLine(target, whiteSource, rect.left, rect.top, w, h, (BYTE)from);
        return;
    }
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
    DirectPixels direct(dc);
    if (direct.Usable()) {
        direct.Blend(rect.left, rect.top, w, h, colour, alpha);
        return;
    }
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
