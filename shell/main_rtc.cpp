/*
 * main_rtc.cpp - CRtcSessionControl, the main window's video and whiteboard
 * session control.
 */
#include "shell/main_rtc.h"

#include "shell/rtc_invitation.h"
#include "engine/client_context.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "foundation/log.h"
#include "shell/vantri_client_app.h"
#include "foundation/log_codes.h"

// Subclasses the main window so it receives RTC client events, incoming video or whiteboard offers
// and session-end messages, and holds the RTC client handle, the current session and the video
// dialog. Attach hooks the window and may create the client. WM_IM_RTCEVENT messages reach
// OnRtcEvent, which passes client, session-state, media and intensity events to their handlers. An
// incoming offer goes through OnSessionIncoming, which asks the user through g_rtcDialogHooks and
// opens a view with OpenSessionView. A whiteboard is polled by a timer until its applet stops, and
// the invitation state shared by these steps lives in RtcInvitationFields().
RtcDialogHooks g_rtcDialogHooks = {};

// Detach runs here and again on WM_DESTROY; it clears each pointer it frees, so a second run has
// nothing left to release.
CRtcSessionControl::~CRtcSessionControl()
{
    Detach();
}

// Fails only for a window without a handle. The client is created at most once, and the app's
// m_rtcClient is set to m_rtc even when makeClient is FALSE.
BOOL CRtcSessionControl::Attach(CWnd* mainWindow, BOOL makeClient)
{
    if (mainWindow == NULL || mainWindow->m_hWnd == NULL) return FALSE;
    HookWindow(mainWindow);
    if (makeClient && m_rtc == NULL) RtcClientCreate(mainWindow->m_hWnd, &m_rtc);
    if (VantriApp() != NULL) VantriApp()->m_rtcClient = m_rtc;
    return TRUE;
}

void CRtcSessionControl::Detach()
{
    if (m_videoDlg != NULL) m_videoDlg->EndFromOwner();
    m_videoDlg = NULL;
    SetCurrentSession(NULL);
    if (m_hWnd != NULL) ::KillTimer(m_hWnd, RTC_TIMER_WHITEBOARD);
    if (m_rtc != NULL) {
        RtcClientDestroy(m_rtc);
        m_rtc = NULL;
        if (VantriApp() != NULL) VantriApp()->m_rtcClient = NULL;
    }
    if (IsHooked()) HookWindow((HWND)NULL);
}

// AddRef comes before Release, so passing the session already held keeps it alive; NULL only drops
// the held reference.
void CRtcSessionControl::SetCurrentSession(IRTCSession* session)
{
    if (session != NULL) session->AddRef();
    if (m_session != NULL) m_session->Release();
    m_session = session;
}

// With a client this returns TRUE and posts nothing; otherwise wParam is 1 for a whiteboard
// invitation, and WindowProc turns the message into an incoming session without a session object.
BOOL CRtcSessionControl::OnInvitationAction()
{
    if (m_hWnd == NULL) return FALSE;
    if (m_rtc != NULL) return TRUE;
    return ::PostMessageW(m_hWnd, WM_IM_RTCINVITATION, RtcInvitationFields().whiteboard ? 1 : 0, 0);
}

// FALSE without a client; when the client finishes cleanup, OnClientEvent destroys it and the
// window.
BOOL CRtcSessionControl::PrepareShutdown()
{
    IRTCClient* client = Client();
    return client != NULL && SUCCEEDED(client->PrepareForShutdown());
}

LRESULT CRtcSessionControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IM_RTCEVENT:
        return OnRtcEvent(wParam, lParam);
    case WM_IM_ENDRTCSESSION:
        return OnEndRtcSession();
    case WM_IM_RTCINVITATION:
        // Without an RTC client the invitation action is the incoming session.
        if (m_rtc == NULL) OnSessionIncoming(NULL, RTCST_PC_TO_PC);
        return 0;
    case WM_TIMER:
        if (wParam == RTC_TIMER_WHITEBOARD) {
            OnWhiteboardTimer();
            return 0;
        }
        break;
    case WM_DESTROY: {
        // The default handling runs first and its result is kept, then Detach unhooks and frees
        // everything.
        LRESULT result = CSubclassWnd::WindowProc(message, wParam, lParam);
        Detach();
        return result;
    }
    default:
        break;
    }
    return CSubclassWnd::WindowProc(message, wParam, lParam);
}

