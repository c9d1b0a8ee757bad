/*
 * video_dlg.cpp - CVideoDlg, the video session window.
 */
#include "conversation/video_dlg.h"

#include <control.h>

#include "shell/rtc_client.h"
#include "shell/rtc_invitation.h"
#include "engine/roster_store.h"
#include "engine/window_messages.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_normal_button.h"

// Element ids double as message numbers in a skinned dialog: the window's
// own message must not be one the skin sends (its close is 32908).
static_assert(WM_VIDEO_CANNOT_START != SKIN_ID_CLOSE && WM_VIDEO_CANNOT_START != IDC_VIDEO_END &&
                  WM_VIDEO_CANNOT_START != WM_IM_RTCINVITATION && WM_VIDEO_CANNOT_START != WM_IM_RTCEVENT,
              "the video window's own message collides with another");

// The skin delivers its buttons' clicks as messages numbered by their element ids, so the mute and
// end buttons are mapped with ON_MESSAGE; both end buttons made in OnInitDialog share
// IDC_VIDEO_END and so reach OnEndSession.
BEGIN_MESSAGE_MAP(CVideoDlg, CDialog)
    ON_MESSAGE(IDC_VIDEO_SPEAKER_MUTE, OnSpeakerMute)
    ON_MESSAGE(IDC_VIDEO_MIC_MUTE, OnMicMute)
    ON_MESSAGE(IDC_VIDEO_END, OnEndSession)
    ON_MESSAGE(WM_VIDEO_CANNOT_START, OnCannotStart)
    ON_WM_HSCROLL()
    ON_WM_TIMER()
END_MESSAGE_MAP()

static const wchar_t VIDEO_TITLE[] = L"视频会话";
// DirectShow's boolean values of IVideoWindow.
static const long VIDEO_WINDOW_TRUE = -1;
static const long VIDEO_WINDOW_FALSE = 0;

CString VideoWaitingTitle(const CString& name, const CString& jid, int count)
{
    static const wchar_t* const dots[4] = {L". . .", L"", L".", L". ."};
    CString title(L"等待");
    title += name;
    title += L"(";
    title += jid;
    title += L")接受邀请";
    // The double modulo keeps the index in 0..3 even for a negative count: -1 % 4 is -1, +4 gives
    // 3, % 4 gives 3, so ". ."; count 1 (the first tick, as m_dots starts at 1) gives index 1, no
    // dots.
    title += dots[((count % 4) + 4) % 4];
    return title;
}

CVideoDlg::CVideoDlg() : CDialog(IDD_VIDEO_DLG) {}

CVideoDlg::~CVideoDlg()
{
    // Releases the reference SetSession took; EndVideo sets m_session to NULL after its own
    // Release, so the reference is released only once.
    if (m_session != NULL) m_session->Release();
}

BOOL CVideoDlg::CreateOnDesktop()
{
    // With the desktop as parent the dialog is a modeless top-level window.
    return Create(IDD_VIDEO_DLG, CWnd::GetDesktopWindow());
}

