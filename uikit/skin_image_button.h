/*
 * skin_image_button.h - CImageButton: a windowless button drawn from four
 * pictures (normal, hover, down, disabled) stretched to its rectangle, with
 * an optional caption. The caption buttons of every skinned dialog are
 * image buttons.
 */
#ifndef VANTRI_UIKIT_SKIN_IMAGE_BUTTON_H
#define VANTRI_UIKIT_SKIN_IMAGE_BUTTON_H

#include "uikit/skin_control_base.h"

class CImageButton : public CControlBase {
public:
    enum { IMAGE_NORMAL, IMAGE_HOVER, IMAGE_DOWN, IMAGE_DISABLED, IMAGE_COUNT };

    // Image names are relative to the skin folder; an empty one reuses the
    // normal image. Box percentages 0 and 0.
    CImageButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR normal, LPCWSTR hover,
                 LPCWSTR down, LPCWSTR disabled, LPCWSTR caption, int captionX, int captionY);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;
    // Loads the four state images (names as in the constructor).
    void SetImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled);
    // The picture drawn for a state: its own, or the normal one when its
    // name was empty.
    const CImage& StateImage(int state) const;

    int m_captionX;
    int m_captionY;
    CImage m_images[IMAGE_COUNT];
    BOOL m_ownImage[IMAGE_COUNT] = {};  // the state had a name of its own
    BYTE m_toggleLook = 0;              // the side-panel switch picks the face
    COLORREF m_textColor = SKIN_ELEMENT_DARK_TEXT;
};

#endif
