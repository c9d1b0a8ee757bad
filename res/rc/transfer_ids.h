// Ids of the file-transfer windows (res/rc/transfer.rc).
#ifndef VANTRI_RES_RC_TRANSFER_IDS_H
#define VANTRI_RES_RC_TRANSFER_IDS_H

#define IDD_SENDFILE 189 // the list of transfer panels in a chat window's side area

#endif
