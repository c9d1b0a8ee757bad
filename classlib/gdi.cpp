/*
 * gdi.cpp - the GDI wrappers' non-trivial members and the window DCs.
 */
#include "classlib/gdi.h"

#include "classlib/text_font.h"
#include "classlib/wnd.h"

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, HDC dc)
{
    HDC screen = dc != NULL ? dc : ::GetDC(NULL);
    LOGFONTW lf = {};
    // pointSize is in tenths of a point: 90 at 96 dpi gives -MulDiv(90, 96, 720) = -12. The
    // negative height asks for character height.
    lf.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    lf.lfCharSet = ChineseTextCharset(DEFAULT_CHARSET);
    if (face != NULL)
        lstrcpynW(lf.lfFaceName, ChineseTextFace(face), LF_FACESIZE);
    // The screen DC is borrowed only when the caller gave no DC, and it is released before the
    // font is created.
    if (dc == NULL)
        ::ReleaseDC(NULL, screen);
    return CreateFontIndirect(&lf);
}

void Dib32Header(BITMAPINFOHEADER* header, int width, int height)
{
    ZeroMemory(header, sizeof(*header));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // A negative height makes a top-down DIB whose first row is the top one. 10 by 5 pixels gives
    // 200 bytes.
    header->biHeight = -height;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    header->biSizeImage = (DWORD)width * (DWORD)height * 4;
}

HBITMAP CreateDib32(int width, int height, void** bits)
{
    // *bits is cleared first so callers see NULL on every failure. A non-positive size returns
    // NULL before GDI is called.
    if (bits != NULL)
        *bits = NULL;
    if (width <= 0 || height <= 0)
        return NULL;
    BITMAPINFO bmi = {};
    Dib32Header(&bmi.bmiHeader, width, height);
    void* pixels = NULL;
    HBITMAP bitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pixels, NULL, 0);
    if (bits != NULL && bitmap != NULL)
        *bits = pixels;
    return bitmap;
}

BOOL CBitmap::CreateDIB32(int width, int height, void** bits)
{
    return Take(CreateDib32(width, height, bits));
}

CSize CBitmap::GetSize() const
{
    BITMAP info = {};
    // A missing bitmap or a failed query yields 0 by 0.
    if (m_hObject == NULL || GetBitmap(&info) == 0)
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

// ExtTextOutW with ETO_OPAQUE and no text paints the rectangle in the background colour; the DC
// keeps that colour afterwards.
void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, NULL, 0, NULL);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    int w = r->right - r->left, h = r->bottom - r->top;
    // The top and left edges stop one pixel short, so both corners take the bottom-right colour.
    // For a 10 by 10 rectangle the top and left get 9 pixels and the right and bottom get 10.
    FillSolidRect(r->left, r->top, w - 1, 1, topLeft);
    FillSolidRect(r->left, r->top, 1, h - 1, topLeft);
    FillSolidRect(r->right - 1, r->top, 1, h, bottomRight);
    FillSolidRect(r->left, r->bottom - 1, w, 1, bottomRight);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BYTE alpha, BOOL perPixel)
{
    // With perPixel the source's own alpha is applied through AC_SRC_ALPHA, and the source must
    // hold premultiplied pixels. alpha scales the whole image.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, (BYTE)(perPixel ? AC_SRC_ALPHA : 0)};
    return ::GdiAlphaBlend(m_hDC, x, y, w, h, src, sx, sy, sw, sh, blend);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, COLORREF transparent)
{
    return ::GdiTransparentBlt(m_hDC, x, y, w, h, src, sx, sy, sw, sh, transparent);
}

// BeginPaint and EndPaint are paired by the object's lifetime, so a CPaintDC belongs only inside
// WM_PAINT handling.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd)
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    m_hDC = NULL;
}

// A NULL window gives a DC for the whole screen; the destructor releases it with the same handle.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd != NULL ? wnd->m_hWnd : NULL)
{
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = NULL;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd != NULL ? wnd->m_hWnd : NULL)
{
    // GetWindowDC covers the whole window, non-client area included, not just the client area.
    m_hDC = ::GetWindowDC(m_hWnd);
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = NULL;
}
