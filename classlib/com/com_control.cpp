/*
 * Default behaviour of the OLE control interfaces (see com_control.h).
 */
#include "classlib/com/com_control.h"

#include "classlib/com/com_typeinfo.h"

// Window class for windowed activation. It is registered on the first windowed activation in the
// module's instance and shared by later controls.
static const wchar_t CONTROL_WINDOW_CLASS[] = L"VtComControlWindow";

template <class T>
static void ReleaseAndClear(T*& p)
{
    // Releases the interface and nulls the pointer, so a repeated call does nothing and later
    // checks see NULL.
    if (p) {
        p->Release();
        p = NULL;
    }
}

// Only the CLSID pointer is stored. Verb, type, status and class-info lookups and storage saving
// dereference it, so it must stay valid for the control's lifetime.
CComControlBase::CComControlBase(const CLSID* clsid, DWORD windowStyle)
    : m_clsid(clsid),
      m_windowStyle(windowStyle),
      m_clientSite(NULL),
      m_oleAdviseHolder(NULL),
      m_viewSink(NULL),
      m_viewAspects(0),
      m_viewAdvf(0),
      m_inPlaceSite(NULL),
      m_windowlessSite(NULL),
      m_hWnd(NULL),
      m_inPlaceActive(false),
      m_clrBackColor(0)
{
    // One inch square until the control knows better.
    m_sizeExtent.cx = 2540;
    // The extent is 2540 hundredths of a millimetre per side, the HIMETRIC unit that SetExtent and
    // GetExtent pass through unchanged.
    m_sizeExtent.cy = 2540;
    // The position stays empty until in-place activation or SetObjectRects supplies one.
    SetRectEmpty(&m_rcPos);
}

CComControlBase::~CComControlBase()
{
    if (m_hWnd) {
        // The window is detached from the object before it is destroyed, so messages during
        // destruction go to DefWindowProcW and not to a half-destroyed control.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    ReleaseAndClear(m_windowlessSite);
    ReleaseAndClear(m_inPlaceSite);
    ReleaseAndClear(m_viewSink);
    ReleaseAndClear(m_oleAdviseHolder);
    ReleaseAndClear(m_clientSite);
}

HRESULT CComControlBase::OnDrawAdvanced(ComDrawInfo& di)
{
    // Advanced drawing forwards to OnDraw by default, so a subclass can override either hook.
    return OnDraw(di);
}

HRESULT CComControlBase::OnDraw(ComDrawInfo&)
{
    // Draws nothing but reports success.
    return S_OK;
}

bool CComControlBase::InvalidateOwnArea(BOOL erase)
{
    // An inactive control returns false, so FireViewChange falls back to notifying the view sink.
    if (!m_inPlaceActive)
        return false;
    // A windowed control invalidates its own window, and a windowless one asks its site to
    // invalidate its area. If active with neither, it still returns true.
    if (m_hWnd)
        InvalidateRect(m_hWnd, NULL, erase);
    else if (m_windowlessSite)
        m_windowlessSite->InvalidateRect(NULL, erase);
    return true;
}

HRESULT CComControlBase::FireViewChange()
{
    if (InvalidateOwnArea(TRUE))
        return S_OK;
    // When inactive, the view sink is told the content aspect changed, with index -1 for the whole
    // view.
    return SendOnViewChange(DVASPECT_CONTENT, -1);
}

void CComControlBase::OnBackColorChanged()
{
    FireViewChange();
}

BOOL CComControlBase::ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD)
{
    // By default no message is handled, so callers go on to DefWindowProcW or answer S_FALSE.
    return FALSE;
}

HRESULT CComControlBase::PutBackColor(OLE_COLOR color)
{
    m_clrBackColor = color;
    // The redraw after a color change goes through OnBackColorChanged, which a subclass may
    // override.
    OnBackColorChanged();
    return S_OK;
}

HRESULT CComControlBase::GetBackColor(OLE_COLOR* color)
{
    if (!color)
        return E_POINTER;
    *color = m_clrBackColor;
    return S_OK;
}

HRESULT CComControlBase::GetHwnd(LONG* window)
{
    if (!window)
        return E_POINTER;
    *window = HandleToLong(m_hWnd);
    return S_OK;
}

