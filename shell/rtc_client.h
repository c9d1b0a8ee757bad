/*
 * rtc_client.h - the client's use of the platform's RTC Client API: making
 * the one RTC client with its event sink, the audio controls the video
 * dialog reads and sets, and the few session questions the session control
 * asks. The sink posts every RTC event to a window as WM_IM_RTCEVENT
 * (wparam the RTC_EVENT type, lparam the event's IDispatch, which the
 * receiver releases).
 *
 * Every function checks its arguments and returns the platform's HRESULT;
 * a failure changes nothing and is logged once by RtcClientCreate only
 * (where the client is missing, as under Wine, the rest is never reached).
 * UI thread only (the client is apartment-threaded).
 */
#ifndef VANTRI_SHELL_RTC_CLIENT_H
#define VANTRI_SHELL_RTC_CLIENT_H

#include <windows.h>
#include <ole2.h>
#include <rtccore.h>

// The events the client asks for.
#define RTC_CLIENT_EVENT_FILTER (RTCEF_CLIENT | RTCEF_SESSION_STATE_CHANGE | RTCEF_MEDIA | RTCEF_INTENSITY)

// The RTC client with its event connection.
struct RtcClient {
    IRTCClient* client;          // owned reference
    IConnectionPoint* point;     // the event connection point, or NULL
    DWORD cookie;                // the sink's advise cookie
    IRTCEventNotification* sink; // owned reference to the sink
};

// The sink object: Event posts WM_IM_RTCEVENT to its window with an added
// reference on the event; when the post fails the reference is dropped
// again. Reference counted (starts at 1, deleted at 0).
class RtcEventSink : public IRTCEventNotification {
public:
    explicit RtcEventSink(HWND window) : m_window(window) {}
    // Answers IUnknown and IRTCEventNotification with an added reference;
    // E_POINTER for a NULL out, E_NOINTERFACE for any other interface.
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (out == NULL) return E_POINTER;
        *out = NULL;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IRTCEventNotification)) return E_NOINTERFACE;
        *out = static_cast<IRTCEventNotification*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_refs); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return (ULONG)left;
    }
    // S_OK when posted; E_POINTER for a NULL event; E_FAIL when the window
    // took nothing (gone, or the queue is full).
    STDMETHOD(Event)(RTC_EVENT type, IDispatch* event) override;

private:
    virtual ~RtcEventSink() {}
    HWND m_window;
    LONG m_refs = 1;
};

// Makes the RTC client (CoCreateInstance of the platform's class),
// initialises it, asks for audio, video and whiteboard media, sets the event
// filter, connects a sink that posts to eventWindow and listens for incoming
// sessions. On success *out is a new record the caller frees with
// RtcClientDestroy. On failure *out is NULL, everything made so far is
// undone, a line "rtc client not available (step, 0x...)" is logged, and the
// failing HRESULT is returned (REGDB_E_CLASSNOTREG where the platform has
// no RTC client). E_POINTER when out is NULL.
HRESULT RtcClientCreate(HWND eventWindow, RtcClient** out);

// Disconnects the sink, shuts the client down, releases it and frees the
// record. NULL is ignored.
void RtcClientDestroy(RtcClient* rtc);

// The client interface of rtc, or NULL (also for NULL).
IRTCClient* RtcClientInterface(const RtcClient* rtc);

// Audio state of a device (RTCAD_SPEAKER or RTCAD_MICROPHONE). The getters
// leave *value untouched on failure. E_POINTER for a NULL client or output.
HRESULT RtcGetMuted(IRTCClient* client, RTC_AUDIO_DEVICE device, BOOL* muted);
HRESULT RtcSetMuted(IRTCClient* client, RTC_AUDIO_DEVICE device, BOOL muted);
HRESULT RtcGetVolume(IRTCClient* client, RTC_AUDIO_DEVICE device, long* volume);
HRESULT RtcSetVolume(IRTCClient* client, RTC_AUDIO_DEVICE device, long volume);
// The RTCMT_* media the client can use.
HRESULT RtcGetCapabilities(IRTCClient* client, long* mediaTypes);

// The user URI and name of the session's first participant, as new BSTRs
// the caller frees (SysFreeString); both NULL on failure. E_POINTER for
// NULL arguments, S_FALSE (nothing set) when the session has no participant.
HRESULT RtcFirstParticipant(IRTCSession* session, BSTR* uri, BSTR* name);

// Level in percent of an intensity event's values: 0 when maximum equals
// minimum, else (level - minimum) * 100 / (maximum - minimum).
long RtcIntensityPercent(long level, long minimum, long maximum);

#endif
