// CContactDialog: what the modeless contact dialogs (add friend, its result
// list, discussion-group creation) share: the skin, the tip table of its
// elements, the owner, the close element 32908 and Escape closing the
// dialog, and the dialog deleting itself once its window is gone. Each
// dialog builds its skin in OnInitDialog. UI thread only.
#ifndef VANTRI_SHELL_CONTACT_DIALOG_BASE_H
#define VANTRI_SHELL_CONTACT_DIALOG_BASE_H

#include "classlib/classlib.h"
#include "uikit/skin_dlg.h"

class CContactDialog : public CDialog {
public:
    // templateId: the dialog template; owner: the window that opened it
    // (kept, not owned).
    CContactDialog(UINT templateId, CWnd* owner);

    void OnOK() override {}
    // Escape closes the dialog like its cancel element.
    void OnCancel() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;

    CSkinDlg m_skin;
    CMapStringToString m_tips; // element id as "%d" text -> tip
    CWnd* m_owner;

protected:
    // The skin of the list dialogs (add friend and its result list), built
    // after the list control exists: the two areas, the list (control listId)
    // in a skinned scroll frame at (1, 50, -1, -39) with the line over it,
    // the action button (actionId, caption) and the cancel button, the bottom
    // band's two lines, and the tips of the action (tipId: its id as text)
    // and of the caption buttons.
    void AddListDialogSkin(CWnd* list, int listId, int actionId, LPCWSTR caption, LPCWSTR tipId, LPCWSTR tip);
    // 32908: closes the dialog (CloseSkinnedDialog).
    LRESULT OnCloseDialog(WPARAM wParam, LPARAM lParam);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

#endif