HRESULT CComControlBase::SendOnViewChange(DWORD aspect, LONG index)
{
    // Nothing is sent when no sink is set or its registered aspects do not include this one.
    if (!m_viewSink || !(m_viewAspects & aspect))
        return S_OK;
    IAdviseSink* sink = m_viewSink;
    // The extra reference keeps the sink alive during the call, even when ADVF_ONLYONCE drops the
    // stored pointer first.
    sink->AddRef();
    // A one-shot registration is dropped before notifying, so a SetAdvise made by the sink during
    // OnViewChange is not cleared afterwards.
    if (m_viewAdvf & ADVF_ONLYONCE)
        ReleaseAndClear(m_viewSink);
    sink->OnViewChange(aspect, index);
    sink->Release();
    return S_OK;
}

// ---- IOleObject

STDMETHODIMP CComControlBase::SetClientSite(IOleClientSite* site)
{
    // AddRef comes before releasing the old site, so passing the same site again does not free it.
    if (site)
        site->AddRef();
    ReleaseAndClear(m_clientSite);
    m_clientSite = site;
    return S_OK;
}

STDMETHODIMP CComControlBase::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = m_clientSite;
    // The caller gets its own reference, or NULL with S_OK when no site is set.
    if (m_clientSite)
        m_clientSite->AddRef();
    return S_OK;
}

STDMETHODIMP CComControlBase::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::Close(DWORD)
{
    // Closing first deactivates in place, then tells the advise sinks the object closed.
    InPlaceDeactivate();
    if (m_oleAdviseHolder)
        m_oleAdviseHolder->SendOnClose();
    return S_OK;
}

STDMETHODIMP CComControlBase::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    // The out parameter is cleared before failing, so callers do not read an unset pointer.
    if (moniker)
        *moniker = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::GetClipboardData(DWORD, IDataObject** data)
{
    if (data)
        *data = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT pos)
{
    // A site passed with the verb is adopted only when none is set yet.
    if (site && !m_clientSite)
        SetClientSite(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        // All four show-type verbs perform the same in-place activation; UI activation is not
        // handled separately.
        return InPlaceActivate(verb, pos);
    case OLEIVERB_HIDE:
        return InPlaceDeactivate();
    default:
        // An unknown positive verb is reported as an invalid verb, and an unknown zero or negative
        // one as not implemented.
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

STDMETHODIMP CComControlBase::EnumVerbs(IEnumOLEVERB** verbs)
{
    // Verbs come from the registry entries for the CLSID.
    return OleRegEnumVerbs(*m_clsid, verbs);
}

STDMETHODIMP CComControlBase::Update()
{
    return S_OK;
}

STDMETHODIMP CComControlBase::IsUpToDate()
{
    return S_OK;
}

STDMETHODIMP CComControlBase::GetUserClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = *m_clsid;
    return S_OK;
}

STDMETHODIMP CComControlBase::GetUserType(DWORD form, LPOLESTR* type)
{
    return OleRegGetUserType(*m_clsid, form, type);
}

STDMETHODIMP CComControlBase::SetExtent(DWORD aspect, SIZEL* size)
{
    // Only the content aspect has an extent.
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    m_sizeExtent = *size;
    return S_OK;
}

STDMETHODIMP CComControlBase::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    *size = m_sizeExtent;
    return S_OK;
}

STDMETHODIMP CComControlBase::Advise(IAdviseSink* sink, DWORD* connection)
{
    // The OLE advise holder is created on the first Advise and kept until destruction.
    if (!m_oleAdviseHolder) {
        HRESULT hr = CreateOleAdviseHolder(&m_oleAdviseHolder);
        if (FAILED(hr))
            return hr;
    }
    return m_oleAdviseHolder->Advise(sink, connection);
}

STDMETHODIMP CComControlBase::Unadvise(DWORD connection)
{
    // Without a holder there can be no connection to remove.
    if (!m_oleAdviseHolder)
        return OLE_E_NOCONNECTION;
    return m_oleAdviseHolder->Unadvise(connection);
}

