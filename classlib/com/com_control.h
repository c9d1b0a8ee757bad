/*
 * Base of the ActiveX controls that vt_com servers implement: the OLE control
 * interfaces (IOleObject, IViewObjectEx, IOleInPlaceObjectWindowless,
 * IPersistStreamInit, IPersistStorage, IOleControl, IProvideClassInfo) with
 * their default behaviour, the BackColor and HWND stock properties, drawing
 * through OnDrawAdvanced / OnDraw, windowless or windowed in-place activation,
 * and the client and view advise sinks. A control derives from it and from
 * CComObjectRoot, adds VT_COM_CONTROL_ENTRIES(Class) to its interface table and
 * overrides the hooks it needs. Apartment-threaded: used on its creator's thread.
 */
#ifndef VT_CLASSLIB_COM_CONTROL_H
#define VT_CLASSLIB_COM_CONTROL_H

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "classlib/com/com_object.h"

// What one drawing of the control gets.
struct ComDrawInfo {
    DWORD dwDrawAspect;       // DVASPECT_*
    LONG lindex;
    DVTARGETDEVICE* ptd;
    HDC hicTargetDev;
    HDC hdcDraw;              // where to draw
    LPCRECTL prcBounds;       // where in hdcDraw, in its logical units
    LPCRECTL prcWBounds;      // metafile bounds, or NULL
    BOOL bOptimize;
};

// Offset of Itf reached through the base Via (for interfaces two bases share).
#define VT_COM_OFFSET2(Class, Via, Itf) \
    ((INT_PTR) static_cast<Itf*>(static_cast<Via*>(reinterpret_cast<Class*>(0x1000))) - 0x1000)

// Interface-table entries of every interface CComControlBase implements.
#define VT_COM_CONTROL_ENTRIES(Class)                                                          \
    {&IID_IOleObject, VT_COM_OFFSET(Class, IOleObject)},                                       \
    {&IID_IViewObjectEx, VT_COM_OFFSET(Class, IViewObjectEx)},                                 \
    {&IID_IViewObject2, VT_COM_OFFSET(Class, IViewObject2)},                                   \
    {&IID_IViewObject, VT_COM_OFFSET(Class, IViewObject)},                                     \
    {&IID_IOleInPlaceObjectWindowless, VT_COM_OFFSET(Class, IOleInPlaceObjectWindowless)},     \
    {&IID_IOleInPlaceObject, VT_COM_OFFSET(Class, IOleInPlaceObject)},                         \
    {&IID_IOleWindow, VT_COM_OFFSET(Class, IOleWindow)},                                       \
    {&IID_IPersistStreamInit, VT_COM_OFFSET(Class, IPersistStreamInit)},                       \
    {&IID_IPersist, VT_COM_OFFSET2(Class, IPersistStreamInit, IPersist)},                      \
    {&IID_IPersistStorage, VT_COM_OFFSET(Class, IPersistStorage)},                             \
    {&IID_IOleControl, VT_COM_OFFSET(Class, IOleControl)},                                     \
    {&IID_IProvideClassInfo, VT_COM_OFFSET(Class, IProvideClassInfo)}

