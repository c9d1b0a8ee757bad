// CFind: the add-friend dialog ("添加好友"). It shows the organisation's
// department tree; "查 找" opens the result dialog CGetFind for the chosen
// department, asks the server for its users and closes this dialog. At most
// one is open (CFind::Current). Modeless on the desktop, deletes itself when
// closed. UI thread only.
#ifndef VANTRI_SHELL_FIND_DLG_H
#define VANTRI_SHELL_FIND_DLG_H

#include "classlib/classlib.h"
#include "res/resource.h"
#include "shell/tree_ctrl_bt.h"
#include "uikit/skin_dlg.h"

struct RosterGroup;

#define FIND_ID_FIND_USERS 29013
#define FIND_WIDTH 407
#define FIND_HEIGHT 347

class CFind : public CDialog {
public:
    enum { IDD = IDD_FIND };
    explicit CFind(CWnd* owner);
    ~CFind() override;

    // The open add-friend dialog, or NULL.
    static CFind* Current();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Escape closes the dialog like its cancel element.
    void OnCancel() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;

    // Fills the tree from the DepartmentStore (nothing while it is not
    // loaded): every department by name, keyed and queried by its full
    // path; a single top-level department is expanded.
    void FillDepartmentTree();
    // The recursive step: the child groups of group under item.
    void AddChildGroups(HTREEITEM item, RosterGroup* group);

    CSkinDlg m_skin;
    CTreeCtrlBT m_tree;
    CMapStringToString m_tips;
    CWnd* m_owner;

protected:
    // 29013: opens (or reuses) the result dialog, requests the department's
    // users, closes this dialog. Without a chosen department the message
    // "请选择要查找的部门" and the dialog stays.
    LRESULT OnFindUsers(WPARAM wParam, LPARAM lParam);
    // 32908: closes the dialog.
    LRESULT OnCloseDialog(WPARAM wParam, LPARAM lParam);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

#endif
