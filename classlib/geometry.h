/*
 * geometry.h - CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with
 * the helpers the dialogs use. Plain values; no handles, no threads.
 */
#ifndef VANTRI_CLASSLIB_GEOMETRY_H
#define VANTRI_CLASSLIB_GEOMETRY_H

#include <windows.h>

// CSize, CPoint and CRect derive from the Win32 SIZE, POINT and RECT, so each can go wherever the
// plain struct is expected, and they add arithmetic between them. A point minus a point gives a
// size, and a point plus or minus a size gives a point. A rectangle can be built from a point and
// a size, and reports its width, height and corners. The containment, emptiness, equality,
// intersection and union tests call the user32 functions of the same names rather than computing
// them here.
class CSize : public tagSIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
};

class CPoint : public tagPOINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int px, int py) { x = px; y = py; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    // From a mouse message's lParam (signed 16-bit coordinates).
    explicit CPoint(LPARAM lParam) { x = (short)LOWORD(lParam); y = (short)HIWORD(lParam); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    // For example, (5, 7) - (2, 3) gives the size (3, 4).
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
};

class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    CRect(POINT topLeft, SIZE size)
    {
        // right and bottom are computed from the size: (10, 20) with size (30, 40) gives right 40
        // and bottom 60.
        left = topLeft.x; top = topLeft.y; right = left + size.cx; bottom = top + size.cy;
    }
    // Negative when right < left; NormalizeRect puts the corners in order.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero: left 0 and right 5 give x 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // True when the rectangle has no area (width or height zero or negative).
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Unlike IsRectEmpty, this tests only for all four coordinates zero: (5, 5, 5, 5) is empty but
    // not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The right and bottom edges lie outside: (0, 0, 10, 10) contains (9, 9) but not (10, 10).
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Moves both opposite sides, so the width grows by 2 * dx: (0, 0, 10, 10) inflated by (2, 3)
    // becomes (-2, -3, 12, 13).
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Each side moves inward by its own amount; no check keeps left <= right.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // Intersection / union of a and b stored here; FALSE when it is empty.
    BOOL IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b); }
    BOOL UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b); }
    BOOL EqualRect(const RECT& r) const { return ::EqualRect(this, &r); }
    bool operator==(const RECT& r) const { return EqualRect(r) != 0; }
    bool operator!=(const RECT& r) const { return !EqualRect(r); }
    // These conversions let a CRect be passed to any LPRECT or LPCRECT parameter.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

#endif
