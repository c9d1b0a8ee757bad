/*
 * skin_image_button.cpp - picture buttons.
 */
#include "uikit/skin_image_button.h"

#include "uikit/skin_app_state.h"

CImageButton::CImageButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR normal,
                           LPCWSTR hover, LPCWSTR down, LPCWSTR disabled, LPCWSTR caption, int captionX, int captionY)
    : CControlBase(dialog, id, client, given, caption, TRUE, FALSE, 0, 0, 0), m_captionX(captionX),
      m_captionY(captionY)
{
    // All four state images are loaded at once; see SetImages for the empty-name rules.
    SetImages(normal, hover, down, disabled);
}

void CImageButton::SetImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled)
{
    LPCWSTR names[IMAGE_COUNT] = {normal, hover, down, disabled};
    // Each state owns an image only if it has a non-empty name and the normal image does too; any
    // other state is destroyed and falls back to the normal one.
    BOOL hasNormal = normal != NULL && normal[0] != 0;
    for (int i = 0; i < IMAGE_COUNT; i++) {
        // Without a normal image all four stay empty.
        m_ownImage[i] = hasNormal && names[i] != NULL && names[i][0] != 0;
        if (m_ownImage[i])
            LoadSkinImage(m_images[i], names[i]);
        else
            m_images[i].Destroy();
    }
}

const CImage& CImageButton::StateImage(int state) const
{
    // state is not range-checked, so it must be one of the IMAGE_ enum values below IMAGE_COUNT.
    return m_ownImage[state] ? m_images[state] : m_images[IMAGE_NORMAL];
}

void CImageButton::Draw(HDC dc, int mouseX, int mouseY, int, int, int, int, BOOL pressed)
{
    BOOL inside = Contains(mouseX, mouseY);
    int state;
    // With m_toggleLook the switch chooses the pair of faces: hover or disabled, or else normal or
    // down, with the inside case taking the second of each pair. m_disabled is ignored in this
    // mode.
    if (m_toggleLook) {
        if (GetSkinSidePanelSwitch())
            state = inside ? IMAGE_DISABLED : IMAGE_HOVER;
        else
            state = inside ? IMAGE_DOWN : IMAGE_NORMAL;
    } else if (m_disabled) {
        state = IMAGE_DISABLED;
    } else if (inside) {
        state = pressed ? IMAGE_DOWN : IMAGE_HOVER;
    } else {
        state = IMAGE_NORMAL;
    }
    StateImage(state).Draw(dc, m_rect);
    // The caption drops by one pixel only while an enabled button is pressed under the mouse.
    int shift = inside && pressed && !m_disabled ? 1 : 0;
    DrawCaption(dc, m_captionX, m_captionY, CaptionColour(m_textColor, 79), shift);
}