STDMETHODIMP CComControlBase::EnumAdvise(IEnumSTATDATA** advise)
{
    if (!advise)
        return E_POINTER;
    *advise = NULL;
    // With no holder, the call succeeds with a NULL enumerator.
    if (!m_oleAdviseHolder)
        return S_OK;
    return m_oleAdviseHolder->EnumAdvise(advise);
}

STDMETHODIMP CComControlBase::GetMiscStatus(DWORD aspect, DWORD* status)
{
    // Misc status bits come from the registry entries for the CLSID.
    return OleRegGetMiscStatus(*m_clsid, aspect, status);
}

STDMETHODIMP CComControlBase::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// ---- IViewObject, IViewObject2, IViewObjectEx

STDMETHODIMP CComControlBase::Draw(DWORD aspect, LONG index, void*, DVTARGETDEVICE* ptd, HDC targetDev, HDC hdc,
                                   LPCRECTL bounds, LPCRECTL wbounds, WINBOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                   ULONG_PTR)
{
    // Drawing requires a device context.
    if (!hdc)
        return E_INVALIDARG;
    RECTL pos;
    if (!bounds) {
        // Only an active windowless control may be drawn without bounds: it
        // draws at its own position.
        if (!m_inPlaceActive)
            return E_INVALIDARG;
        // The stored position is copied field by field, since it is a RECT and the bounds are a
        // RECTL.
        pos.left = m_rcPos.left;
        pos.top = m_rcPos.top;
        pos.right = m_rcPos.right;
        pos.bottom = m_rcPos.bottom;
        bounds = &pos;
    }
    ComDrawInfo di;
    di.dwDrawAspect = aspect;
    di.lindex = index;
    di.ptd = ptd;
    di.hicTargetDev = targetDev;
    di.hdcDraw = hdc;
    di.prcBounds = bounds;
    di.prcWBounds = wbounds;
    di.bOptimize = FALSE;
    // Drawing goes through OnDrawAdvanced, the same path as WM_PAINT, so overrides of either hook
    // apply.
    return OnDrawAdvanced(di);
}

STDMETHODIMP CComControlBase::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors)
{
    if (colors)
        *colors = NULL;
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::Freeze(DWORD, LONG, void*, DWORD*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink)
{
    // AddRef comes before release, as in SetClientSite. A NULL sink clears the registration.
    if (sink)
        sink->AddRef();
    ReleaseAndClear(m_viewSink);
    m_viewSink = sink;
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    // ADVF_PRIMEFIRST sends one notification at once. If ADVF_ONLYONCE is also set, that first
    // send uses up the registration.
    if (sink && (advf & ADVF_PRIMEFIRST))
        SendOnViewChange(aspects, -1);
    return S_OK;
}

STDMETHODIMP CComControlBase::GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink)
{
    if (aspects)
        *aspects = m_viewAspects;
    if (advf)
        *advf = m_viewAdvf;
    if (sink) {
        *sink = m_viewSink;
        // The caller receives its own reference to the sink.
        if (m_viewSink)
            m_viewSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CComControlBase::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size)
{
    // Index and target device are ignored, and the IOleObject extent is returned.
    return GetExtent(aspect, size);
}

STDMETHODIMP CComControlBase::GetRect(DWORD, LPRECTL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::GetViewStatus(DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = 0;
    return S_OK;
}

STDMETHODIMP CComControlBase::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG, DWORD* hit)
{
    if (!bounds || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    *hit = PtInRect(bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CComControlBase::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG, DWORD* hit)
{
    if (!bounds || !rect || !hit)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    RECT common;
    *hit = IntersectRect(&common, bounds, rect) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP CComControlBase::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL)
{
    return E_NOTIMPL;
}

// ---- in-place activation

LRESULT CALLBACK CComControlBase::ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the control pointer given as CreateWindowExW's last argument. Storing it
    // here makes it available for this and later messages, while messages arriving before it go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        CREATESTRUCTW* create = (CREATESTRUCTW*)lParam;
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)create->lpCreateParams);
    }
    CComControlBase* control = (CComControlBase*)GetWindowLongPtrW(window, GWLP_USERDATA);
    // No control is attached before WM_NCCREATE, or after the destructor or InPlaceDeactivate
    // detached it.
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    // Painting is handled here, so ProcessWindowMessage never receives WM_PAINT.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        // Bounds are the client rectangle, so drawing starts at the window's origin, not at
        // m_rcPos.
        RECTL bounds = {client.left, client.top, client.right, client.bottom};
        ComDrawInfo di = {DVASPECT_CONTENT, -1, NULL, NULL, hdc, &bounds, NULL, FALSE};
        control->OnDrawAdvanced(di);
        EndPaint(window, &ps);
        return 0;
    }
    // When the window is destroyed from outside, for example with its parent, the link is cut both
    // ways. ProcessWindowMessage still receives WM_NCDESTROY.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        control->m_hWnd = NULL;
    }
    LRESULT result = 0;
    if (control->ProcessWindowMessage(window, message, wParam, lParam, result, 0))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

