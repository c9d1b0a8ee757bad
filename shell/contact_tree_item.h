/*
 * contact_tree_item.h - the record behind each row of the contact tree
 * (CDifferentHighTreeCtrl): one per tree item, made by InsertItem and kept
 * until the tree is cleared. A department's users are records too before
 * they are rows: they wait in their group's record (AddWaitingUser) with
 * their presence, counted in the group's figures, and become tree items when
 * the group is first opened. Jids and paths are the engine's GBK texts; what
 * is drawn is wide text.
 */
#ifndef VANTRI_SHELL_CONTACT_TREE_ITEM_H
#define VANTRI_SHELL_CONTACT_TREE_ITEM_H

#include <memory>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "shell/tree_avatar.h"

struct ContactTreeItem {
    HTREEITEM item = NULL;        // key in the item map; NULL while the user waits in its group
    UINT defaultPicture = 240;    // bitmap resource drawn without a photo (239 online, 240 offline)
    UINT stateMark = 0;           // bitmap resource over the photo's corner (248 away, 249 busy), 0 none
    TreeAvatar* avatar = NULL;    // the photo (shared by the tree's picture cache), NULL: none
    int state = 32930;            // TREE_STATE_*
    COLORREF background = RGB(255, 255, 255);
    int indent = 16;              // 16 at the top, the parent's + 16 below
    std::string path;             // group path; for a user the group it was inserted under
    std::string parentPath;       // the parent item's path
    std::string jid;              // empty for groups
    CString name;                 // the user's display name
    CString statusText;           // drawn after the name
    CString displayText;          // the text as inserted
    CString shownText;            // groups: the text with its counts, as the tree view shows it
    int onlineCount = 0;          // groups: users online
    int totalCount = 0;           // groups: users in the group
    BOOL online = FALSE;          // the photo shows in colour
    BOOL isUser = FALSE;          // user row (35 px) or group row (25 px)
    BOOL placeholder = FALSE;     // the "（空）" child of an empty group
    BOOL hasParent = FALSE;       // inserted below another item
    BOOL photoDue = FALSE;        // the photo is read when the row is first painted
    unsigned long sequence = 0;   // insertion order
    ContactTreeItem* parent = NULL;         // the parent's record (NULL at the top)
    std::vector<ContactTreeItem*> children; // rows in tree order
    // Groups: users not in the tree view yet, in the store's order; they go
    // in ahead of the child groups when the group is first opened.
    std::vector<std::unique_ptr<ContactTreeItem>> waiting;
};

#endif