class CComControlBase : public IOleObject,
                        public IViewObjectEx,
                        public IOleInPlaceObjectWindowless,
                        public IPersistStreamInit,
                        public IPersistStorage,
                        public IOleControl,
                        public IProvideClassInfo {
public:
    // clsid: the control's class (must outlive it); windowStyle: the style of its
    // own window when it is activated windowed.
    CComControlBase(const CLSID* clsid, DWORD windowStyle);
    virtual ~CComControlBase();

    // Drawing hooks. OnDrawAdvanced gets every draw and by default calls OnDraw,
    // which by default draws nothing.
    virtual HRESULT OnDrawAdvanced(ComDrawInfo& di);
    virtual HRESULT OnDraw(ComDrawInfo& di);
    // The control's look changed: by default invalidates its area when it is
    // in-place active, else tells the view advise sink.
    virtual HRESULT FireViewChange();
    // After BackColor was put; by default FireViewChange.
    virtual void OnBackColorChanged();
    // Messages of the control's own window (or, windowless, from its site);
    // true when handled, with the answer in result. mapId is 0.
    virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId);

    // Stock properties.
    HRESULT PutBackColor(OLE_COLOR color);
    HRESULT GetBackColor(OLE_COLOR* color);
    HRESULT GetHwnd(LONG* window);

    // Tells the view advise sink (if any) that the view changed.
    HRESULT SendOnViewChange(DWORD aspect, LONG index);
    // Invalidates the control's own window or its windowless area; true when it
    // is in-place active and something was invalidated.
    bool InvalidateOwnArea(BOOL erase);

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* site) override;
    STDMETHOD(GetClientSite)(IOleClientSite** site) override;
    STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHOD(Close)(DWORD saveOption) override;
    STDMETHOD(SetMoniker)(DWORD which, IMoniker* moniker) override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(InitFromData)(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHOD(GetClipboardData)(DWORD reserved, IDataObject** data) override;
    STDMETHOD(DoVerb)(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** verbs) override;
    STDMETHOD(Update)() override;
    STDMETHOD(IsUpToDate)() override;
    STDMETHOD(GetUserClassID)(CLSID* clsid) override;
    STDMETHOD(GetUserType)(DWORD form, LPOLESTR* type) override;
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override;
    STDMETHOD(GetExtent)(DWORD aspect, SIZEL* size) override;
    STDMETHOD(Advise)(IAdviseSink* sink, DWORD* connection) override;
    STDMETHOD(Unadvise)(DWORD connection) override;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** advise) override;
    STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* status) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE* palette) override;

    // IViewObject, IViewObject2, IViewObjectEx
    STDMETHOD(Draw)(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* ptd, HDC targetDev, HDC hdc,
                    LPCRECTL bounds, LPCRECTL wbounds, WINBOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR),
                    ULONG_PTR continueArg) override;
    STDMETHOD(GetColorSet)(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* ptd, HDC targetDev,
                           LOGPALETTE** colors) override;
    STDMETHOD(Freeze)(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    STDMETHOD(Unfreeze)(DWORD freeze) override;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* sink) override;
    STDMETHOD(GetAdvise)(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override;
    STDMETHOD(GetExtent)(DWORD aspect, LONG index, DVTARGETDEVICE* ptd, LPSIZEL size) override;
    STDMETHOD(GetRect)(DWORD aspect, LPRECTL rect) override;
    STDMETHOD(GetViewStatus)(DWORD* status) override;
    STDMETHOD(QueryHitPoint)(DWORD aspect, LPCRECT bounds, POINT point, LONG closeHint, DWORD* hit) override;
    STDMETHOD(QueryHitRect)(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG closeHint, DWORD* hit) override;
    STDMETHOD(GetNaturalExtent)(DWORD aspect, LONG index, DVTARGETDEVICE* ptd, HDC targetDev,
                                DVEXTENTINFO* info, LPSIZEL size) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override;
    STDMETHOD(SetObjectRects)(LPCRECT pos, LPCRECT clip) override;
    STDMETHOD(ReactivateAndUndo)() override;
    STDMETHOD(OnWindowMessage)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    STDMETHOD(GetDropTarget)(IDropTarget** target) override;

    // IPersist, IPersistStreamInit, IPersistStorage: nothing is persisted
    STDMETHOD(GetClassID)(CLSID* clsid) override;
    STDMETHOD(IsDirty)() override;
    STDMETHOD(Load)(LPSTREAM stream) override;
    STDMETHOD(Save)(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) override;
    STDMETHOD(InitNew)() override;
    STDMETHOD(InitNew)(IStorage* storage) override;
    STDMETHOD(Load)(IStorage* storage) override;
    STDMETHOD(Save)(IStorage* storage, BOOL sameAsLoad) override;
    STDMETHOD(SaveCompleted)(IStorage* storage) override;
    STDMETHOD(HandsOffStorage)() override;

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO* info) override;
    STDMETHOD(OnMnemonic)(MSG* msg) override;
    STDMETHOD(OnAmbientPropertyChange)(DISPID id) override;
    STDMETHOD(FreezeEvents)(BOOL freeze) override;

    // IProvideClassInfo
    STDMETHOD(GetClassInfo)(ITypeInfo** info) override;

protected:
    HRESULT InPlaceActivate(LONG verb, LPCRECT pos);
    static LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const CLSID* m_clsid;
    DWORD m_windowStyle;
    IOleClientSite* m_clientSite;
    IOleAdviseHolder* m_oleAdviseHolder;
    IAdviseSink* m_viewSink;
    DWORD m_viewAspects;
    DWORD m_viewAdvf;
    IOleInPlaceSite* m_inPlaceSite;                 // while in-place active
    IOleInPlaceSiteWindowless* m_windowlessSite;    // while active windowless
    SIZEL m_sizeExtent;                             // HIMETRIC
    RECT m_rcPos;                                   // in the container's window
    HWND m_hWnd;                                    // own window while active windowed
    bool m_inPlaceActive;
    OLE_COLOR m_clrBackColor;
};

#endif
