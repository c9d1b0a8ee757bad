/*
 * html_view.cpp - CHtmlView: the view window, the browser's creation through
 * the view's control site, the event dispatch and the base host answers.
 */
#include "classlib/html_view.h"

#include <exdispid.h>
#include <mshtml.h>
#include <new>

// CHtmlView is a child window that hosts a WebBrowser control through a COleControlSite of its own
// making. Create builds the window, then CreateBrowser probes the HTML engine, creates the control
// over the client area, takes its IWebBrowser2 and connects DWebBrowserEvents2 back to the view.
// m_pBrowserApp, m_pSite and m_hWndBrowser are set together there and cleared together by
// ReleaseBrowser, on WM_DESTROY and again in the destructor. Browser events arrive in
// OnControlEvent, which unpacks their arguments for the virtual hooks. The host answers give the
// browser its defaults, apart from a drop target that lets the view's drag hooks act first.
IMPLEMENT_DYNAMIC(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
END_MESSAGE_MAP()

namespace {

// The drop target a view hands the browser: the view's drag hooks first, the
// browser's own target for whatever the view leaves to it. It finds the view
// through its window, so a view destroyed first leaves everything to the browser.
class CHtmlViewDropTarget final : public IDropTarget {
public:
    // Holds its own reference on the browser's target, released in the destructor; m_refs starts
    // at 1, which belongs to whoever receives the new object.
    CHtmlViewDropTarget(HWND view, IDropTarget* browser) : m_view(view), m_browser(browser)
    {
        if (m_browser != NULL)
            m_browser->AddRef();
    }
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropTarget))
            return E_NOINTERFACE;
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_refs); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The object deletes itself when the count reaches zero and returns the count after the
        // decrement.
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete this;
        return (ULONG)left;
    }
    STDMETHOD(DragEnter)(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override
    {
        CHtmlView* view = View();
        DWORD answer = view != NULL ? view->OnDragEnter(data, keyState, ToClient(pt)) : HTMLVIEW_DROP_BROWSER;
        // Any answer other than HTMLVIEW_DROP_BROWSER, accepting or not, keeps the browser out of
        // this whole drag: DragLeave is then not forwarded and Drop answers DROPEFFECT_NONE.
        m_refused = answer != HTMLVIEW_DROP_BROWSER;
        if (m_refused)
            return Answer(effect, answer);
        return m_browser != NULL ? m_browser->DragEnter(data, keyState, pt, effect) : Answer(effect, DROPEFFECT_NONE);
    }
    STDMETHOD(DragOver)(DWORD keyState, POINTL pt, DWORD* effect) override
    {
        CHtmlView* view = View();
        DWORD answer = view != NULL ? view->OnDragOver(keyState, ToClient(pt)) : HTMLVIEW_DROP_BROWSER;
        // The view's answer wins on every move; when the view took DragEnter, the browser never
        // saw the drag, so leaving it to the browser here yields DROPEFFECT_NONE.
        if (answer != HTMLVIEW_DROP_BROWSER || m_refused)
            return Answer(effect, answer != HTMLVIEW_DROP_BROWSER ? answer : DROPEFFECT_NONE);
        return m_browser != NULL ? m_browser->DragOver(keyState, pt, effect) : Answer(effect, DROPEFFECT_NONE);
    }
    STDMETHOD(DragLeave)() override
    {
        if (m_refused || m_browser == NULL)
            return S_OK;
        return m_browser->DragLeave();
    }
    STDMETHOD(Drop)(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override
    {
        if (m_refused || m_browser == NULL)
            return Answer(effect, DROPEFFECT_NONE);
        return m_browser->Drop(data, keyState, pt, effect);
    }

private:
    virtual ~CHtmlViewDropTarget()
    {
        if (m_browser != NULL)
            m_browser->Release();
    }
    CHtmlView* View() const
    {
        // Only the permanent CWnd of a live window counts, and only if it is a CHtmlView;
        // otherwise every call falls through to the browser.
        CWnd* wnd = ::IsWindow(m_view) ? CWnd::FromHandlePermanent(m_view) : NULL;
        return wnd != NULL && wnd->IsKindOf(RUNTIME_CLASS(CHtmlView)) ? static_cast<CHtmlView*>(wnd) : NULL;
    }
    // OLE passes screen coordinates; the view's hooks get coordinates in the view's client area.
    CPoint ToClient(POINTL pt) const
    {
        POINT p = {pt.x, pt.y};
        ::ScreenToClient(m_view, &p);
        return CPoint(p.x, p.y);
    }
    static HRESULT Answer(DWORD* effect, DWORD value)
    {
        // Reports E_INVALIDARG when the caller gave no effect to write.
        if (effect == NULL)
            return E_INVALIDARG;
        *effect = value;
        return S_OK;
    }
    LONG m_refs = 1;
    HWND m_view;
    IDropTarget* m_browser;
    BOOL m_refused = FALSE;
};

// The text a string argument of an event carries (directly or by reference);
// NULL when it is not a string.
LPCWSTR ArgText(const VARIANT& v)
{
    // The returned pointer is borrowed from the variant and lives only as long as it does.
    if (V_VT(&v) == VT_BSTR)
        return V_BSTR(&v);
    if (V_VT(&v) == (VT_BYREF | VT_BSTR) && V_BSTRREF(&v) != NULL)
        return *V_BSTRREF(&v);
    if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v) != NULL)
        return ArgText(*V_VARIANTREF(&v));
    return NULL;
}

