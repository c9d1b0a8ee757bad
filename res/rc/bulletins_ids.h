// Ids of the bulletin list, the bulletin viewer and the notices list.
#ifndef VANTRI_RES_RC_BULLETINS_IDS_H
#define VANTRI_RES_RC_BULLETINS_IDS_H

#define IDD_NOTICES 192           // the notices list
#define IDD_BULLETIN_LIST 215     // the bulletin list
#define IDD_BULLETIN_VIEW 216     // one bulletin
#define IDC_NOTICES_LIST 10004
#define IDC_BULLETIN_LIST 10013
#define IDC_BULLETIN_SUBJECT 10018
#define IDC_BULLETIN_TIME 10019
#define IDC_BULLETIN_PUBLISHER 1010

#endif
