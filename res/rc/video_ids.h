// The video and whiteboard dialogs.
#define IDD_VIDEO_DLG 232         // the video session window
#define IDD_CALL_INCOMING 233     // the video or whiteboard invitation
