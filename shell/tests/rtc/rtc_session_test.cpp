// The main window's session control on a stand-in main window, with the
// engine's send queue on a real 127.0.0.1 line: invitations that arrive as
// the peer's action messages (no RTC client under Wine) and as RTC events
// of fake sessions, accepted or refused through the real invitation dialog;
// what the peer is sent; the clean failure of a session that cannot start;
// busy, media and intensity events; the whiteboard poll.
#include <gtest/gtest.h>

#include <string>

#include "conversation/call_incoming_dlg.h"
#include "conversation/shell_hooks.h"
#include "shell/rtc_invitation.h"
#include "conversation/video_dlg.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "shell/main_rtc.h"
#include "shell/tests/rtc/rtc_test_support.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/html/html_test_util.h"

namespace {

// The action message the control sends to the peer, as the wire shows it.
std::string Action(const char* type)
{
    // The adjacent string literals join RTC_TEST_PEER and TEST_OWN_JID into one literal at compile
    // time, and the action type is appended at run time.
    return std::string("to=\"" RTC_TEST_PEER "\" from=\"" TEST_OWN_JID "\"><vtraction type=\"") + type + "\"/>";
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The next search starts one character after the last match, so overlapping matches are
    // counted too; for example "aa" appears twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

class RtcSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        StanzaTestContext();
        ConversationInstall(); // the real invitation and video dialogs
        // The order matters: the wire must be up and the host must exist before the control can
        // attach to it.
        ASSERT_TRUE(wire.connected());
        ASSERT_NE(nullptr, host.m_hWnd);
        ASSERT_TRUE(control.Attach(&host));
        // The platform offers no RTC client here.
        ASSERT_EQ(nullptr, control.m_rtc);
    }
    void TearDown() override { control.Detach(); }

    // Posts an event to the stand-in main window as the sink does and
    // dispatches until it was handled.
    void PostEvent(RTC_EVENT type, IDispatch* event)
    {
        // The added reference matches the one the sink puts on each message, so the handler can
        // release it just as it would a real event.
        event->AddRef();
        ASSERT_TRUE(::PostMessageW(host.m_hWnd, WM_IM_RTCEVENT, type, (LPARAM)event));
        MSG msg;
        EXPECT_TRUE(WaitFor([&] { return !::PeekMessageW(&msg, host.m_hWnd, WM_IM_RTCEVENT, WM_IM_RTCEVENT, PM_NOREMOVE); }));
    }

    // The members are built in this order and destroyed in reverse, so the control goes before its
    // host window and the host goes before the wire.
    WireCapture wire;
    HostWindow host;
    CRtcSessionControl control;
};

} // namespace

