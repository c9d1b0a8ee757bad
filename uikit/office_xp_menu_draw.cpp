/*
 * office_xp_menu_draw.cpp - COfficeXPMenu::DrawItem: the flat look (a
 * coloured band on the left, a framed light selection, a boxed tick) and the
 * 3-D look used on palette devices. Every GDI object made for one item is
 * freed before the call returns. UI thread only.
 */
#include "uikit/office_xp_menu.h"

#include <memory>

namespace {

// Paints the owner-drawn items of COfficeXPMenu. DrawItem checks that an item carries a
// COfficeXPMenuData record, then draws it in the flat look or the 3-D look. Both looks use the
// helpers here: fills and frames with a brush made per call, the check box from CheckBox, a dot or
// tick from DrawMark, and the text split at its tabs by DrawItemText. For a non-separator item,
// each look selects a fresh system menu font, then restores and deletes it before returning.
const int BAND_WIDTH = COfficeXPMenu::ICON_WIDTH + 5;
// Text starts at 25 pixels, four past the 21-pixel band.
const int TEXT_LEFT = COfficeXPMenu::ICON_WIDTH + 9;

void FillRect(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void FrameRect(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FrameRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// An etched line along the top of edge.
void DrawEtchedTop(HDC dc, RECT edge)
{
    ::DrawEdge(dc, &edge, EDGE_ETCHED, BF_TOP);
}

// The check-mark box of an item: 16 x 15 (+ extra rows) two pixels in,
// centred vertically when the item is taller than the icon cell.
CRect CheckBox(const RECT& item, int extraHeight)
{
    // For an item 23 pixels high, (23 - 15 - 4) / 2 = 2, so the box spans top + 4 to top + 19 +
    // extraHeight. For an item 15 high, (15 - 19) / 2 = -2, which is clamped to 0, so the box
    // starts two pixels below the top.
    int offset = ((item.bottom - item.top) - COfficeXPMenu::ICON_HEIGHT - 4) / 2;
    if (offset < 0)
        offset = 0;
    return CRect(item.left + 2, item.top + offset + 2, item.left + COfficeXPMenu::ICON_WIDTH + 2,
                 item.top + offset + COfficeXPMenu::ICON_HEIGHT + 2 + extraHeight);
}

// A filled 6 x 6 dot, or the tick: seven strokes of three pixels, stroke x
// starting (2, 3, 4, 3, 2, 1, 0) below y.
void DrawMark(HDC dc, int x, int y, BOOL dot, COLORREF colour)
{
    if (dot) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::Ellipse(dc, x, y, x + 6, y + 6);
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(pen);
        ::DeleteObject(brush);
        return;
    }
    // Column i covers rows y + starts[i] to y + starts[i] + 2, so the tick fills a 7 by 7 area
    // from (x, y).
    static const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; i++)
        for (int k = 0; k < 3; k++)
            ::SetPixelV(dc, x + i, y + starts[i] + k, colour);
}

// Whether the item has its own checked-state bitmap.
BOOL HasCheckedBitmap(LPDRAWITEMSTRUCT dis)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_CHECKMARKS;
    // For menu items, hwndItem carries the menu handle, and FALSE looks the item up by command id.
    // A failed lookup counts as no bitmap, so the tick is drawn.
    if (!::GetMenuItemInfoW((HMENU)dis->hwndItem, dis->itemID, FALSE, &info))
        return FALSE;
    return info.hbmpChecked != NULL;
}

