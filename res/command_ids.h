// The command ids of the client's menus (WM_COMMAND), named once: the menus
// of res/rc/*.rc and the ones built in code. Included by resource.h, so the
// resource compiler sees them too; the check at the end (C++ only) fails the
// build when two commands share a number.
#ifndef VANTRI_RES_COMMAND_IDS_H
#define VANTRI_RES_COMMAND_IDS_H

// Contact menus (152 a department contact, 206 the own entry, 250 a friend).
#define ID_CONTACT_HISTORY 32775
#define ID_CONTACT_SEND_FILE 32776
#define ID_CONTACT_PROFILE 32777
#define ID_OWN_PROFILE 32809
#define ID_NEW_DISCUSSION_GROUP 32816
#define ID_FRIEND_HISTORY 32819
#define ID_FRIEND_SEND_FILE 32820
#define ID_FRIEND_PROFILE 32821
#define ID_DELETE_FRIEND 32822

// The main window's status menu 154 (settings and exit included).
#define ID_STATUS_SETTINGS 32778
#define ID_STATUS_OFFLINE 32779
#define ID_STATUS_INVISIBLE 32780
#define ID_STATUS_AWAY_NO_REPLY 32781
#define ID_STATUS_BUSY 32782
#define ID_STATUS_ONLINE 32783
#define ID_STATUS_AWAY_NOT_HERE 32784
#define ID_STATUS_AWAY_WORKING 32785
#define ID_STATUS_AWAY_LUNCH 32786
#define ID_STATUS_EXIT 32797

// The logon dialog's status menu 191 and its tray menu 210.
#define ID_LOGON_STATUS_ONLINE 32801
#define ID_LOGON_STATUS_INVISIBLE 32802
#define ID_LOGON_STATUS_OFFLINE 32803
#define ID_LOGON_TRAY_LOGIN 32810
#define ID_LOGON_TRAY_EXIT 32811

// The history view's context menu (built in code).
#define HISTORY_CMD_COPY 32806
#define HISTORY_CMD_SELECT_ALL 32808

#if defined(__cplusplus) && !defined(RC_INVOKED)
#include "foundation/id_check.h"

constexpr unsigned COMMAND_IDS[] = {
    ID_CONTACT_HISTORY,        ID_CONTACT_SEND_FILE,    ID_CONTACT_PROFILE,  ID_OWN_PROFILE,
    ID_NEW_DISCUSSION_GROUP,   ID_FRIEND_HISTORY,       ID_FRIEND_SEND_FILE, ID_FRIEND_PROFILE,
    ID_DELETE_FRIEND,          ID_STATUS_SETTINGS,      ID_STATUS_OFFLINE,   ID_STATUS_INVISIBLE,
    ID_STATUS_AWAY_NO_REPLY,   ID_STATUS_BUSY,          ID_STATUS_ONLINE,    ID_STATUS_AWAY_NOT_HERE,
    ID_STATUS_AWAY_WORKING,    ID_STATUS_AWAY_LUNCH,    ID_STATUS_EXIT,      ID_LOGON_STATUS_ONLINE,
    ID_LOGON_STATUS_INVISIBLE, ID_LOGON_STATUS_OFFLINE, ID_LOGON_TRAY_LOGIN, ID_LOGON_TRAY_EXIT,
    HISTORY_CMD_COPY,          HISTORY_CMD_SELECT_ALL,
};
static_assert(IdsDistinct(COMMAND_IDS), "two menu commands share an id");
#endif

#endif
