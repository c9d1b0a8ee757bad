/*
 * main_rtc.h - CRtcSessionControl: the main window's video and whiteboard
 * session control. It hooks the main window (one member of CMAINDlg,
 * attached in its initialisation) and takes three of its messages: the RTC
 * events (WM_IM_RTCEVENT), the end of a whiteboard session (32927) and the
 * whiteboard poll (WM_TIMER 5). It answers the sessions peers offer through
 * the invitation dialog, opens the video window or the whiteboard, and ends
 * sessions; it starts none itself.
 *
 * The RTC client is made when the control attaches. Where the platform has
 * none (Wine), the peer's "video" or "whiteboard" action message stands in
 * for the incoming session: the inbound handling calls OnInvitationAction
 * after filling the invitation record, the invitation dialog shows, a
 * refusal sends "Refusevideo" or "Refusewhiteboard", and an accepted session
 * reports that it cannot start and sends "closevideo" or "closewhiteboard".
 * UI thread only.
 */
#ifndef VANTRI_SHELL_MAIN_RTC_H
#define VANTRI_SHELL_MAIN_RTC_H

#include <windows.h>
#include <ole2.h>
#include <rtccore.h>

#include "classlib/classlib.h"
#include "shell/rtc_client.h"
#include "shell/shell_messages.h"
#include "uikit/subclass_wnd.h"

// The answer of the invitation question that accepts the session.
#define RTC_CALL_ACCEPTED 1

// The video session window as the session control drives it (the
// conversation windows' CVideoDlg). UI thread only.
class RtcVideoView {
public:
    // Reads the RTC client's audio state into the window's controls.
    virtual void SyncAudioControls() = 0;
    // An RTC client event, a media event and a level of the speaker or
    // microphone (percent) for the window.
    virtual void OnClientEvent(int type) = 0;
    virtual void OnMediaEvent(long mediaType, int eventType) = 0;
    virtual void OnIntensityEvent(int direction, int percent) = 0;
    // Ends the session and closes the window, as its end button does.
    virtual void EndFromOwner() = 0;

protected:
    ~RtcVideoView() {}
};

// The session control's two windows, provided by the conversation windows at
// start-up; an empty hook refuses (the invitation) or fails (the video window).
struct RtcDialogHooks {
    // Asks the user modally whether to take the invitation the invitation
    // record describes: RTC_CALL_ACCEPTED or the cancel result.
    INT_PTR (*runInvitation)(void);
    // Makes and shows the video window of session on the desktop, titled
    // title when it is not empty, driving client, and marks the invitation
    // record's video session active; *ownerSlot is cleared when the window
    // goes. NULL (nothing changed) when the window could not be made.
    RtcVideoView* (*openVideo)(IRTCClient* client, IRTCSession* session, const CString& title,
                               RtcVideoView** ownerSlot);
};

// The hooks of the process (empty at start).
extern RtcDialogHooks g_rtcDialogHooks;

// The whiteboard poll timer and its period.
#define RTC_TIMER_WHITEBOARD 5
#define RTC_WHITEBOARD_POLL_MS 20
#define RTC_WHITEBOARD_QUIET_TICKS 10
// Session kinds of OpenSessionView.
#define RTC_KIND_VIDEO 0
#define RTC_KIND_IM 3
#define RTC_KIND_WHITEBOARD 4

#define WHITEBOARD_CANNOT_START_CAPTION L"白板无法启动"
#define WHITEBOARD_CANNOT_START_TEXT L"白板无法启动：这台电脑上没有可用的实时通信（RTC）组件。"
#define RTC_ERROR_CREATING_DIALOG L"Error Creating Dialog"

class CRtcSessionControl : public CSubclassWnd {
public:
    CRtcSessionControl() {}
    // Detaches (see Detach).
    ~CRtcSessionControl() override;

    // Hooks mainWindow and, with makeClient, makes the RTC client whose
    // events go to it (RtcClientCreate; without one the control runs on the
    // invitation actions). The application object's RTC client pointer is
    // set. FALSE only for a window-less mainWindow.
    BOOL Attach(CWnd* mainWindow, BOOL makeClient = TRUE);
    // Ends a running video window, drops the session and the client, kills
    // the poll timer and unhooks. Safe to call twice.
    void Detach();

    // Called by the main window's inbound handling after a peer's "video" or
    // "whiteboard" action filled the invitation record. With an RTC client
    // nothing happens here (the client's incoming session follows); without
    // one WM_IM_RTCINVITATION is posted to the main window, whose handling
    // runs the invitation as an incoming session. FALSE when not attached or
    // the post failed.
    BOOL OnInvitationAction();

    // Asks the RTC client to clean up before the program ends. TRUE when the
    // caller must wait: the client's clean-up event then shuts it down and
    // destroys the main window. FALSE (nothing to wait for) without a client.
    BOOL PrepareShutdown();

    // The session's kind-specific view: 4 starts the whiteboard and its poll,
    // 3 does nothing, any other kind opens the video window. Without a
    // working RTC client the user is told that the session cannot start and
    // the session ends (the peer gets the end message when it was accepted).
    void OpenSessionView(IRTCSession* session, int kind);
    // The incoming session of type (RTC_SESSION_TYPE); session may be NULL
    // (an invitation action without an RTC client).
    void OnSessionIncoming(IRTCSession* session, int type);
    // Ends the current session (32927). Returns 1.
    LRESULT OnEndRtcSession();
    // Dispatches an RTC event and releases it (see the header comment).
    LRESULT OnRtcEvent(WPARAM type, LPARAM event);
    // One tick of the whiteboard poll.
    void OnWhiteboardTimer();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs the invitation dialog modally; returns its result.
    INT_PTR RunInvitationDialog();

    RtcClient* m_rtc = NULL;            // owned; NULL without the platform's client
    RtcVideoView* m_videoDlg = NULL;    // the one video window, or NULL
    IRTCSession* m_session = NULL;      // the current session (owned reference)
    int m_timerTicks = 0;
    BOOL m_dialogOpen = FALSE;          // the invitation dialog is up

private:
    IRTCClient* Client() const { return RtcClientInterface(m_rtc); }
    void SetCurrentSession(IRTCSession* session);
    // Tells the user the whiteboard cannot start and ends the session.
    void WhiteboardCannotStart();
    void OnClientEvent(IDispatch* event);
    void OnSessionStateChange(IDispatch* event);
};

#endif
