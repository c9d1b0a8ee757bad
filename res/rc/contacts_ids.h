// Ids of the contact dialogs: the search pop-up, add and delete friend, and
// discussion-group creation (res/rc/contacts.rc).
#ifndef VANTRI_RES_RC_CONTACTS_IDS_H
#define VANTRI_RES_RC_CONTACTS_IDS_H

// Dialog templates.
#define IDD_SEARCH 220              // search pop-up under the main window's search box
#define IDD_FIND 221                // add friend: the department tree
#define IDD_GET_FIND 222            // add friend: the department's users
#define IDD_DELETE_FRIEND 252       // delete friend confirmation
#define IDD_GD_GROUPS 175           // discussion-group creation

// Controls.
#define IDC_SEARCH_LIST 10018
#define IDC_FIND_TREE 10021
#define IDC_GET_FIND_LIST 10023
#define IDC_GD_TREE 10001
#define IDC_GD_NAME 1010
#define IDC_GD_SELECTED 10003

// Person icons of the discussion-group picker tree.
#define IDB_GD_ONLINE 150
#define IDB_GD_OFFLINE 151
#define IDB_GD_BUSY 165
#define IDB_GD_AWAY 167

#endif
