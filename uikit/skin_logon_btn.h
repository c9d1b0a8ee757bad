/*
 * skin_logon_btn.h - CSkinLogonBtn: a check box or push button whose text is
 * drawn on a transparent background over a skinned dialog. The owning
 * dialog creates m_brush as a solid brush in its background colour; while
 * the brush is empty the parent's own colour handling applies.
 */
#ifndef VANTRI_UIKIT_SKIN_LOGON_BTN_H
#define VANTRI_UIKIT_SKIN_LOGON_BTN_H

#include "classlib/classlib.h"

class CSkinLogonBtn : public CButton {
public:
    CBrush m_brush; // owned; created by the owning dialog

    // Reflected WM_CTLCOLOR*: transparent text background and m_brush, or
    // NULL (the parent's handling) while m_brush is empty.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

protected:
    DECLARE_MESSAGE_MAP()
};

#endif