INT_PTR CRtcSessionControl::RunInvitationDialog()
{
    // While the flag is set OnSessionIncoming refuses further offers as busy; without a hook the
    // result is IDCANCEL, which takes the refusal path.
    m_dialogOpen = TRUE;
    INT_PTR result = g_rtcDialogHooks.runInvitation != NULL ? g_rtcDialogHooks.runInvitation() : IDCANCEL;
    m_dialogOpen = FALSE;
    return result;
}

void CRtcSessionControl::OnSessionIncoming(IRTCSession* session, int type)
{
    RtcInvitation& invitation = RtcInvitationFields();
    IRTCClient* client = Client();
    // IM sessions skip the dialog: they ring, are marked incoming and open a whiteboard view when
    // the invitation says whiteboard.
    if (type == RTCST_IM) {
        if (client != NULL) client->PlayRing(RTCRT_MESSAGE, VARIANT_TRUE);
        invitation.incoming = 1;
        OpenSessionView(session, invitation.whiteboard ? RTC_KIND_WHITEBOARD : type);
        return;
    }
    // Only one offer is handled at a time: an open video dialog or invitation dialog ends the new
    // session as busy.
    if (m_videoDlg != NULL || m_dialogOpen) {
        if (session != NULL) session->Terminate(RTCTR_BUSY);
        return;
    }
    BSTR uri = NULL, name = NULL;
    if (session != NULL && RtcFirstParticipant(session, &uri, &name) == S_OK)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_RTC,
                 "rtc session offered by %ls", uri != NULL ? uri : L"");
    // Both strings are freed whether or not the participant lookup succeeded; they stay NULL when
    // it fails.
    SysFreeString(uri);
    SysFreeString(name);
    if (client != NULL) client->PlayRing(RTCRT_PHONE, VARIANT_TRUE);
    // A peer may offer again once a session has ended; the one dialog at a
    // time holds the session until it is answered.
    if (session != NULL) session->AddRef();
    INT_PTR result = RunInvitationDialog();
    // The flags are read after the dialog, since they can change while it runs.
    invitation.peerEnded = 0;
    BOOL whiteboard = invitation.whiteboard ? TRUE : FALSE;
    if (result == RTC_CALL_ACCEPTED) {
        invitation.accepted = 1;
        HRESULT answered = session != NULL ? session->Answer() : E_POINTER;
        // A session that cannot be answered still opens its view without a
        // session: the view tells the user and ends it with the peer.
        invitation.incoming = 1;
        // A failed Answer passes NULL, so the view opens without a session.
        OpenSessionView(SUCCEEDED(answered) ? session : NULL, whiteboard ? RTC_KIND_WHITEBOARD : type);
        invitation.whiteboard = 0;
    } else {
        invitation.accepted = 0;
        if (invitation.peerJid != NULL && RtcOwnJid() != NULL)
            XMPPSendRefuseAction(invitation.peerJid, RtcOwnJid(), whiteboard ? 0 : 1);
        if (session != NULL) session->Terminate(RTCTR_REJECT);
    }
    // Drops the reference taken before the dialog, on both the accept and refuse paths.
    if (session != NULL) session->Release();
}

void CRtcSessionControl::WhiteboardCannotStart()
{
    ::MessageBoxW(m_hWnd, WHITEBOARD_CANNOT_START_TEXT, WHITEBOARD_CANNOT_START_CAPTION, MB_OK | MB_ICONWARNING);
    // Ends the held session and resets the invitation state as a normal end would.
    OnEndRtcSession();
}

