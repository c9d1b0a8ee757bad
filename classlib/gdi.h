/*
 * gdi.h - device contexts and GDI objects.
 *
 * Ownership shows in the type. CDC, CPen, CBrush, CFont, CBitmap and CRgn own
 * their handle: the destructor deletes it (DeleteDC / DeleteObject). The
 * ...Handle types (CDCHandle, CPenHandle, ...) derive from them and only
 * borrow a handle: their destructor lets it go untouched, so they serve where
 * a CDC* or CPen* is expected. CPaintDC, CClientDC and CWindowDC own a
 * window's device context for their scope (EndPaint / ReleaseDC).
 * Every method is one GDI call on the handle. UI thread objects; no locks.
 */
#ifndef VANTRI_CLASSLIB_GDI_H
#define VANTRI_CLASSLIB_GDI_H

#include <windows.h>

#include "classlib/geometry.h"
#include "classlib/text.h"

class CWnd;

// Fills header for top-down 32-bit BI_RGB pixels of width x height (rows
// first to last from the top, 4 bytes a pixel), its image size included;
// every other field zero.
void Dib32Header(BITMAPINFOHEADER* header, int width, int height);

// A new top-down 32-bit DIB section of width x height; *bits (may be NULL)
// receives its pixels. NULL for a zero or negative size or on failure.
HBITMAP CreateDib32(int width, int height, void** bits);

// Base of the owning GDI object wrappers.
template <class H>
class CGdiObjectT {
public:
    H m_hObject = NULL;

    CGdiObjectT() {}
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;

    operator H() const { return m_hObject; }
    H GetSafeHandle() const { return m_hObject; }
    // Takes h (an owned object is deleted first); Detach gives the handle back unowned.
    void Attach(H h) { DeleteObject(); m_hObject = h; }
    H Detach() { H h = m_hObject; m_hObject = NULL; return h; }
    // Deletes the held object; FALSE when there was none.
    BOOL DeleteObject()
    {
        if (m_hObject == NULL)
            return FALSE;
        BOOL done = ::DeleteObject(m_hObject);
        m_hObject = NULL;
        return done;
    }
    int GetObject(int size, void* buffer) const { return ::GetObjectW(m_hObject, size, buffer); }

protected:
    // Stores a freshly created handle; FALSE when creation failed.
    BOOL Take(H h) { DeleteObject(); m_hObject = h; return h != NULL; }
};

// A borrowed handle of a GDI wrapper type W: never deleted here.
template <class W, class H>
class CGdiHandleT : public W {
public:
    CGdiHandleT(H h = NULL) { this->m_hObject = h; }
    ~CGdiHandleT() { this->m_hObject = NULL; }
};

class CPen : public CGdiObjectT<HPEN> {
public:
    BOOL CreatePen(int style, int width, COLORREF color) { return Take(::CreatePen(style, width, color)); }
};

class CBrush : public CGdiObjectT<HBRUSH> {
public:
    CBrush() {}
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Take(::CreateSolidBrush(color)); }
    BOOL CreatePatternBrush(HBITMAP bitmap) { return Take(::CreatePatternBrush(bitmap)); }
    BOOL CreateSysColorBrush(int index) { return Take(::GetSysColorBrush(index) != NULL ? ::CreateSolidBrush(::GetSysColor(index)) : NULL); }
};

