/*
 * image.cpp - CImage: GDI+ decoding into a DIB section, and drawing.
 */
#include "classlib/image.h"

#include "classlib/gdi.h"

#include <objidl.h>
#include <gdiplus.h>
#include <string.h>

// State shared by ClassLibStartGdiplus and its one-time callback. g_gdiplusRunning is written only
// inside StartGdiplusOnce.
static INIT_ONCE g_gdiplusOnce = INIT_ONCE_STATIC_INIT;
static BOOL g_gdiplusRunning = FALSE;

// Runs at most once per process. It records whether startup returned Ok and always reports the
// init as done, so a failed start is never retried and later calls keep answering FALSE. The token
// is not kept, so GDI+ is never shut down here.
static BOOL CALLBACK StartGdiplusOnce(PINIT_ONCE, PVOID, PVOID*)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    g_gdiplusRunning = Gdiplus::GdiplusStartup(&token, &input, NULL) == Gdiplus::Ok;
    return TRUE; // GDI+ stays up for the rest of the process
}

// Each caller waits on the same once-flag, so the flag is read only after the callback has
// finished.
BOOL ClassLibStartGdiplus()
{
    ::InitOnceExecuteOnce(&g_gdiplusOnce, StartGdiplusOnce, NULL, NULL);
    return g_gdiplusRunning;
}

BOOL CImage::Create(int width, int height, BOOL withAlpha)
{
    // Any held bitmap and cached DC are dropped first, so a failed Create leaves the image empty.
    Destroy();
    m_hBitmap = CreateDib32(width, height, &m_bits);
    if (m_hBitmap == NULL) {
        // Clears any pointer CreateDib32 may have written before failing.
        m_bits = NULL;
        return FALSE;
    }
    m_width = width;
    m_height = height;
    // withAlpha only chooses the blending path in Draw and AlphaBlend; it does not change the
    // pixels.
    m_hasAlpha = withAlpha;
    return TRUE;
}

HRESULT CImage::Load(LPCWSTR path)
{
    // Destroy runs first, so each failure below returns with the image empty.
    Destroy();
    if (path == NULL || !ClassLibStartGdiplus())
        return E_FAIL;
    Gdiplus::GpBitmap* source = NULL;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path, &source) != Gdiplus::Ok || source == NULL)
        return E_FAIL;
    HRESULT result = E_FAIL;
    UINT width = 0, height = 0;
    // These results are not checked; a size left at 0 is caught by the zero test below, which
    // jumps to the cleanup that disposes source.
    Gdiplus::DllExports::GdipGetImageWidth(source, &width);
    Gdiplus::DllExports::GdipGetImageHeight(source, &height);
    Gdiplus::Rect all(0, 0, (INT)width, (INT)height);
    Gdiplus::BitmapData data = {};
    // Create gets withAlpha FALSE; the row scan below raises m_hasAlpha only if some pixel is not
    // opaque.
    if (width == 0 || height == 0 || !Create((int)width, (int)height))
        goto done;
    // Locking as 32bpp PARGB makes GDI+ hand over premultiplied BGRA, the layout GdiAlphaBlend
    // with AC_SRC_ALPHA draws. A failed lock drops the new DIB.
    if (Gdiplus::DllExports::GdipBitmapLockBits(source, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB,
                                                &data) != Gdiplus::Ok) {
        Destroy();
        goto done;
    }
    for (UINT row = 0; row < height; row++) {
        // Each source row is addressed through Stride, which may be padded or negative, rather
        // than treating the rows as one block.
        const BYTE* from = (const BYTE*)data.Scan0 + (INT_PTR)row * data.Stride;
        BYTE* to = (BYTE*)m_bits + (size_t)row * GetPitch();
        memcpy(to, from, (size_t)width * 4);
        // Reads byte 3 (alpha) of each pixel only until one below 255 is found; after that
        // !m_hasAlpha ends the check for every later row.
        for (UINT x = 0; x < width && !m_hasAlpha; x++) {
            if (to[x * 4 + 3] != 255)
                m_hasAlpha = TRUE;
        }
    }
    // The source is unlocked only on this path, since the failure branch above never held the
    // lock.
    Gdiplus::DllExports::GdipBitmapUnlockBits(source, &data);
    result = S_OK;
done:
    // Reached on every path once source exists, so the GDI+ bitmap is always disposed.
    Gdiplus::DllExports::GdipDisposeImage(source);
    return result;
}