void CRtcSessionControl::OpenSessionView(IRTCSession* session, int kind)
{
    RtcInvitation& invitation = RtcInvitationFields();
    // The session is held before the kind is checked, so a whiteboard failure or an IM kind still
    // leaves it current until it is ended.
    SetCurrentSession(session);
    if (kind == RTC_KIND_WHITEBOARD) {
        IRTCClient* client = Client();
        VARIANT_BOOL running = VARIANT_FALSE;
        HRESULT hr = client != NULL && session != NULL ? client->get_IsT120AppletRunning(RTCTA_WHITEBOARD, &running)
                                                      : E_POINTER;
        // A missing client or session gives E_POINTER, and a failed query or start shows the
        // warning and ends the session.
        if (SUCCEEDED(hr) && running == VARIANT_FALSE) hr = client->StartT120Applet(RTCTA_WHITEBOARD);
        if (FAILED(hr)) {
            WhiteboardCannotStart();
            return;
        }
        invitation.sessionRunning = 1;
        // The tick count restarts so each whiteboard gets the full quiet period before polling.
        m_timerTicks = 0;
        ::SetTimer(m_hWnd, RTC_TIMER_WHITEBOARD, RTC_WHITEBOARD_POLL_MS, NULL);
        return;
    }
    if (kind == RTC_KIND_IM) return;
    // The hook gets the address of m_videoDlg and returns the view, which is stored again below.
    RtcVideoView* view = g_rtcDialogHooks.openVideo != NULL
                             ? g_rtcDialogHooks.openVideo(Client(), session, invitation.waitingText, &m_videoDlg)
                             : NULL;
    if (view == NULL) {
        ::MessageBoxW(m_hWnd, RTC_ERROR_CREATING_DIALOG, L"Vantri", MB_OK | MB_ICONERROR);
        // The accepted session cannot go on without its window.
        if (session != NULL) session->Terminate(RTCTR_NORMAL);
        SetCurrentSession(NULL);
        // FALSE here, where a normal end passes TRUE.
        RtcInvitationEndAccepted(FALSE);
        return;
    }
    m_videoDlg = view;
}

LRESULT CRtcSessionControl::OnEndRtcSession()
{
    RtcInvitation& invitation = RtcInvitationFields();
    if (m_session != NULL) m_session->Terminate(RTCTR_NORMAL);
    SetCurrentSession(NULL);
    invitation.whiteboard = 0;
    invitation.sessionRunning = 0;
    RtcInvitationEndAccepted(TRUE);
    return 1;
}

void CRtcSessionControl::OnWhiteboardTimer()
{
    // The first RTC_WHITEBOARD_QUIET_TICKS ticks only count; with a count of 3, ticks 1 to 3
    // return at once and tick 4 is the first to ask whether the applet runs.
    if (++m_timerTicks <= RTC_WHITEBOARD_QUIET_TICKS) return;
    IRTCClient* client = Client();
    VARIANT_BOOL running = VARIANT_FALSE;
    // A missing client or a failed query counts as stopped, which ends the session.
    if (client != NULL && SUCCEEDED(client->get_IsT120AppletRunning(RTCTA_WHITEBOARD, &running)) &&
        running != VARIANT_FALSE)
        return;
    ::KillTimer(m_hWnd, RTC_TIMER_WHITEBOARD);
    // The timer is killed and the count reset before the end message is sent, so the end handler
    // runs with polling already off.
    m_timerTicks = 0;
    ::SendMessageW(m_hWnd, WM_IM_ENDRTCSESSION, 0, 0);
}