TEST_F(RtcSession, RefusedInvitationActionSendsTheRefusalOfItsKind)
{
    struct Case {
        bool whiteboard;
        const char* sent;
    } cases[] = {{false, "Refusevideo"}, {true, "Refusewhiteboard"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        FillInvitation(c.whiteboard);
        ElementClicker clicker(RTC_TEST_PEER_LABEL, IDC_CALL_REFUSE);
        // Sent returns what went over the wire while the lambda ran.
        std::string sent = wire.Sent([&] {
            ASSERT_TRUE(control.OnInvitationAction());
            // The wait ends only after the dialog was clicked and the control has also closed it.
            EXPECT_TRUE(WaitFor([&] { return clicker.Found() && !control.m_dialogOpen; }));
        });
        clicker.Join();
        // A refusal sends exactly one message, and its action names the kind that was refused.
        EXPECT_EQ(1u, Count(sent, "<message ")) << sent;
        EXPECT_NE(std::string::npos, sent.find(Action(c.sent))) << sent;
        EXPECT_EQ(0, RtcInvitationFields().accepted);
        EXPECT_EQ(nullptr, control.m_videoDlg);
        EXPECT_TRUE(RtcInvitationFields().peerLabel.IsEmpty());
    }
}

TEST_F(RtcSession, AcceptedVideoWithoutRtcSaysItCannotStartAndEndsWithThePeer)
{
    FillInvitation(false);
    ElementClicker clicker(RTC_TEST_PEER_LABEL, IDC_CALL_ACCEPT);
    MessageBoxWatcher box(VIDEO_CANNOT_START_CAPTION, IDOK);
    HWND video = NULL;
    std::string sent = wire.Sent([&] {
        ASSERT_TRUE(control.OnInvitationAction());
        EXPECT_TRUE(WaitFor([&] {
            // The window's handle is recorded while it still exists, because m_videoDlg is null
            // again once the session has failed.
            if (control.m_videoDlg != NULL) video = static_cast<CVideoDlg*>(control.m_videoDlg)->m_hWnd;
            return box.Answered() && control.m_videoDlg == NULL;
        }));
    });
    box.Join();
    clicker.Join();
    EXPECT_TRUE(clicker.Found());
    EXPECT_EQ(std::wstring(VIDEO_CANNOT_START_TEXT), box.Text());
    ASSERT_NE(nullptr, video);
    EXPECT_FALSE(::IsWindow(video));
    EXPECT_EQ(1u, Count(sent, "<message ")) << sent;
    // The one message sent is the video close, not an acceptance.
    EXPECT_NE(std::string::npos, sent.find(Action("closevideo"))) << sent;
    RtcInvitation& fields = RtcInvitationFields();
    EXPECT_EQ(0, fields.accepted);
    EXPECT_EQ(0, fields.videoSession);
    EXPECT_EQ(0, fields.sessionRunning);
    EXPECT_EQ(0, fields.whiteboard);
    // Accepting marks the invitation as incoming even though FillInvitation cleared that flag,
    // while every other flag is back at 0.
    EXPECT_EQ(1, fields.incoming);
}

TEST_F(RtcSession, AcceptedWhiteboardWithoutRtcSaysItCannotStartAndEndsWithThePeer)
{
    FillInvitation(true);
    ElementClicker clicker(RTC_TEST_PEER_LABEL, IDC_CALL_ACCEPT);
    MessageBoxWatcher box(WHITEBOARD_CANNOT_START_CAPTION, IDOK);
    std::string sent = wire.Sent([&] {
        ASSERT_TRUE(control.OnInvitationAction());
        EXPECT_TRUE(WaitFor([&] { return box.Answered() && clicker.Found() && !control.m_dialogOpen; }));
    });
    box.Join();
    EXPECT_EQ(std::wstring(WHITEBOARD_CANNOT_START_TEXT), box.Text());
    EXPECT_EQ(1u, Count(sent, "<message ")) << sent;
    EXPECT_NE(std::string::npos, sent.find(Action("closewhiteboard"))) << sent;
    EXPECT_EQ(0, RtcInvitationFields().accepted);
    EXPECT_EQ(0, RtcInvitationFields().sessionRunning);
    // The failed whiteboard leaves no session behind in the control.
    EXPECT_EQ(nullptr, control.m_session);
}

TEST_F(RtcSession, SessionTheUserEndsAfterThePeerEndedItSendsNothing)
{
    // The video window (its session cannot start) and the whiteboard end.
    FillInvitation(false);
    RtcInvitationFields().accepted = 1;
    // Because the peer has already ended the session, the user's end must send nothing, and it
    // clears the flag.
    RtcInvitationFields().peerEnded = 1;
    MessageBoxWatcher box(VIDEO_CANNOT_START_CAPTION, IDOK);
    std::string sent = wire.Sent([&] {
        control.OpenSessionView(NULL, RTC_KIND_VIDEO);
        EXPECT_TRUE(WaitFor([&] { return box.Answered() && control.m_videoDlg == NULL; }));
    });
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
    EXPECT_EQ(0, RtcInvitationFields().peerEnded);
    EXPECT_EQ(0, RtcInvitationFields().accepted);

    FillInvitation(true);
    RtcInvitationFields().accepted = 1;
    RtcInvitationFields().peerEnded = 1;
    // The end message returns 1 when it has been handled.
    sent = wire.Sent([&] { EXPECT_EQ(1, ::SendMessageW(host.m_hWnd, WM_IM_ENDRTCSESSION, 0, 0)); });
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
    EXPECT_EQ(0, RtcInvitationFields().peerEnded);

    // Not accepted: the end tells nobody either.
    sent = wire.Sent([&] { ::SendMessageW(host.m_hWnd, WM_IM_ENDRTCSESSION, 0, 0); });
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
}

TEST_F(RtcSession, IncomingSessionEventAcceptedIsAnsweredThenEndedCleanly)
{
    FillInvitation(false);
    FakeSession session;
    FakeEvent event(FakeEvent::SESSION_STATE);
    event.session = &session;
    ElementClicker clicker(RTC_TEST_PEER_LABEL, IDC_CALL_ACCEPT);
    MessageBoxWatcher box(VIDEO_CANNOT_START_CAPTION, IDOK);
    std::string sent = wire.Sent([&] {
        PostEvent(RTCE_SESSION_STATE_CHANGE, &event);
        EXPECT_TRUE(WaitFor([&] { return box.Answered() && control.m_videoDlg == NULL; }));
    });
    EXPECT_TRUE(clicker.Found());
    // The offer is answered once, then ended with RTCTR_NORMAL because there is no client to show
    // it.
    EXPECT_EQ(1, session.answers);
    // No client to show it: the answered session is ended, the peer told.
    ASSERT_EQ(1u, session.terminations.size());
    EXPECT_EQ(RTCTR_NORMAL, session.terminations[0]);
    EXPECT_NE(std::string::npos, sent.find(Action("closevideo"))) << sent;
    control.Detach();
    // After Detach, both counts are back at 1, so the control and the handler released every
    // reference they took on the session and the event.
    EXPECT_EQ(1, session.Refs());
    EXPECT_EQ(1, event.Refs());
}

TEST_F(RtcSession, IncomingSessionEventRefusedIsRejected)
{
    FillInvitation(true);
    FakeSession session;
    FakeEvent event(FakeEvent::SESSION_STATE);
    event.session = &session;
    ElementClicker clicker(RTC_TEST_PEER_LABEL, IDC_CALL_REFUSE);
    std::string sent = wire.Sent([&] {
        PostEvent(RTCE_SESSION_STATE_CHANGE, &event);
        EXPECT_TRUE(WaitFor([&] { return clicker.Found() && !control.m_dialogOpen; }));
    });
    EXPECT_EQ(0, session.answers);
    ASSERT_EQ(1u, session.terminations.size());
    // A refused offer is never answered; it is terminated with RTCTR_REJECT, and the refusal of
    // its kind goes to the peer.
    EXPECT_EQ(RTCTR_REJECT, session.terminations[0]);
    EXPECT_NE(std::string::npos, sent.find(Action("Refusewhiteboard"))) << sent;
    EXPECT_EQ(1, session.Refs());
    EXPECT_EQ(1, event.Refs());
}

TEST_F(RtcSession, SecondSessionDuringAVideoWindowIsRejectedBusyWithoutADialog)
{
    FillInvitation(false);
    CVideoDlg* running = new CVideoDlg();
    ASSERT_TRUE(running->CreateOnDesktop());
    // The dialog is handed the control's slot, so the slot is cleared when that window ends, as
    // the media test checks.
    running->SetOwnerSlot(&control.m_videoDlg);
    control.m_videoDlg = running;
    FakeSession session;
    FakeEvent event(FakeEvent::SESSION_STATE);
    event.session = &session;
    std::string sent = wire.Sent([&] { PostEvent(RTCE_SESSION_STATE_CHANGE, &event); });
    EXPECT_FALSE(control.m_dialogOpen);
    ASSERT_EQ(1u, session.terminations.size());
    // With a video window already open, the offer is terminated as busy, no dialog opens and no
    // message is sent.
    EXPECT_EQ(RTCTR_BUSY, session.terminations[0]);
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
    EXPECT_EQ(1, session.Refs());
    EXPECT_EQ(1, event.Refs());

    // States other than incoming are not offers.
    event.state = RTCSS_CONNECTED;
    PostEvent(RTCE_SESSION_STATE_CHANGE, &event);
    EXPECT_EQ(1u, session.terminations.size());
    EXPECT_EQ(control.m_videoDlg, running);
}

TEST_F(RtcSession, MediaAndIntensityEventsReachTheVideoWindowAndAreReleased)
{
    FillInvitation(false);
    RtcInvitationFields().accepted = 1;
    CVideoDlg* running = new CVideoDlg();
    ASSERT_TRUE(running->CreateOnDesktop());
    running->SetOwnerSlot(&control.m_videoDlg);
    control.m_videoDlg = running;
    HWND window = running->m_hWnd;

    FakeEvent intensity(FakeEvent::INTENSITY);
    intensity.level = 30;
    intensity.minimum = 10;
    intensity.maximum = 50;
    intensity.direction = RTCAD_MICROPHONE;
    PostEvent(RTCE_INTENSITY, &intensity);
    // The level 30 in the range 10 to 50 shows as 50 percent on the microphone meter.
    EXPECT_EQ(50, running->m_micLevel.GetPos());
    intensity.minimum = intensity.maximum = 20;
    intensity.direction = RTCAD_SPEAKER;
    // The meter is set to 60 first so that the empty range 20 to 20 visibly drives it to 0.
    running->m_speakerLevel.SetPos(60);
    PostEvent(RTCE_INTENSITY, &intensity);
    EXPECT_EQ(0, running->m_speakerLevel.GetPos());
    EXPECT_EQ(1, intensity.Refs());

    // An event without the face of its type is released and ignored.
    FakeEvent plain(FakeEvent::PLAIN);
    PostEvent(RTCE_MEDIA, &plain);
    PostEvent(RTCE_INTENSITY, &plain);
    PostEvent(RTCE_MESSAGING, &plain);
    // Each of the three posts added a reference, and each was released even though the event lacks
    // the face its type asks for.
    EXPECT_EQ(1, plain.Refs());
    EXPECT_TRUE(::IsWindow(window));

    // Audio media do not matter; video receive stopped ends the window.
    FakeEvent media(FakeEvent::MEDIA);
    media.mediaType = RTCMT_AUDIO_SEND;
    media.mediaEvent = RTCMET_STOPPED;
    std::string sent = wire.Sent([&] { PostEvent(RTCE_MEDIA, &media); });
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
    media.mediaType = RTCMT_VIDEO_RECEIVE;
    media.mediaEvent = RTCMET_STARTED;
    // A started video receive marks the session as running.
    PostEvent(RTCE_MEDIA, &media);
    EXPECT_EQ(1, RtcInvitationFields().sessionRunning);
    media.mediaEvent = RTCMET_STOPPED;
    sent = wire.Sent([&] { PostEvent(RTCE_MEDIA, &media); });
    // A stopped video receive closes the window, clears the control's slot and the running flag,
    // and sends the video close to the peer.
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, control.m_videoDlg);
    EXPECT_EQ(0, RtcInvitationFields().sessionRunning);
    EXPECT_NE(std::string::npos, sent.find(Action("closevideo"))) << sent;
    EXPECT_EQ(1, media.Refs());
}