void CImage::Attach(HBITMAP bitmap)
{
    Destroy();
    BITMAP info = {};
    // A handle that GetObjectW cannot describe is not taken, and the image stays empty.
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0)
        return;
    m_hBitmap = bitmap;
    m_width = info.bmWidth;
    // A negative bmHeight marks a top-down bitmap. The stored height is always positive.
    m_height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // With no bits pointer, GetPixel answers CLR_INVALID, and with m_hasAlpha FALSE, Draw uses the
    // opaque paths.
    m_bits = NULL;
    m_hasAlpha = FALSE;
}

HBITMAP CImage::Detach()
{
    // The cached DC is released first, so the returned bitmap is no longer selected into a DC of
    // this object.
    ReleaseDC();
    HBITMAP bitmap = m_hBitmap;
    m_hBitmap = NULL;
    m_bits = NULL;
    m_width = m_height = 0;
    m_hasAlpha = FALSE;
    return bitmap;
}

// Detach resets the state and Destroy then deletes the handle. m_transparent survives both.
void CImage::Destroy()
{
    HBITMAP bitmap = Detach();
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
}

COLORREF CImage::GetPixel(int x, int y) const
{
    if (m_bits == NULL || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    // Pixels are stored as B, G, R, A. For example, x=2, y=1 in a 10-wide image reads from byte
    // 1*40+2*4 = 48.
    const BYTE* p = (const BYTE*)m_bits + (size_t)y * GetPitch() + (size_t)x * 4;
    return RGB(p[2], p[1], p[0]);
}

BOOL CImage::Draw(HDC dc, int x, int y) const
{
    RECT dest = {x, y, x + m_width, y + m_height};
    return Draw(dc, dest);
}

BOOL CImage::Draw(HDC dc, const RECT& dest) const
{
    RECT src = {0, 0, m_width, m_height};
    return Draw(dc, dest, src);
}

BOOL CImage::Draw(HDC dc, const RECT& dest, const RECT& src) const
{
    // A rectangle with right below left gives a negative size and the call answers FALSE.
    int w = dest.right - dest.left, h = dest.bottom - dest.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    if (m_hBitmap == NULL || dc == NULL || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    // A temporary memory DC holds the bitmap for the blit. Its old selection is restored and it is
    // deleted before returning.
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    BOOL done;
    // Per-pixel alpha wins over the transparent colour, so SetTransparentColor has no effect on an
    // image with alpha.
    if (m_hasAlpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        done = ::GdiAlphaBlend(dc, dest.left, dest.top, w, h, memory, src.left, src.top, sw, sh, blend);
    } else if (m_transparent != CLR_INVALID) {
        done = ::GdiTransparentBlt(dc, dest.left, dest.top, w, h, memory, src.left, src.top, sw, sh, m_transparent);
    } else if (w == sw && h == sh) {
        done = ::BitBlt(dc, dest.left, dest.top, w, h, memory, src.left, src.top, SRCCOPY);
    } else {
        // COLORONCOLOR drops rows and columns when shrinking. The caller's previous mode is put
        // back afterwards.
        int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
        done = ::StretchBlt(dc, dest.left, dest.top, w, h, memory, src.left, src.top, sw, sh, SRCCOPY);
        ::SetStretchBltMode(dc, oldMode);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return done;
}

BOOL CImage::BitBlt(HDC dc, int x, int y, DWORD rop) const
{
    // Always copies at natural size with rop, ignoring alpha and the transparent colour.
    if (m_hBitmap == NULL || dc == NULL)
        return FALSE;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    BOOL done = ::BitBlt(dc, x, y, m_width, m_height, memory, 0, 0, rop);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return done;
}

BOOL CImage::AlphaBlend(HDC dc, int x, int y, BYTE alpha) const
{
    if (m_hBitmap == NULL || dc == NULL)
        return FALSE;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_hBitmap);
    // alpha scales the whole image, and per-pixel alpha is added only when the image has it. For
    // example, 128 on an opaque image draws it at about half strength.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, (BYTE)(m_hasAlpha ? AC_SRC_ALPHA : 0)};
    BOOL done = ::GdiAlphaBlend(dc, x, y, m_width, m_height, memory, 0, 0, m_width, m_height, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return done;
}

HDC CImage::GetDC()
{
    if (m_hBitmap == NULL)
        return NULL;
    // One screen-compatible DC is made on first use and reused until ReleaseDC, Detach or Destroy.
    if (m_dc == NULL) {
        m_dc = ::CreateCompatibleDC(NULL);
        m_oldBitmap = ::SelectObject(m_dc, m_hBitmap);
    }
    return m_dc;
}

void CImage::ReleaseDC()
{
    if (m_dc == NULL)
        return;
    ::SelectObject(m_dc, m_oldBitmap);
    ::DeleteDC(m_dc);
    m_dc = NULL;
    m_oldBitmap = NULL;
}
