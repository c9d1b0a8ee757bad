/*
 * Answers the reflected colour message with a transparent text background and m_brush, or with
 * NULL until the owner creates the brush.
 */
#include "uikit/skin_logon_btn.h"

BEGIN_MESSAGE_MAP(CSkinLogonBtn, CButton)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

HBRUSH CSkinLogonBtn::CtlColor(CDC* dc, UINT ctlColor)
{
    (void)ctlColor;
    if (m_brush.m_hObject == NULL)
        return NULL;
    dc->SetBkMode(TRANSPARENT);
    return m_brush.m_hObject;
}
