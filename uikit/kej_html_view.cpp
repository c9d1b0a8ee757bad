/*
 * kej_html_view.cpp - CKejHtmlView: placement, host policy, script message
 * boxes and the document operations.
 */
#include "uikit/kej_html_view.h"

#include <new>

#include "classlib/com/system_library.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "uikit/doc_host_site.h"

IMPLEMENT_DYNAMIC(CKejHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CKejHtmlView, CHtmlView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
END_MESSAGE_MAP()

// The browser library holding its default message-box caption (string 2213).
static const wchar_t BROWSER_STRINGS_DLL[] = L"shdoclc.dll";
static const UINT BROWSER_CAPTION_STRING = 2213;

// Script message boxes show this caption instead of the browser's default one.
CKejHtmlView::CKejHtmlView() : m_messageCaption(L"VTR HTMLVIEW") {}

CKejHtmlView::~CKejHtmlView()
{
    // Drops the reference to the last completed page's document.
    if (m_pDocument != NULL)
        m_pDocument->Release();
}

BOOL CKejHtmlView::CreateFromPlaceholder(CWnd* dialog, UINT controlId)
{
    if (dialog == NULL || dialog->m_hWnd == NULL)
        return FALSE;
    HWND holder = ::GetDlgItem(dialog->m_hWnd, (int)controlId);
    if (holder == NULL)
        return FALSE;
    RECT r;
    ::GetWindowRect(holder, &r);
    // GetWindowRect gives screen coordinates; Create needs the dialog's client coordinates.
    dialog->ScreenToClient(&r);
    ::DestroyWindow(holder);
    // A view in a dialog belongs to the dialog's member: never deleted by its window.
    m_clientEdgeAndDelete = FALSE;
    // The view takes the placeholder's id, so id lookups in the dialog now find the view.
    if (!Create(NULL, NULL, WS_CHILD | WS_VISIBLE, r, dialog, controlId))
        return FALSE;
    // SWP_FRAMECHANGED makes Windows recompute the frame after the edge is cleared.
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    OnInitialUpdate();
    return TRUE;
}

BOOL CKejHtmlView::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CHtmlView::PreCreateWindow(cs))
        return FALSE;
    // WS_CLIPSIBLINGS keeps the view from painting over overlapping siblings.
    cs.style |= WS_CLIPSIBLINGS;
    if (m_clientEdgeAndDelete)
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

void CKejHtmlView::PostNcDestroy()
{
    // Only free-standing views delete themselves; placeholder views are members of their dialog.
    if (m_clientEdgeAndDelete)
        delete this;
}

COleControlSite* CKejHtmlView::CreateControlSite()
{
    // The site routes the browser's host calls to this view's On... methods; nothrow yields NULL
    // rather than an exception when allocation fails.
    return new (std::nothrow) CDocHostSite(this);
}

void CKejHtmlView::OnBrowserUnavailable(HRESULT reason)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_HTML_VIEW_UNAVAILABLE,
             "html view: no HTML engine (error 0x%08lX), the page area stays empty", (unsigned long)reason);
}

// --- host policy -----------------------------------------------------------

