// Ids of the logon dialog and the main window (res/rc/main.rc).
#ifndef VANTRI_RES_RC_MAIN_IDS_H
#define VANTRI_RES_RC_MAIN_IDS_H

// Dialogs.
#define IDD_MAIN 102              // the main window
#define IDD_LOGON 183             // the logon dialog

// Menus (owner-drawn when shown).
#define IDR_MENU_CONTACT 152      // a contact in the department tree
#define IDR_MENU_OWN_ENTRY 206    // the own entry
#define IDR_MENU_TRAY_LOGON 210   // the tray while the logon dialog is up
#define IDR_MENU_DEPARTMENT 228   // a department with members
#define IDR_MENU_FRIEND 250       // a contact under "我的好友"

// The menus' commands: res/command_ids.h.

// Controls of the two dialogs' templates.
#define IDC_LOGON_ACCOUNT 1015
#define IDC_LOGON_PASSWORD 1016
#define IDC_LOGON_REMEMBER 1014
#define IDC_LOGON_AUTO 1000
#define IDC_MAIN_AVATAR 9991
#define IDC_MAIN_CONTACTS 10040
#define IDC_MAIN_GROUPS 1014
#define IDC_MAIN_MAIL 1023
#define IDC_MAIN_SPLITTER 10029
#define IDC_MAIN_BULLETIN 29003      // the bulletin pane (made by CMainBulletin)

#endif