HRESULT CComControlBase::InPlaceActivate(LONG, LPCRECT pos)
{
    // Activating again does nothing, and without a client site there is nothing to activate in;
    // both return S_OK.
    if (m_inPlaceActive)
        return S_OK;
    if (!m_clientSite)
        return S_OK;

    IOleInPlaceSite* site = NULL;
    IOleInPlaceSiteWindowless* windowless = NULL;
    // Windowless activation is used only when the site offers IOleInPlaceSiteWindowless and agrees
    // to it; otherwise plain IOleInPlaceSite is queried.
    if (SUCCEEDED(m_clientSite->QueryInterface(IID_IOleInPlaceSiteWindowless, (void**)&windowless)) &&
        windowless->CanWindowlessActivate() != S_OK)
        ReleaseAndClear(windowless);
    if (windowless) {
        site = windowless;
        // A second reference lets site and windowless be released separately.
        site->AddRef();
    } else if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, (void**)&site))) {
        return E_FAIL;
    }
    // If the site refuses activation, both references are dropped.
    if (site->CanInPlaceActivate() != S_OK) {
        ReleaseAndClear(windowless);
        site->Release();
        return E_FAIL;
    }
    HRESULT hr;
    if (windowless) {
        BOOL noRedraw = FALSE;
        // The noRedraw answer is not acted on.
        hr = windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    } else {
        hr = site->OnInPlaceActivate();
    }
    if (FAILED(hr)) {
        ReleaseAndClear(windowless);
        site->Release();
        return hr;
    }
    // The references move into the members, and from here InPlaceDeactivate releases them.
    m_inPlaceSite = site;
    m_windowlessSite = windowless;
    m_inPlaceActive = true;

    IOleInPlaceFrame* frame = NULL;
    IOleInPlaceUIWindow* doc = NULL;
    RECT posRect, clipRect;
    OLEINPLACEFRAMEINFO frameInfo = {sizeof(frameInfo)};
    // The site's window context gives the position first, then the caller's rectangle; failing
    // both, m_rcPos keeps its previous value. Frame and document are only released.
    if (SUCCEEDED(site->GetWindowContext(&frame, &doc, &posRect, &clipRect, &frameInfo)))
        m_rcPos = posRect;
    else if (pos)
        m_rcPos = *pos;
    ReleaseAndClear(frame);
    ReleaseAndClear(doc);

    if (!windowless) {
        HWND parent = NULL;
        // The parent window comes from the site; if that call fails, parent stays NULL.
        site->GetWindow(&parent);
        HINSTANCE instance = ComGetModule().GetInstance();
        WNDCLASSEXW wc;
        // The class is registered only when the instance does not have it yet.
        if (!GetClassInfoExW(instance, CONTROL_WINDOW_CLASS, &wc)) {
            ZeroMemory(&wc, sizeof(wc));
            wc.cbSize = sizeof(wc);
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = ControlWindowProc;
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
            wc.lpszClassName = CONTROL_WINDOW_CLASS;
            RegisterClassExW(&wc);
        }
        // Passing this as the creation parameter is what ControlWindowProc picks up at
        // WM_NCCREATE. The window takes m_rcPos's position and size.
        m_hWnd = CreateWindowExW(0, CONTROL_WINDOW_CLASS, NULL, m_windowStyle, m_rcPos.left, m_rcPos.top,
                                 m_rcPos.right - m_rcPos.left, m_rcPos.bottom - m_rcPos.top, parent, NULL, instance,
                                 this);
        if (!m_hWnd) {
            // If window creation failed, activation is undone, so the site is told and the
            // references are released.
            InPlaceDeactivate();
            return E_FAIL;
        }
    }
    return S_OK;
}

