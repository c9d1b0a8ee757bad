/*
 * contact_tree_fill.h - the main window's contact tree filled from the
 * main contact store: "我的好友" with the friends, the departments with
 * their people waiting until a department is first opened, "其他部门" with
 * the people outside the departments.
 */
#ifndef VANTRI_SHELL_CONTACT_TREE_FILL_H
#define VANTRI_SHELL_CONTACT_TREE_FILL_H

#include "shell/different_high_tree_ctrl.h"

// The contact-tree state and presence (TREE_STATE_*, TREE_PRESENCE_*) of an
// account status (1 offline, 2 online, 3 invisible, 4 busy, 5 away).
void TreeStateOfStatus(int status, int* state, int* presence);

// The roots that no department owns.
struct ContactTreeRoots {
    HTREEITEM friends;          // "我的好友" (also the tree's friends root)
    HTREEITEM otherDepartments; // "其他部门"
};

// Fills the emptied tree from MainRosterStore (the caller holds the store
// lock and the tree's fill): the friends as rows with the path "myfriend",
// everyone else waiting in their group; each shows the state of its
// contact, the own account online and named with "(我)"; a single top-level
// department is opened; an empty department gets the placeholder row; the
// counts are made once at the end.
ContactTreeRoots ContactTreeFill(CDifferentHighTreeCtrl& tree);

#endif