DWORD ArgNumber(const VARIANT& v)
{
    VARIANT n;
    VariantInit(&n);
    // Any value convertible to a 32-bit unsigned number is accepted; failure gives 0, as does a
    // real 0. n needs no VariantClear, since a VT_UI4 holds nothing to free.
    if (FAILED(VariantChangeType(&n, const_cast<VARIANT*>(&v), 0, VT_UI4)))
        return 0;
    return V_UI4(&n);
}

} // namespace

CHtmlView::CHtmlView() {}

CHtmlView::~CHtmlView()
{
    ReleaseBrowser();
}

HRESULT CHtmlView::ProbeHtmlEngine()
{
    // Process-wide cache; E_PENDING means not yet known, so a cached failure is returned without
    // trying again.
    static HRESULT s_probe = E_PENDING;
    if (s_probe != E_PENDING)
        return s_probe;
    IUnknown* document = NULL;
    // The document object is made only to see whether it can be made, then released at once.
    HRESULT hr = CoCreateInstance(CLSID_HTMLDocument, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&document);
    if (document != NULL)
        document->Release();
    // An uninitialised apartment says nothing about the platform: ask again later.
    if (hr != CO_E_NOTINITIALIZED)
        s_probe = SUCCEEDED(hr) ? S_OK : hr;
    // Any success code, S_FALSE included, becomes S_OK.
    return SUCCEEDED(hr) ? S_OK : hr;
}

BOOL CHtmlView::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Only when the caller named no class: a double-click class with the arrow cursor and the
    // window-colour brush (COLOR_WINDOW + 1, the Win32 convention).
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CHtmlView::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       LPVOID param)
{
    CREATESTRUCTW cs = {};
    cs.lpszClass = className;
    cs.lpszName = windowName;
    // WS_CHILD is always added, whatever style is passed.
    cs.style = style | WS_CHILD;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = parent != NULL ? parent->m_hWnd : NULL;
    cs.hMenu = (HMENU)(UINT_PTR)id;
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;
    if (!CWnd::CreateEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent,
                        cs.hMenu, cs.lpCreateParams))
        return FALSE;
    // The browser needs the view's window, so it comes after CreateEx; its failure goes to
    // OnBrowserUnavailable while Create still returns TRUE.
    HRESULT hr = CreateBrowser();
    if (FAILED(hr))
        OnBrowserUnavailable(hr);
    return TRUE;
}

HRESULT CHtmlView::CreateBrowser()
{
    HRESULT hr = ProbeHtmlEngine();
    RECT client;
    if (FAILED(hr))
        return hr;
    // Virtual, so a derived view can supply its own site; NULL is taken as out of memory.
    m_pSite = CreateControlSite();
    if (m_pSite == NULL)
        return E_OUTOFMEMORY;
    GetClientRect(&client);
    hr = m_pSite->CreateControl(CLSID_WebBrowser, client, HTMLVIEW_BROWSER_ID);
    if (FAILED(hr))
        goto cleanup;
    hr = m_pSite->GetControlUnknown()->QueryInterface(IID_IWebBrowser2, (void**)&m_pBrowserApp);
    if (FAILED(hr))
        goto cleanup;
    m_hWndBrowser = m_pSite->GetControlWindow();
    // A failed event connection also tears the browser down at cleanup.
    hr = m_pSite->ConnectEvents(DIID_DWebBrowserEvents2, this);

cleanup:
    if (FAILED(hr))
        ReleaseBrowser();
    return hr;
}

