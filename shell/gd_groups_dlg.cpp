// CGDGroups: discussion-group creation.
#include "shell/gd_groups_dlg.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/user_settings.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "shell/contact_dialogs.h"
#include "shell/discussion_group.h"
#include "shell/own_account.h"
#include "shell/roster_tree_fill.h"
#include "shell/tree_defs.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// Runs the discussion-group dialog. OnInitDialog lays out the skin and controls, fills the left
// tree through FillPickerTree and seeds the right participant list: in room mode with the room's
// known members, otherwise with the peer and the current user. Tree selections and list clicks
// turn the add and remove buttons on and off. Participant rows hold only display names, so
// RowContact looks a contact up by name whenever a jid is needed. OnCreate either adds the new
// people to the existing room (AddToRoom) or builds a new room from the peer and every row
// (CreateNewRoom), then closes. ShowGroupCreation checks the permission and must set m_chatJid and
// m_roomMode before Create, because OnInitDialog reads both.
static const wchar_t kOtherDepartments[] = L"其他部门";
// Label of the placeholder row that PickerDepartments::GroupFilled puts under an empty nested
// department.
static const wchar_t kEmptyGroup[] = L"（空）";

BEGIN_MESSAGE_MAP(CGDGroups, CContactDialog)
    ON_MESSAGE(GD_ID_ADD, OnAddParticipant)
    ON_MESSAGE(GD_ID_REMOVE, OnRemoveParticipants)
    ON_MESSAGE(GD_ID_CREATE, OnCreate)
    ON_NOTIFY(TVN_SELCHANGEDW, IDC_GD_TREE, OnTreeSelChanged)
    ON_NOTIFY(NM_CLICK, IDC_GD_SELECTED, OnClickSelected)
END_MESSAGE_MAP()

CGDGroups::CGDGroups(CWnd* owner) : CContactDialog(IDD_GD_GROUPS, owner) {}

BOOL CGDGroups::OnInitDialog()
{
    // The plain CDialog initialisation runs first so the template's controls exist before they are
    // subclassed below.
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, 515, 446, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    SetContactDialogIcon(this);
    SetWindowText(L"创建讨论组");

    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.SetTitle(L"创建讨论组");
    m_skin.AddArea(1, 5, -1, 63, 100, 12);
    m_skin.AddArea(1, 63, -1, -1, 12, 12);
    m_skin.AddLine(1, 1, 62, -1, 63, 39, TRUE, TRUE, FALSE);
    AddContactButton(m_skin, GD_ID_ADD, 227, 118, 23, L"添加 >");
    AddContactButton(m_skin, GD_ID_REMOVE, 227, 250, 23, L"< 删除");
    AddContactButton(m_skin, GD_ID_CREATE, -160, -30, 22, L"确 定");
    AddContactButton(m_skin, SKIN_ID_CLOSE, -80, -30, 22, L"取 消");
    // All three action buttons start disabled. Add is enabled by selecting a person in the tree,
    // create by a successful add, and remove by clicking a removable participant row.
    m_skin.DisableButton(GD_ID_ADD, TRUE);
    m_skin.DisableButton(GD_ID_REMOVE, TRUE);
    m_skin.DisableButton(GD_ID_CREATE, TRUE);
    m_skin.AddLine(1, 1, -36, -1, -35, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -35, -1, -34, 96, TRUE, FALSE, FALSE);
    m_skin.AddText(GD_LABEL_NAME, L"组名：", 10, 39, 45, 54, L"宋体", 12, RGB(0, 0, 0), FW_NORMAL);
    m_skin.AddText(GD_LABEL_CHOOSE, L"选择参与人：", 10, 67, 150, 82, L"宋体", 12, RGB(0, 0, 0), FW_NORMAL);
    m_skin.AddText(GD_LABEL_CHOSEN, L"已选参与人：", 307, 67, 387, 82, L"宋体", 12, RGB(0, 0, 0), FW_NORMAL);
    m_skin.AddEdit(SKIN_ID_EDIT_FRAME, 49, 36, 209, 55, 0, FALSE);

    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);

    // The tree and the list subclass controls from the dialog template, and MoveWindow replaces
    // the template positions.
    m_tree.SubclassDlgItem(IDC_GD_TREE, this);
    m_tree.MoveWindow(8, 87, 202, 313);
    m_tree.InitImages(CONTACT_TREE_MASK);
    m_tree.m_separatorLines = FALSE;
    m_tree.m_rowBands = FALSE;
    m_tree.m_backgroundBlend = 15;
    m_name.SubclassDlgItem(IDC_GD_NAME, this);
    m_name.MoveWindow(50, 39, 158, 15);
    m_selected.SubclassDlgItem(IDC_GD_SELECTED, this);
    m_selected.MoveWindow(305, 87, 202, 313);

    FillPickerTree();
    // The frame is anchored to the skin only when AttachSkinScrollBars succeeds.
    CSkinScrollWnd* frame = new CSkinScrollWnd();
    if (AttachSkinScrollBars(&m_tree, frame))
        m_skin.AnchorScrollWnd(frame, IDC_GD_TREE, 6, 87, 209, 403);

    // The engine lookups take a GBK copy of m_chatJid. It is freed below on both branches.
    char* chatJid = m_chatJid.DupGbk();
    // Each seeded row is added only when the roster resolves the jid. Room members unknown to the
    // roster are left out, and so are a missing peer and a missing current user.
    if (m_roomMode) {
        RoomRecord* room = RoomFind(chatJid);
        if (room != NULL)
            FillFromRoomMembers(room->members);
    } else {
        RosterContact* peer = RosterFindByJid(chatJid);
        if (peer != NULL)
            m_selected.AddItem(CString::FromGbk(peer->name));
        Account* account = EngineCurrentAccount();
        RosterContact* self = account != NULL ? RosterFindByJid(account->jid) : NULL;
        if (self != NULL)
            m_selected.AddItem(CString::FromGbk(self->name));
    }
    free(chatJid);
    return TRUE;
}