BOOL CVideoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, VIDEO_DLG_WIDTH, VIDEO_DLG_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(VIDEO_TITLE);
    m_skin.m_noCaptionButtons = 1;
    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.m_minTrackWidth = VIDEO_DLG_WIDTH;
    m_skin.m_minTrackHeight = VIDEO_DLG_MIN_HEIGHT;
    m_skin.SetTitle(VIDEO_TITLE);
    // The two pictures sit at the same origins as the receive holder (10, 30) and the preview
    // holder (10, 290) made below.
    m_skin.AddImage(11, L"ChatDlgSkin\\uservideo.png", 10, 30, 0, 0);
    m_skin.AddImage(11, L"ChatDlgSkin\\myvideo.png", 10, 290, 0, 0);
    // Frames around the two video areas.
    m_skin.AddLine(1, 27, 28, 330, 29, 60, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 27, 277, 330, 278, 60, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 27, 28, 28, 278, 60, FALSE, FALSE, FALSE);
    m_skin.AddLine(1, 329, 28, 330, 278, 60, FALSE, FALSE, FALSE);
    m_skin.AddLine(1, 8, 288, 189, 289, 60, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 8, 436, 189, 437, 60, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 8, 288, 9, 437, 60, FALSE, FALSE, FALSE);
    m_skin.AddLine(1, 188, 288, 189, 437, 60, FALSE, FALSE, FALSE);
    CNormalButton* speaker = m_skin.AddNormalButtonEx(IDC_VIDEO_SPEAKER_MUTE, 304, 310, 22, 22,
                                                      L"ChatDlgSkin\\Speakermute.png", 3, NULL, 0, 0,
                                                      L"ChatDlgSkin\\SpeakermuteBan.png");
    CNormalButton* mic = m_skin.AddNormalButtonEx(IDC_VIDEO_MIC_MUTE, 304, 349, 22, 22, L"ChatDlgSkin\\Micmute.png", 3,
                                                  NULL, 0, 0, L"ChatDlgSkin\\MicmuteBan.png");
    // ShowMuteState picks between the normal and this toggle image through m_showAlternate.
    if (speaker != NULL) speaker->SetToggleImage(L"ChatDlgSkin\\SpeakermuteBan.png");
    if (mic != NULL) mic->SetToggleImage(L"ChatDlgSkin\\MicmuteBan.png");
    m_skin.AddImageButton(IDC_VIDEO_END, 235, 393, 56, 20, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                          L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"中 断", 12, 4);
    // A second element with the end id, so pressing it ends the session exactly as "中 断" does.
    m_skin.AddImageButton(IDC_VIDEO_END, -27, 4, 22, 20, L"MainSkin\\CloseNormal.png", L"MainSkin\\CloseHover.png",
                          L"MainSkin\\CloseDown.png", NULL, NULL, 0, 0);

    // Only an outgoing invitation animates the waiting title, every 500 ms, until OnTimer sees the
    // preview shown.
    if (!RtcInvitationFields().incoming) SetTimer(VIDEO_TIMER_WAITING, 500);

    RECT client;
    GetClientRect(&client);
    // The receive holder starts at x 10 and leaves 10 pixels on the right too: a 330-pixel client
    // area gives a width of 310.
    m_receiveWidth = client.right - 20;
    const DWORD childStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Each holder is created only when it has no window yet; an existing one is just moved under
    // this dialog.
    if (m_receiveWnd.m_hWnd == NULL)
        m_receiveWnd.Create(L"", childStyle, CRect(10, 30, 10 + m_receiveWidth, 30 + m_receiveHeight), this,
                            IDC_VIDEO_RECEIVE_WND);
    else
        m_receiveWnd.SetParent(this);
    if (m_previewWnd.m_hWnd == NULL)
        m_previewWnd.Create(L"", childStyle, CRect(10, 290, 10 + VIDEO_PREVIEW_WIDTH, 290 + VIDEO_PREVIEW_HEIGHT), this,
                            IDC_VIDEO_PREVIEW_WND);
    else
        m_previewWnd.SetParent(this);

    m_speakerLevel.Create(WS_CHILD | WS_VISIBLE, CRect(200, 301, 327, 308), this, IDC_VIDEO_SPEAKER_LEVEL);
    m_micLevel.Create(WS_CHILD | WS_VISIBLE, CRect(200, 336, 327, 343), this, IDC_VIDEO_MIC_LEVEL);
    CWEProgressCtrl* meters[2] = {&m_speakerLevel, &m_micLevel};
    for (CWEProgressCtrl* meter : meters) {
        // The 0..100 range matches the percent that OnIntensityEvent sets.
        meter->SetRange(0, 100);
        meter->SetPos(0);
    }
    m_speakerVolume.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(201, 314, 328, 319), this,
                           IDC_VIDEO_SPEAKER_VOLUME);
    m_micVolume.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(201, 355, 328, 360), this,
                       IDC_VIDEO_MIC_VOLUME);
    CBitSlider* sliders[2] = {&m_speakerVolume, &m_micVolume};
    for (CBitSlider* slider : sliders) {
        // The same 0..65535 scale is used both ways: OnHScroll passes the slider position to
        // RtcSetVolume, SyncAudioControls puts RtcGetVolume's value into the slider.
        slider->SetRange(0, VIDEO_VOLUME_MAX);
        slider->CreateThumb();
        slider->LoadSkin();
    }
    return TRUE;
}

void CVideoDlg::SetSession(IRTCSession* session)
{
    if (m_session != NULL) m_session->Release();
    m_session = session;
    if (m_session != NULL) m_session->AddRef();
    m_active = m_session != NULL;
    // The client is checked at this moment, so SetRtcClient must come before SetSession; posting
    // lets the call return before the message box appears, and a window not yet made gets no
    // message.
    if ((m_client == NULL || m_session == NULL) && m_hWnd != NULL) PostMessage(WM_VIDEO_CANNOT_START, 0, 0);
}

LRESULT CVideoDlg::OnCannotStart(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // Several posts (one per SetSession) show the box only once.
    if (m_cannotStartShown) return 0;
    m_cannotStartShown = TRUE;
    ::MessageBoxW(m_hWnd, VIDEO_CANNOT_START_TEXT, VIDEO_CANNOT_START_CAPTION, MB_OK | MB_ICONWARNING);
    if (m_session != NULL) m_session->Terminate(RTCTR_NORMAL);
    EndVideo();
    return 0;
}

