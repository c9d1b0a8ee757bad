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

// Commands of the tray menu 210.
#define ID_LOGON_TRAY_LOGIN 32810
#define ID_LOGON_TRAY_EXIT 32811

// Contact commands.
#define ID_CONTACT_HISTORY 32775
#define ID_CONTACT_SEND_FILE 32776
#define ID_CONTACT_PROFILE 32777
#define ID_OWN_PROFILE 32809
#define ID_NEW_DISCUSSION_GROUP 32816
#define ID_FRIEND_HISTORY 32819
#define ID_FRIEND_SEND_FILE 32820
#define ID_FRIEND_PROFILE 32821
#define ID_DELETE_FRIEND 32822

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