TEST_F(RtcSession, WhiteboardPollCountsTenTicksThenEndsOnceTheAppletIsGone)
{
    FillInvitation(true);
    RtcInvitationFields().accepted = 1;
    RtcInvitationFields().sessionRunning = 1;
    std::string sent = wire.Sent([&] {
        // The quiet ticks only count, so during them nothing is sent and the session stays
        // running.
        for (int i = 0; i < RTC_WHITEBOARD_QUIET_TICKS; i++)
            control.OnWhiteboardTimer();
    });
    EXPECT_EQ(std::string::npos, sent.find("<message ")) << sent;
    EXPECT_EQ(1, RtcInvitationFields().sessionRunning);
    // No client: the applet is not running on the eleventh tick.
    sent = wire.Sent([&] { control.OnWhiteboardTimer(); });
    EXPECT_NE(std::string::npos, sent.find(Action("closewhiteboard"))) << sent;
    EXPECT_EQ(0, control.m_timerTicks);
    EXPECT_EQ(0, RtcInvitationFields().sessionRunning);
    EXPECT_EQ(0, RtcInvitationFields().accepted);
}

TEST_F(RtcSession, InvitationActionWithoutAWindowOrWithAClientPostsNothing)
{
    CRtcSessionControl detached;
    // A control that was never attached has no window, so both calls return false.
    EXPECT_FALSE(detached.OnInvitationAction());
    EXPECT_FALSE(detached.PrepareShutdown());
    // The end message works without a session and returns 1.
    EXPECT_EQ(1, control.OnEndRtcSession());
}
