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
    // 32908: closes the dialog (CloseSkinnedDialog).
    LRESULT OnCloseDialog(WPARAM wParam, LPARAM lParam);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

#endif
