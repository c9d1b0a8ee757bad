// Ids of the main window's status menu (res/rc/presence.rc).
#ifndef VANTRI_RES_RC_PRESENCE_IDS_H
#define VANTRI_RES_RC_PRESENCE_IDS_H

#define IDR_MENU_STATUS 154       // main window status menu, submenu 0
// Its commands: ID_STATUS_* (res/command_ids.h).

#endif
