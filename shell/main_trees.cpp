// The main window's trees: filled from the engine's stores, kept current by
// presences, their context menus and the contact commands (see main_dlg.h).
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"
#include "shell/main_chat_hooks.h"
#include "shell/contact_dialogs.h"
#include "shell/discussion_group.h"
#include "shell/face_sheet.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/own_account.h"
#include "shell/popup_menu.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "foundation/log_codes.h"

// Paths of the roots that no department owns.
static const wchar_t kFriendsRootText[] = L"我的好友";
static const wchar_t kFriendsRootPath[] = L"/我的好友";
static const wchar_t kOtherDeptText[] = L"其他部门";
static const wchar_t kOtherDeptPath[] = L"/其他部门";
static const char kFriendPath[] = "myfriend";

// GBK copy of a wide text for as long as the object lives.
class GbkText {
public:
    explicit GbkText(const wchar_t* text) : m_text(CString(text).DupGbk()) {}
    ~GbkText() { free(m_text); }
    GbkText(const GbkText&) = delete;
    GbkText& operator=(const GbkText&) = delete;
    operator const char*() const { return m_text != NULL ? m_text : ""; }

private:
    char* m_text;
};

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

// The bare jid of the account ("" before one exists).
static const char* OwnEntryJid()
{
    const char* bare = OwnBareJidOf(EngineCurrentAccount());
    return bare != NULL ? bare : "";
}

CString CMAINDlg::OwnEntryText(const char* name) const
{
    CString text = CString::FromGbk(name != NULL ? name : OwnEntryJid());
    text += L"(我)";
    return text;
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

void CMAINDlg::FillGroupItems(RosterGroup* group, HTREEITEM parent)
{
    CDifferentHighTreeCtrl& tree = m_contactPanel.m_tree;
    const char* path = group->fullPath != NULL ? group->fullPath : "";
    RosterGroupLock(group);
    // The members wait until the department is first opened: thousands of
    // tree-view rows are not made before anyone looks at them.
    for (ListNode* node = group->members; node != NULL; node = node->next)
        AddUser(tree, parent, path, (const RosterContact*)node->value, TRUE);
    for (ListNode* node = group->children; node != NULL; node = node->next) {
        RosterGroup* child = (RosterGroup*)node->value;
        HTREEITEM item = tree.InsertItem(CString::FromGbk(child->name != NULL ? child->name : ""), parent,
                                         child->fullPath, NULL, NULL, FALSE);
        if (item == NULL)
            continue;
        FillGroupItems(child, item);
        if (tree.GroupIsEmpty(item))
            tree.InsertItem(TREE_PLACEHOLDER_TEXT, item, child->fullPath, NULL, NULL, TRUE);
    }
    RosterGroupUnlock(group);
}

void CMAINDlg::FillDepartmentTree()
{
    CDifferentHighTreeCtrl& tree = m_contactPanel.m_tree;
    RosterGroup* root = MainRosterStore.root;
    int topLevel = 0;
    HTREEITEM only = NULL;
    if (root != NULL) {
        RosterGroupLock(root);
        for (ListNode* node = root->children; node != NULL; node = node->next) {
            RosterGroup* group = (RosterGroup*)node->value;
            HTREEITEM item = tree.InsertItem(CString::FromGbk(group->name != NULL ? group->name : ""), NULL,
                                             group->fullPath, NULL, NULL, FALSE);
            if (item == NULL)
                continue;
            FillGroupItems(group, item);
            if (tree.GroupIsEmpty(item))
                tree.InsertItem(TREE_PLACEHOLDER_TEXT, item, group->fullPath, NULL, NULL, TRUE);
            topLevel++;
            only = item;
        }
        RosterGroupUnlock(root);
    }
    GbkText otherPath(kOtherDeptPath);
    m_otherDeptRoot = tree.InsertItem(kOtherDeptText, NULL, otherPath, NULL, NULL, FALSE);
    if (topLevel == 1)
        tree.Expand(only, TVE_EXPAND);
}

void CMAINDlg::FillOtherUsersAndFriends()
{
    CDifferentHighTreeCtrl& tree = m_contactPanel.m_tree;
    GbkText otherPath(kOtherDeptPath), friendsPath(kFriendsRootPath);
    for (ListNode* node = MainRosterStore.allUsers; node != NULL; node = node->next) {
        const RosterContact* contact = (const RosterContact*)node->value;
        if (contact == NULL || contact->jid == NULL || RosterFindDeptContact(contact->jid) != NULL)
            continue;
        if (contact->subtype != NULL && StrICompare(contact->subtype, "myfriends") == 0)
            continue;
        AddUser(tree, m_otherDeptRoot, otherPath, contact, TRUE);
    }
    for (ListNode* node = MainRosterStore.friends; node != NULL; node = node->next) {
        const RosterContact* contact = (const RosterContact*)node->value;
        if (contact == NULL || contact->subtype == NULL || StrICompare(contact->subtype, "myfriends") != 0)
            continue;
        AddUser(tree, m_friendsRoot, friendsPath, contact, FALSE);
    }
}

void CMAINDlg::BuildContactTrees(BOOL withMailRoot)
{
    CDifferentHighTreeCtrl& tree = m_contactPanel.m_tree;
    if (tree.m_hWnd == NULL)
        return;
    tree.SetRedraw(FALSE);
    // One fill from the emptying to the counts: the item map is held once
    // (and traced once) for the whole build.
    RosterStoreLock();
    BOOL batch = tree.BeginFill();
    tree.DeleteAllItems();
    GbkText friendsPath(kFriendsRootPath);
    m_friendsRoot = tree.InsertItem(kFriendsRootText, NULL, friendsPath, NULL, NULL, FALSE);
    tree.m_friendsRoot = m_friendsRoot;
    if (withMailRoot) {
        GbkText mailRoot(L"我的邮箱"), groupsRoot(L"讨论组");
        m_mailRoot = m_mailTree.AddItem(L"我的邮箱", NULL, mailRoot, NULL, NULL, FALSE, 0);
        m_mailTree.Expand(m_mailRoot, TVE_EXPAND);
        m_groupsRoot = m_groupTree.AddItem(L"讨论组", NULL, groupsRoot, NULL, NULL, FALSE, 0);
    }
    FillDepartmentTree();
    FillOtherUsersAndFriends();
    tree.RecountAll(); // the waiting users' figures, once for the whole fill
    if (batch)
        tree.EndFill();
    RosterStoreUnlock();
    tree.SetRedraw(TRUE);
    tree.RebuildDrawList();
    tree.Invalidate();
    // Rows and users waiting in unopened departments alike.
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONTACT_TREE_BUILT,
             "contact tree built: %d items", tree.RecordCount());
}