void CGDGroups::FillPickerTree()
{
    m_tree.m_doubleClickMode = TREE_MODE_HISTORY;
    // The "其他部门" node is added first so it heads the tree. When AddItem fails, m_otherItem stays
    // NULL and AddOtherUsers adds nothing.
    m_otherItem = m_tree.AddItem(kOtherDepartments, NULL, "", NULL, NULL, FALSE, 0);
    AddRosterGroups();
    AddOtherUsers();
    // Scrolls the tree so that the other-departments node is in view after filling.
    if (m_otherItem != NULL)
        m_tree.EnsureVisible(m_otherItem);
}

// The departments with their people; an empty sub-department gets a
// placeholder row.
class PickerDepartments : public RosterTreeSink {
public:
    explicit PickerDepartments(CGDGroups* dialog) : m_dialog(dialog) {}
    HTREEITEM AddGroup(HTREEITEM parent, const RosterGroup* group) override
    {
        // A department row carries the group's fullPath as its path text. Person rows carry the
        // contact's storePath instead.
        return m_dialog->m_tree.AddItem(CString::FromGbk(group->name), parent, group->fullPath, NULL, NULL, FALSE, 0);
    }
    BOOL WantsMembers() const override { return TRUE; }
    void AddMember(HTREEITEM parent, const RosterContact* contact) override { m_dialog->AddUserItem(parent, contact); }
    void GroupFilled(HTREEITEM item, const RosterGroup* group, BOOL top) override
    {
        (void)group;
        // A top-level department never gets a placeholder. A nested one that ends up with no child
        // row gets a "（空）" row, so it still shows as a container.
        if (!top && m_dialog->m_tree.GetChildItem(item) == NULL)
            m_dialog->m_tree.AddItem(kEmptyGroup, item, "", NULL, NULL, TRUE, 0);
    }

private:
    CGDGroups* m_dialog;
};

// Walks the main store's root through the sink. When the fill produced exactly one top-level
// department, that department is expanded, so its sub-departments show at once.
void CGDGroups::AddRosterGroups()
{
    PickerDepartments departments(this);
    RosterTreeFillResult filled = RosterTreeFill(MainRosterStore.root, &departments);
    if (filled.topLevel == 1)
        m_tree.Expand(filled.lastTop, TVE_EXPAND);
}

HTREEITEM CGDGroups::AddUserItem(HTREEITEM parent, const RosterContact* contact)
{
    // The icon is chosen from the contact. The current user, matched by jid ignoring case, always
    // gets IDB_PERSON_OFFLINE whatever the state. Otherwise state 1 or 3 gives the offline icon, 4
    // busy, 5 away, and any other value keeps the online icon.
    UINT icon = IDB_GD_ONLINE;
    Account* account = EngineCurrentAccount();
    if (account != NULL && StrICompare(contact->jid, account->jid) == 0)
        icon = IDB_PERSON_OFFLINE;
    else if (contact->state == 1 || contact->state == 3)
        icon = IDB_GD_OFFLINE;
    else if (contact->state == 4)
        icon = IDB_GD_BUSY;
    else if (contact->state == 5)
        icon = IDB_GD_AWAY;
    CString name = CString::FromGbk(contact->name);
    // The row stores the contact's jid. OnTreeSelChanged later reads that jid back from the row's
    // record, which is how person rows differ from department rows.
    return m_tree.AddItem(name, parent, contact->storePath, contact->jid, name, TRUE, icon);
}