// The item text from rect.left: the part before the first tab left-aligned,
// the part after the last tab right-aligned 16 pixels from the right edge.
void DrawItemText(HDC dc, const CString& text, RECT rect, COLORREF colour)
{
    const UINT format = DT_VCENTER | DT_SINGLELINE;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour);
    int tab = text.Find(L'\t');
    if (tab < 0) {
        ::DrawTextW(dc, text, text.GetLength(), &rect, format | DT_LEFT);
        return;
    }
    CString left = text.Left(tab);
    // With "Open\tx\tCtrl+O", left is "Open" and right is "Ctrl+O"; text between the first and
    // last tab is not drawn.
    CString right = text.Mid(text.ReverseFind(L'\t') + 1);
    ::DrawTextW(dc, left, left.GetLength(), &rect, format | DT_LEFT);
    rect.right -= COfficeXPMenu::ICON_WIDTH;
    ::DrawTextW(dc, right, right.GetLength(), &rect, format | DT_RIGHT);
}

} // namespace

void COfficeXPMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const COfficeXPMenuData* item = (const COfficeXPMenuData*)dis->itemData;
    // Non-menu owner-draw items and a missing context are also left untouched.
    if (item == NULL || dis->CtlType != ODT_MENU || dis->hDC == NULL)
        return;
    // Palette devices always get the 3-D look, whatever the switches say.
    BOOL palette = (::GetDeviceCaps(dis->hDC, RASTERCAPS) & RC_PALETTE) != 0;
    if (!palette && IsFlatLookWanted())
        DrawFlat(dis, item);
    else
        Draw3D(dis, item);
}

void COfficeXPMenu::DrawFlat(LPDRAWITEMSTRUCT dis, const COfficeXPMenuData* item)
{
    COLORREF systemMenu = ::GetSysColor(COLOR_MENU);
    BOOL tinted = systemMenu == BAND_COLOUR; // the menu colour is the band's own
    // In that case the menu turns white, and the band and selection fill are lightened.
    COLORREF menuColour = tinted ? RGB(255, 255, 255) : systemMenu;
    // As an example of LightenColour, a channel of 128 at factor 0.35 becomes 128 + 127 × 0.35,
    // truncated to 172.
    COLORREF bandColour = tinted ? LightenColour(BAND_COLOUR, 0.35) : BAND_COLOUR;
    COLORREF selectFill = tinted ? LightenColour(SELECT_FRAME_COLOUR, 0.85) : SELECT_FILL_COLOUR;
    UINT state = dis->itemState;
    BOOL grayed = (state & ODS_GRAYED) != 0;
    if (grayed)
        state &= ~(UINT)ODS_SELECTED;
    CRect rect(dis->rcItem);
    CDCHandle target(dis->hDC);
    std::unique_ptr<COfficeXPMenuMemDC> memory;
    // Grayed items are drawn off-screen. The unique_ptr copies the result onto the item on every
    // return, the separator's return included.
    if (grayed)
        memory.reset(new COfficeXPMenuMemDC(&target, rect));
    HDC dc = memory ? memory->m_hDC : dis->hDC;
    CRect band(rect.left, rect.top, rect.left + BAND_WIDTH, rect.bottom);

    // A separator gets an etched line from 4 pixels past the band at the item's mid-height, with
    // the band painted over the left part.
    if (item->flags & MF_SEPARATOR) {
        FillRect(dc, rect, menuColour);
        DrawEtchedTop(dc, CRect(band.right + 4, rect.top + rect.Height() / 2, rect.right, rect.bottom));
        FillRect(dc, band, bandColour);
        FrameRect(dc, band, bandColour);
        return;
    }
    HFONT font = CreateSystemMenuFont();
    HGDIOBJ oldFont = font != NULL ? ::SelectObject(dc, font) : NULL;
    // A selected item is filled across its whole width, band included, in the selection colour.
    if (state & ODS_SELECTED) {
        FillRect(dc, rect, selectFill);
        FrameRect(dc, rect, SELECT_FRAME_COLOUR);
    } else {
        FillRect(dc, rect, menuColour);
        FillRect(dc, band, bandColour);
        FrameRect(dc, rect, menuColour);
        FrameRect(dc, band, bandColour);
    }
    if (state & ODS_CHECKED) {
        // The box gets one extra row except in the tinted case.
        CRect box = CheckBox(rect, tinted ? 0 : 1);
        FillRect(dc, box, LightenColour(SELECT_FRAME_COLOUR, 0.85));
        FrameRect(dc, box, SELECT_FRAME_COLOUR);
        // The mark sits 5 and 4 pixels into the box. A dot replaces the tick when the item has its
        // own checked bitmap.
        DrawMark(dc, box.left + 5, box.top + 4, HasCheckedBitmap(dis), ::GetSysColor(COLOR_MENUTEXT));
    }
    COLORREF textColour = ::GetSysColor(COLOR_MENUTEXT);
    if (grayed)
        textColour = tinted ? LightenColour(::GetSysColor(COLOR_GRAYTEXT), 0.55) : ::GetSysColor(COLOR_GRAYTEXT);
    DrawItemText(dc, item->text, CRect(rect.left + TEXT_LEFT, rect.top - 1, rect.right, rect.bottom - 1), textColour);
    if (oldFont != NULL)
        ::SelectObject(dc, oldFont);
    if (font != NULL)
        ::DeleteObject(font);
}