HRESULT CKejHtmlView::OnGetHostInfo(DOCHOSTUIINFO* info)
{
    if (info == NULL)
        return E_INVALIDARG;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    // Starts from m_hostFlags; without scroll bars the no-border and no-scroll flags are added,
    // and with KEJ_HOST_FLAGS only SCROLL_NO is new.
    info->dwFlags = m_hostFlags;
    if (!m_scrollBars)
        info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CKejHtmlView::OnShowContextMenu(DWORD id, LPPOINT point, IUnknown* target, IDispatch* reserved)
{
    // S_OK tells the browser the menu was handled, so none appears; S_FALSE lets it show its own.
    switch (m_contextMenuMode) {
    case KEJ_MENU_NONE:
        return S_OK;
    case KEJ_MENU_BROWSER:
        return S_FALSE;
    case KEJ_MENU_SELECTION:
        return id == CONTEXT_MENU_TEXTSELECT || id == CONTEXT_MENU_CONTROL ? S_FALSE : S_OK;
    case KEJ_MENU_CUSTOM:
        // In custom mode a text selection still gets the browser's menu.
        if (id == CONTEXT_MENU_TEXTSELECT)
            return S_FALSE;
        return OnCustomContextMenu(point, target, reserved);
    default:
        // Unknown modes act like KEJ_MENU_BROWSER.
        return S_FALSE;
    }
}

HRESULT CKejHtmlView::OnCustomContextMenu(LPPOINT point, IUnknown* target, IDispatch* reserved)
{
    (void)point;
    (void)target;
    (void)reserved;
    // The default custom menu shows nothing, so in mode 3 only selections get a menu.
    return S_OK;
}

HRESULT CKejHtmlView::OnShowMessage(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile,
                                    DWORD helpContext, LRESULT* result)
{
    (void)window;
    (void)helpFile;
    (void)helpContext;
    // Only from the system folder: a copy beside the program or in the
    // working folder is never loaded.
    HMODULE strings = SystemLibraryLoad(BROWSER_STRINGS_DLL, LOAD_LIBRARY_AS_DATAFILE);
    // Without the library, S_FALSE lets the browser show its own box.
    if (strings == NULL)
        return S_FALSE;
    wchar_t browserCaption[256] = L"";
    ::LoadStringW(strings, BROWSER_CAPTION_STRING, browserCaption, 256);
    LPCWSTR shown = caption;
    // Only the browser's default caption is swapped; a caption the script chose is kept.
    if (caption != NULL && wcscmp(caption, browserCaption) == 0)
        shown = m_messageCaption;
    // The box is modal and owned by the view; its answer goes back through result.
    int answer = ::MessageBoxW(m_hWnd, text, shown, type);
    if (result != NULL)
        *result = answer;
    ::FreeLibrary(strings);
    return S_OK;
}

HRESULT CKejHtmlView::OnGetExternal(IDispatch** dispatch)
{
    if (dispatch == NULL)
        return E_INVALIDARG;
    *dispatch = &m_xExternal;
    // XExternal lives inside the view and its counts are fixed, so references never control its
    // lifetime; the page's external is usable only while the view exists.
    m_xExternal.AddRef();
    return S_OK;
}

void CKejHtmlView::OnDocumentComplete(LPCWSTR url)
{
    CHtmlView::OnDocumentComplete(url);
    // The previous document is dropped first, so m_pDocument always belongs to the last completed
    // page or is NULL.
    if (m_pDocument != NULL) {
        m_pDocument->Release();
        m_pDocument = NULL;
    }
    IDispatch* document = GetHtmlDocument();
    if (document == NULL || FAILED(document->QueryInterface(IID_IHTMLDocument2, (void**)&m_pDocument))) {
        m_pDocument = NULL;
        ::MessageBoxW(m_hWnd, L"Failed to get HTML document COM object", NULL, MB_OK);
    }
    // Releases GetHtmlDocument's reference; m_pDocument holds its own from QueryInterface.
    if (document != NULL)
        document->Release();
}

// --- window ----------------------------------------------------------------

void CKejHtmlView::OnSize(UINT type, int cx, int cy)
{
    CHtmlView::OnSize(type, cx, cy);
    // Without a browser window, as when no HTML engine exists, there is nothing to place.
    if (m_hWndBrowser == NULL)
        return;
    // The browser's own edge goes just outside the view.
    RECT r = {0, 0, cx, cy};
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, WS_EX_CLIENTEDGE);
    ::SetWindowPos(m_hWndBrowser, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKejHtmlView::OnDestroy()
{
    if (m_clientEdgeAndDelete) {
        CHtmlView::OnDestroy();
        return;
    }
    // Placeholder views skip the base handler: they release the browser object themselves and then
    // take default processing.
    if (m_pBrowserApp != NULL) {
        m_pBrowserApp->Release();
        m_pBrowserApp = NULL;
    }
    Default();
}

LRESULT CKejHtmlView::OnMouseActivate(WPARAM wParam, LPARAM lParam)
{
    if (m_clientEdgeAndDelete)
        return CHtmlView::OnMouseActivate(wParam, lParam);
    return Default();
}

// --- document operations ---------------------------------------------------

IHTMLDocument2* CKejHtmlView::OperationDocument()
{
    // Each caller gets its own reference and must Release it.
    if (m_pDocument != NULL)
        m_pDocument->AddRef();
    return m_pDocument;
}

BOOL CKejHtmlView::WriteHtml(const char* text)
{
    IHTMLDocument2* document = OperationDocument();
    SAFEARRAY* lines = NULL;
    VARIANT* line = NULL;
    // With no document nothing is written, yet TRUE is still returned.
    if (document == NULL)
        return TRUE;
    // write takes a SAFEARRAY of VARIANTs; here a one-element vector holds the text as a BSTR.
    lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (lines == NULL || FAILED(SafeArrayAccessData(lines, (void**)&line)))
        goto cleanup;
    V_VT(line) = VT_BSTR;
    V_BSTR(line) = SysAllocString(CString::FromGbk(text));
    SafeArrayUnaccessData(lines);
    document->write(lines);

cleanup:
    // Destroying the array clears its VARIANT, which frees the BSTR as well.
    if (lines != NULL)
        SafeArrayDestroy(lines);
    document->Release();
    return TRUE;
}

// Calls visit on every element of the document's `all` collection in index
// order until it answers FALSE.
template <class Visit>
static void ForEachElement(IHTMLDocument2* document, Visit visit)
{
    IHTMLElementCollection* all = NULL;
    long count = 0;
    if (FAILED(document->get_all(&all)) || all == NULL)
        return;
    // If get_length fails, count stays 0 and no element is visited.
    all->get_length(&count);
    for (long i = 0; i < count; i++) {
        VARIANT index;
        VariantInit(&index);
        V_VT(&index) = VT_I4;
        V_I4(&index) = i;
        IDispatch* item = NULL;
        // Items that cannot be fetched are skipped, not treated as the end.
        if (FAILED(all->item(index, index, &item)) || item == NULL)
            continue;
        BOOL more = visit(item);
        item->Release();
        // The item is released before stopping, so breaking out leaks nothing.
        if (!more)
            break;
    }
    all->Release();
}

BOOL CKejHtmlView::SetElementAttribute(const char* name, const char* attribute, const char* value)
{
    IHTMLDocument2* document = OperationDocument();
    // A missing document, name or attribute yields FALSE with nothing changed.
    if (document == NULL || name == NULL || attribute == NULL)
        goto done;
    {
        CString wideName = CString::FromGbk(name);
        BSTR wideAttribute = SysAllocString(CString::FromGbk(attribute));
        BSTR nameAttribute = SysAllocString(L"NAME");
        VARIANT newValue;
        VariantInit(&newValue);
        V_VT(&newValue) = VT_BSTR;
        V_BSTR(&newValue) = SysAllocString(CString::FromGbk(value));
        BOOL changed = FALSE;
        // The visitor always answers TRUE, so every element is checked and each one whose NAME
        // matches gets the value.
        ForEachElement(document, [&](IDispatch* item) {
            IHTMLElement* element = NULL;
            if (FAILED(item->QueryInterface(IID_IHTMLElement, (void**)&element)))
                return TRUE;
            VARIANT current;
            VariantInit(&current);
            // Only a non-null string NAME can match; elements without one are passed over.
            if (SUCCEEDED(element->getAttribute(nameAttribute, 0, &current)) && V_VT(&current) == VT_BSTR &&
                V_BSTR(&current) != NULL && wideName == V_BSTR(&current) &&
                SUCCEEDED(element->setAttribute(wideAttribute, newValue, 0)))
                changed = TRUE;
            VariantClear(&current);
            element->Release();
            return TRUE;
        });
        VariantClear(&newValue);
        SysFreeString(nameAttribute);
        SysFreeString(wideAttribute);
        document->Release();
        return changed;
    }

done:
    if (document != NULL)
        document->Release();
    return FALSE;
}

BOOL CKejHtmlView::SubmitForm()
{
    IHTMLDocument2* document = OperationDocument();
    if (document == NULL)
        return TRUE;
    // Submits the first element that is a form; answering FALSE ends the walk there.
    ForEachElement(document, [](IDispatch* item) {
        IHTMLFormElement* form = NULL;
        if (FAILED(item->QueryInterface(IID_IHTMLFormElement, (void**)&form)))
            return TRUE;
        form->submit();
        form->Release();
        return FALSE;
    });
    document->Release();
    // TRUE whether or not a form was found.
    return TRUE;
}

// --- the view's own IDispatch ----------------------------------------------

STDMETHODIMP CKejHtmlView::XExternal::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    // Only IUnknown and IDispatch are answered; every other interface gets E_NOINTERFACE.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch))
        return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    return S_OK;
}

STDMETHODIMP CKejHtmlView::XExternal::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* excep, UINT* argError)
{
    (void)id; (void)riid; (void)lcid; (void)flags; (void)params; (void)result; (void)excep; (void)argError;
    // Every call fails with DISP_E_MEMBERNOTFOUND, so a script calling any member of external gets
    // an error.
    return DISP_E_MEMBERNOTFOUND;
}
