/*
 * skin_area.h - CArea: a translucent white area of a skinned dialog, washed
 * from its top transparency to its bottom one (element id -1).
 */
#ifndef VANTRI_UIKIT_SKIN_AREA_H
#define VANTRI_UIKIT_SKIN_AREA_H

#include "uikit/skin_control_base.h"

class CArea : public CControlBase {
public:
    // given: the area's rectangle; topPercent and bottomPercent: the
    // transparency of its first and last row.
    CArea(HWND dialog, const RECT& client, const RECT& given, int topPercent, int bottomPercent);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;

    COLORREF m_fill = RGB(255, 255, 255);
};

#endif
