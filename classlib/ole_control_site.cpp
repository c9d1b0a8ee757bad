/*
 * ole_control_site.cpp - COleControlSite: creating, activating, moving and
 * releasing one control, and the site's COM faces.
 */
#include "classlib/ole_control_site.h"

#include <olectl.h>

#include "classlib/wnd.h"

// Recovers the site from a face's member function (undefined at the end of
// this file: the next source of a unity batch must not see it).
#define SITE (this->m_pSite)

// Each face keeps this back pointer so that its QueryInterface, AddRef and Release reach the site.
// All five must be set before CreateControl hands a face to the control.
COleControlSite::COleControlSite(CWnd* container) : m_pContainer(container)
{
    m_xOleClientSite.m_pSite = this;
    m_xOleInPlaceSite.m_pSite = this;
    m_xOleInPlaceFrame.m_pSite = this;
    m_xAmbientProps.m_pSite = this;
    m_xEventSink.m_pSite = this;
}

// Releases any control still held, so a site dropped without DestroyControl does not leave the
// control holding its faces.
COleControlSite::~COleControlSite()
{
    DestroyControl();
}

// The hook is asked first, so a derived site may answer even the base IIDs. IUnknown always maps
// to the client-site face, which gives the control the same identity pointer from every face.
HRESULT COleControlSite::ExternalQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = GetInterfaceHook(riid);
    if (*ppv == NULL) {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(&m_xOleClientSite);
        else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow))
            *ppv = static_cast<IOleInPlaceSite*>(&m_xOleInPlaceSite);
        else if (IsEqualIID(riid, IID_IOleInPlaceFrame) || IsEqualIID(riid, IID_IOleInPlaceUIWindow))
            *ppv = static_cast<IOleInPlaceFrame*>(&m_xOleInPlaceFrame);
        else if (IsEqualIID(riid, IID_IDispatch))
            *ppv = static_cast<IDispatch*>(&m_xAmbientProps);
        else if (!IsEqualIID(m_eventsIid, IID_NULL) && IsEqualIID(riid, m_eventsIid))
            *ppv = static_cast<IDispatch*>(&m_xEventSink);
    }
    // Failure leaves *ppv NULL. On success the single AddRef also covers hook results, since the
    // hook adds none.
    if (*ppv == NULL)
        return E_NOINTERFACE;
    ExternalAddRef();
    return S_OK;
}

void* COleControlSite::GetInterfaceHook(REFIID riid)
{
    (void)riid;
    // The base site has no extra faces; every request falls through to the table in
    // ExternalQueryInterface.
    return NULL;
}

BOOL COleControlSite::OnAmbientProperty(DISPID id, VARIANT* value)
{
    // Only user mode is answered (TRUE, so the control runs as at run time). Any other DISPID
    // makes Invoke return DISP_E_MEMBERNOTFOUND.
    if (id != DISPID_AMBIENT_USERMODE)
        return FALSE;
    V_VT(value) = VT_BOOL;
    V_BOOL(value) = VARIANT_TRUE;
    return TRUE;
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, const RECT& rect, UINT id)
{
    IOleObject* oleObject = NULL;
    IPersistStreamInit* persist = NULL;
    HRESULT hr;

    // One control per site. The container's window must already exist because DoVerb, GetWindow
    // and GetWindowContext all use its handle.
    if (m_pObject != NULL || m_pContainer == NULL || m_pContainer->m_hWnd == NULL)
        return E_UNEXPECTED;
    m_rect = rect;
    m_nId = id;
    // m_pObject holds the owned reference from here on. Every later failure jumps to cleanup,
    // where DestroyControl releases it.
    hr = CoCreateInstance(clsid, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&m_pObject);
    if (FAILED(hr))
        goto cleanup;
    hr = m_pObject->QueryInterface(IID_IOleObject, (void**)&oleObject);
    if (FAILED(hr))
        goto cleanup;
    // The site is given before InitNew and DoVerb, because the control may read ambient properties
    // or call back into the site during either.
    hr = oleObject->SetClientSite(&m_xOleClientSite);
    if (FAILED(hr))
        goto cleanup;
    // Persistence is optional: a control without IPersistStreamInit is still activated, and the
    // InitNew result is not checked.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStreamInit, (void**)&persist))) {
        persist->InitNew();
        persist->Release();
    }
    // During this call the control calls back into the in-place site (CanInPlaceActivate,
    // GetWindowContext, OnInPlaceActivate), which sets m_bInPlaceActive.
    hr = oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, NULL, &m_xOleClientSite, 0, m_pContainer->m_hWnd, &m_rect);
    if (FAILED(hr))
        goto cleanup;
    // A missing IOleInPlaceObject is not an error. MoveSite, GetControlWindow and DestroyControl
    // then skip the in-place steps.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&m_pInPlaceObject)))
        m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
    HWND controlWindow;
    controlWindow = GetControlWindow();
    // The control's own window is given the id passed in, so the id stored in m_nId also sits on
    // that window.
    if (controlWindow != NULL)
        ::SetWindowLongPtrW(controlWindow, GWLP_ID, (LONG_PTR)id);

