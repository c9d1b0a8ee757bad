// Ids of the system-settings dialog with its two pages and of the small
// server settings dialog of the logon.
#ifndef VANTRI_RES_RC_SETTINGS_IDS_H
#define VANTRI_RES_RC_SETTINGS_IDS_H

#define IDD_SYSTEMSET 171          // the system-settings dialog
#define IDD_SYSTEMSET_GENERAL 173  // its general page
#define IDD_SYSTEMSET_SERVER 174   // its server page
#define IDD_SERVER_SET 186         // the logon's server settings

// The general page's check boxes.
#define IDC_SETTINGS_REMEMBER_PASSWORD 9997
#define IDC_SETTINGS_AUTO_LOGIN 9998
#define IDC_SETTINGS_ONLINE_NOTIFY 9999
#define IDC_SETTINGS_ENTER_SENDS 10000
#define IDC_SETTINGS_CLEAN_SESSION 10001
// The server page's edits.
#define IDC_SETTINGS_SERVER 9999
#define IDC_SETTINGS_PORT 10000
// The logon's server settings edits.
#define IDC_SERVER_SET_SERVER 1017
#define IDC_SERVER_SET_PORT 1019

// Skin elements of the system-settings dialog.
#define SETTINGS_ID_HEADING 32919
#define SETTINGS_ID_GENERAL_TAB 18700
#define SETTINGS_ID_SERVER_TAB 18800
#define SETTINGS_ID_APPLY 18900
#define SETTINGS_ID_CONFIRM 32918
// The OK element of the logon's server settings.
#define SERVER_SET_ID_CONFIRM 32912

#endif