void CGDGroups::AddOtherUsers()
{
    if (m_otherItem == NULL)
        return;
    // The store lock is held for the whole walk of allUsers. Each user with a jid that
    // RosterFindDeptContact cannot place in a department goes under "其他部门".
    RosterStoreLock();
    for (ListNode* node = MainRosterStore.allUsers; node != NULL; node = node->next) {
        RosterContact* contact = (RosterContact*)node->value;
        if (contact != NULL && contact->jid != NULL && RosterFindDeptContact(contact->jid) == NULL)
            AddUserItem(m_otherItem, contact);
    }
    RosterStoreUnlock();
}

void CGDGroups::FillFromRoomMembers(ListNode* members)
{
    // Null entries and members the roster cannot resolve are skipped. The list can therefore show
    // fewer people than the room has.
    for (ListNode* node = members; node != NULL; node = node->next) {
        RoomMemberItem* member = (RoomMemberItem*)node->value;
        RosterContact* contact = member != NULL ? RosterFindByJid(member->jid) : NULL;
        if (contact != NULL)
            m_selected.AddItem(CString::FromGbk(contact->name));
    }
}

RosterContact* CGDGroups::RowContact(int row) const
{
    // The row text is converted back to GBK and looked up by name. Two contacts with the same name
    // resolve to whichever one RosterFindByName returns.
    char* name = m_selected.GetItemText(row, 0).DupGbk();
    RosterContact* contact = name != NULL ? RosterFindByName(name) : NULL;
    free(name);
    return contact;
}

BOOL CGDGroups::IsRoomMember(const char* jid) const
{
    // The room is looked up afresh on each call. AddToRoom calls this once per row, so every row
    // costs one room lookup and one walk of the member list.
    char* chatJid = m_chatJid.DupGbk();
    RoomRecord* room = RoomFind(chatJid);
    free(chatJid);
    // Gives FALSE when the chat has no room record or jid is NULL. Otherwise jids are compared
    // ignoring case, and only for members the roster knows.
    if (room == NULL || jid == NULL)
        return FALSE;
    for (ListNode* node = room->members; node != NULL; node = node->next) {
        RoomMemberItem* member = (RoomMemberItem*)node->value;
        RosterContact* contact = member != NULL ? RosterFindByJid(member->jid) : NULL;
        if (contact != NULL && StrICompare(contact->jid, jid) == 0)
            return TRUE;
    }
    return FALSE;
}

void CGDGroups::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The handle and its record are kept for OnAddParticipant, which adds whatever was selected
    // last.
    m_currentItem = ((NMTREEVIEWW*)header)->itemNew.hItem;
    m_currentRecord = m_currentItem != NULL ? m_tree.FindItem(m_currentItem) : NULL;
    // Rows without a jid, such as departments and the "（空）" placeholder, cannot be added.
    if (m_currentRecord == NULL || m_currentRecord->jid.empty()) {
        m_skin.DisableButton(GD_ID_ADD, TRUE);
        return;
    }
    BOOL chosen = FALSE;
    // The loop stops at the first row that resolves to the same jid, ignoring case. Add stays
    // enabled only when no row does, so one person cannot be listed twice this way.
    for (int row = 0; row < m_selected.GetItemCount() && !chosen; row++) {
        RosterContact* contact = RowContact(row);
        chosen = contact != NULL && StrICompare(contact->jid, m_currentRecord->jid.c_str()) == 0;
    }
    m_skin.DisableButton(GD_ID_ADD, chosen);
}

LRESULT CGDGroups::OnAddParticipant(WPARAM, LPARAM)
{
    // Checked again because the button can be pressed after a selection that changed nothing here.
    if (m_currentRecord == NULL || m_currentRecord->jid.empty())
        return 0;
    // Only the display name is stored in the list. Every later use gets the contact back through
    // RowContact.
    m_selected.AddItem(m_currentRecord->name);
    // Add is disabled until another selection change re-checks the new person against the list.
    m_skin.DisableButton(GD_ID_ADD, TRUE);
    m_skin.DisableButton(GD_ID_CREATE, FALSE);
    return 0;
}

