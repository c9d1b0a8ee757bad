/*
 * contact_tree_fill.cpp - the main window's contact tree from the main
 * contact store (contact_tree_fill.h).
 */
#include "shell/contact_tree_fill.h"

#include "engine/account.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "foundation/list.h"
#include "shell/contact_menu.h"
#include "shell/roster_tree_fill.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"

// The roots that no department owns, and their paths (GBK).
static const wchar_t kFriendsRootText[] = L"\x6211\x7684\x597D\x53CB";     // 我的好友
static const char kFriendsRootPath[] = "/\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1"; // /我的好友
static const wchar_t kOtherDeptText[] = L"\x5176\x4ED6\x90E8\x95E8";       // 其他部门
static const char kOtherDeptPath[] = "/\xC6\xE4\xCB\xFB\xB2\xBF\xC3\xC5";   // /其他部门

void TreeStateOfStatus(int status, int* state, int* presence)
{
    switch (status) {
    case ACCOUNT_STATUS_ONLINE:
        *state = TREE_STATE_ONLINE;
        *presence = TREE_PRESENCE_ONLINE;
        break;
    case ACCOUNT_STATUS_BUSY:
        *state = TREE_STATE_BUSY;
        *presence = TREE_PRESENCE_ONLINE;
        break;
    case ACCOUNT_STATUS_AWAY:
        *state = TREE_STATE_AWAY;
        *presence = TREE_PRESENCE_ONLINE;
        break;
    default: // offline, invisible: the tree shows them offline
        *state = TREE_STATE_OFFLINE;
        *presence = TREE_PRESENCE_OFFLINE;
        break;
    }
}

// Adds one user under parent with its state; the own account counts as
// online. A waiting user becomes a row when its group is first opened (the
// caller recounts the groups: RecountAll); otherwise the row is inserted now.
static void AddUser(CDifferentHighTreeCtrl& tree, HTREEITEM parent, const char* path, const RosterContact* contact,
                    BOOL waiting)
{
    if (contact == NULL || contact->jid == NULL)
        return;
    CString name = CString::FromGbk(contact->name != NULL ? contact->name : contact->jid);
    BOOL own = TreeIsOwnJid(contact->jid);
    CString text = own ? name + L"(我)" : name;
    HTREEITEM item = NULL;
    if (waiting) {
        if (tree.AddWaitingUser(parent, text, contact->jid, name) == NULL)
            return;
    } else {
        item = tree.InsertItem(text, parent, path, contact->jid, name, TRUE);
        if (item == NULL)
            return;
    }
    int state, presence;
    TreeStateOfStatus(own ? ACCOUNT_STATUS_ONLINE : contact->state, &state, &presence);
    if (presence == TREE_PRESENCE_ONLINE)
        tree.SetUserState(contact->jid, state, presence);
    else if (item != NULL)
        tree.UpdateGroupCounts(TRUE, item);
}

// The main window's departments: a department's people wait until it is
// first opened (thousands of tree-view rows are not made before anyone
// looks at them); an empty department gets the placeholder row.
class DepartmentRows : public RosterTreeSink {
public:
    explicit DepartmentRows(CDifferentHighTreeCtrl& tree) : m_tree(tree) {}
    HTREEITEM AddGroup(HTREEITEM parent, const RosterGroup* group) override
    {
        return m_tree.InsertItem(CString::FromGbk(group->name != NULL ? group->name : ""), parent, group->fullPath,
                                 NULL, NULL, FALSE);
    }
    BOOL WantsMembers() const override { return TRUE; }
    void AddMember(HTREEITEM parent, const RosterContact* contact) override
    {
        AddUser(m_tree, parent, NULL, contact, TRUE); // a waiting user takes its group's path
    }
    void GroupFilled(HTREEITEM item, const RosterGroup* group, BOOL top) override
    {
        (void)top;
        if (m_tree.GroupIsEmpty(item))
            m_tree.InsertItem(TREE_PLACEHOLDER_TEXT, item, group->fullPath, NULL, NULL, TRUE);
    }

private:
    CDifferentHighTreeCtrl& m_tree;
};

// Everyone of the main store outside the departments waits under
// "其他部门"; the friends are rows under "我的好友".
static void FillOthersAndFriends(CDifferentHighTreeCtrl& tree, const ContactTreeRoots& roots)
{
    for (ListNode* node = MainRosterStore.allUsers; node != NULL; node = node->next) {
        const RosterContact* contact = (const RosterContact*)node->value;
        if (contact == NULL || contact->jid == NULL || RosterFindDeptContact(contact->jid) != NULL)
            continue;
        if (contact->subtype != NULL && StrICompare(contact->subtype, "myfriends") == 0)
            continue;
        AddUser(tree, roots.otherDepartments, kOtherDeptPath, contact, TRUE);
    }
    for (ListNode* node = MainRosterStore.friends; node != NULL; node = node->next) {
        const RosterContact* contact = (const RosterContact*)node->value;
        if (contact == NULL || contact->subtype == NULL || StrICompare(contact->subtype, "myfriends") != 0)
            continue;
        AddUser(tree, roots.friends, kFriendRowPath, contact, FALSE);
    }
}

ContactTreeRoots ContactTreeFill(CDifferentHighTreeCtrl& tree)
{
    ContactTreeRoots roots;
    roots.friends = tree.InsertItem(kFriendsRootText, NULL, kFriendsRootPath, NULL, NULL, FALSE);
    tree.m_friendsRoot = roots.friends;
    DepartmentRows rows(tree);
    RosterTreeFillResult filled = RosterTreeFill(MainRosterStore.root, &rows);
    roots.otherDepartments = tree.InsertItem(kOtherDeptText, NULL, kOtherDeptPath, NULL, NULL, FALSE);
    if (filled.topLevel == 1)
        tree.Expand(filled.lastTop, TVE_EXPAND);
    FillOthersAndFriends(tree, roots);
    tree.RecountAll(); // the waiting users' figures, once for the whole fill
    return roots;
}
