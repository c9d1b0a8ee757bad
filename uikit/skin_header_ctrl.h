/*
 * skin_header_ctrl.h - CSkinHeaderCtrl: a list's header painted as a band in
 * the skin colour that lightens from top to bottom, with a white line at the
 * right edge of each item and the item texts in a 16-pixel font.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_HEADER_CTRL_H
#define VANTRI_UIKIT_SKIN_HEADER_CTRL_H

#include "classlib/classlib.h"

class CSkinHeaderCtrl : public CHeaderCtrl {
public:
    COLORREF m_bkColour = 0xC18F37;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

#endif
