// CContactDialog: the shared glue of the modeless contact dialogs.
#include "shell/contact_dialog_base.h"

#include "shell/contact_dialogs.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// The close element's id arrives as a message for OnCloseDialog. Tool-tip requests for any id,
// wide or ANSI alike, go to OnToolTipText.
BEGIN_MESSAGE_MAP(CContactDialog, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CContactDialog::CContactDialog(UINT templateId, CWnd* owner) : CDialog(templateId), m_owner(owner) {}

void CContactDialog::OnCancel()
{
    // Escape takes the same path as the close element, so the skin is marked closing and the
    // main-window role is returned either way.
    CloseSkinnedDialog(this, m_skin);
}

LRESULT CContactDialog::OnCloseDialog(WPARAM, LPARAM)
{
    CloseSkinnedDialog(this, m_skin);
    return 0;
}

INT_PTR CContactDialog::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    // The hit test comes from the skin's elements, and their tips come from m_tips.
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CContactDialog::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}

void CContactDialog::AddListDialogSkin(CWnd* list, int listId, int actionId, LPCWSTR caption, LPCWSTR tipId,
                                       LPCWSTR tip)
{
    m_skin.AddArea(1, 5, -1, 50, 100, 15);
    m_skin.AddArea(1, 99, -1, -1, 15, 15);
    CSkinScrollWnd* frame = new CSkinScrollWnd();
    // The frame is anchored in the skin only when it was attached to the list.
    if (AttachSkinScrollBars(list, frame))
        m_skin.AnchorScrollWnd(frame, listId, 1, 50, -1, -39);
    m_skin.AddLine(1, 1, 49, -1, 50, 39, TRUE, FALSE, FALSE);
    AddContactButton(m_skin, actionId, -160, -32, 23, caption);
    AddContactButton(m_skin, SKIN_ID_CLOSE, -80, -32, 23, L"取 消");
    m_skin.AddLine(1, 1, -39, -1, -38, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -38, -1, -37, 96, TRUE, FALSE, FALSE);
    // The key is the action's id as text, which is how SkinToolTipText looks up the tip of an
    // element.
    m_tips.SetAt(tipId, tip);
    AddCaptionButtonTips(m_tips);
    // Tool tips are turned on only after the tip table is filled.
    EnableToolTips(TRUE);
}

void CContactDialog::PostNcDestroy()
{
    // The dialogs are modeless and delete themselves once their window is destroyed, so nothing
    // may use the object after DestroyWindow.
    delete this;
}
