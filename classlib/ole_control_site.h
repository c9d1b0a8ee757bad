/*
 * ole_control_site.h - COleControlSite: the container side of one ActiveX
 * control placed in a window of ours (the HTML view's WebBrowser).
 *
 * The site is one object with several COM faces (client site, in-place site,
 * in-place frame, ambient properties, event sink). Every face hands its
 * reference counting and QueryInterface to the site, so the control sees one
 * identity; a derived site adds faces by answering GetInterfaceHook. The site
 * is owned by the window that made it: the count only tracks the control's
 * references, it never deletes the site.
 *
 * Lifecycle: CreateControl (create, client site, in-place activation over a
 * rectangle of the container), ConnectEvents (the control's events reach an
 * COleEventTarget), MoveSite, DestroyControl (deactivate, close, release).
 * Apartment-threaded: UI thread only.
 */
#ifndef VANTRI_CLASSLIB_OLE_CONTROL_SITE_H
#define VANTRI_CLASSLIB_OLE_CONTROL_SITE_H

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

class CWnd;

// Receives the events a control fires through its connection point.
class COleEventTarget {
public:
    virtual ~COleEventTarget() {}
    // One event: its dispatch id and arguments (in reverse order, as COM gives them).
    virtual void OnControlEvent(DISPID id, DISPPARAMS* params) = 0;
};

// An IDispatch with no names and no type information (a derived class
// adds IUnknown and Invoke): ambient properties, event sinks, empty objects.
class CNoNamesDispatch : public IDispatch {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (count == NULL)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override
    {
        (void)index;
        (void)lcid;
        if (info != NULL)
            *info = NULL;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        (void)riid;
        (void)names;
        (void)lcid;
        for (UINT i = 0; ids != NULL && i < count; i++)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
};

// One COM face of a site: IUnknown goes to the site Site.
template <class Site, class Itf>
class COleSiteFace : public Itf {
public:
    Site* m_pSite = NULL;
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return m_pSite->ExternalQueryInterface(riid, ppv); }
    STDMETHOD_(ULONG, AddRef)() override { return m_pSite->ExternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_pSite->ExternalRelease(); }
};

class COleControlSite {
public:
    // container: the window the control is placed in (not owned).
    explicit COleControlSite(CWnd* container);
    // Destroys the control when it is still there.
    virtual ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Creates the control clsid in process, gives it this site, initialises it
    // and activates it in place over rect (container client coordinates) with
    // control id id. S_OK, or the failing call's code (nothing is kept then).
    HRESULT CreateControl(REFCLSID clsid, const RECT& rect, UINT id);
    // Connects the event sink to the control's connection point eventsIid;
    // events then reach target (not owned). S_OK or the failing call's code.
    HRESULT ConnectEvents(REFIID eventsIid, COleEventTarget* target);
    // Disconnects events, deactivates, closes and releases the control.
    void DestroyControl();
    // Places the control over rect (container client coordinates).
    void MoveSite(const RECT& rect);

    // The control's IUnknown (not AddRef'd), NULL when there is none.
    IUnknown* GetControlUnknown() const { return m_pObject; }
    // The control's own in-place window, or NULL.
    HWND GetControlWindow() const;
    CWnd* GetContainer() const { return m_pContainer; }
    UINT GetControlId() const { return m_nId; }
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }

    // Reference counting and interface lookup shared by every face.
    ULONG ExternalAddRef() { return (ULONG)++m_refCount; }
    ULONG ExternalRelease() { return (ULONG)--m_refCount; }
    HRESULT ExternalQueryInterface(REFIID riid, void** ppv);
    LONG GetRefCount() const { return m_refCount; }

protected:
    // A derived site's faces: the interface for riid, or NULL to fall back to
    // the base faces. No reference is added here.
    virtual void* GetInterfaceHook(REFIID riid);
    // An ambient property the control asks for: TRUE with value filled when
    // the site knows it. The base knows user mode (TRUE).
    virtual BOOL OnAmbientProperty(DISPID id, VARIANT* value);

    class XOleClientSite : public COleSiteFace<COleControlSite, IOleClientSite> {
    public:
        STDMETHOD(SaveObject)() override;
        STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
        STDMETHOD(GetContainer)(IOleContainer** container) override;
        STDMETHOD(ShowObject)() override;
        STDMETHOD(OnShowWindow)(BOOL show) override;
        STDMETHOD(RequestNewObjectLayout)() override;
    } m_xOleClientSite;

    class XOleInPlaceSite : public COleSiteFace<COleControlSite, IOleInPlaceSite> {
    public:
        STDMETHOD(GetWindow)(HWND* window) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
        STDMETHOD(CanInPlaceActivate)() override;
        STDMETHOD(OnInPlaceActivate)() override;
        STDMETHOD(OnUIActivate)() override;
        STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                    LPOLEINPLACEFRAMEINFO info) override;
        STDMETHOD(Scroll)(SIZE extent) override;
        STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
        STDMETHOD(OnInPlaceDeactivate)() override;
        STDMETHOD(DiscardUndoState)() override;
        STDMETHOD(DeactivateAndUndo)() override;
        STDMETHOD(OnPosRectChange)(LPCRECT pos) override;
    } m_xOleInPlaceSite;

    class XOleInPlaceFrame : public COleSiteFace<COleControlSite, IOleInPlaceFrame> {
    public:
        STDMETHOD(GetWindow)(HWND* window) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
        STDMETHOD(GetBorder)(LPRECT border) override;
        STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
        STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
        STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
        STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
        STDMETHOD(SetMenu)(HMENU shared, HOLEMENU oleMenu, HWND activeObject) override;
        STDMETHOD(RemoveMenus)(HMENU shared) override;
        STDMETHOD(SetStatusText)(LPCOLESTR text) override;
        STDMETHOD(EnableModeless)(BOOL enable) override;
        STDMETHOD(TranslateAccelerator)(LPMSG msg, WORD id) override;
    } m_xOleInPlaceFrame;

    // The ambient properties (IDispatch asked with IID_IDispatch).
    class XAmbientProps : public COleSiteFace<COleControlSite, CNoNamesDispatch> {
    public:
        STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* excep, UINT* argError) override;
    } m_xAmbientProps;

    // The event sink (IDispatch asked with the events' interface id).
    class XEventSink : public COleSiteFace<COleControlSite, CNoNamesDispatch> {
    public:
        STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* excep, UINT* argError) override;
    } m_xEventSink;

    CWnd* m_pContainer;
    IUnknown* m_pObject = NULL;         // the control, owned
    IOleInPlaceObject* m_pInPlaceObject = NULL; // while activated, owned
    RECT m_rect = {0, 0, 0, 0};         // the control's place in the container
    UINT m_nId = 0;
    BOOL m_bInPlaceActive = FALSE;
    LONG m_refCount = 0;
    IConnectionPoint* m_pEventPoint = NULL; // owned while connected
    DWORD m_eventCookie = 0;
    IID m_eventsIid = IID_NULL;
    COleEventTarget* m_pEventTarget = NULL;
};

#endif
