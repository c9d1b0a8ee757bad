// What the video and whiteboard tests share: a hidden stand-in of the main
// window for the session control, a watcher that clicks a skin element of a
// window once it shows, and fake RTC event and session objects that count
// their references and record what is asked of them.
#ifndef VANTRI_SHELL_TESTS_RTC_RTC_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_RTC_RTC_TEST_SUPPORT_H

#include <windows.h>
#include <ole2.h>
#include <rtccore.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "classlib/classlib.h"

// Peer of the tests (in the invitation record) and the label shown for it.
#define RTC_TEST_PEER "bob@example.com"
#define RTC_TEST_PEER_LABEL L"王小明(bob@example.com)"

// A hidden top-level window that stands in for the main window.
class HostWindow : public CWnd {
public:
    HostWindow();
    ~HostWindow() override;
};

// Fills the invitation record as a peer's action message does, with the
// accepted, ended and running flags cleared.
void FillInvitation(bool whiteboard);

// Waits on its own thread (up to 10 s) for a visible dialog titled title,
// then posts it the skin element message elementId (wparam 1, lparam 1, as a
// click sends it). Found() and the window's handle are valid after Join.
class ElementClicker {
public:
    ElementClicker(const std::wstring& title, UINT elementId);
    ~ElementClicker();
    void Join();
    bool Found() const { return m_found; }
    HWND Window() const { return m_window; }

private:
    std::wstring m_title;
    UINT m_elementId;
    std::atomic<bool> m_found{false};
    HWND m_window = NULL;
    std::thread m_thread;
};

// The IDispatch part of an event face: nothing is scriptable.
template <class I> class DispatchStub : public I {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

class FakeEvent;

// A further event face of a FakeEvent, sharing its identity and count.
template <class I> class EventFace : public DispatchStub<I> {
public:
    FakeEvent* owner = NULL;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
};

class MediaFace : public EventFace<IRTCMediaEvent> {
public:
    HRESULT STDMETHODCALLTYPE get_MediaType(__LONG32* v) override;
    HRESULT STDMETHODCALLTYPE get_EventType(RTC_MEDIA_EVENT_TYPE* v) override;
    HRESULT STDMETHODCALLTYPE get_EventReason(RTC_MEDIA_EVENT_REASON* v) override;
};

class StateFace : public EventFace<IRTCSessionStateChangeEvent> {
public:
    HRESULT STDMETHODCALLTYPE get_Session(IRTCSession** v) override;
    HRESULT STDMETHODCALLTYPE get_State(RTC_SESSION_STATE* v) override;
    HRESULT STDMETHODCALLTYPE get_StatusCode(__LONG32* v) override;
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* v) override;
};

// A COM object of one event interface (or none) that counts references.
// The intensity and media values and the session event's state and session
// are what it answers.
class FakeEvent : public DispatchStub<IRTCIntensityEvent> {
public:
    enum Kind { PLAIN, INTENSITY, MEDIA, SESSION_STATE };
    explicit FakeEvent(Kind kind) : m_kind(kind)
    {
        m_media.owner = this;
        m_state.owner = this;
    }
    LONG Refs() const { return m_refs; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&m_refs); }
    HRESULT STDMETHODCALLTYPE get_Level(__LONG32* v) override { *v = level; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Min(__LONG32* v) override { *v = minimum; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Max(__LONG32* v) override { *v = maximum; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Direction(RTC_AUDIO_DEVICE* v) override { *v = direction; return S_OK; }

    long level = 0, minimum = 0, maximum = 0;
    RTC_AUDIO_DEVICE direction = RTCAD_SPEAKER;
    long mediaType = 0;
    RTC_MEDIA_EVENT_TYPE mediaEvent = RTCMET_STOPPED;
    RTC_SESSION_STATE state = RTCSS_INCOMING;
    IRTCSession* session = NULL;   // not owned

private:
    Kind m_kind;
    LONG m_refs = 1;
    MediaFace m_media;
    StateFace m_state;
};

template <class I> HRESULT STDMETHODCALLTYPE EventFace<I>::QueryInterface(REFIID iid, void** out)
{
    return owner->QueryInterface(iid, out);
}
template <class I> ULONG STDMETHODCALLTYPE EventFace<I>::AddRef()
{
    return owner->AddRef();
}
template <class I> ULONG STDMETHODCALLTYPE EventFace<I>::Release()
{
    return owner->Release();
}

// A session that records Answer and Terminate; it has no participants.
class FakeSession : public IRTCSession {
public:
    LONG Refs() const { return m_refs; }
    int answers = 0;
    std::vector<RTC_TERMINATE_REASON> terminations;
    HRESULT answerResult = S_OK;
    RTC_SESSION_TYPE type = RTCST_PC_TO_PC;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&m_refs); }
    HRESULT STDMETHODCALLTYPE get_Client(IRTCClient**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_State(RTC_SESSION_STATE* v) override { *v = RTCSS_INCOMING; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Type(RTC_SESSION_TYPE* v) override { *v = type; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Profile(IRTCProfile**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Participants(IRTCCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Answer() override { answers++; return answerResult; }
    HRESULT STDMETHODCALLTYPE Terminate(RTC_TERMINATE_REASON reason) override
    {
        terminations.push_back(reason);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Redirect(RTC_SESSION_TYPE, BSTR, IRTCProfile*, __LONG32) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddParticipant(BSTR, BSTR, IRTCParticipant**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveParticipant(IRTCParticipant*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumerateParticipants(IRTCEnumParticipants**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanAddParticipants(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RedirectedUserURI(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RedirectedUserName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextRedirectedUser() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendMessage(BSTR, BSTR, LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SendMessageStatus(RTC_MESSAGING_USER_STATUS, LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddStream(__LONG32, LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveStream(__LONG32, LONG_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EncryptionKey(__LONG32, BSTR) override { return E_NOTIMPL; }

private:
    LONG m_refs = 1;
};

#endif
