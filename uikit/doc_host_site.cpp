/*
 * doc_host_site.cpp - CDocHostSite: the browser's host interfaces of a
 * CKejHtmlView and what each answers.
 */
#include "uikit/doc_host_site.h"

#include "uikit/kej_html_view.h"

// The view behind a face (undefined at the end of this file: the next
// source of a unity batch must not see it).
#define VIEW (this->m_pSite->GetView())

// Each nested interface object gets a back pointer to this site. The VIEW macro and QueryService
// use it to reach the view and the sibling interfaces.
CDocHostSite::CDocHostSite(CKejHtmlView* view) : COleControlSite(view), m_pView(view)
{
    m_xDocHostShowUI.m_pSite = this;
    m_xDocHostUIHandler.m_pSite = this;
    m_xDocHostUIHandler2.m_pSite = this;
    m_xInternetSecurityManager.m_pSite = this;
    m_xServiceProvider.m_pSite = this;
}

// Answers requests for the five host interfaces; returning NULL leaves every other interface to
// the usual lookup.
void* CDocHostSite::GetInterfaceHook(REFIID riid)
{
    if (IsEqualIID(riid, IID_IDocHostShowUI))
        return static_cast<IDocHostShowUI*>(&m_xDocHostShowUI);
    if (IsEqualIID(riid, IID_IDocHostUIHandler))
        return static_cast<IDocHostUIHandler*>(&m_xDocHostUIHandler);
    // Both handler faces are exposed, and a request for IDocHostUIHandler2 gets the second object,
    // whose answers differ from the first.
    if (IsEqualIID(riid, IID_IDocHostUIHandler2))
        return static_cast<IDocHostUIHandler2*>(&m_xDocHostUIHandler2);
    if (IsEqualIID(riid, IID_IInternetSecurityManager))
        return static_cast<IInternetSecurityManager*>(&m_xInternetSecurityManager);
    if (IsEqualIID(riid, IID_IServiceProvider))
        return static_cast<IServiceProvider*>(&m_xServiceProvider);
    return NULL;
}

// --- IDocHostShowUI --------------------------------------------------------

STDMETHODIMP CDocHostSite::XDocHostShowUI::ShowMessage(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type,
                                                       LPOLESTR helpFile, DWORD helpContext, LRESULT* result)
{
    // Message boxes raised by the page go to the view, which decides whether one is shown and what
    // result the page sees.
    return VIEW->OnShowMessage(window, text, caption, type, helpFile, helpContext, result);
}

STDMETHODIMP CDocHostSite::XDocHostShowUI::ShowHelp(HWND window, LPOLESTR helpFile, UINT command, DWORD data,
                                                    POINT point, IDispatch* hit)
{
    (void)window; (void)helpFile; (void)command; (void)data; (void)point; (void)hit;
    // E_NOTIMPL leaves help requests to the browser's default behaviour.
    return E_NOTIMPL;
}

// --- IDocHostUIHandler: the view decides -----------------------------------

