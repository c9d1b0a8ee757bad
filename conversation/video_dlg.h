/*
 * video_dlg.h - CVideoDlg: the modeless skinned video session window
 * ("视频会话"): the peer's video above, the own preview below left, the
 * speaker and microphone level meters, volume sliders and mute buttons, and
 * "中 断" to end the session. The session control makes one per video
 * session on the desktop, hands it the RTC client and the session, and
 * passes it the RTC events; the window destroys (and deletes) itself when
 * the media stop or the user ends the session, telling the peer when the
 * accepted session was not ended by the peer first.
 *
 * Without an RTC client or session (the platform has none, as under Wine)
 * the window says that the session cannot start, then ends as above.
 * UI thread only.
 */
#ifndef VANTRI_CONVERSATION_VIDEO_DLG_H
#define VANTRI_CONVERSATION_VIDEO_DLG_H

#include <windows.h>
#include <ole2.h>
#include <rtccore.h>

#include "classlib/classlib.h"
#include "conversation/conversation_messages.h"
#include "res/resource.h"
#include "shell/main_rtc.h"
#include "uikit/bit_slider.h"
#include "uikit/skin_dlg.h"
#include "uikit/we_progress_ctrl.h"

#define VIDEO_DLG_WIDTH 338
#define VIDEO_DLG_HEIGHT 450
#define VIDEO_DLG_MIN_HEIGHT 390
#define IDC_VIDEO_SPEAKER_LEVEL 10033
#define IDC_VIDEO_MIC_LEVEL 10034
#define IDC_VIDEO_SPEAKER_VOLUME 10038
#define IDC_VIDEO_MIC_VOLUME 10039
#define IDC_VIDEO_RECEIVE_WND 10040
#define IDC_VIDEO_PREVIEW_WND 10041
#define IDC_VIDEO_SPEAKER_MUTE 32922
#define IDC_VIDEO_MIC_MUTE 32923
#define IDC_VIDEO_END 32911
#define VIDEO_TIMER_WAITING 2
#define VIDEO_RECEIVE_HEIGHT 245
#define VIDEO_PREVIEW_WIDTH 176
#define VIDEO_PREVIEW_HEIGHT 144
#define VIDEO_VOLUME_MAX 65535

// The texts of the session that cannot start.
#define VIDEO_CANNOT_START_CAPTION L"视频会话无法启动"
#define VIDEO_CANNOT_START_TEXT L"视频会话无法启动：这台电脑上没有可用的实时通信（RTC）组件。"

// The waiting title for dot counter count: "等待" + name + "(" + jid + ")" +
// "接受邀请" followed by nothing, ".", ". ." or ". . ." as count % 4 is 1, 2,
// 3 or 0.
CString VideoWaitingTitle(const CString& name, const CString& jid, int count);

class CVideoDlg : public CDialog, public RtcVideoView {
public:
    enum { IDD = IDD_VIDEO_DLG };
    CVideoDlg();
    ~CVideoDlg() override;

    // Makes the window on the desktop; FALSE when it cannot be made.
    BOOL CreateOnDesktop();
    // The RTC client the audio controls talk to (not owned; may be NULL).
    void SetRtcClient(IRTCClient* client) { m_client = client; }
    // Takes a reference on session (may be NULL). Without a client or a
    // session the window posts itself WM_VIDEO_CANNOT_START.
    void SetSession(IRTCSession* session);
    // Where the session control keeps its pointer to this window; cleared
    // when the window is destroyed.
    void SetOwnerSlot(RtcVideoView** slot) { m_ownerSlot = slot; }

    // Reads the client's mute states and volumes into the buttons and
    // sliders; nothing without a client or for what the client cannot do.
    void SyncAudioControls() override;
    // RTC client event: volume change (0) re-reads the audio controls,
    // device change (1) also shows both video windows again as they were.
    void OnClientEvent(int type) override;
    // Media event: only video send (preview) and video receive matter.
    // Started shows that window, failed hides it, stopped ends the session.
    void OnMediaEvent(long mediaType, int eventType) override;
    // Intensity of direction 0 (speaker meter) or 1 (microphone meter).
    void OnIntensityEvent(int direction, int percent) override;
    // Ends the session as the end button does (nothing once destroyed).
    void EndFromOwner() override
    {
        if (m_hWnd != NULL) SendMessage(IDC_VIDEO_END, 0, 0);
    }

    BOOL OnInitDialog() override;
    void OnCancel() override { OnEndSession(0, 0); }
    void OnOK() override {}

    CSkinDlg m_skin;
    CBitSlider m_speakerVolume, m_micVolume;
    CWEProgressCtrl m_speakerLevel, m_micLevel;
    IRTCClient* m_client = NULL;
    IRTCSession* m_session = NULL;   // owned reference
    BOOL m_active = FALSE;
    CStatic m_receiveWnd, m_previewWnd;
    BOOL m_receiveShown = FALSE, m_previewShown = FALSE;
    int m_receiveWidth = 0;
    int m_receiveHeight = VIDEO_RECEIVE_HEIGHT;
    int m_dots = 1;
    BOOL m_cannotStartShown = FALSE;  // the cannot-start message was shown

protected:
    LRESULT OnSpeakerMute(WPARAM wParam, LPARAM lParam);
    LRESULT OnMicMute(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndSession(WPARAM wParam, LPARAM lParam);
    LRESULT OnCannotStart(WPARAM wParam, LPARAM lParam);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnTimer(UINT_PTR id);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void ToggleMute(int buttonId, RTC_AUDIO_DEVICE device);
    void ShowMuteState(int buttonId, BOOL muted);
    // Shows or hides the receive (RTCVD_RECEIVE) or preview window.
    void ShowVideoWindow(RTC_VIDEO_DEVICE device, BOOL show);
    void DetachVideoWindows();
    // The end of the session: windows detached, flags cleared, the session
    // released, the peer told (see the header comment), the window destroyed.
    void EndVideo();
    RtcVideoView** m_ownerSlot = NULL;
};

#endif
