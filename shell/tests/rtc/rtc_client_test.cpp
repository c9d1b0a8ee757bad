// The RTC wrapper on its own: the client that the platform does not offer
// (Wine registers no RTC class), the audio and session helpers' argument
// checks, the intensity percentage, and the event sink's posting and
// reference counting.
#include <gtest/gtest.h>

#include "shell/rtc_client.h"
#include "engine/window_messages.h"
#include "shell/tests/rtc/rtc_test_support.h"
#include "uikit/tests/html/html_test_util.h"

// RtcClientCreate is expected to fail with REGDB_E_CLASSNOTREG, to write null into its out
// pointer, and to log the step with the returned code in hex.
TEST(RtcClientWrapper, CreateWithoutThePlatformClientFailsCleanlyAndLogsTheStep)
{
    TestLog log;
    HostWindow host;
    ASSERT_NE(nullptr, host.m_hWnd);
    // The non-null value proves that a failed create overwrites the out pointer with null instead
    // of leaving it untouched.
    RtcClient* rtc = reinterpret_cast<RtcClient*>(1);
    HRESULT hr = RtcClientCreate(host.m_hWnd, &rtc);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, hr);
    EXPECT_EQ(nullptr, rtc);
    EXPECT_NE(std::string::npos, log.Text().find("rtc client not available (create, 0x80040154)")) << log.Text();
    // Nothing was posted to the window by a half-made client.
    MSG msg;
    // PM_REMOVE with both filter bounds set to WM_IM_RTCEVENT looks only for event messages, so
    // other traffic to the host window does not affect the check.
    EXPECT_FALSE(::PeekMessageW(&msg, host.m_hWnd, WM_IM_RTCEVENT, WM_IM_RTCEVENT, PM_REMOVE));

    // A null out pointer is refused with E_POINTER, and destroy and interface lookup both accept a
    // null client.
    EXPECT_EQ(E_POINTER, RtcClientCreate(host.m_hWnd, NULL));
    RtcClientDestroy(NULL);
    EXPECT_EQ(nullptr, RtcClientInterface(NULL));
}

TEST(RtcClientWrapper, AudioHelpersWithoutAClientChangeNothing)
{
    // The odd starting values act as sentinels: they must survive every E_POINTER call, which
    // proves the helpers write nothing when no client is given.
    BOOL muted = 7;
    long volume = 1234, media = 99;
    EXPECT_EQ(E_POINTER, RtcGetMuted(NULL, RTCAD_SPEAKER, &muted));
    EXPECT_EQ(E_POINTER, RtcSetMuted(NULL, RTCAD_MICROPHONE, TRUE));
    EXPECT_EQ(E_POINTER, RtcGetVolume(NULL, RTCAD_SPEAKER, &volume));
    EXPECT_EQ(E_POINTER, RtcSetVolume(NULL, RTCAD_MICROPHONE, 100));
    EXPECT_EQ(E_POINTER, RtcGetCapabilities(NULL, &media));
    EXPECT_EQ(7, muted);
    EXPECT_EQ(1234, volume);
    EXPECT_EQ(99, media);
}

TEST(RtcClientWrapper, FirstParticipantOfNoSessionOrAFailingOneIsNull)
{
    // Both outputs start as real strings so the test can see that the helper writes null over
    // them.
    BSTR uri = SysAllocString(L"stale"), name = SysAllocString(L"stale");
    // These copies keep the original strings reachable, because after the call the outputs hold
    // null and the test still has to free the originals.
    BSTR keepUri = uri, keepName = name;
    EXPECT_EQ(E_POINTER, RtcFirstParticipant(NULL, &uri, &name));
    EXPECT_EQ(nullptr, uri);
    EXPECT_EQ(nullptr, name);
    SysFreeString(keepUri);
    SysFreeString(keepName);

    FakeSession session; // its participants cannot be enumerated
    EXPECT_EQ(E_NOTIMPL, RtcFirstParticipant(&session, &uri, &name));
    EXPECT_EQ(nullptr, uri);
    EXPECT_EQ(nullptr, name);
    // A count of 1 means any reference the helper took on the session while enumerating was given
    // back on the E_NOTIMPL path.
    EXPECT_EQ(1, session.Refs());
    // A null uri slot is refused before the session is touched.
    EXPECT_EQ(E_POINTER, RtcFirstParticipant(&session, NULL, &name));
}

TEST(RtcClientWrapper, IntensityPercent)
{
    // The expected values follow (level - minimum) * 100 / (maximum - minimum), and an empty range
    // gives 0. For example {30, 10, 50}: 20 * 100 / 40 = 50, while {5, 5, 5} has no span and gives
    // 0.
    struct Case {
        long level, minimum, maximum, percent;
    } cases[] = {
        {50, 0, 100, 50}, {30, 10, 50, 50}, {5, 5, 5, 0}, {0, 0, 65535, 0}, {65535, 0, 65535, 100}, {10, 10, 20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, RtcIntensityPercent(c.level, c.minimum, c.maximum))
            << c.level << " " << c.minimum << " " << c.maximum;
}

TEST(RtcClientWrapper, SinkPostsEachEventWithAReferenceAndDropsItWhenNobodyTakesIt)
{
    HostWindow host;
    RtcEventSink* sink = new RtcEventSink(host.m_hWnd);
    FakeEvent event(FakeEvent::MEDIA);
    EXPECT_EQ(S_OK, sink->Event(RTCE_MEDIA, &event));
    // The sink takes one reference for the posted message, so the count rises from 1 to 2 and
    // whoever receives the message owns that reference.
    EXPECT_EQ(2, event.Refs());
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, host.m_hWnd, WM_IM_RTCEVENT, WM_IM_RTCEVENT, PM_REMOVE));
    EXPECT_EQ((WPARAM)RTCE_MEDIA, msg.wParam);
    EXPECT_EQ((LPARAM)static_cast<IDispatch*>(&event), msg.lParam);
    // The receiver of the message releases the reference, which brings the count back to the
    // single one held by the test.
    reinterpret_cast<IDispatch*>(msg.lParam)->Release();
    EXPECT_EQ(1, event.Refs());
    EXPECT_EQ(E_POINTER, sink->Event(RTCE_MEDIA, NULL));

    // Only the notification faces are answered.
    void* face = NULL;
    // A successful QueryInterface adds a reference, so the Release that follows balances it.
    EXPECT_EQ(S_OK, sink->QueryInterface(IID_IRTCEventNotification, &face));
    EXPECT_EQ(static_cast<IRTCEventNotification*>(sink), face);
    sink->Release();
    EXPECT_EQ(E_NOINTERFACE, sink->QueryInterface(IID_IDispatch, &face));
    EXPECT_EQ(nullptr, face);
    // This drops the reference the sink has held since new.
    sink->Release();

    // A window that is gone takes nothing: the reference goes back.
    HWND gone = host.m_hWnd;
    host.DestroyWindow();
    RtcEventSink* late = new RtcEventSink(gone);
    // Once the window is destroyed, posting fails, so Event returns E_FAIL and gives back the
    // reference it took, which leaves the count at 1.
    EXPECT_EQ(E_FAIL, late->Event(RTCE_SESSION_STATE_CHANGE, &event));
    EXPECT_EQ(1, event.Refs());
    late->Release();
}
