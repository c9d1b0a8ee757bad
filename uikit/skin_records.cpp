/*
 * skin_records.cpp - drawing of lines, gradient rectangles, pictures and
 * text labels.
 */
#include "uikit/skin_records.h"

#include "classlib/text_font.h"
#include "uikit/white_wash.h"

// The font is built from the label's height, weight and face, mapped through ChineseTextFace.
void SkinTextLabel::MakeFont()
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ChineseTextCharset(ANSI_CHARSET),
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, ChineseTextFace(face));
}

CWnd* SkinAnchor::Window() const
{
    // Returns the first non-NULL slot, or NULL when all slots are empty.
    for (CWnd* w : slots)
        if (w != NULL)
            return w;
    return NULL;
}

void DrawSkinLine(HDC dc, const SkinLine& line, int w, int h, COLORREF skin)
{
    if (!line.visible)
        return;
    CRect r(SkinResolveNegative(line.left, w), SkinResolveNegative(line.top, h),
            SkinResolveNonPositive(line.right, w), SkinResolveNonPositive(line.bottom, h));
    // A line that is empty after resolving its edges draws nothing.
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    BYTE alpha = WashAlpha(line.transparency);
    if (!line.highlight) {
        BlendSolid(dc, r, skin, alpha);
        return;
    }
    // The white copy one pixel beside the line covers all of the line but
    // its first (or last) row or column.
    CRect white(r), colour(r);
    // Example: a horizontal line covering rows 10 and 11, with the highlight after it. dy becomes
    // 1, the white copy covers rows 11 and 12, and the colour is cut to row 10.
    int dx = line.horizontal ? 0 : (line.highlightBefore ? -1 : 1);
    int dy = line.horizontal ? (line.highlightBefore ? -1 : 1) : 0;
    white.OffsetRect(dx, dy);
    if (dy > 0)
        colour.bottom = colour.top + 1;
    else if (dy < 0)
        colour.top = colour.bottom - 1;
    else if (dx > 0)
        colour.right = colour.left + 1;
    else
        colour.left = colour.right - 1;
    // The colour goes first and the white second, both at the same alpha.
    BlendSolid(dc, colour, skin, alpha);
    BlendSolid(dc, white, RGB(255, 255, 255), alpha);
}

void DrawSkinGradientRect(HDC dc, const SkinGradientRect& g, int w, int h)
{
    if (!g.visible)
        return;
    // Any edge below 1 is measured from the far side. With w 200, right -5 becomes 195 and left 0
    // becomes 200.
    CRect r(g.left < 1 ? g.left + w : g.left, g.top < 1 ? g.top + h : g.top, g.right < 1 ? g.right + w : g.right,
            g.bottom < 1 ? g.bottom + h : g.bottom);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // A solid fill in the rectangle's colour goes under the white gradient, which runs between the
    // start and end transparencies.
    HBRUSH brush = ::CreateSolidBrush(g.colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    BlendWhiteGradient(r, dc, NULL, g.transparencyStart, g.transparencyEnd, !g.vertical);
}

void DrawSkinPicture(HDC dc, const SkinPicture& p, int w, int h)
{
    if (!p.visible || p.image.IsNull())
        return;
    int x = SkinResolveNegative(p.x, w), y = SkinResolveNegative(p.y, h);
    // The picture is stretched only when both width and height are nonzero; otherwise it is drawn
    // at its natural size.
    if (p.width != 0 && p.height != 0)
        p.image.Draw(dc, CRect(x, y, x + p.width, y + p.height));
    else
        p.image.Draw(dc, x, y);
}

CRect SkinTextLabelRect(const SkinTextLabel& label, int w, int h)
{
    // All four label edges use SkinResolveNonPositive, whereas a line's left and top use
    // SkinResolveNegative.
    return CRect(SkinResolveNonPositive(label.left, w), SkinResolveNonPositive(label.top, h),
                 SkinResolveNonPositive(label.right, w), SkinResolveNonPositive(label.bottom, h));
}

void DrawSkinTextLabel(HDC dc, const SkinTextLabel& label, int w, int h)
{
    // Hidden labels and labels with empty text draw nothing.
    if (!label.visible || label.text.IsEmpty())
        return;
    CRect r = SkinTextLabelRect(label, w, h);
    // The font, background mode and text colour are each restored after drawing, in reverse order.
    HGDIOBJ oldFont = ::SelectObject(dc, label.font.m_hObject);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, label.colour);
    ::DrawTextW(dc, label.text, label.text.GetLength(), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
}