void CHtmlView::ReleaseBrowser()
{
    // The browser interface is released before the control is destroyed; each member is cleared,
    // so the destructor's call after OnDestroy's does nothing.
    if (m_pBrowserApp != NULL) {
        m_pBrowserApp->Release();
        m_pBrowserApp = NULL;
    }
    if (m_pSite != NULL) {
        m_pSite->DestroyControl();
        delete m_pSite;
        m_pSite = NULL;
    }
    m_hWndBrowser = NULL;
}

COleControlSite* CHtmlView::CreateControlSite()
{
    // nothrow: an allocation failure yields NULL instead of throwing.
    return new (std::nothrow) COleControlSite(this);
}

HRESULT CHtmlView::Navigate2(LPCWSTR url)
{
    if (m_pBrowserApp == NULL || url == NULL)
        return E_FAIL;
    VARIANT target;
    VariantInit(&target);
    V_VT(&target) = VT_BSTR;
    // The URL is copied into a BSTR that VariantClear frees after the call; the other four
    // arguments go as VT_EMPTY.
    V_BSTR(&target) = SysAllocString(url);
    if (V_BSTR(&target) == NULL)
        return E_OUTOFMEMORY;
    VARIANT empty;
    VariantInit(&empty);
    HRESULT hr = m_pBrowserApp->Navigate2(&target, &empty, &empty, &empty, &empty);
    VariantClear(&target);
    return hr;
}

IDispatch* CHtmlView::GetHtmlDocument() const
{
    IDispatch* document = NULL;
    // The returned IDispatch carries a reference the caller must release; NULL without a browser
    // or on failure.
    if (m_pBrowserApp == NULL || FAILED(m_pBrowserApp->get_Document(&document)))
        return NULL;
    return document;
}

void CHtmlView::OnFilePrint()
{
    if (m_pBrowserApp != NULL)
        m_pBrowserApp->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, NULL, NULL);
}

void CHtmlView::OnControlEvent(DISPID id, DISPPARAMS* params)
{
    if (params == NULL)
        return;
    // rgvarg holds arguments last to first, so for DocumentComplete(pDisp, URL) the URL is
    // rgvarg[0], and for NewWindow3 rgvarg[4] is ppDisp and rgvarg[0] the URL.
    switch (id) {
    case DISPID_DOCUMENTCOMPLETE:
        if (params->cArgs == 2)
            OnDocumentComplete(ArgText(params->rgvarg[0]));
        break;
    case DISPID_NEWWINDOW3: {
        if (params->cArgs != 5)
            break;
        VARIANT* args = params->rgvarg;
        // A missing or mistyped argument becomes NULL rather than being read as the wrong type.
        IDispatch** dispatch = V_VT(&args[4]) == (VT_BYREF | VT_DISPATCH) ? V_DISPATCHREF(&args[4]) : NULL;
        VARIANT_BOOL* cancelArg = V_VT(&args[3]) == (VT_BYREF | VT_BOOL) ? V_BOOLREF(&args[3]) : NULL;
        BOOL cancel = cancelArg != NULL && *cancelArg != VARIANT_FALSE;
        OnNewWindow3(dispatch, cancel, ArgNumber(args[2]), ArgText(args[1]), ArgText(args[0]));
        // Whatever cancel holds after the hook is written back for the browser to read.
        if (cancelArg != NULL)
            *cancelArg = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    default:
        break;
    }
}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    Default();
    // A minimized view keeps the browser at its last size; otherwise the browser fills the new
    // client area.
    if (type != SIZE_MINIMIZED && m_pSite != NULL) {
        RECT r = {0, 0, cx, cy};
        m_pSite->MoveSite(r);
    }
}

void CHtmlView::OnDestroy()
{
    // The browser is released before default handling, while the view's window still exists.
    ReleaseBrowser();
    Default();
}

