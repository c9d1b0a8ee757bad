/*
 * different_high_tree_ctrl.h - CDifferentHighTreeCtrl: the owner-drawn
 * contact tree of the main window's first tab (departments and their users,
 * "其他部门", "我的好友"). A tree-view control keeps the items and their
 * expanded state; everything is drawn here, double-buffered: user rows 35 px
 * high with the photo (grayed while offline), an away or busy mark, the name
 * and the status text; group rows 25 px high with the name and "[online/
 * total]". Rows of one parent show online users first, then busy, then away.
 * A department's users may wait in its record (AddWaitingUser) until it is
 * first opened: they count, follow presence and status like rows, and become
 * tree items (and rows) at that opening.
 * The tree has no scroll bars: its panel (CUserTreeCtrl) scrolls it by the
 * total height the tree reports (WM_TREE_CONTENT_HEIGHT) and sets
 * m_scrollOffset. The tree view still scrolls its own uniform rows (a click,
 * an expand, a key) by moving the window's pixels: whenever its first visible
 * item changes the whole tree is drawn again from the panel's offset. The
 * wheel steps the panel (WM_TREE_SCROLL_STEP); a right click asks the panel
 * for the contact menu (WM_TREE_CONTACT_MENU).
 * UI thread only. Mutexes guard the re-entrant paths (a repaint inside a
 * fill): the item map's, which a fill takes once for all its items
 * (BeginFill, EndFill), and the paint's two (its start and the whole paint).
 * With the detail-trace switch on each guarded section writes trace lines
 * (level 2, code 47777).
 */
#ifndef VANTRI_SHELL_DIFFERENT_HIGH_TREE_CTRL_H
#define VANTRI_SHELL_DIFFERENT_HIGH_TREE_CTRL_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "shell/contact_tree_item.h"
#include "shell/contact_tree_model.h"
#include "shell/press_point_tree_ctrl.h"
#include "shell/tree_defs.h"
#include "shell/tree_trace.h"

class CUserTreeCtrl;

#define CONTACT_TREE_USER_ROW 35
#define CONTACT_TREE_GROUP_ROW 25

class CDifferentHighTreeCtrl : public CPressPointTreeCtrl {
public:
    CDifferentHighTreeCtrl();
    ~CDifferentHighTreeCtrl() override;

    // Sets the default item height (35), enables tool tips, loads the
    // glyphs, pictures and fonts. Called by the panel after creating the tree.
    void InitTree();