void CRtcSessionControl::OnClientEvent(IDispatch* event)
{
    IRTCClientEvent* clientEvent = NULL;
    // Only the queried interface is released here; the event itself is released by OnRtcEvent.
    if (FAILED(event->QueryInterface(IID_IRTCClientEvent, (void**)&clientEvent)) || clientEvent == NULL) return;
    RTC_CLIENT_EVENT_TYPE type = RTCCET_VOLUME_CHANGE;
    if (SUCCEEDED(clientEvent->get_EventType(&type))) {
        if (type == RTCCET_ASYNC_CLEANUP_DONE) {
            if (m_rtc != NULL) {
                RtcClientDestroy(m_rtc);
                m_rtc = NULL;
            }
            if (VantriApp() != NULL) VantriApp()->m_rtcClient = NULL;
            // The event interface is released before DestroyWindow, whose WM_DESTROY runs Detach
            // on this object.
            clientEvent->Release();
            ::DestroyWindow(m_hWnd);
            return;
        }
        // Every other client event goes to the video dialog when one is open.
        if (m_videoDlg != NULL) m_videoDlg->OnClientEvent(type);
    }
    clientEvent->Release();
}

void CRtcSessionControl::OnSessionStateChange(IDispatch* event)
{
    IRTCSessionStateChangeEvent* change = NULL;
    if (FAILED(event->QueryInterface(IID_IRTCSessionStateChangeEvent, (void**)&change)) || change == NULL) return;
    IRTCSession* session = NULL;
    RTC_SESSION_STATE state = RTCSS_IDLE;
    RTC_SESSION_TYPE type = RTCST_PC_TO_PC;
    // Only a session entering RTCSS_INCOMING with a readable type is offered; the reference from
    // get_Session is released afterwards, and OnSessionIncoming takes its own.
    if (SUCCEEDED(change->get_Session(&session)) && session != NULL && SUCCEEDED(change->get_State(&state)) &&
        state == RTCSS_INCOMING && SUCCEEDED(session->get_Type(&type)))
        OnSessionIncoming(session, type);
    if (session != NULL) session->Release();
    change->Release();
}

LRESULT CRtcSessionControl::OnRtcEvent(WPARAM type, LPARAM lParam)
{
    IDispatch* event = (IDispatch*)lParam;
    // lParam carries an IDispatch that this handler releases once at the end, for every event type
    // including unknown ones.
    if (event == NULL) return 0;
    if (type == RTCE_CLIENT) {
        OnClientEvent(event);
    } else if (type == RTCE_SESSION_STATE_CHANGE) {
        OnSessionStateChange(event);
    } else if (type == RTCE_MEDIA) {
        IRTCMediaEvent* media = NULL;
        if (SUCCEEDED(event->QueryInterface(IID_IRTCMediaEvent, (void**)&media)) && media != NULL) {
            __LONG32 mediaType = 0;
            RTC_MEDIA_EVENT_TYPE eventType = RTCMET_STOPPED;
            RTC_MEDIA_EVENT_REASON reason;
            // Forwarded only when all three reads succeed and a video dialog exists.
            if (SUCCEEDED(media->get_MediaType(&mediaType)) && SUCCEEDED(media->get_EventType(&eventType)) &&
                SUCCEEDED(media->get_EventReason(&reason)) && m_videoDlg != NULL)
                m_videoDlg->OnMediaEvent(mediaType, eventType);
            media->Release();
        }
    } else if (type == RTCE_INTENSITY) {
        IRTCIntensityEvent* intensity = NULL;
        if (SUCCEEDED(event->QueryInterface(IID_IRTCIntensityEvent, (void**)&intensity)) && intensity != NULL) {
            __LONG32 level = 0, minimum = 0, maximum = 0;
            RTC_AUDIO_DEVICE direction = RTCAD_SPEAKER;
            if (SUCCEEDED(intensity->get_Level(&level)) && SUCCEEDED(intensity->get_Min(&minimum)) &&
                SUCCEEDED(intensity->get_Max(&maximum)) && SUCCEEDED(intensity->get_Direction(&direction)) &&
                m_videoDlg != NULL)
                m_videoDlg->OnIntensityEvent(direction, (int)RtcIntensityPercent(level, minimum, maximum));
            intensity->Release();
        }
    }
    event->Release();
    return 0;
}
