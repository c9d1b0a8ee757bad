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
#include "shell/chat_directory.h"
#include "shell/contact_dialogs.h"
#include "shell/contact_menu.h"
#include "shell/contact_tree_fill.h"
#include "shell/discussion_group.h"
#include "shell/face_sheet.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/own_account.h"
#include "shell/popup_menu.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "foundation/log_codes.h"

// GBK copy of a wide text for as long as the object lives.
class GbkText {
public:
    // Holds the DupGbk result and frees it with free. Copying is deleted so it is freed once, and
    // a NULL conversion reads as "".
    explicit GbkText(const wchar_t* text) : m_text(CString(text).DupGbk()) {}
    ~GbkText() { free(m_text); }
    GbkText(const GbkText&) = delete;
    GbkText& operator=(const GbkText&) = delete;
    operator const char*() const { return m_text != NULL ? m_text : ""; }

private:
    char* m_text;
};

// The bare jid of the account ("" before one exists).
static const char* OwnEntryJid()
{
    const char* bare = OwnBareJidOf(EngineCurrentAccount());
    return bare != NULL ? bare : "";
}

// Uses name when given, otherwise the account's bare jid, and appends "(我)". A NULL name with jid
// "a@b" gives "a@b(我)".
CString CMAINDlg::OwnEntryText(const char* name) const
{
    CString text = CString::FromGbk(name != NULL ? name : OwnEntryJid());
    text += L"(我)";
    return text;
}

// Redraw is off and the roster store lock is held from the emptying to the end of the fill, so the
// tree is never filled from a store that changes midway. EndFill runs only when BeginFill reported
// a batch. The lock is released before redraw comes back on. withMailRoot adds roots to the
// separate mail and group trees without emptying them first.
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
    if (withMailRoot) {
        // The GBK copies live until the block ends, so the pointers passed to AddItem stay valid
        // through both calls.
        GbkText mailRoot(L"我的邮箱"), groupsRoot(L"讨论组");
        m_mailRoot = m_mailTree.AddItem(L"我的邮箱", NULL, mailRoot, NULL, NULL, FALSE, 0);
        m_mailTree.Expand(m_mailRoot, TVE_EXPAND);
        m_groupsRoot = m_groupTree.AddItem(L"讨论组", NULL, groupsRoot, NULL, NULL, FALSE, 0);
    }
    ContactTreeRoots roots = ContactTreeFill(tree);
    m_friendsRoot = roots.friends;
    m_otherDeptRoot = roots.otherDepartments;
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
    // TreeStateOfStatus splits one status into the tree's state and presence pair.
    int state, presence;
    TreeStateOfStatus(status, &state, &presence);
    m_contactPanel.m_tree.SetUserState(jid, state, presence);
}

// The selected contact-tree record, or NULL.
static ContactTreeItem* SelectedContact(CDifferentHighTreeCtrl& tree)
{
    // NULL when nothing is selected, or when FindItem has no record for the selected item.
    return tree.m_currentItem != NULL ? tree.FindItem(tree.m_currentItem) : NULL;
}

// Users only need the own-entry flag. For departments, member presence is read under the roster
// lock, and group creation rights come from the account settings. ContactMenuOf returns 0 when no
// menu applies, and then nothing shows. Otherwise the menu opens at the cursor.
LRESULT CMAINDlg::OnContactMenu(WPARAM, LPARAM)
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    if (record == NULL)
        return 0;
    ContactMenuFacts facts = {};
    facts.ownEntry = record->isUser && TreeIsOwnJid(record->jid.c_str());
    if (!record->isUser) {
        RosterStoreLock();
        RosterGroup* group = RosterFindGroup(record->path.c_str());
        facts.departmentHasMembers = group != NULL && group->members != NULL;
        RosterStoreUnlock();
        UserSettings* settings = g_clientContext->account->settings;
        facts.mayCreateGroups = settings != NULL && settings->mayCreateGroups;
    }
    UINT menu = ContactMenuOf(record, facts);
    if (menu == 0)
        return 0;
    POINT cursor;
    ::GetCursorPos(&cursor);
    TrackResourceMenu(this, menu, cursor.x, cursor.y, TPM_RIGHTBUTTON);
    return 0;
}

// System menus are left alone. Default lets the normal handling run after the items are updated.
void CMAINDlg::OnInitMenuPopup(HMENU menu, UINT, BOOL sysMenu)
{
    // Before a pop-up shows, its items ask the update handlers.
    if (!sysMenu && menu != NULL)
        UpdatePopupMenuItems(this, menu);
    Default();
}

// Enables the command only for a selected record with a jid, the same test the command handlers
// repeat.
void CMAINDlg::OnUpdateContactCommand(CCmdUI* ui)
{
    ContactTreeItem* record = SelectedContact(m_contactPanel.m_tree);
    ui->Enable(record != NULL && !record->jid.empty());
}

// The tree-actions history hook wins. Otherwise the message manager opens with FALSE, and with
// neither hook set nothing happens.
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
    // Missing settings, a zero size limit and the own entry all get the same refusal.
    if (settings == NULL || settings->maxFileMb == 0 || TreeIsOwnJid(record->jid.c_str())) {
        ::MessageBoxW(m_hWnd, L"你被禁止发送文件", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return;
    }
    ChatWindowRef* chat = ChatFor(record->jid.c_str(), CHAT_FOR_USER);
    // The chat window sends, as its own file button would have it.
    if (chat != NULL && g_mainChatHooks.startSendFile != NULL)
        g_mainChatHooks.startSendFile(chat);
}

// Unlike OnOwnProfile, the user's own entry is ignored here.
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

// The permission check comes before the selection check, so a refused user sees the message even
// with nothing selected. Only a real department qualifies: not a user, not a placeholder, and with
// a path. The result of DepartmentGroupCreate is freed at once and never read.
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
