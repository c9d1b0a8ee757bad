// Ids of the main window's status menu (res/rc/presence.rc).
#ifndef VANTRI_RES_RC_PRESENCE_IDS_H
#define VANTRI_RES_RC_PRESENCE_IDS_H

#define IDR_MENU_STATUS 154       // main window status menu, submenu 0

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

#endif