void CMAINDlg::ShowContactStatus(const char* jid, int status)
{
    if (jid == NULL)
        return;
    int state, presence;
    TreeStateOfStatus(status, &state, &presence);
    m_contactPanel.m_tree.SetUserState(jid, state, presence);
}

// The selected contact-tree record, or NULL.
static ContactTreeItem* SelectedContact(CDifferentHighTreeCtrl& tree)
{
    return tree.m_currentItem != NULL ? tree.FindItem(tree.m_currentItem) : NULL;
}

LRESULT CMAINDlg::OnContactMenu(WPARAM, LPARAM)
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->placeholder)
        return 0;
    UINT menu = 0;
    if (record->isUser && !record->jid.empty()) {
        if (TreeIsOwnJid(record->jid.c_str()))
            menu = IDR_MENU_OWN_ENTRY;
        else
            menu = record->path == kFriendPath ? IDR_MENU_FRIEND : IDR_MENU_CONTACT;
    } else if (!record->isUser) {
        RosterStoreLock();
        RosterGroup* group = RosterFindGroup(record->path.c_str());
        BOOL hasMembers = group != NULL && group->members != NULL;
        RosterStoreUnlock();
        UserSettings* settings = g_clientContext->account->settings;
        if (hasMembers && settings != NULL && settings->mayCreateGroups)
            menu = IDR_MENU_DEPARTMENT;
    }
    if (menu == 0)
        return 0;
    POINT cursor;
    ::GetCursorPos(&cursor);
    TrackResourceMenu(this, menu, cursor.x, cursor.y, TPM_RIGHTBUTTON);
    return 0;
}

void CMAINDlg::OnInitMenuPopup(HMENU menu, UINT, BOOL sysMenu)
{
    // Before a pop-up shows, its items ask the update handlers.
    if (!sysMenu && menu != NULL)
        UpdatePopupMenuItems(this, menu);
    Default();
}

void CMAINDlg::OnUpdateContactCommand(CCmdUI* ui)
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    ui->Enable(record != NULL && !record->jid.empty());
}

void CMAINDlg::OnContactHistory()
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->jid.empty())
        return;
    if (g_treeActions.showHistory != NULL)
        g_treeActions.showHistory(record->jid.c_str());
    else if (g_mainChatHooks.showMessageManager != NULL)
        g_mainChatHooks.showMessageManager(record->jid.c_str(), FALSE);
}

void CMAINDlg::OnContactSendFile()
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->jid.empty())
        return;
    UserSettings* settings = g_clientContext->account->settings;
    if (settings == NULL || settings->maxFileMb == 0 || TreeIsOwnJid(record->jid.c_str())) {
        ::MessageBoxW(m_hWnd, L"你被禁止发送文件", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return;
    }
    char* name = record->name.DupGbk();
    CChat* chat = OpenChat(record->jid.c_str(), this, record->path.c_str(), name, FALSE, NULL, TRUE);
    free(name);
    // The chat window sends, as its own file button would have it.
    if (chat != NULL && g_mainChatHooks.startSendFile != NULL)
        g_mainChatHooks.startSendFile(chat);
}

void CMAINDlg::OnContactProfile()
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->jid.empty() || TreeIsOwnJid(record->jid.c_str()))
        return;
    ShowProfileCard(record->jid.c_str());
}

void CMAINDlg::OnOwnProfile()
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->jid.empty())
        return;
    ShowProfileCard(record->jid.c_str());
}

void CMAINDlg::OnDeleteFriend()
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->jid.empty())
        return;
    DeleteFriendWithConfirmation(record->jid.c_str());
}

void CMAINDlg::OnNewDiscussionGroup()
{
    UserSettings* settings = g_clientContext->account->settings;
    if (settings == NULL || !settings->mayCreateGroups) {
        ::MessageBoxW(m_hWnd, L"您被禁止建立新的讨论组", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The department's own people make the group (its sub-departments do not).
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL || record->isUser || record->placeholder || record->path.empty())
        return;
    free(DepartmentGroupCreate(record->path.c_str()));
}