class CFont : public CGdiObjectT<HFONT> {
public:
    BOOL CreateFontIndirect(const LOGFONTW* lf) { return Take(::CreateFontIndirectW(lf)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR face)
    {
        return Take(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                  charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // A font of pointSize tenths of a point on the screen (or on dc).
    BOOL CreatePointFont(int pointSize, LPCWSTR face, HDC dc = NULL);
    int GetLogFont(LOGFONTW* lf) const { return GetObject(sizeof(LOGFONTW), lf); }
};

class CBitmap : public CGdiObjectT<HBITMAP> {
public:
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) { return Take(::CreateCompatibleBitmap(dc, width, height)); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data)
    {
        return Take(::CreateBitmap(width, height, planes, bits, data));
    }
    // A top-down 32-bit DIB section; *bits (may be NULL) receives its pixels.
    BOOL CreateDIB32(int width, int height, void** bits = NULL);
    // Loads a bitmap resource of the program.
    BOOL LoadBitmap(UINT id) { return Take((HBITMAP)::LoadImageW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)); }
    int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
    // Width and height; (0, 0) when there is no bitmap.
    CSize GetSize() const;
};

class CRgn : public CGdiObjectT<HRGN> {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Take(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Take(::CreateRectRgnIndirect(rect)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Take(::CreateRoundRectRgn(l, t, r, b, w, h)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Take(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode) { return Take(::CreatePolygonRgn(points, count, mode)); }
    // this = a op b (RGN_AND, RGN_OR, RGN_DIFF, RGN_XOR, RGN_COPY); the region type or ERROR.
    int CombineRgn(HRGN a, HRGN b, int op) { return ::CombineRgn(m_hObject, a, b, op); }
    int CopyRgn(HRGN from) { return ::CombineRgn(m_hObject, from, NULL, RGN_COPY); }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(m_hObject, l, t, r, b); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(m_hObject, p.x, p.y); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(m_hObject, rect); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(m_hObject, dx, dy); }
};

typedef CGdiHandleT<CPen, HPEN> CPenHandle;
typedef CGdiHandleT<CBrush, HBRUSH> CBrushHandle;
typedef CGdiHandleT<CFont, HFONT> CFontHandle;
typedef CGdiHandleT<CBitmap, HBITMAP> CBitmapHandle;
typedef CGdiHandleT<CRgn, HRGN> CRgnHandle;

// A device context it owns (made by CreateCompatibleDC or CreateDC, or attached).
class CDC {
public:
    HDC m_hDC = NULL;

    CDC() {}
    virtual ~CDC() { DeleteDC(); }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    void Attach(HDC dc) { DeleteDC(); m_hDC = dc; }
    HDC Detach() { HDC dc = m_hDC; m_hDC = NULL; return dc; }
    BOOL CreateCompatibleDC(HDC dc) { DeleteDC(); m_hDC = ::CreateCompatibleDC(dc); return m_hDC != NULL; }
    BOOL DeleteDC()
    {
        if (m_hDC == NULL)
            return FALSE;
        BOOL done = ::DeleteDC(m_hDC);
        m_hDC = NULL;
        return done;
    }

    // Selection: each returns the object it replaced.
    HPEN SelectObject(HPEN pen) { return (HPEN)::SelectObject(m_hDC, pen); }
    HBRUSH SelectObject(HBRUSH brush) { return (HBRUSH)::SelectObject(m_hDC, brush); }
    HFONT SelectObject(HFONT font) { return (HFONT)::SelectObject(m_hDC, font); }
    HBITMAP SelectObject(HBITMAP bitmap) { return (HBITMAP)::SelectObject(m_hDC, bitmap); }
    HPEN SelectObject(CPen* pen) { return SelectObject(pen->m_hObject); }
    HBRUSH SelectObject(CBrush* brush) { return SelectObject(brush->m_hObject); }
    HFONT SelectObject(CFont* font) { return SelectObject(font->m_hObject); }
    HBITMAP SelectObject(CBitmap* bitmap) { return SelectObject(bitmap->m_hObject); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
    int SelectClipRgn(HRGN rgn) { return ::SelectClipRgn(m_hDC, rgn); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // Attributes.
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    CPoint SetViewportOrg(int x, int y) { POINT old; ::SetViewportOrgEx(m_hDC, x, y, &old); return old; }
    CPoint SetBrushOrg(int x, int y) { POINT old; ::SetBrushOrgEx(m_hDC, x, y, &old); return old; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }

    // Drawing.
    CPoint MoveTo(int x, int y) { POINT old; ::MoveToEx(m_hDC, x, y, &old); return old; }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    void FillRect(LPCRECT r, HBRUSH brush) { ::FillRect(m_hDC, r, brush); }
    void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush->m_hObject); }
    // Fills r with one colour (the background colour is left changed, as the platform does).
    void FillSolidRect(LPCRECT r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT r, HBRUSH brush) { ::FrameRect(m_hDC, r, brush); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    // Outline in two colours: top and left in topLeft, bottom and right in bottomRight.
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(HRGN rgn, HBRUSH brush) { return ::FillRgn(m_hDC, rgn, brush); }
    BOOL FrameRgn(HRGN rgn, HBRUSH brush, int w, int h) { return ::FrameRgn(m_hDC, rgn, brush, w, h); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIconEx(int x, int y, HICON icon, int w, int h) { return ::DrawIconEx(m_hDC, x, y, icon, w, h, 0, NULL, DI_NORMAL); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL BitBlt(int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src, sx, sy, sw, sh, rop);
    }
    // Blends src with constant alpha (0..255), and per-pixel alpha when perPixel.
    BOOL AlphaBlend(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BYTE alpha, BOOL perPixel = FALSE);
    BOOL TransparentBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, COLORREF transparent);

    // Text.
    int DrawText(const CString& text, LPRECT r, UINT format) { return ::DrawTextW(m_hDC, text, text.GetLength(), r, format); }
    int DrawText(LPCWSTR text, int count, LPRECT r, UINT format) { return ::DrawTextW(m_hDC, text, count, r, format); }
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOutW(m_hDC, x, y, text, text.GetLength()); }
    CSize GetTextExtent(const CString& text) const
    {
        SIZE s = {0, 0};
        ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &s);
        return s;
    }
    BOOL GetTextMetrics(TEXTMETRICW* tm) const { return ::GetTextMetricsW(m_hDC, tm); }
};

// A device context borrowed from elsewhere (a message's wParam, a draw record).
class CDCHandle : public CDC {
public:
    CDCHandle(HDC dc = NULL) { m_hDC = dc; }
    ~CDCHandle() { m_hDC = NULL; }
};

// BeginPaint / EndPaint for one WM_PAINT.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC();
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// GetDC / ReleaseDC of a window's client area (NULL window: the screen).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC();

private:
    HWND m_hWnd;
};

// GetWindowDC / ReleaseDC of a whole window.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC();

private:
    HWND m_hWnd;
};

#endif
