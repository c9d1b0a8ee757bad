/*
 * skin_normal_button.h - CNormalButton and CSystemSetButton: windowless
 * buttons with an icon at its natural size and a caption, that show the
 * glassy box (CControlBase::DrawFrameBox) when hovered, toggled, pressed or
 * latched. The settings dialogs' tab column uses CSystemSetButton.
 */
#ifndef VANTRI_UIKIT_SKIN_NORMAL_BUTTON_H
#define VANTRI_UIKIT_SKIN_NORMAL_BUTTON_H

#include "uikit/skin_control_base.h"

// The main window's status button: its caption follows the status rule (129).
#define SKIN_STATUS_BUTTON_ID 14600

class CNormalButton : public CControlBase {
public:
    // icon: image name relative to the skin folder (empty: none); box
    // percentages 40 and 90; transparent unless filled is set, then the box
    // is filled with the skin colour first.
    CNormalButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR icon, int iconX, int iconY,
                  LPCWSTR caption, int captionX, int captionY, BOOL filled);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;
    // Loads the alternate image drawn instead of the icon while
    // m_showAlternate is set.
    void SetToggleImage(LPCWSTR name);
    // Loads the image drawn while disabled.
    void SetDisabledImage(LPCWSTR name);

    CString m_reserved;
    BYTE m_toggled = 0;     // box without hover, icon shifted by 3
    int m_iconX;
    int m_iconY;
    int m_captionX;
    int m_captionY;
    int m_buttonId;         // the id again, for the caption colour rule
    CImage m_icon;
    CImage m_disabledImage;
    BYTE m_showAlternate = 0;
    CImage m_alternate;
};

class CSystemSetButton : public CControlBase {
public:
    // A settings tab button at rect, icon offset (2, 0), its box filled with
    // the skin colour.
    CSystemSetButton(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR icon, LPCWSTR caption,
                     int captionX, int captionY);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;
    void SetDisabledImage(LPCWSTR name);

    CString m_reserved;
    BYTE m_toggled = 0;
    int m_iconX = 2;
    int m_iconY = 0;
    int m_captionX;
    int m_captionY;
    CImage m_icon;
    CImage m_disabledImage;
};

#endif