// ---- IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless

STDMETHODIMP CComControlBase::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_hWnd;
    // A windowless or inactive control returns NULL and E_FAIL.
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP CComControlBase::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::InPlaceDeactivate()
{
    if (!m_inPlaceActive)
        return S_OK;
    // The flag is cleared first, so a re-entrant call during DestroyWindow or the site
    // notification returns at once.
    m_inPlaceActive = false;
    if (m_hWnd) {
        HWND window = m_hWnd;
        // The member is cleared and the window detached before destroying it, so ControlWindowProc
        // finds no control.
        m_hWnd = NULL;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    // The site is told in the form matching how it activated; TRUE says no redraw is needed.
    if (m_windowlessSite)
        m_windowlessSite->OnInPlaceDeactivateEx(TRUE);
    else if (m_inPlaceSite)
        m_inPlaceSite->OnInPlaceDeactivate();
    ReleaseAndClear(m_windowlessSite);
    ReleaseAndClear(m_inPlaceSite);
    return S_OK;
}

STDMETHODIMP CComControlBase::UIDeactivate()
{
    return S_OK;
}

STDMETHODIMP CComControlBase::SetObjectRects(LPCRECT pos, LPCRECT)
{
    if (!pos)
        return E_POINTER;
    // The position is always stored, and a windowed control is also moved and sized. The clip
    // rectangle is ignored.
    m_rcPos = *pos;
    if (m_hWnd)
        SetWindowPos(m_hWnd, NULL, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CComControlBase::ReactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT answer = 0;
    // Windowless messages go through the same hook with a NULL window. Handled gives S_OK,
    // otherwise S_FALSE, so the site does its default processing.
    BOOL handled = ProcessWindowMessage(NULL, message, wParam, lParam, answer, 0);
    if (result)
        *result = answer;
    return handled ? S_OK : S_FALSE;
}

STDMETHODIMP CComControlBase::GetDropTarget(IDropTarget** target)
{
    if (target)
        *target = NULL;
    return E_NOTIMPL;
}

// ---- IPersist, IPersistStreamInit, IPersistStorage

STDMETHODIMP CComControlBase::GetClassID(CLSID* clsid)
{
    // The class id is the same CLSID that GetUserClassID reports.
    return GetUserClassID(clsid);
}

STDMETHODIMP CComControlBase::IsDirty()
{
    // Never dirty: the stream Load and Save keep no state.
    return S_FALSE;
}

STDMETHODIMP CComControlBase::Load(LPSTREAM)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::Save(LPSTREAM, BOOL)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    // Stream size is zero bytes, since Save writes nothing to the stream.
    size->QuadPart = 0;
    return S_OK;
}

STDMETHODIMP CComControlBase::InitNew()
{
    return S_OK;
}

STDMETHODIMP CComControlBase::InitNew(IStorage*)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::Load(IStorage*)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::Save(IStorage* storage, BOOL)
{
    if (!storage)
        return E_POINTER;
    // Saving to a storage writes only the CLSID.
    return WriteClassStg(storage, *m_clsid);
}

STDMETHODIMP CComControlBase::SaveCompleted(IStorage*)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::HandsOffStorage()
{
    return S_OK;
}

// ---- IOleControl

STDMETHODIMP CComControlBase::GetControlInfo(CONTROLINFO*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::OnMnemonic(MSG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CComControlBase::OnAmbientPropertyChange(DISPID)
{
    return S_OK;
}

STDMETHODIMP CComControlBase::FreezeEvents(BOOL)
{
    return S_OK;
}

// ---- IProvideClassInfo

STDMETHODIMP CComControlBase::GetClassInfo(ITypeInfo** info)
{
    // Type information is looked up by CLSID in the module's type library.
    return LoadTypeInfoFromModule(ComGetModule().GetInstance(), *m_clsid, info);
}
