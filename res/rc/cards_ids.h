// Ids of the profile card, the settings dialogs and the avatar dialogs.
#ifndef VANTRI_RES_RC_CARDS_IDS_H
#define VANTRI_RES_RC_CARDS_IDS_H

// Profile card: the outer dialog with the picture, the inner page with the fields.
#define IDD_FACESHEET 195
#define IDD_SFACESHEET 196
#define IDC_FACESHEET_PICTURE 10011
#define IDC_FACESHEET_DEPARTMENT 10006
#define IDC_FACESHEET_NAME 10007
#define IDC_FACESHEET_MOBILE 10008
#define IDC_FACESHEET_TELEPHONE 10009
#define IDC_FACESHEET_MAIL 10010

// Avatar dialog: the outer dialog with the preview, the page of built-in pictures.
#define IDD_SSETAVATAR 194
#define IDD_SETAVATAR 197
#define IDC_SETAVATAR_PREVIEW 10012

#endif