// The local IOleObject reference is released on every path. On failure DestroyControl undoes the
// rest, so the caller gets the failing code with nothing kept.
cleanup:
    if (oleObject != NULL)
        oleObject->Release();
    if (FAILED(hr))
        DestroyControl();
    return hr;
}

HRESULT COleControlSite::ConnectEvents(REFIID eventsIid, COleEventTarget* target)
{
    IConnectionPointContainer* container = NULL;
    HRESULT hr;

    // A control must exist and no connection may be open. A second call returns E_UNEXPECTED until
    // DestroyControl clears m_pEventPoint.
    if (m_pObject == NULL)
        return E_UNEXPECTED;
    if (m_pEventPoint != NULL)
        return E_UNEXPECTED;
    hr = m_pObject->QueryInterface(IID_IConnectionPointContainer, (void**)&container);
    if (FAILED(hr))
        goto cleanup;
    hr = container->FindConnectionPoint(eventsIid, &m_pEventPoint);
    if (FAILED(hr))
        goto cleanup;
    // Set before Advise because the connection point may QueryInterface the sink for eventsIid
    // during Advise, and ExternalQueryInterface matches only against m_eventsIid.
    m_eventsIid = eventsIid;
    m_pEventTarget = target;
    hr = m_pEventPoint->Advise(static_cast<IDispatch*>(&m_xEventSink), &m_eventCookie);
    // A failed Advise clears the connection fields, so the sink is no longer answered and events
    // have no target.
    if (FAILED(hr)) {
        m_pEventPoint->Release();
        m_pEventPoint = NULL;
        m_pEventTarget = NULL;
        m_eventsIid = IID_NULL;
    }

cleanup:
    if (container != NULL)
        container->Release();
    return hr;
}

void COleControlSite::DestroyControl()
{
    // Events are cut first so that none reach the target while the control is being torn down.
    if (m_pEventPoint != NULL) {
        m_pEventPoint->Unadvise(m_eventCookie);
        m_pEventPoint->Release();
        m_pEventPoint = NULL;
    }
    m_pEventTarget = NULL;
    m_eventsIid = IID_NULL;
    if (m_pInPlaceObject != NULL) {
        // Deactivation comes before Close; the control's OnInPlaceDeactivate callback clears
        // m_bInPlaceActive.
        m_pInPlaceObject->InPlaceDeactivate();
        m_pInPlaceObject->Release();
        m_pInPlaceObject = NULL;
    }
    if (m_pObject != NULL) {
        IOleObject* oleObject = NULL;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleObject, (void**)&oleObject))) {
            oleObject->Close(OLECLOSE_NOSAVE);
            // Clearing the client site makes the control drop its references to the faces before
            // the site's own reference is released.
            oleObject->SetClientSite(NULL);
            oleObject->Release();
        }
        m_pObject->Release();
        m_pObject = NULL;
    }
    // Reset here as well, in case the control never called OnInPlaceDeactivate. A second
    // DestroyControl finds every pointer NULL and only resets the fields.
    m_bInPlaceActive = FALSE;
}

void COleControlSite::MoveSite(const RECT& rect)
{
    // The rectangle is stored even with no in-place object. Position and clip are both this
    // rectangle, so no clipping is narrower than the control itself.
    m_rect = rect;
    if (m_pInPlaceObject != NULL)
        m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
}

HWND COleControlSite::GetControlWindow() const
{
    HWND window = NULL;
    // NULL before activation, after DestroyControl, or when the control has no window to give.
    if (m_pInPlaceObject == NULL || FAILED(m_pInPlaceObject->GetWindow(&window)))
        return NULL;
    return window;
}

// --- IOleClientSite --------------------------------------------------------

