// CFind: the add-friend dialog's department tree.
#include "shell/find_dlg.h"

#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "foundation/list.h"
#include "shell/contact_dialogs.h"
#include "shell/get_find_dlg.h"
#include "shell/roster_tree_fill.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// The one open add-friend dialog. The constructor sets it and the destructor clears it, so Current
// and ShowAddFriendDialog show the open dialog again instead of making a second one.
static CFind* g_openFind = NULL;

BEGIN_MESSAGE_MAP(CFind, CContactDialog)
    ON_MESSAGE(FIND_ID_FIND_USERS, OnFindUsers)
END_MESSAGE_MAP()

CFind::CFind(CWnd* owner) : CContactDialog(IDD_FIND, owner)
{
    g_openFind = this;
}

CFind::~CFind()
{
    // Clears the pointer only while it still names this object, so a newer dialog that took the
    // pointer keeps it.
    if (g_openFind == this)
        g_openFind = NULL;
}

CFind* CFind::Current() { return g_openFind; }

BOOL CFind::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetContactDialogIcon(this);
    SetWindowPos((HWND)NULL, 0, 0, FIND_WIDTH, FIND_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    SetWindowText(L"添加好友");

    m_tree.SubclassDlgItem(IDC_FIND_TREE, this);
    m_tree.InitImages(CONTACT_TREE_MASK);
    m_tree.m_separatorLines = FALSE;
    m_tree.m_rowBands = FALSE;
    m_tree.MoveWindow(18, 41, 371, 256);

    m_skin.Attach(this, FALSE, TRUE, TRUE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.SetTitle(L"添加好友");
    AddListDialogSkin(&m_tree, IDC_FIND_TREE, FIND_ID_FIND_USERS, L"查 找", L"29013", L"查找");

    FillDepartmentTree();
    return TRUE;
}

// The departments alone, each searchable by its path.
class FindDepartments : public RosterTreeSink {
public:
    explicit FindDepartments(CTreeCtrlBT& tree) : m_tree(tree) {}
    // Returns the new item so that RosterTreeFill can place the department's subgroups under it.
    // Top-level departments pass NULL as the fifth argument; nested ones pass their name.
    HTREEITEM AddGroup(HTREEITEM parent, const RosterGroup* group) override
    {
        CString name = CString::FromGbk(group->name);
        return m_tree.AddItem(name, parent, group->fullPath, group->fullPath, parent != NULL ? (LPCWSTR)name : NULL,
                              FALSE, 0);
    }

private:
    CTreeCtrlBT& m_tree;
};

void CFind::FillDepartmentTree()
{
    // This is the same check ShowAddFriendDialog makes before it opens the dialog. While the store
    // is not loaded, the tree stays empty.
    if (DepartmentStore.root == NULL || !DepartmentStore.loaded)
        return;
    // One repaint and one scroll-range update for the whole tree, not one a department.
    m_tree.SetRedraw(FALSE);
    FindDepartments departments(m_tree);
    RosterTreeFillResult filled = RosterTreeFill(DepartmentStore.root, &departments);
    // When there is exactly one top-level department, lastTop is that department, and it is
    // expanded to show its children. With two or more, all of them stay collapsed.
    if (filled.topLevel == 1)
        m_tree.Expand(filled.lastTop, TVE_EXPAND);
    m_tree.SetRedraw(TRUE);
    m_tree.Invalidate();
}

LRESULT CFind::OnFindUsers(WPARAM, LPARAM)
{
    HTREEITEM selected = m_tree.GetSelectedItem();
    TreeBtItem* record = selected != NULL ? m_tree.FindItem(selected) : NULL;
    // With no selection, or an item that has no record, the message is shown and this dialog stays
    // open.
    if (record == NULL) {
        ::MessageBoxW(m_hWnd, L"请选择要查找的部门", L"添加好友", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // A results dialog that is already open is reused. If a new one fails to create, it is
    // deleted, nothing is requested and this dialog stays open.
    CGetFind* results = CGetFind::Current();
    if (results == NULL) {
        results = new CGetFind(this);
        if (!results->Create(IDD_GET_FIND, NULL)) {
            delete results;
            return 0;
        }
    }
    results->ShowWindow(SW_SHOW);
    results->BeginQuery();
    // A record with an empty jid sends no request, but the results dialog is still shown and this
    // dialog still closes. The answer goes to UserListCallback, which gets the results dialog as
    // its user data.
    if (!record->jid.empty())
        XMPPRequestGroupUsers(record->jid.c_str(), CGetFind::UserListCallback, results);
    CloseSkinnedDialog(this, m_skin);
    return 0;
}

CFind* ShowAddFriendDialog(CWnd* mainDialog)
{
    // The dialog is refused, with NULL and a message, until the department structure has fully
    // loaded.
    if (DepartmentStore.root == NULL || !DepartmentStore.loaded) {
        ::MessageBoxW(mainDialog != NULL ? mainDialog->m_hWnd : NULL, L"部门结构尚未完全载入，请稍后再添加好友",
                      L"Vantri", MB_OK | MB_ICONINFORMATION);
        return NULL;
    }
    CFind* find = CFind::Current();
    if (find == NULL) {
        find = new CFind(mainDialog);
        if (!find->Create(IDD_FIND, NULL)) {
            delete find;
            return NULL;
        }
    }
    find->ShowWindow(SW_SHOW);
    return find;
}
