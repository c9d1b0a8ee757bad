// CGDGroups: discussion-group creation ("创建讨论组"). On the left the
// organisation tree of the contact store with all its users, on the right the
// chosen participants; "确 定" makes a new room with the user as owner and
// the others as members and records it with RoomAdd, which invites them. For
// a room chat (room mode) the chosen people are added to the room's member
// list instead. Opened by a chat window (ShowGroupCreation); modeless on the
// desktop, deletes itself when closed. UI thread only.
#ifndef VANTRI_SHELL_GD_GROUPS_DLG_H
#define VANTRI_SHELL_GD_GROUPS_DLG_H

#include "res/resource.h"
#include "shell/contact_dialog_base.h"
#include "shell/tree_ctrl_bt.h"
#include "uikit/friend_list.h"

struct ListNode;
struct RosterContact;
struct RosterGroup;

#define GD_ID_ADD 19300
#define GD_ID_REMOVE 19400
#define GD_ID_CREATE 19500
#define GD_LABEL_NAME 35
#define GD_LABEL_CHOOSE 36
#define GD_LABEL_CHOSEN 37

class CGDGroups : public CContactDialog {
public:
    enum { IDD = IDD_GD_GROUPS };
    explicit CGDGroups(CWnd* owner);

    BOOL OnInitDialog() override;

    // The picker tree: "其他部门" first, then the store's departments with
    // their people, then the people outside the departments under "其他部门".
    void FillPickerTree();
    void AddRosterGroups();
    void AddOtherUsers();
    // A row for a person under parent, its picture by its state.
    HTREEITEM AddUserItem(HTREEITEM parent, const RosterContact* contact);
    // A row for each member of a room that the contact store knows.
    void FillFromRoomMembers(ListNode* members);

    CString m_chatJid;           // the peer's jid, or the room's in room mode
    BOOL m_roomMode = FALSE;
    CTreeCtrlBT m_tree;
    CEdit m_name;
    CFriendList m_selected;
    HTREEITEM m_currentItem = NULL;
    TreeBtItem* m_currentRecord = NULL;
    HTREEITEM m_otherItem = NULL;

protected:
    LRESULT OnAddParticipant(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveParticipants(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    void OnClickSelected(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The contact a participant row's name resolves to, or NULL.
    RosterContact* RowContact(int row) const;
    // Whether jid is the jid of a contact resolved from a current member of
    // the chat's room.
    BOOL IsRoomMember(const char* jid) const;
    void CreateNewRoom();
    void AddToRoom();
};

#endif
