/*
 * contact_menu.h - which context menu a row of the main window's contact
 * tree gets on a right click.
 */
#ifndef VANTRI_SHELL_CONTACT_MENU_H
#define VANTRI_SHELL_CONTACT_MENU_H

#include "shell/contact_tree_item.h"

// What the choice depends on beyond the row itself.
struct ContactMenuFacts {
    BOOL ownEntry;             // the row is the user's own entry
    BOOL departmentHasMembers; // a group row: its department has people of its own
    BOOL mayCreateGroups;      // the server lets the user make discussion groups
};

// The menu resource of record: the own entry's, a friend's (under "我的好友"),
// any other person's, or a department's (only when it has people and the
// user may make discussion groups); 0 for none (a placeholder, a NULL
// record, a person without a jid).
UINT ContactMenuOf(const ContactTreeItem* record, const ContactMenuFacts& facts);

// The path of the rows under "我的好友".
extern const char kFriendRowPath[];

#endif
