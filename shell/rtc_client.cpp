/*
 * rtc_client.cpp - the RTC client, its event sink and its audio controls.
 */
#include "shell/rtc_client.h"

#include <ocidl.h>

#include "engine/client_context.h"
#include "engine/window_messages.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"

STDMETHODIMP RtcEventSink::Event(RTC_EVENT type, IDispatch* event)
{
    if (event == NULL) return E_POINTER;
    // The reference added here travels with the posted message, and the window's handler releases
    // it. It is dropped here only when nothing is posted: there is no window, or PostMessageW
    // fails.
    event->AddRef();
    if (m_window == NULL || !::PostMessageW(m_window, WM_IM_RTCEVENT, (WPARAM)type, (LPARAM)event)) {
        event->Release();
        return E_FAIL;
    }
    return S_OK;
}

static void LogUnavailable(const char* step, HRESULT hr)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_RTC,
             "rtc client not available (%s, 0x%08lX)", step, (unsigned long)hr);
}

HRESULT RtcClientCreate(HWND eventWindow, RtcClient** out)
{
    if (out == NULL) return E_POINTER;
    *out = NULL;
    // step names the last stage begun, so the logged line says which call failed.
    const char* step = "create";
    IConnectionPointContainer* container = NULL;
    RtcClient* rtc = new RtcClient();
    rtc->client = NULL;
    rtc->point = NULL;
    rtc->cookie = 0;
    // The sink starts with one reference, owned by the record. The connection point holds its own
    // reference once Advise succeeds.
    rtc->sink = new RtcEventSink(eventWindow);
    HRESULT hr = ::CoCreateInstance(CLSID_RTCClient, NULL, CLSCTX_INPROC_SERVER, IID_IRTCClient, (void**)&rtc->client);
    // Every failure jumps to fail, which hands the half-built record to RtcClientDestroy. The NULL
    // and 0 fields set above tell it what there is to undo.
    if (FAILED(hr)) goto fail;
    step = "initialize";
    hr = rtc->client->Initialize();
    if (FAILED(hr)) goto fail;
    step = "media";
    hr = rtc->client->SetPreferredMediaTypes(RTCMT_ALL, VARIANT_FALSE);
    if (FAILED(hr)) goto fail;
    step = "event filter";
    hr = rtc->client->put_EventFilter(RTC_CLIENT_EVENT_FILTER);
    if (FAILED(hr)) goto fail;
    step = "event sink";
    hr = rtc->client->QueryInterface(IID_IConnectionPointContainer, (void**)&container);
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(IID_IRTCEventNotification, &rtc->point);
    if (SUCCEEDED(hr)) hr = rtc->point->Advise(rtc->sink, &rtc->cookie);
    // The container is only needed to find the point, so it is released whether or not the two
    // calls after it succeeded.
    if (container != NULL) container->Release();
    if (FAILED(hr)) goto fail;
    step = "listen";
    hr = rtc->client->put_ListenForIncomingSessions(RTCLM_BOTH);
    if (FAILED(hr)) goto fail;
    *out = rtc;
    return S_OK;
fail:
    LogUnavailable(step, hr);
    RtcClientDestroy(rtc);
    return hr;
}

void RtcClientDestroy(RtcClient* rtc)
{
    if (rtc == NULL) return;
    if (rtc->point != NULL) {
        // A zero cookie means Advise never succeeded, so there is nothing to unadvise.
        if (rtc->cookie != 0) rtc->point->Unadvise(rtc->cookie);
        rtc->point->Release();
    }
    // The sink is disconnected before the client is shut down and released, and the record's sink
    // reference is dropped last.
    if (rtc->client != NULL) {
        rtc->client->Shutdown();
        rtc->client->Release();
    }
    if (rtc->sink != NULL) rtc->sink->Release();
    delete rtc;
}

IRTCClient* RtcClientInterface(const RtcClient* rtc)
{
    return rtc != NULL ? rtc->client : NULL;
}

HRESULT RtcGetMuted(IRTCClient* client, RTC_AUDIO_DEVICE device, BOOL* muted)
{
    if (client == NULL || muted == NULL) return E_POINTER;
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = client->get_AudioMuted(device, &value);
    // *muted is written only on success. Any value other than VARIANT_FALSE reads as muted.
    if (SUCCEEDED(hr)) *muted = value != VARIANT_FALSE;
    return hr;
}

HRESULT RtcSetMuted(IRTCClient* client, RTC_AUDIO_DEVICE device, BOOL muted)
{
    if (client == NULL) return E_POINTER;
    return client->put_AudioMuted(device, muted ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT RtcGetVolume(IRTCClient* client, RTC_AUDIO_DEVICE device, long* volume)
{
    if (client == NULL || volume == NULL) return E_POINTER;
    // The interface writes a __LONG32, which is copied into the caller's long only on success.
    __LONG32 value = 0;
    HRESULT hr = client->get_Volume(device, &value);
    if (SUCCEEDED(hr)) *volume = value;
    return hr;
}

HRESULT RtcSetVolume(IRTCClient* client, RTC_AUDIO_DEVICE device, long volume)
{
    if (client == NULL) return E_POINTER;
    return client->put_Volume(device, volume);
}

HRESULT RtcGetCapabilities(IRTCClient* client, long* mediaTypes)
{
    if (client == NULL || mediaTypes == NULL) return E_POINTER;
    __LONG32 value = 0;
    HRESULT hr = client->get_MediaCapabilities(&value);
    if (SUCCEEDED(hr)) *mediaTypes = value;
    return hr;
}

HRESULT RtcFirstParticipant(IRTCSession* session, BSTR* uri, BSTR* name)
{
    if (uri != NULL) *uri = NULL;
    if (name != NULL) *name = NULL;
    // Both outputs are cleared before the argument check, so a caller that passes one NULL still
    // gets the other reset.
    if (session == NULL || uri == NULL || name == NULL) return E_POINTER;
    IRTCEnumParticipants* participants = NULL;
    IRTCParticipant* first = NULL;
    ULONG fetched = 0;
    HRESULT hr = session->EnumerateParticipants(&participants);
    if (FAILED(hr)) goto done;
    hr = participants->Next(1, &first, &fetched);
    if (FAILED(hr)) goto done;
    // An empty enumeration makes Next return something other than S_OK with nothing fetched. That
    // becomes the function's S_FALSE, with both outputs still NULL.
    if (hr != S_OK || fetched != 1 || first == NULL) {
        hr = S_FALSE;
        goto done;
    }
    hr = first->get_UserURI(uri);
    if (SUCCEEDED(hr)) hr = first->get_Name(name);
    // If the name fails after the URI succeeded, the URI already allocated is freed, so no half
    // result is left. SysFreeString ignores NULL.
    if (FAILED(hr)) {
        SysFreeString(*uri);
        SysFreeString(*name);
        *uri = NULL;
        *name = NULL;
    }
done:
    // Reached on every path after the argument check, so each COM reference taken is released
    // once.
    if (first != NULL) first->Release();
    if (participants != NULL) participants->Release();
    return hr;
}

long RtcIntensityPercent(long level, long minimum, long maximum)
{
    // Equal bounds would divide by zero. Example: level 30 between 10 and 50 gives 20 * 100 / 40 =
    // 50. The division truncates, so level 29 gives 1900 / 40 = 47.
    if (maximum == minimum) return 0;
    return (level - minimum) * 100 / (maximum - minimum);
}