STDMETHODIMP COleControlSite::XOleClientSite::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP COleControlSite::XOleClientSite::GetMoniker(DWORD assign, DWORD which, IMoniker** moniker)
{
    (void)assign;
    (void)which;
    // The out pointer is cleared before the error, as COM callers expect on failure.
    if (moniker != NULL)
        *moniker = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP COleControlSite::XOleClientSite::GetContainer(IOleContainer** container)
{
    if (container != NULL)
        *container = NULL;
    // The site offers no container object, so the control cannot enumerate sibling objects.
    return E_NOINTERFACE;
}

STDMETHODIMP COleControlSite::XOleClientSite::ShowObject() { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::OnShowWindow(BOOL show) { (void)show; return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// --- IOleInPlaceSite -------------------------------------------------------

STDMETHODIMP COleControlSite::XOleInPlaceSite::GetWindow(HWND* window)
{
    // The in-place window is the container window, so the control's window is created as its
    // child.
    if (window == NULL)
        return E_POINTER;
    *window = SITE->m_pContainer->m_hWnd;
    return *window != NULL ? S_OK : E_FAIL;
}

STDMETHODIMP COleControlSite::XOleInPlaceSite::ContextSensitiveHelp(BOOL enter) { (void)enter; return E_NOTIMPL; }
// Activation is always allowed.
STDMETHODIMP COleControlSite::XOleInPlaceSite::CanInPlaceActivate() { return S_OK; }

STDMETHODIMP COleControlSite::XOleInPlaceSite::OnInPlaceActivate()
{
    SITE->m_bInPlaceActive = TRUE;
    return S_OK;
}

STDMETHODIMP COleControlSite::XOleInPlaceSite::OnUIActivate() { return S_OK; }

STDMETHODIMP COleControlSite::XOleInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                                                 LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    // Any NULL out pointer fails the whole call, so none is filled.
    if (frame == NULL || doc == NULL || pos == NULL || clip == NULL || info == NULL)
        return E_POINTER;
    *frame = &SITE->m_xOleInPlaceFrame;
    // The frame face is handed out AddRef'd because the control releases what it receives. doc is
    // NULL since the frame is also the document window.
    SITE->ExternalAddRef();
    *doc = NULL;
    *pos = SITE->m_rect;
    *clip = SITE->m_rect;
    info->fMDIApp = FALSE;
    // The frame window is the container's root ancestor. No accelerators are offered.
    info->hwndFrame = ::GetAncestor(SITE->m_pContainer->m_hWnd, GA_ROOT);
    info->haccel = NULL;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP COleControlSite::XOleInPlaceSite::Scroll(SIZE extent) { (void)extent; return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleInPlaceSite::OnUIDeactivate(BOOL undoable) { (void)undoable; return S_OK; }

STDMETHODIMP COleControlSite::XOleInPlaceSite::OnInPlaceDeactivate()
{
    SITE->m_bInPlaceActive = FALSE;
    return S_OK;
}

STDMETHODIMP COleControlSite::XOleInPlaceSite::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleInPlaceSite::DeactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP COleControlSite::XOleInPlaceSite::OnPosRectChange(LPCRECT pos)
{
    // The control's requested rectangle is accepted as it is and applied through MoveSite.
    if (pos == NULL)
        return E_POINTER;
    SITE->MoveSite(*pos);
    return S_OK;
}

// --- IOleInPlaceFrame ------------------------------------------------------

STDMETHODIMP COleControlSite::XOleInPlaceFrame::GetWindow(HWND* window)
{
    if (window == NULL)
        return E_POINTER;
    *window = ::GetAncestor(SITE->m_pContainer->m_hWnd, GA_ROOT);
    return *window != NULL ? S_OK : E_FAIL;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::ContextSensitiveHelp(BOOL enter) { (void)enter; return E_NOTIMPL; }
// No border space is ever offered, so controls cannot place toolbars in the frame.
STDMETHODIMP COleControlSite::XOleInPlaceFrame::GetBorder(LPRECT border) { (void)border; return INPLACE_E_NOTOOLSPACE; }

STDMETHODIMP COleControlSite::XOleInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS widths)
{
    (void)widths;
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS widths)
{
    (void)widths;
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name)
{
    (void)object;
    (void)name;
    // The active object is not kept; the frame never forwards messages to it.
    return S_OK;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths)
{
    (void)shared;
    (void)widths;
    // Menus are never merged; SetMenu accepts and RemoveMenus refuses.
    return E_NOTIMPL;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::SetMenu(HMENU shared, HOLEMENU oleMenu, HWND activeObject)
{
    (void)shared;
    (void)oleMenu;
    (void)activeObject;
    return S_OK;
}

STDMETHODIMP COleControlSite::XOleInPlaceFrame::RemoveMenus(HMENU shared) { (void)shared; return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleInPlaceFrame::SetStatusText(LPCOLESTR text) { (void)text; return S_OK; }
STDMETHODIMP COleControlSite::XOleInPlaceFrame::EnableModeless(BOOL enable) { (void)enable; return S_OK; }

STDMETHODIMP COleControlSite::XOleInPlaceFrame::TranslateAccelerator(LPMSG msg, WORD id)
{
    (void)msg;
    (void)id;
    // S_FALSE reports the message as not handled, so the control goes on processing it itself.
    return S_FALSE;
}

// --- ambient properties ----------------------------------------------------

STDMETHODIMP COleControlSite::XAmbientProps::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                                    UINT* argError)
{
    (void)riid;
    (void)lcid;
    (void)params;
    (void)excep;
    (void)argError;
    // Only property gets are served. Puts and method calls get DISP_E_MEMBERNOTFOUND, as do calls
    // with no result.
    if (!(flags & DISPATCH_PROPERTYGET) || result == NULL)
        return DISP_E_MEMBERNOTFOUND;
    // The result is cleared before the virtual handler fills it, so a handler that returns FALSE
    // leaves VT_EMPTY.
    VariantInit(result);
    return SITE->OnAmbientProperty(id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

// --- event sink ------------------------------------------------------------

STDMETHODIMP COleControlSite::XEventSink::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                                 VARIANT* result, EXCEPINFO* excep, UINT* argError)
{
    (void)riid;
    (void)lcid;
    (void)flags;
    (void)result;
    (void)excep;
    (void)argError;
    // Events arriving with no target are dropped, yet S_OK is still returned to the control.
    if (SITE->m_pEventTarget != NULL)
        SITE->m_pEventTarget->OnControlEvent(id, params);
    return S_OK;
}

#undef SITE