void CHtmlView::OnPaint()
{
    // The browser covers the view; without one the area stays the class's brush.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CHtmlView::OnEraseBkgnd(CDC* dc)
{
    // Erasing is skipped while the browser covers the area; without one it is filled with the
    // window colour.
    if (m_hWndBrowser != NULL)
        return TRUE;
    RECT r;
    GetClientRect(&r);
    ::FillRect(dc->m_hDC, &r, ::GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

LRESULT CHtmlView::OnMouseActivate(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    LRESULT result = Default();
    // After activation by a click, focus moves into the browser unless it is already on the
    // browser window or one of its children.
    if ((result == MA_ACTIVATE || result == MA_ACTIVATEANDEAT) && m_hWndBrowser != NULL) {
        HWND focus = ::GetFocus();
        if (focus == NULL || (focus != m_hWndBrowser && !::IsChild(m_hWndBrowser, focus)))
            ::SetFocus(m_hWndBrowser);
    }
    return result;
}

// --- base host answers -----------------------------------------------------

HRESULT CHtmlView::OnShowContextMenu(DWORD id, LPPOINT point, IUnknown* target, IDispatch* reserved)
{
    (void)id; (void)point; (void)target; (void)reserved;
    // S_FALSE lets the browser show its own context menu.
    return S_FALSE;
}

HRESULT CHtmlView::OnGetHostInfo(DOCHOSTUIINFO* info)
{
    (void)info;
    // E_NOTIMPL leaves the browser's host settings at their defaults.
    return E_NOTIMPL;
}

HRESULT CHtmlView::OnShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                            IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc)
{
    (void)id; (void)active; (void)command; (void)frame; (void)doc;
    // S_FALSE: the host shows no UI of its own, so the browser shows its own.
    return S_FALSE;
}

HRESULT CHtmlView::OnHideUI() { return S_OK; }
HRESULT CHtmlView::OnUpdateUI() { return S_OK; }
HRESULT CHtmlView::OnEnableModeless(BOOL enable) { (void)enable; return E_NOTIMPL; }
HRESULT CHtmlView::OnDocWindowActivate(BOOL activate) { (void)activate; return E_NOTIMPL; }
HRESULT CHtmlView::OnFrameWindowActivate(BOOL activate) { (void)activate; return E_NOTIMPL; }

HRESULT CHtmlView::OnResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow)
{
    (void)border; (void)window; (void)frameWindow;
    return E_NOTIMPL;
}

HRESULT CHtmlView::OnTranslateAccelerator(LPMSG msg, const GUID* group, DWORD id)
{
    (void)msg; (void)group; (void)id;
    // S_FALSE: the key is not translated here and goes on to the browser.
    return S_FALSE;
}

HRESULT CHtmlView::OnGetOptionKeyPath(LPOLESTR* key, DWORD reserved)
{
    (void)reserved;
    if (key == NULL)
        return E_INVALIDARG;
    *key = NULL;
    return S_FALSE;
}

HRESULT CHtmlView::OnGetDropTarget(IDropTarget* target, IDropTarget** result)
{
    if (result == NULL)
        return E_INVALIDARG;
    *result = new (std::nothrow) CHtmlViewDropTarget(m_hWnd, target);
    return *result != NULL ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHtmlView::OnGetExternal(IDispatch** dispatch)
{
    // No external object is offered to scripts in the page.
    if (dispatch != NULL)
        *dispatch = NULL;
    return E_NOTIMPL;
}

HRESULT CHtmlView::OnTranslateUrl(DWORD translate, LPOLESTR url, LPOLESTR* translated)
{
    (void)translate; (void)url;
    if (translated != NULL)
        *translated = NULL;
    // S_FALSE with NULL: the URL is used unchanged.
    return S_FALSE;
}

HRESULT CHtmlView::OnFilterDataObject(IDataObject* object, IDataObject** result)
{
    (void)object;
    if (result != NULL)
        *result = NULL;
    // S_FALSE with NULL: the browser keeps its own data object.
    return S_FALSE;
}

DWORD CHtmlView::OnDragEnter(IDataObject* data, DWORD keyState, CPoint point)
{
    (void)data; (void)keyState; (void)point;
    // The default hooks leave every drag to the browser.
    return HTMLVIEW_DROP_BROWSER;
}

DWORD CHtmlView::OnDragOver(DWORD keyState, CPoint point)
{
    (void)keyState; (void)point;
    return HTMLVIEW_DROP_BROWSER;
}
