// CContactDialog: the shared glue of the modeless contact dialogs.
#include "shell/contact_dialog_base.h"

#include "shell/contact_dialogs.h"
#include "uikit/skin_tool_tips.h"

BEGIN_MESSAGE_MAP(CContactDialog, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CContactDialog::CContactDialog(UINT templateId, CWnd* owner) : CDialog(templateId), m_owner(owner) {}

void CContactDialog::OnCancel()
{
    CloseSkinnedDialog(this, m_skin);
}

LRESULT CContactDialog::OnCloseDialog(WPARAM, LPARAM)
{
    CloseSkinnedDialog(this, m_skin);
    return 0;
}

INT_PTR CContactDialog::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CContactDialog::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}

void CContactDialog::PostNcDestroy()
{
    delete this;
}
