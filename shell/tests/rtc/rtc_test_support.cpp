// Shared pieces of the video and whiteboard tests.
#include "shell/tests/rtc/rtc_test_support.h"

#include "shell/rtc_invitation.h"
#include "tests/support/wait.h"

HostWindow::HostWindow()
{
    // WS_POPUP without WS_VISIBLE keeps the 100 by 100 window hidden.
    CreateEx(0, AfxRegisterWndClass(0), L"rtc host", WS_POPUP, 0, 0, 100, 100, NULL, NULL);
}

HostWindow::~HostWindow()
{
    // The check is needed because a test may have destroyed the window already, as the sink test
    // does.
    if (m_hWnd != NULL) DestroyWindow();
}

void FillInvitation(bool whiteboard)
{
    RtcInvitation& fields = RtcInvitationFields();
    RtcInvitationSetPeerJid(RTC_TEST_PEER);
    fields.peerLabel = RTC_TEST_PEER_LABEL;
    // Only a video invitation gets a waiting text; a whiteboard invitation gets an empty one.
    fields.waitingText = whiteboard ? L"" : L"正在与王小明(bob@example.com)视频";
    fields.whiteboard = whiteboard ? 1 : 0;
    fields.accepted = 0;
    fields.peerEnded = 0;
    fields.sessionRunning = 0;
    fields.videoSession = 0;
    fields.incoming = 0;
}

ElementClicker::ElementClicker(const std::wstring& title, UINT elementId) : m_title(title), m_elementId(elementId)
{
    m_thread = std::thread([this]() {
        HWND found = NULL;
        PumpUntil([&] {
            // "#32770" is the class of standard dialogs, and only a visible dialog counts, so a
            // window that exists but is not yet shown is not clicked early.
            found = ::FindWindowW(L"#32770", m_title.c_str());
            if (found != NULL && !::IsWindowVisible(found)) found = NULL;
            return found != NULL;
        }, 10000);
        if (found == NULL) return;
        // Both results are set before the post, and Join makes them visible to the test.
        m_window = found;
        m_found = true;
        ::PostMessageW(found, m_elementId, 1, 1);
    });
}

ElementClicker::~ElementClicker()
{
    // Joining in the destructor keeps the thread from outliving the this it captured.
    Join();
}

void ElementClicker::Join()
{
    // joinable makes Join safe to call more than once.
    if (m_thread.joinable()) m_thread.join();
}

HRESULT STDMETHODCALLTYPE FakeEvent::QueryInterface(REFIID iid, void** out)
{
    *out = NULL;
    // FakeEvent derives from the intensity interface, so IUnknown and IDispatch resolve to that
    // base. The other faces resolve only for an event of their kind, which means a PLAIN event
    // offers no typed face at all.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch))
        *out = static_cast<IRTCIntensityEvent*>(this);
    else if (m_kind == INTENSITY && IsEqualIID(iid, IID_IRTCIntensityEvent))
        *out = static_cast<IRTCIntensityEvent*>(this);
    else if (m_kind == MEDIA && IsEqualIID(iid, IID_IRTCMediaEvent))
        *out = static_cast<IRTCMediaEvent*>(&m_media);
    else if (m_kind == SESSION_STATE && IsEqualIID(iid, IID_IRTCSessionStateChangeEvent))
        *out = static_cast<IRTCSessionStateChangeEvent*>(&m_state);
    if (*out == NULL) return E_NOINTERFACE;
    // Every successful query adds a reference that the caller must release.
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaFace::get_MediaType(__LONG32* v)
{
    *v = owner->mediaType;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaFace::get_EventType(RTC_MEDIA_EVENT_TYPE* v)
{
    *v = owner->mediaEvent;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaFace::get_EventReason(RTC_MEDIA_EVENT_REASON* v)
{
    *v = (RTC_MEDIA_EVENT_REASON)0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StateFace::get_Session(IRTCSession** v)
{
    *v = owner->session;
    // The caller receives its own reference on the session, and a null session passes through as
    // null.
    if (*v != NULL) (*v)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StateFace::get_State(RTC_SESSION_STATE* v)
{
    *v = owner->state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StateFace::get_StatusCode(__LONG32* v)
{
    *v = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StateFace::get_StatusText(BSTR* v)
{
    *v = NULL;
    // The status text is not offered, and its out value is set to null.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeSession::QueryInterface(REFIID iid, void** out)
{
    *out = NULL;
    // The session answers only IUnknown and IRTCSession, both with the same pointer.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IRTCSession)) return E_NOINTERFACE;
    *out = static_cast<IRTCSession*>(this);
    AddRef();
    return S_OK;
}
