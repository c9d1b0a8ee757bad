/*
 * doc_host_site.h - CDocHostSite: the control site of a CKejHtmlView. Besides
 * the class library's site faces it answers the browser's host interfaces
 * (IDocHostShowUI, IDocHostUIHandler, IDocHostUIHandler2,
 * IInternetSecurityManager, IServiceProvider), all faces of one object,
 * and hands each question to its view or gives the fixed answer:
 *   - ShowMessage and the IDocHostUIHandler calls go to the view's handlers;
 *     TranslateAccelerator is E_NOTIMPL (the browser keeps its accelerators);
 *   - the IDocHostUIHandler2 face answers ShowUI with S_OK,
 *     GetOverrideKeyPath with no key and S_FALSE, everything else S_FALSE;
 *   - every security-manager question gets INET_E_DEFAULT_ACTION: the zone's
 *     own policy decides;
 *   - QueryService gives the security-manager face for that service asked
 *     with its own interface id, nothing else.
 * UI thread only (the browser is apartment-threaded).
 */
#ifndef VANTRI_UIKIT_DOC_HOST_SITE_H
#define VANTRI_UIKIT_DOC_HOST_SITE_H

#include <mshtmhst.h>
#include <servprov.h>
#include <urlmon.h>

#include "classlib/ole_control_site.h"

class CKejHtmlView;

class CDocHostSite : public COleControlSite {
public:
    // view: the owning view, which outlives the site.
    explicit CDocHostSite(CKejHtmlView* view);
    CKejHtmlView* GetView() const { return m_pView; }

    class XDocHostShowUI : public COleSiteFace<CDocHostSite, IDocHostShowUI> {
    public:
        STDMETHOD(ShowMessage)(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile,
                               DWORD helpContext, LRESULT* result) override;
        STDMETHOD(ShowHelp)(HWND window, LPOLESTR helpFile, UINT command, DWORD data, POINT point,
                            IDispatch* hit) override;
    } m_xDocHostShowUI;

// The IDocHostUIHandler methods; a face defines them as it answers.
#define VT_DOC_HOST_UI_HANDLER_METHODS                                                                       \
    STDMETHOD(ShowContextMenu)(DWORD id, POINT * point, IUnknown * target, IDispatch * reserved) override;   \
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO * info) override;                                                   \
    STDMETHOD(ShowUI)(DWORD id, IOleInPlaceActiveObject * active, IOleCommandTarget * command,               \
                      IOleInPlaceFrame * frame, IOleInPlaceUIWindow * doc) override;                         \
    STDMETHOD(HideUI)() override;                                                                            \
    STDMETHOD(UpdateUI)() override;                                                                          \
    STDMETHOD(EnableModeless)(WINBOOL enable) override;                                                      \
    STDMETHOD(OnDocWindowActivate)(WINBOOL activate) override;                                               \
    STDMETHOD(OnFrameWindowActivate)(WINBOOL activate) override;                                             \
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow * window, WINBOOL frameWindow) override;     \
    STDMETHOD(TranslateAccelerator)(LPMSG msg, const GUID* group, DWORD id) override;                        \
    STDMETHOD(GetOptionKeyPath)(LPOLESTR * key, DWORD reserved) override;                                    \
    STDMETHOD(GetDropTarget)(IDropTarget * target, IDropTarget * *result) override;                          \
    STDMETHOD(GetExternal)(IDispatch * *dispatch) override;                                                  \
    STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url, LPWSTR * translated) override;                      \
    STDMETHOD(FilterDataObject)(IDataObject * object, IDataObject * *result) override;

    class XDocHostUIHandler : public COleSiteFace<CDocHostSite, IDocHostUIHandler> {
    public:
        VT_DOC_HOST_UI_HANDLER_METHODS
    } m_xDocHostUIHandler;

    class XDocHostUIHandler2 : public COleSiteFace<CDocHostSite, IDocHostUIHandler2> {
    public:
        VT_DOC_HOST_UI_HANDLER_METHODS
        STDMETHOD(GetOverrideKeyPath)(LPOLESTR* key, DWORD reserved) override;
    } m_xDocHostUIHandler2;

    class XInternetSecurityManager : public COleSiteFace<CDocHostSite, IInternetSecurityManager> {
    public:
        STDMETHOD(SetSecuritySite)(IInternetSecurityMgrSite* site) override;
        STDMETHOD(GetSecuritySite)(IInternetSecurityMgrSite** site) override;
        STDMETHOD(MapUrlToZone)(LPCWSTR url, DWORD* zone, DWORD flags) override;
        STDMETHOD(GetSecurityId)(LPCWSTR url, BYTE* id, DWORD* idSize, DWORD_PTR reserved) override;
        STDMETHOD(ProcessUrlAction)(LPCWSTR url, DWORD action, BYTE* policy, DWORD policySize, BYTE* context,
                                    DWORD contextSize, DWORD flags, DWORD reserved) override;
        STDMETHOD(QueryCustomPolicy)(LPCWSTR url, REFGUID key, BYTE** policy, DWORD* policySize, BYTE* context,
                                     DWORD contextSize, DWORD reserved) override;
        STDMETHOD(SetZoneMapping)(DWORD zone, LPCWSTR pattern, DWORD flags) override;
        STDMETHOD(GetZoneMappings)(DWORD zone, IEnumString** mappings, DWORD flags) override;
    } m_xInternetSecurityManager;

    class XServiceProvider : public COleSiteFace<CDocHostSite, IServiceProvider> {
    public:
        STDMETHOD(QueryService)(REFGUID service, REFIID riid, void** ppv) override;
    } m_xServiceProvider;

protected:
    void* GetInterfaceHook(REFIID riid) override;

private:
    CKejHtmlView* m_pView;
};

#endif