void CVideoDlg::ShowMuteState(int buttonId, BOOL muted)
{
    // FindButton's result is cast down; a missing id or another kind of button does nothing.
    CNormalButton* button = dynamic_cast<CNormalButton*>(m_skin.FindButton(buttonId));
    if (button == NULL) return;
    button->m_showAlternate = muted ? 1 : 0;
    Invalidate(FALSE);
}

void CVideoDlg::SyncAudioControls()
{
    long media = 0;
    // The capability mask decides which of the two audio devices are read; on failure the controls
    // stay as they are.
    if (FAILED(RtcGetCapabilities(m_client, &media))) return;
    BOOL muted = FALSE;
    long volume = 0;
    if (media & RTCMT_AUDIO_RECEIVE) {
        if (SUCCEEDED(RtcGetMuted(m_client, RTCAD_SPEAKER, &muted))) ShowMuteState(IDC_VIDEO_SPEAKER_MUTE, muted);
        // The sliders may not have windows yet, so the position is only sent to a created one.
        if (SUCCEEDED(RtcGetVolume(m_client, RTCAD_SPEAKER, &volume)) && m_speakerVolume.m_hWnd != NULL)
            m_speakerVolume.SendMessage(TBM_SETPOS, TRUE, volume);
    }
    if (media & RTCMT_AUDIO_SEND) {
        if (SUCCEEDED(RtcGetMuted(m_client, RTCAD_MICROPHONE, &muted))) ShowMuteState(IDC_VIDEO_MIC_MUTE, muted);
        if (SUCCEEDED(RtcGetVolume(m_client, RTCAD_MICROPHONE, &volume)) && m_micVolume.m_hWnd != NULL)
            m_micVolume.SendMessage(TBM_SETPOS, TRUE, volume);
    }
}

void CVideoDlg::ToggleMute(int buttonId, RTC_AUDIO_DEVICE device)
{
    CNormalButton* button = dynamic_cast<CNormalButton*>(m_skin.FindButton(buttonId));
    if (button == NULL) return;
    // The new state is the opposite of what the button shows, so the picture is the record of the
    // mute state.
    BOOL muted = button->m_showAlternate ? FALSE : TRUE;
    // With a client, a failed RtcSetMuted leaves the picture unchanged so it still matches the
    // device; without one only the picture flips.
    if (m_client != NULL && FAILED(RtcSetMuted(m_client, device, muted))) return;
    ShowMuteState(buttonId, muted);
}

LRESULT CVideoDlg::OnSpeakerMute(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    ToggleMute(IDC_VIDEO_SPEAKER_MUTE, RTCAD_SPEAKER);
    return 0;
}

LRESULT CVideoDlg::OnMicMute(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    ToggleMute(IDC_VIDEO_MIC_MUTE, RTCAD_MICROPHONE);
    return 0;
}

void CVideoDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)code;
    (void)pos;
    if (bar == NULL || m_client == NULL) return;
    // The slider is found by comparing window handles.
    if (bar->m_hWnd == m_speakerVolume.m_hWnd)
        RtcSetVolume(m_client, RTCAD_SPEAKER, m_speakerVolume.GetPos());
    else if (bar->m_hWnd == m_micVolume.m_hWnd)
        RtcSetVolume(m_client, RTCAD_MICROPHONE, m_micVolume.GetPos());
}

void CVideoDlg::OnTimer(UINT_PTR id)
{
    if (id != VIDEO_TIMER_WAITING) return;
    RtcInvitation& invitation = RtcInvitationFields();
    RosterContact* contact = RosterFindByJid(invitation.peerJid);
    // Without a roster contact, or a contact without a name, both name and jid fall back to the
    // invitation's peer jid.
    CString name = CString::FromGbk(contact != NULL && contact->name != NULL ? contact->name : invitation.peerJid);
    CString jid = CString::FromGbk(contact != NULL ? contact->jid : invitation.peerJid);
    // Once the preview window has been shown, the title becomes the "正在与…视频" text and the timer
    // stops; until then each tick advances the dot counter.
    if (m_previewShown) {
        CString title(L"正在与");
        title += name;
        title += L"(";
        title += jid;
        title += L")视频";
        m_skin.SetTitle(title);
        KillTimer(VIDEO_TIMER_WAITING);
    } else {
        m_skin.SetTitle(VideoWaitingTitle(name, jid, m_dots));
        m_dots++;
    }
    // Only the caption strip is repainted.
    RECT caption = {10, 7, 305, 23};
    InvalidateRect(&caption, FALSE);
}