void COfficeXPMenu::Draw3D(LPDRAWITEMSTRUCT dis, const COfficeXPMenuData* item)
{
    int family = GetWindowsFamily();
    BOOL newShell = family == 1 || family == 3;
    // Families 1 and 3 (Windows 9x, NT 4 or later) paint on the 3-D face colour; the other
    // families paint on the menu colour.
    COLORREF background = ::GetSysColor(newShell ? COLOR_3DFACE : COLOR_MENU);
    HDC dc = dis->hDC;
    CRect rect(dis->rcItem);
    UINT state = dis->itemState;
    BOOL grayed = (state & ODS_GRAYED) != 0;
    BOOL selected = (state & ODS_SELECTED) != 0;

    if (item->flags & MF_SEPARATOR) {
        FillRect(dc, rect, background);
        DrawEtchedTop(dc, CRect(rect.left, rect.top + rect.Height() / 2, rect.right, rect.bottom));
        return;
    }
    HFONT font = CreateSystemMenuFont();
    HGDIOBJ oldFont = font != NULL ? ::SelectObject(dc, font) : NULL;
    COLORREF textColour = ::GetSysColor(COLOR_MENUTEXT);
    // The selection highlight covers only the part right of the band. Grayed items are drawn as
    // unselected.
    if (selected && !grayed) {
        FillRect(dc, rect, background);
        FillRect(dc, CRect(rect.left + BAND_WIDTH, rect.top, rect.right, rect.bottom), ::GetSysColor(COLOR_HIGHLIGHT));
        textColour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        FillRect(dc, rect, background);
        FrameRect(dc, rect, background);
    }
    if (state & ODS_CHECKED) {
        CRect box = CheckBox(rect, 1);
        // The box is filled with the menu colour when selected or on families 0 and 2, and with
        // 3-D light otherwise. The sunken edge is drawn only on families 1 and 3.
        FillRect(dc, box, ::GetSysColor(selected || !newShell ? COLOR_MENU : COLOR_3DLIGHT));
        if (newShell)
            ::DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
        BOOL dot = HasCheckedBitmap(dis);
        DrawMark(dc, box.left + (dot ? 5 : 4), box.top + 4, dot, ::GetSysColor(COLOR_MENUTEXT));
    }
    CRect text(rect.left + TEXT_LEFT, rect.top - 1, rect.right, rect.bottom - 1);
    // Grayed text is embossed: a highlight copy goes one pixel down and right, then the gray text
    // is drawn over it.
    if (grayed) {
        CRect shadow = text;
        shadow.OffsetRect(1, 1);
        DrawItemText(dc, item->text, shadow, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        textColour = ::GetSysColor(COLOR_GRAYTEXT);
    }
    DrawItemText(dc, item->text, text, textColour);
    if (oldFont != NULL)
        ::SelectObject(dc, oldFont);
    if (font != NULL)
        ::DeleteObject(font);
}
