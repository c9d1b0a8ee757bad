/*
 * skin_control_base.cpp - the element base: geometry, caption and the
 * shared button box.
 */
#include "uikit/skin_control_base.h"

#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_path.h"
#include "uikit/skin_picture_cache.h"
#include "uikit/white_wash.h"

// Resolves the rectangle at once, so m_rect is usable before the first paint; the font is created
// here and lives as long as the element.
CControlBase::CControlBase(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR caption,
                           BOOL visible, BOOL disabled, int percentA, int percentB, int latched)
    : m_given(given), m_id(id), m_visible(visible), m_disabled(disabled), m_percentA(percentA),
      m_percentB(percentB), m_latched(latched), m_caption(caption), m_hDialog(dialog)
{
    Resolve(client.right - client.left, client.bottom - client.top);
    m_font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, L"宋体");
}

CControlBase::~CControlBase() {}

void CControlBase::SetValue(int value)
{
    m_value = value;
    m_valueChanged = 1;
}

void CControlBase::Resolve(int clientWidth, int clientHeight)
{
    // m_given is never changed, so resolving again after a resize starts from the original
    // edge-counted values.
    m_rect = SkinResolveRect(m_given, clientWidth, clientHeight);
}

BOOL CControlBase::CountsFromEdge() const
{
    // One negative coordinate is enough: (10, -30, -10, -5) gives a different m_rect for each
    // client size.
    return m_given.left < 0 || m_given.top < 0 || m_given.right < 0 || m_given.bottom < 0;
}

BOOL CControlBase::MeetsUpdate(int left, int top, int right, int bottom) const
{
    // For example, an element whose right is 50 meets an update rectangle whose left is 50.
    return m_rect.left <= right && m_rect.right >= left && m_rect.top <= bottom && m_rect.bottom >= top;
}

COLORREF CControlBase::CaptionColour(COLORREF dark, int threshold) const
{
    // The disabled check comes first, so the skin colour plays no part for a disabled element.
    if (m_disabled)
        return SKIN_ELEMENT_GREY_TEXT;
    return SkinElementTextColor(GetAppSkinColour(), dark, threshold);
}

void CControlBase::DrawCaption(HDC dc, int offsetX, int offsetY, COLORREF colour, int shift) const
{
    // An empty caption selects no font and leaves the DC untouched.
    if (m_caption.IsEmpty())
        return;
    // With m_rect (10, 20, 110, 40), offsets (5, 2) and shift 1, the text box is (16, 23, 108,
    // 38).
    CRect r(m_rect.left + offsetX + shift, m_rect.top + offsetY + shift, m_rect.right - 3 + shift,
            m_rect.bottom - 3 + shift);
    // Font, background mode and text colour are saved and restored in reverse order, so the shared
    // back buffer is left as found for the next element.
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, colour);
    ::DrawTextW(dc, m_caption, m_caption.GetLength(), &r, DT_LEFT | DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
}

void CControlBase::DrawFrameBox(const RECT& rect, HDC target, const CControlBase* element, int a, int b)
{
    CRect r(rect);
    // A NULL target, or a rect with no width or height, draws nothing.
    if (target == NULL || r.Width() <= 0 || r.Height() <= 0)
        return;
    CRect inside(r);
    inside.DeflateRect(1, 1);
    // A NULL element is treated as a transparent one: the inside is not filled.
    if (element != NULL && element->m_transparent == 0) {
        HBRUSH brush = ::CreateSolidBrush(element->m_bkColor);
        ::FillRect(target, &inside, brush);
        ::DeleteObject(brush);
    }
    // The inside split at its middle row: upper half, lower half.
    int middle = inside.top + inside.Height() / 2;
    CRect upper(inside.left, inside.top, inside.right, middle);
    CRect lower(inside.left, middle, inside.right, inside.bottom);
    // When b is less than a (the pressed look), the upper half gets a fixed 80/90 wash and the
    // lower half the given pair; otherwise the upper half takes the pair and the lower half a flat
    // 90/90.
    if (b < a) {
        BlendWhiteGradient(upper, target, NULL, 80, 90);
        BlendWhiteGradient(lower, target, NULL, a, b);
    } else {
        BlendWhiteGradient(upper, target, NULL, a, b);
        BlendWhiteGradient(lower, target, NULL, 90, 90);
    }
    // Edge strips two pixels wide, two pixels free at each end: the outer
    // pixel black, the inner one white.
    const BYTE edge = 0x60;
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // Each strip leaves two pixels free at both ends for the corners: on a box from x 0 to 20, the
    // top strips run from x 2 to 18.
    BlendSolid(target, CRect(r.left + 2, r.top, r.right - 2, r.top + 1), black, edge);
    BlendSolid(target, CRect(r.left + 2, r.top + 1, r.right - 2, r.top + 2), white, edge);
    BlendSolid(target, CRect(r.left + 2, r.bottom - 1, r.right - 2, r.bottom), black, edge);
    BlendSolid(target, CRect(r.left + 2, r.bottom - 2, r.right - 2, r.bottom - 1), white, edge);
    BlendSolid(target, CRect(r.left, r.top + 2, r.left + 1, r.bottom - 2), black, edge);
    BlendSolid(target, CRect(r.left + 1, r.top + 2, r.left + 2, r.bottom - 2), white, edge);
    BlendSolid(target, CRect(r.right - 1, r.top + 2, r.right, r.bottom - 2), black, edge);
    BlendSolid(target, CRect(r.right - 2, r.top + 2, r.right - 1, r.bottom - 2), white, edge);
    // Corners: the corner pixel at 32, its two neighbours on the ring at 64.
    const POINT corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}};
    for (const POINT& c : corners) {
        // dx and dy point from each corner toward the inside, so the two neighbours are the next
        // pixel along the row and the next along the column.
        int dx = c.x == r.left ? 1 : -1, dy = c.y == r.top ? 1 : -1;
        BlendSolid(target, CRect(c.x, c.y, c.x + 1, c.y + 1), black, 32);
        BlendSolid(target, CRect(c.x + dx, c.y, c.x + dx + 1, c.y + 1), black, 64);
        BlendSolid(target, CRect(c.x, c.y + dy, c.x + 1, c.y + dy + 1), black, 64);
    }
}

BOOL LoadSkinImage(CImage& image, LPCWSTR relativeName)
{
    // The image is emptied first, so an empty name or a failed load never leaves an older picture
    // behind.
    image.Destroy();
    if (relativeName == NULL || relativeName[0] == 0)
        return FALSE;
    // Only S_OK counts as loaded; any other result returns FALSE.
    return SkinPictureLoad(image, SkinFilePath(relativeName)) == S_OK;
}