void CVideoDlg::ShowVideoWindow(RTC_VIDEO_DEVICE device, BOOL show)
{
    BOOL preview = device == RTCVD_PREVIEW;
    CStatic& holder = preview ? m_previewWnd : m_receiveWnd;
    // The requested state is recorded before any check, so a later device change re-applies it
    // even if showing failed now.
    if (preview)
        m_previewShown = show;
    else
        m_receiveShown = show;
    long media = 0;
    if (m_client == NULL || holder.m_hWnd == NULL || FAILED(RtcGetCapabilities(m_client, &media))) return;
    IVideoWindow* video = NULL;
    if (FAILED(m_client->get_IVideoWindow(device, &video)) || video == NULL) return;
    // The preview needs video send, the receive window video receive.
    BOOL available = (media & (preview ? RTCMT_VIDEO_SEND : RTCMT_VIDEO_RECEIVE)) != 0;
    if (show && available) {
        RECT r;
        holder.GetClientRect(&r);
        video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        // The renderer becomes a child of the holder and fills its client area.
        video->put_Owner((OAHWND)holder.m_hWnd);
        video->SetWindowPosition(r.left, r.top, r.right - r.left, r.bottom - r.top);
        video->put_Visible(VIDEO_WINDOW_TRUE);
        holder.ShowWindow(SW_SHOW);
    } else {
        video->put_Visible(VIDEO_WINDOW_FALSE);
    }
    // Releases the reference get_IVideoWindow returned on each path that got one.
    video->Release();
}

void CVideoDlg::DetachVideoWindows()
{
    const RTC_VIDEO_DEVICE devices[2] = {RTCVD_RECEIVE, RTCVD_PREVIEW};
    for (RTC_VIDEO_DEVICE device : devices) {
        IVideoWindow* video = NULL;
        // Each renderer is hidden and given no owner before the holders are destroyed with the
        // dialog.
        if (m_client == NULL || FAILED(m_client->get_IVideoWindow(device, &video)) || video == NULL) continue;
        video->put_Visible(VIDEO_WINDOW_FALSE);
        video->put_Owner((OAHWND)NULL);
        video->Release();
    }
    m_receiveShown = m_previewShown = FALSE;
}

void CVideoDlg::OnClientEvent(int type)
{
    if (type == RTCCET_VOLUME_CHANGE) {
        SyncAudioControls();
    } else if (type == RTCCET_DEVICE_CHANGE) {
        SyncAudioControls();
        // After a device change both renderers are set up again with the states last requested.
        BOOL receive = m_receiveShown, preview = m_previewShown;
        ShowVideoWindow(RTCVD_RECEIVE, receive);
        ShowVideoWindow(RTCVD_PREVIEW, preview);
    }
}

void CVideoDlg::OnMediaEvent(long mediaType, int eventType)
{
    if (mediaType != RTCMT_VIDEO_SEND && mediaType != RTCMT_VIDEO_RECEIVE) return;
    // Video send is shown in the preview holder, video receive in the receive holder.
    RTC_VIDEO_DEVICE device = mediaType == RTCMT_VIDEO_SEND ? RTCVD_PREVIEW : RTCVD_RECEIVE;
    if (eventType == RTCMET_STARTED) {
        RtcInvitationFields().sessionRunning = 1;
        ShowVideoWindow(device, TRUE);
    } else if (eventType == RTCMET_FAILED) {
        ShowVideoWindow(device, FALSE);
    } else if (eventType == RTCMET_STOPPED) {
        // Stopped media end the session and destroy the window.
        EndVideo();
    }
}

void CVideoDlg::OnIntensityEvent(int direction, int percent)
{
    // Directions other than 0 and 1 are ignored.
    CWEProgressCtrl* meter = direction == 0 ? &m_speakerLevel : direction == 1 ? &m_micLevel : NULL;
    if (meter == NULL || meter->m_hWnd == NULL) return;
    meter->SetPos(percent);
    meter->Invalidate(FALSE);
}

LRESULT CVideoDlg::OnEndSession(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // The end button terminates the session, clears the shared whiteboard flag and then ends the
    // window.
    if (m_session != NULL) m_session->Terminate(RTCTR_NORMAL);
    RtcInvitationFields().whiteboard = 0;
    EndVideo();
    return 0;
}

void CVideoDlg::EndVideo()
{
    // Once the window is gone this does nothing.
    if (m_hWnd == NULL) return;
    KillTimer(VIDEO_TIMER_WAITING);
    // The renderers are detached first, while the holders still exist.
    DetachVideoWindows();
    RtcInvitation& invitation = RtcInvitationFields();
    invitation.sessionRunning = 0;
    invitation.videoSession = 0;
    m_active = FALSE;
    if (m_session != NULL) {
        m_session->Release();
        m_session = NULL;
    }
    RtcInvitationEndAccepted(FALSE);
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    // DestroyWindow leads to PostNcDestroy, which deletes this object; no member may be used after
    // this call.
    DestroyWindow();
}

void CVideoDlg::PostNcDestroy()
{
    // The owner's slot is cleared only while it still points to this window, so a newer window
    // stored there is kept; delete this requires the window to have been allocated with new.
    if (m_ownerSlot != NULL && *m_ownerSlot == this) *m_ownerSlot = NULL;
    delete this;
}
