/*
 * skin_normal_button.cpp - icon buttons with the glassy box.
 *
 * "Pressed" for an element means the skin's pressed flag while the mouse is
 * inside the element: the flag belongs to the whole dialog, and only the
 * element under the mouse is the one being pressed.
 */
#include "uikit/skin_normal_button.h"

#include "uikit/skin_colour.h"

CNormalButton::CNormalButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR icon, int iconX,
                             int iconY, LPCWSTR caption, int captionX, int captionY, BOOL filled)
    : CControlBase(dialog, id, client, given, caption, TRUE, FALSE, 40, 90, 0), m_iconX(iconX), m_iconY(iconY),
      m_captionX(captionX), m_captionY(captionY), m_buttonId(id)
{
    // Passing filled replaces the transparent box with one filled in the skin colour.
    LoadSkinImage(m_icon, icon);
    if (filled) {
        m_transparent = 0;
        m_bkColor = GetAppSkinColour();
    }
}

void CNormalButton::SetToggleImage(LPCWSTR name)
{
    LoadSkinImage(m_alternate, name);
}

void CNormalButton::SetDisabledImage(LPCWSTR name)
{
    LoadSkinImage(m_disabledImage, name);
}

void CNormalButton::Draw(HDC dc, int mouseX, int mouseY, int, int, int, int, BOOL pressed)
{
    if (!m_visible)
        return;
    // The status button's caption uses threshold 129; every other button uses 79.
    int threshold = m_buttonId == SKIN_STATUS_BUTTON_ID ? 129 : 79;
    // A disabled button draws its disabled image at the icon offset and a grey caption, with no
    // box.
    if (m_disabled) {
        m_disabledImage.Draw(dc, m_rect.left + m_iconX, m_rect.top + m_iconY);
        DrawCaption(dc, m_captionX, m_captionY, SKIN_ELEMENT_GREY_TEXT);
        return;
    }
    BOOL inside = Contains(mouseX, mouseY);
    BOOL down = pressed && inside;
    // shift is 3 only while toggled, and 0 otherwise.
    int shift = m_toggled ? 3 : 0;
    int iconTop = m_rect.top;
    // While pressed under the mouse, the box is drawn with percentages 90 and 40 and the icon
    // moves down by shift. Otherwise the box uses 40 + 3 * shift (49 when toggled, 40 when only
    // hovered) and 90, and the icon moves up by shift.
    if (inside || m_toggled) {
        if (down) {
            DrawFrameBox(m_rect, dc, this, 90, 40);
            iconTop += shift;
        } else {
            DrawFrameBox(m_rect, dc, this, 40 + 3 * shift, 90);
            iconTop -= shift;
        }
    }
    // Latching draws one more pressed box on top of any drawn above and lowers the icon again, so
    // a toggled, latched button can end 3 or 6 pixels below m_rect.top.
    if (m_latched) {
        DrawFrameBox(m_rect, dc, this, 90, 40);
        iconTop += shift;
    }
    // A pressed or latched icon is nudged one pixel to the right and down.
    int nudge = down || m_latched ? 1 : 0;
    // m_alternate is used even when it was never loaded.
    const CImage& icon = m_showAlternate ? m_alternate : m_icon;
    icon.Draw(dc, m_rect.left + m_iconX + nudge, iconTop + m_iconY + nudge);
    DrawCaption(dc, m_captionX, m_captionY, CaptionColour(SKIN_ELEMENT_DARK_TEXT, threshold), down ? 1 : 0);
}

CSystemSetButton::CSystemSetButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR icon,
                                   LPCWSTR caption, int captionX, int captionY)
    : CControlBase(dialog, id, client, given, caption, TRUE, FALSE, 40, 90, 0), m_captionX(captionX),
      m_captionY(captionY)
{
    LoadSkinImage(m_icon, icon);
    // Tab buttons are always filled with the skin colour.
    m_transparent = 0;
    m_bkColor = GetAppSkinColour();
}

void CSystemSetButton::SetDisabledImage(LPCWSTR name)
{
    LoadSkinImage(m_disabledImage, name);
}

void CSystemSetButton::Draw(HDC dc, int mouseX, int mouseY, int, int, int, int, BOOL pressed)
{
    if (!m_visible)
        return;
    if (m_disabled) {
        m_disabledImage.Draw(dc, m_rect.left + m_iconX, m_rect.top + m_iconY);
        return;
    }
    BOOL inside = Contains(mouseX, mouseY);
    BOOL down = pressed && inside;
    int shift = m_toggled ? 3 : 0;
    int iconTop = m_rect.top;
    // Because down already requires the mouse to be inside, the box appears only while pressed;
    // hovering alone draws no box.
    if ((inside || m_toggled) && down) {
        DrawFrameBox(m_rect, dc, this, 80, 90);
        iconTop += shift;
    }
    if (m_latched) {
        DrawFrameBox(m_rect, dc, this, 80, 90);
        iconTop += shift;
    }
    m_icon.Draw(dc, m_rect.left + m_iconX, iconTop + m_iconY);
    // The caption is white when latched or pressed, with one fixed colour for hover and another
    // for idle.
    COLORREF colour;
    if (m_latched || down)
        colour = RGB(255, 255, 255);
    else if (inside)
        colour = (COLORREF)0xDA7003;
    else
        colour = (COLORREF)0x301C00;
    DrawCaption(dc, m_captionX, m_captionY, colour);
}
