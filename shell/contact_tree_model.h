/*
 * contact_tree_model.h - what the contact tree shows, without the window:
 * the records of its rows (keyed by their tree item), the users waiting in
 * a department until it is first opened, the online/total counts of every
 * group, the presence each row shows and the order rows are drawn in.
 * CDifferentHighTreeCtrl keeps one, puts the tree view's items in and paints
 * what it says; tests drive it alone. Jids are matched ignoring ASCII case.
 * Not thread-safe: the control guards it with its map mutex.
 */
#ifndef VANTRI_SHELL_CONTACT_TREE_MODEL_H
#define VANTRI_SHELL_CONTACT_TREE_MODEL_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/contact_tree_item.h"

class ContactTreeModel {
public:
    // Takes record in as the row of its item (record->item, not NULL) last
    // under parent (NULL: at the top): indent, parent path and parent come
    // from the parent's record. A record under the same item is replaced.
    // Returns the stored record.
    ContactTreeItem* AddRow(std::unique_ptr<ContactTreeItem> record, HTREEITEM parent);
    // A user kept waiting in the group of groupItem (see contact_tree_item.h).
    // The record, or NULL for an unknown group or a NULL jid. firstWaiting
    // (may be NULL) tells whether it is the group's first waiting user.
    ContactTreeItem* AddWaiting(HTREEITEM groupItem, LPCWSTR text, const char* jid, LPCWSTR name,
                                BOOL* firstWaiting);
    // The first count waiting users of group become rows with the given
    // tree items (items[i] for the i-th waiting user), ahead of the group's
    // other children; the rest keep waiting. Returns the new rows.
    std::vector<ContactTreeItem*> PromoteWaiting(ContactTreeItem* group, const std::vector<HTREEITEM>& items);
    // Forgets every record.
    void Clear();

    // The record of item; NULL when unknown.
    ContactTreeItem* Find(HTREEITEM item) const;
    // The first record (in the order added) of jid, a waiting one included.
    ContactTreeItem* FindByJid(const char* jid) const;
    // Every record of jid (rows and waiting users); empty when none.
    const std::vector<ContactTreeItem*>& RecordsOf(const char* jid) const;
    // Rows and waiting users together.
    int RecordCount() const { return (int)m_items.size() + m_waitingCount; }
    // Calls visit for every row (not the waiting users).
    void ForEachRow(const std::function<void(ContactTreeItem*)>& visit);
    // The jids of the records shown online, one a record, in the order added.
    std::vector<std::string> OnlineJids() const;

    // Every record of jid gets text as its status text. FALSE when none.
    BOOL SetStatusText(const char* jid, LPCWSTR text);
    // State (TREE_STATE_*), mark, picture and online flag of every record
    // of jid, then the counts of their groups and of the groups above them.
    // TRUE when a row (not only a waiting user) changed.
    BOOL SetPresence(const char* jid, int state, int presence, HTREEITEM friendsRoot);
    // Every online record goes offline; counts follow.
    void SetAllOffline(HTREEITEM friendsRoot);

    // Recounts the group that holds item, and every group above it.
    void RecountAbove(HTREEITEM item, HTREEITEM friendsRoot);
    // Recounts every group that holds a user somewhere below it (or shows
    // counts already), the deepest first, then "我的好友".
    void RecountAll(HTREEITEM friendsRoot);
    // Recounts the group of friendsRoot.
    void RecountFriendsRoot(HTREEITEM friendsRoot);

    // The records in the order they are drawn: depth first from the top,
    // into the children of the items expanded says are open; inside each
    // run of sibling user rows online users first, then busy, then away,
    // the rest in the order added.
    std::vector<ContactTreeItem*> DrawOrder(const std::function<BOOL(const ContactTreeItem*)>& expanded) const;

private:
    BOOL RecountPath(const std::string& groupPath, BOOL onlyPopulated);
    void RecountChain(std::string path, HTREEITEM friendsRoot);
    void IndexJid(ContactTreeItem* record);
    void ForgetJid(ContactTreeItem* record);
    void Unlink(ContactTreeItem* record);
    void AppendRows(const std::vector<ContactTreeItem*>& siblings, int depth,
                    const std::function<BOOL(const ContactTreeItem*)>& expanded,
                    std::vector<ContactTreeItem*>* out) const;

    std::unordered_map<HTREEITEM, std::unique_ptr<ContactTreeItem>> m_items;
    std::unordered_map<std::string, std::vector<ContactTreeItem*>> m_children; // parent path -> records
    std::unordered_map<std::string, ContactTreeItem*> m_groups;                  // group path -> first group record
    std::unordered_map<std::string, std::vector<ContactTreeItem*>> m_byJid;     // lower-case jid -> records
    std::vector<ContactTreeItem*> m_roots;                                       // top-level records in tree order
    int m_waitingCount = 0;
    unsigned long m_sequence = 0;
};

// Presence state of a row: TREE_STATE_* with the mark and default picture
// it shows, and whether it counts as online (TREE_PRESENCE_ONLINE or
// _OFFLINE; any other value leaves picture and flag as they are).
void ContactTreeApplyPresence(ContactTreeItem* record, int state, int presence);
// The key a jid is matched by: the jid with ASCII letters in lower case.
std::string ContactTreeJidKey(const char* jid);

#endif