STDMETHODIMP CDocHostSite::XDocHostUIHandler::ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                                              IDispatch* reserved)
{
    // Each IDocHostUIHandler call except TranslateAccelerator is passed unchanged to the matching
    // method of the view. A view subclass therefore decides the menu, host flags, UI, drop target,
    // external object and URL rewriting.
    return VIEW->OnShowContextMenu(id, point, target, reserved);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info)
{
    return VIEW->OnGetHostInfo(info);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::ShowUI(DWORD id, IOleInPlaceActiveObject* active,
                                                     IOleCommandTarget* command, IOleInPlaceFrame* frame,
                                                     IOleInPlaceUIWindow* doc)
{
    return VIEW->OnShowUI(id, active, command, frame, doc);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::HideUI() { return VIEW->OnHideUI(); }
STDMETHODIMP CDocHostSite::XDocHostUIHandler::UpdateUI() { return VIEW->OnUpdateUI(); }
STDMETHODIMP CDocHostSite::XDocHostUIHandler::EnableModeless(WINBOOL enable) { return VIEW->OnEnableModeless(enable); }

STDMETHODIMP CDocHostSite::XDocHostUIHandler::OnDocWindowActivate(WINBOOL activate)
{
    return VIEW->OnDocWindowActivate(activate);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::OnFrameWindowActivate(WINBOOL activate)
{
    return VIEW->OnFrameWindowActivate(activate);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                                           WINBOOL frameWindow)
{
    return VIEW->OnResizeBorder(border, window, frameWindow);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::TranslateAccelerator(LPMSG msg, const GUID* group, DWORD id)
{
    (void)msg; (void)group; (void)id;
    // E_NOTIMPL means the host does not handle the key, so the browser processes its accelerators
    // itself.
    return E_NOTIMPL;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::GetOptionKeyPath(LPOLESTR* key, DWORD reserved)
{
    return VIEW->OnGetOptionKeyPath(key, reserved);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::GetDropTarget(IDropTarget* target, IDropTarget** result)
{
    return VIEW->OnGetDropTarget(target, result);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::GetExternal(IDispatch** dispatch)
{
    return VIEW->OnGetExternal(dispatch);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated)
{
    return VIEW->OnTranslateUrl(translate, url, translated);
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler::FilterDataObject(IDataObject* object, IDataObject** result)
{
    return VIEW->OnFilterDataObject(object, result);
}

// --- IDocHostUIHandler2: only the key path is its own ----------------------

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                                               IDispatch* reserved)
{
    (void)id; (void)point; (void)target; (void)reserved;
    // This face never consults the view; most of its calls answer S_FALSE, which asks the browser
    // to act as it would by default.
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::GetHostInfo(DOCHOSTUIINFO* info) { (void)info; return S_FALSE; }

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::ShowUI(DWORD id, IOleInPlaceActiveObject* active,
                                                      IOleCommandTarget* command, IOleInPlaceFrame* frame,
                                                      IOleInPlaceUIWindow* doc)
{
    (void)id; (void)active; (void)command; (void)frame; (void)doc;
    // ShowUI alone answers S_OK, which tells the browser the host has shown its own UI, so the
    // browser adds no menus or toolbars of its own.
    return S_OK;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::HideUI() { return S_FALSE; }
STDMETHODIMP CDocHostSite::XDocHostUIHandler2::UpdateUI() { return S_FALSE; }
STDMETHODIMP CDocHostSite::XDocHostUIHandler2::EnableModeless(WINBOOL enable) { (void)enable; return S_FALSE; }

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::OnDocWindowActivate(WINBOOL activate)
{
    (void)activate;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::OnFrameWindowActivate(WINBOOL activate)
{
    (void)activate;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                                            WINBOOL frameWindow)
{
    (void)border; (void)window; (void)frameWindow;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::TranslateAccelerator(LPMSG msg, const GUID* group, DWORD id)
{
    (void)msg; (void)group; (void)id;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::GetOptionKeyPath(LPOLESTR* key, DWORD reserved)
{
    (void)reserved;
    // Output pointers are set to NULL before returning, so a caller never reads an unset value;
    // every out parameter on this face is treated the same way.
    if (key != NULL)
        *key = NULL;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::GetDropTarget(IDropTarget* target, IDropTarget** result)
{
    (void)target;
    if (result != NULL)
        *result = NULL;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::GetExternal(IDispatch** dispatch)
{
    if (dispatch != NULL)
        *dispatch = NULL;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated)
{
    (void)translate; (void)url;
    if (translated != NULL)
        *translated = NULL;
    return S_FALSE;
}

STDMETHODIMP CDocHostSite::XDocHostUIHandler2::FilterDataObject(IDataObject* object, IDataObject** result)
{
    (void)object;
    if (result != NULL)
        *result = NULL;
    return S_FALSE;
}

// Returning S_FALSE with no key leaves the browser's default settings path in force.
STDMETHODIMP CDocHostSite::XDocHostUIHandler2::GetOverrideKeyPath(LPOLESTR* key, DWORD reserved)
{
    (void)reserved;
    if (key != NULL)
        *key = NULL;
    return S_FALSE;
}

// --- IInternetSecurityManager: the zone's own policy decides ---------------

STDMETHODIMP CDocHostSite::XInternetSecurityManager::SetSecuritySite(IInternetSecurityMgrSite* site)
{
    (void)site;
    // INET_E_DEFAULT_ACTION on each method hands every decision to the default security manager,
    // exactly as if no custom manager were present.
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::GetSecuritySite(IInternetSecurityMgrSite** site)
{
    if (site != NULL)
        *site = NULL;
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::MapUrlToZone(LPCWSTR url, DWORD* zone, DWORD flags)
{
    (void)url; (void)zone; (void)flags;
    // zone is left unwritten here, because the default action lets the default manager fill it.
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::GetSecurityId(LPCWSTR url, BYTE* id, DWORD* idSize,
                                                                  DWORD_PTR reserved)
{
    (void)url; (void)id; (void)idSize; (void)reserved;
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy,
                                                                     DWORD policySize, BYTE* context,
                                                                     DWORD contextSize, DWORD flags, DWORD reserved)
{
    (void)url; (void)action; (void)policy; (void)policySize; (void)context; (void)contextSize; (void)flags;
    (void)reserved;
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::QueryCustomPolicy(LPCWSTR url, REFGUID key, BYTE** policy,
                                                                      DWORD* policySize, BYTE* context,
                                                                      DWORD contextSize, DWORD reserved)
{
    (void)url; (void)key; (void)context; (void)contextSize; (void)reserved;
    if (policy != NULL)
        *policy = NULL;
    if (policySize != NULL)
        *policySize = 0;
    // policy and policySize are cleared, so the caller gets no buffer to free and no stale size.
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::SetZoneMapping(DWORD zone, LPCWSTR pattern, DWORD flags)
{
    (void)zone; (void)pattern; (void)flags;
    return INET_E_DEFAULT_ACTION;
}

STDMETHODIMP CDocHostSite::XInternetSecurityManager::GetZoneMappings(DWORD zone, IEnumString** mappings, DWORD flags)
{
    (void)zone; (void)flags;
    if (mappings != NULL)
        *mappings = NULL;
    return INET_E_DEFAULT_ACTION;
}

// --- IServiceProvider ------------------------------------------------------

STDMETHODIMP CDocHostSite::XServiceProvider::QueryService(REFGUID service, REFIID riid, void** ppv)
{
    // The out pointer is cleared first, so every failure below returns NULL.
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    // Only the security manager service, requested as that same interface, is served. Any other
    // service or interface gets E_NOINTERFACE, and the browser then uses its own.
    if (IsEqualGUID(service, IID_IInternetSecurityManager) && IsEqualIID(riid, IID_IInternetSecurityManager)) {
        *ppv = static_cast<IInternetSecurityManager*>(&m_pSite->m_xInternetSecurityManager);
        // A reference is added on the site through ExternalAddRef before the pointer is handed
        // out, since a returned interface must carry a reference the caller later releases.
        m_pSite->ExternalAddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

#undef VIEW