    // Inserts text last under parent (NULL: at the top) with its record:
    // offline, indent by depth, path, the parent's path, jid (NULL for a
    // group), name; the "（空）" text marks the placeholder. The tree item, or
    // NULL when the tree view refused it.
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent, const char* path, const char* jid, LPCWSTR name,
                         BOOL isUser);
    // A user of group (a group row) kept as a waiting record: counted in the
    // group's figures and following presence, status text and photo like a
    // row, but put into the tree view (ahead of the group's child groups, in
    // the order added) only when the group is first opened (TVN_ITEMEXPANDING
    // or TVM_EXPAND). The group shows its expand button meanwhile. Counts are
    // not recounted here (RecountAll). The record (owned by the group's), or
    // NULL for an unknown group or a NULL jid.
    ContactTreeItem* AddWaitingUser(HTREEITEM group, LPCWSTR text, const char* jid, LPCWSTR name);
    // Puts group's waiting users into the tree view (nothing when none wait).
    // FALSE when the tree view refused one (those not inserted stay waiting).
    BOOL FillWaitingUsers(HTREEITEM group);
    // Whether group has no rows and no waiting users.
    BOOL GroupIsEmpty(HTREEITEM group);
    // Recounts online/total of every group that holds a user somewhere below
    // it (or showed counts already), the deepest first, then "我的好友": once
    // after a fill of waiting users.
    void RecountAll();
    // Rows and waiting users together.
    int RecordCount();
    // The record of item (under the map mutex with lock); NULL when unknown.
    ContactTreeItem* FindItem(HTREEITEM item, BOOL lock = TRUE);
    // The first record (in the order added) whose jid equals jid, ignoring
    // ASCII case, a waiting one included (its item is NULL); NULL when none.
    ContactTreeItem* FindItemByJid(BOOL lock, const char* jid);
    // Every record of jid (waiting ones too) gets text as its status text;
    // repaints.
    void SetItemText(const char* jid, LPCWSTR text);
    // State (TREE_STATE_*), mark, photo colour, online flag and group counts
    // of every record of jid, waiting ones too; presence TREE_PRESENCE_ONLINE
    // or _OFFLINE.
    void SetUserState(const char* jid, int state, int presence);
    // Every online record goes offline (grayed, state offline, counts).
    void SetAllOffline();
    // Every row with a jid loads its photo again (see AvatarPathOf); waiting
    // users load theirs once they are rows, at their first paint.
    void ReloadAvatars();
    // The jids of the users shown online, one a record (a user under two
    // parents twice), waiting ones included, in the order added.
    std::vector<std::string> OnlineUserJids();
    // Every record of jid shows the picture file (in colour unless offline).
    void SetUserAvatar(const char* jid, const wchar_t* picture);
    // Recounts online/total of item's group and of every group above it.
    void UpdateGroupCounts(BOOL lock, HTREEITEM item);
    // Recounts "我的好友".
    void RecountFriendsRoot(BOOL lock);
    // Deletes every tree item and record.
    BOOL DeleteAllItems();
    // A fill of many items: BeginFill takes the item map's mutex once for
    // the calling thread (FALSE when the wait failed: then EndFill does
    // nothing), and until the matching EndFill the guarded sections on that
    // thread do not wait for it again. Pairs nest.
    BOOL BeginFill();
    void EndFill();

    // Layout: the visible rows in display order; the row at a client point
    // (NULL: none); the height of all visible rows.
    void RebuildDrawList();
    HTREEITEM HitTest(int x, int y);
    int TotalHeight();
    // The client rectangle of a visible row (empty when not shown).
    CRect RowRect(HTREEITEM item);
    // Visible rows in display order (after RebuildDrawList).
    std::vector<HTREEITEM> DrawList();

    // The picture file of a user: the photo named by its avatar.xml, else the
    // account's own photo for the own entry, else the skin's
    // "Avatar\manbig_online.jpg".
    CString AvatarPathOf(const std::string& jid);

    BOOL PreTranslateMessage(MSG* msg) override;
    // Runs the message, then draws the whole tree again when the tree view
    // scrolled itself; the wheel steps the panel instead.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;

    int m_doubleClickMode = 0;        // TREE_MODE_*
    BOOL m_roomEntries = FALSE;       // items stand for discussion groups
    HTREEITEM m_friendsRoot = NULL;   // "我的好友", set by the main window
    HTREEITEM m_currentItem = NULL;   // last clicked or right-clicked
    HTREEITEM m_hoverItem = NULL;
    CPoint m_mousePoint = CPoint(-1, -1);
    COLORREF m_highlight = RGB(128, 160, 255);
    COLORREF m_highlight2 = RGB(128, 160, 255);
    int m_scrollOffset = 0;           // pixels scrolled, set by the panel
    CUserTreeCtrl* m_panel = NULL;    // the owning panel (may be NULL)

protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnDblClick(NMHDR* header, LRESULT* result);
    void OnRClick(NMHDR* header, LRESULT* result);
    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    BOOL OnNeedToolTipText(NMHDR* header, LRESULT* result);
    void PostNcDestroy() override;

private:
    struct Row {
        ContactTreeItem* record;
        int top; // content coordinate
        int height;
    };
    void Paint(CDC* dc, const CRect& client);
    void PaintGroupRow(CDC* dc, const ContactTreeItem* record, const CRect& row);
    void PaintUserRow(CDC* dc, const ContactTreeItem* record, const CRect& row);
    void LoadAvatar(ContactTreeItem* record, std::map<std::string, CString>* paths);
    void EnsureDrawList();
    void RepaintIfViewMoved();
    HANDLE MapMutex(BOOL lock) const;
    void MarkLayoutChanged();
    void SendHeightToPanel();
    TreeAvatar* PictureFor(const CString& path);
    CBitmap* Resource(UINT id);
    void FreeRecords();

    HANDLE m_mapMutex = NULL;
    HTREEITEM m_viewFirst = NULL; // the tree view's first visible item when last looked at
    BOOL m_redrawPosted = FALSE;  // a whole redraw waits in the queue (WM_TREE_REDRAW_LATER)
    int m_fillDepth = 0;     // BeginFill calls not yet ended
    std::vector<std::unique_ptr<CTreeTraceFill>> m_fills; // their sections, innermost last (the fill's thread)
    DWORD m_fillThread = 0;  // the thread that holds m_mapMutex for its fill
    HANDLE m_paintMutex = NULL;
    HANDLE m_paintStartMutex = NULL;
    BOOL m_avatarsLoaded = FALSE; // ReloadAvatars ran: new rows load their photo
    ContactTreeModel m_model; // the records, counts and draw order
    std::vector<Row> m_drawList;
    BOOL m_layoutDirty = TRUE;
    std::map<std::wstring, std::unique_ptr<TreeAvatar>> m_pictures; // file -> photo (NULL-free: failures not kept)
    std::map<UINT, std::unique_ptr<CBitmap>> m_resources;
    CImageList m_glyphs;
    CFont m_groupFont;
    CFont m_userFont;
    CString m_tipText;
};

#endif
