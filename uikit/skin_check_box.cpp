/*
 * skin_check_box.cpp - the windowless check box. The "Down" pictures show
 * while hovered and the "Hover" ones while pressed, as the skin's files are
 * named.
 */
#include "uikit/skin_check_box.h"

// Starts visible and enabled, with box percentages 40 and 90 and no latched look; a picture that
// fails to load stays empty and draws nothing.
CCheckBoxButton::CCheckBoxButton(HWND dialog, const RECT& client, const RECT& given, LPCWSTR caption, int captionX,
                                 int captionY)
    : CControlBase(dialog, SKIN_CHECK_BOX_ID, client, given, caption, TRUE, FALSE, 40, 90, 0),
      m_captionX(captionX), m_captionY(captionY)
{
    LoadSkinImage(m_unchecked[BOX_NORMAL], L"image\\CheckNormal.png");
    LoadSkinImage(m_unchecked[BOX_DOWN], L"image\\CheckDown.png");
    LoadSkinImage(m_unchecked[BOX_HOVER], L"image\\CheckHover.png");
    LoadSkinImage(m_checked[BOX_NORMAL], L"image\\CheckedNormal.png");
    LoadSkinImage(m_checked[BOX_DOWN], L"image\\CheckedDown.png");
    LoadSkinImage(m_checked[BOX_HOVER], L"image\\CheckedHover.png");
}

void CCheckBoxButton::Draw(HDC dc, int mouseX, int mouseY, int, int, int, int, BOOL pressed)
{
    // A disabled box draws no picture at all, only its caption in grey.
    if (!m_disabled) {
        BOOL inside = Contains(mouseX, mouseY);
        int face = !inside ? BOX_NORMAL : pressed ? BOX_HOVER : BOX_DOWN;
        const CImage& box = m_checkedFlag ? m_checked[face] : m_unchecked[face];
        // The 13 x 13 picture sits 3 pixels in from the left and 5 down: for m_rect.left 100 and
        // top 50 it covers x 103 to 116 and y 55 to 68.
        box.Draw(dc, CRect(m_rect.left + 3, m_rect.top + 5, m_rect.left + 16, m_rect.top + 18));
    }
    // Dark text or white by the skin-mean threshold 79; grey when disabled.
    DrawCaption(dc, m_captionX, m_captionY, CaptionColour(SKIN_ELEMENT_DARK_TEXT, 79));
}
