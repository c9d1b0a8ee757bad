/*
 * skin_check_box.h - CCheckBoxButton: the skinned dialog's windowless check
 * box (id 32939), a 13 x 13 box picture and a caption. It never changes its
 * own state: the dialog's handler of message 32939 sets it through
 * CSkinDlg::SetCheckBoxState.
 */
#ifndef VANTRI_UIKIT_SKIN_CHECK_BOX_H
#define VANTRI_UIKIT_SKIN_CHECK_BOX_H

#include "uikit/skin_control_base.h"

#define SKIN_CHECK_BOX_ID 32939

class CCheckBoxButton : public CControlBase {
public:
    enum { BOX_NORMAL, BOX_DOWN, BOX_HOVER, BOX_COUNT };

    // Loads the six box pictures from the skin's "image" folder.
    CCheckBoxButton(HWND dialog, const RECT& client, const RECT& given, LPCWSTR caption, int captionX, int captionY);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;

    int m_captionX;
    int m_captionY;
    CImage m_unchecked[BOX_COUNT];
    CImage m_checked[BOX_COUNT];
    CImage m_disabledImage;  // never loaded
    BYTE m_checkedFlag = 0;
};

#endif
