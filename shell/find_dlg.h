// CFind: the add-friend dialog ("添加好友"). It shows the organisation's
// department tree; "查 找" opens the result dialog CGetFind for the chosen
// department, asks the server for its users and closes this dialog. At most
// one is open (CFind::Current). Modeless on the desktop, deletes itself when
// closed. UI thread only.
#ifndef VANTRI_SHELL_FIND_DLG_H
#define VANTRI_SHELL_FIND_DLG_H

#include "res/resource.h"
#include "shell/contact_dialog_base.h"
#include "shell/tree_ctrl_bt.h"

struct RosterGroup;

#define FIND_ID_FIND_USERS 29013
#define FIND_WIDTH 407
#define FIND_HEIGHT 347

class CFind : public CContactDialog {
public:
    enum { IDD = IDD_FIND };
    explicit CFind(CWnd* owner);
    ~CFind() override;

    // The open add-friend dialog, or NULL.
    static CFind* Current();

    BOOL OnInitDialog() override;

    // Fills the tree from the DepartmentStore (nothing while it is not
    // loaded): every department by name, keyed and queried by its full
    // path; a single top-level department is expanded.
    void FillDepartmentTree();

    CTreeCtrlBT m_tree;

protected:
    // 29013: opens (or reuses) the result dialog, requests the department's
    // users, closes this dialog. Without a chosen department the message
    // "请选择要查找的部门" and the dialog stays.
    LRESULT OnFindUsers(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

#endif