LRESULT CGDGroups::OnRemoveParticipants(WPARAM, LPARAM)
{
    // Rows are walked from the last one down, so each deletion shifts only rows already checked.
    // For example, with rows 1 and 2 selected out of 0–3, deleting 2 leaves row 1 at its index.
    for (int row = m_selected.GetItemCount() - 1; row >= 0; row--)
        if (m_selected.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
            m_selected.DeleteItem(row);
    m_skin.DisableButton(GD_ID_REMOVE, TRUE);
    // With two rows or fewer left, for example only the peer and the user, creating is disabled
    // again.
    if (m_selected.GetItemCount() <= 2)
        m_skin.DisableButton(GD_ID_CREATE, TRUE);
    return 0;
}

void CGDGroups::OnClickSelected(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // Only the first selected row decides the remove button.
    int row = m_selected.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    RosterContact* contact = RowContact(row);
    if (m_roomMode) {
        // In room mode, a row whose contact is already a room member cannot be removed. A row that
        // resolves to no contact leaves remove enabled.
        m_skin.DisableButton(GD_ID_REMOVE, contact != NULL && IsRoomMember(contact->jid));
        return;
    }
    if (contact == NULL)
        return;
    char* peer = m_chatJid.DupGbk();
    const char* own = OwnBareJidOf(EngineCurrentAccount());
    // Outside room mode, the peer and the user's own bare jid are fixed rows. Both are compared
    // ignoring case, and remove stays disabled for them.
    BOOL fixed = (peer != NULL && StrICompare(contact->jid, peer) == 0) ||
                 (own != NULL && StrICompare(contact->jid, own) == 0);
    free(peer);
    m_skin.DisableButton(GD_ID_REMOVE, fixed);
}

void CGDGroups::AddToRoom()
{
    char* chatJid = m_chatJid.DupGbk();
    RoomRecord* room = RoomFind(chatJid);
    free(chatJid);
    if (room == NULL)
        return;
    // The guard text starts as ";<own bare jid>;", or ";;" when there is none. It is passed by
    // address so that DiscussionGroupAddMemberOnce can replace it, and the loop ends if it becomes
    // NULL.
    char* guard = StrPrintf(";%s;", OwnBareJidOf(EngineCurrentAccount()) != NULL ? OwnBareJidOf(EngineCurrentAccount()) : "");
    for (int row = 0; row < m_selected.GetItemCount() && guard != NULL; row++) {
        RosterContact* contact = RowContact(row);
        // Unresolved rows and people already in the room are skipped. Only newly chosen people are
        // passed on.
        if (contact == NULL || IsRoomMember(contact->jid))
            continue;
        DiscussionGroupAddMemberOnce(&guard, &room->members, contact->jid);
    }
    free(guard);
}

void CGDGroups::CreateNewRoom()
{
    // The peer first, then the rows from the top (each person once).
    std::vector<std::string> jids;
    char* peer = m_chatJid.DupGbk();
    if (peer != NULL && peer[0] != '\0')
        jids.push_back(peer);
    free(peer);
    for (int row = 0; row < m_selected.GetItemCount(); row++) {
        RosterContact* contact = RowContact(row);
        if (contact != NULL && contact->jid != NULL)
            jids.push_back(contact->jid);
    }
    // The pointer list is built only after jids has stopped growing. A push_back on jids can move
    // its strings and leave earlier c_str pointers dangling.
    std::vector<const char*> texts;
    for (const std::string& jid : jids)
        texts.push_back(jid.c_str());
    char* name = m_name.GetWindowText().DupGbk();
    // The string that DiscussionGroupCreate returns is freed without being used.
    free(DiscussionGroupCreate(name, texts.data(), (int)texts.size()));
    free(name);
}

LRESULT CGDGroups::OnCreate(WPARAM, LPARAM)
{
    // With no rows the dialog shows a message and stays open. The same happens when a new room has
    // no name.
    if (m_selected.GetItemCount() == 0) {
        ::MessageBoxW(m_hWnd, L"请选择参与讨论的人", L"创建讨论组", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // Room mode ignores the name field and changes only the existing room's member list.
    if (m_roomMode) {
        AddToRoom();
    } else {
        CString name = m_name.GetWindowText();
        if (name.IsEmpty()) {
            ::MessageBoxW(m_hWnd, L"请输入组名", L"创建讨论组", MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        CreateNewRoom();
    }
    // The dialog is closed only after a successful add or create.
    CloseSkinnedDialog(this, m_skin);
    return 0;
}

CGDGroups* ShowGroupCreation(CWnd* chatWindow, const char* chatJid, BOOL roomMode)
{
    Account* account = EngineCurrentAccount();
    // The permission check applies only when creating a new room, and only when the account and
    // its settings exist. A missing account or missing settings lets the dialog open.
    if (!roomMode && account != NULL && account->settings != NULL && !account->settings->mayCreateGroups) {
        ::MessageBoxW(chatWindow != NULL ? chatWindow->m_hWnd : NULL, L"您被禁止建立新的讨论组", L"创建讨论组",
                      MB_OK | MB_ICONINFORMATION);
        return NULL;
    }
    CGDGroups* dialog = new CGDGroups(chatWindow);
    dialog->m_chatJid = CString::FromGbk(chatJid);
    dialog->m_roomMode = roomMode;
    // The window is created without a parent although chatWindow is passed as owner. If Create
    // fails, the object is deleted and NULL is returned.
    if (!dialog->Create(IDD_GD_GROUPS, NULL)) {
        delete dialog;
        return NULL;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}
