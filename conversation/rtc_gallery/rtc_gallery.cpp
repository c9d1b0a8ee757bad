/*
 * rtc_gallery.cpp - the video and whiteboard windows on screen, to look at
 * (not shipped): a video invitation, a whiteboard invitation and the video
 * session window waiting for the peer.
 *   rtc_gallery.exe folder
 * writes folder\rtc.bmp, the screen's top-left 620 x 480 pixels
 * (shoot_rtc.sh turns it into a PNG).
 */
#include <windows.h>

#include <string>

#include "conversation/call_incoming_dlg.h"
#include "shell/rtc_invitation.h"
#include "conversation/video_dlg.h"
#include "engine/client_context.h"
#include "uikit/gallery_shot/gallery_shot.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"

// Opens dialog for an invitation of peer (label) and kind at (20, y).
static void ShowInvitation(CCallIncomingDlg& dialog, const wchar_t* label, BYTE whiteboard, int y)
{
    RtcInvitationFields().peerLabel = label;
    RtcInvitationFields().whiteboard = whiteboard;
    dialog.Create(IDD_CALL_INCOMING, CWnd::GetDesktopWindow());
    dialog.SetWindowPos((HWND)NULL, 20, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    GalleryPump(300);
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    g_clientContext = new ClientContext();
    SetAppSkinColour(SKIN_DEFAULT_COLOR);
    RtcInvitation& invitation = RtcInvitationFields();
    RtcInvitationSetPeerJid("wangxm@vantri.test");
    invitation.incoming = 0;

    CCallIncomingDlg video, whiteboard;
    ShowInvitation(video, L"王小明(wangxm@vantri.test)", 0, 20);
    // The video invitation keeps its kind while the whiteboard one shows.
    video.KillTimer(CALL_TIMER_KIND);
    ShowInvitation(whiteboard, L"李娜(lina@vantri.test)", 1, 170);

    CVideoDlg* session = new CVideoDlg();
    session->CreateOnDesktop();
    session->SetWindowPos((HWND)NULL, 270, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    session->OnIntensityEvent(0, 60);
    session->OnIntensityEvent(1, 25);
    session->ShowWindow(SW_SHOWNOACTIVATE);
    GalleryPump(1200);
    RECT shot = {0, 0, 620, 480};
    bool saved = GallerySaveScreen(shot, std::wstring(argv[1]) + L"\\rtc.bmp");
    session->DestroyWindow();
    return saved ? 0 : 1;
}
