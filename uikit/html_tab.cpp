/*
 * html_tab.cpp - CHtmlTab: owner callback, drop refusal and new windows.
 */
#include "uikit/html_tab.h"

#include <shellapi.h>

#include <cstdlib>

#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "res/resource.h"
#include "uikit/skin_path.h"
#include "uikit/web_view.h"

IMPLEMENT_DYNAMIC(CHtmlTab, CKejHtmlView)

BEGIN_MESSAGE_MAP(CHtmlTab, CKejHtmlView)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

CHtmlTab::CHtmlTab() {}

void CHtmlTab::OnInitialUpdate()
{
    CKejHtmlView::OnInitialUpdate();
    m_contextMenuMode = KEJ_MENU_CUSTOM;
    SetMessageCaption(L"title");
}

void CHtmlTab::OnDocumentComplete(LPCWSTR url)
{
    (void)url;
    // With no argument registered, the view passes itself, so the owner can reach the view whose
    // page completed.
    if (m_pfnComplete != NULL)
        m_pfnComplete(m_pCompleteArg != NULL ? m_pCompleteArg : this);
}

DWORD CHtmlTab::OnDragEnter(IDataObject* data, DWORD keyState, CPoint point)
{
    (void)data;
    (void)keyState;
    (void)point;
    // Refusing on enter and again on every move leaves no drop effect for any data held over the
    // view.
    return DROPEFFECT_NONE;
}

DWORD CHtmlTab::OnDragOver(DWORD keyState, CPoint point)
{
    (void)keyState;
    (void)point;
    return DROPEFFECT_NONE;
}

IHTMLDocument2* CHtmlTab::OperationDocument()
{
    IHTMLDocument2* document = NULL;
    IDispatch* current = GetHtmlDocument();
    if (current == NULL)
        return NULL;
    // QueryInterface adds a reference to the returned document, and the caller must release it.
    // The dispatch pointer is released here either way, and a failure gives NULL.
    if (FAILED(current->QueryInterface(IID_IHTMLDocument2, (void**)&document)))
        document = NULL;
    current->Release();
    return document;
}

BOOL CHtmlTab::CreateOwnedBrowser(CWnd* parent, UINT id, const RECT& rect, HtmlTabCallback callback, void* argument)
{
    if (parent == NULL || parent->m_hWnd == NULL)
        return FALSE;
    ::CreateWindowExW(0, L"STATIC", L"ab", WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, parent->m_hWnd, (HMENU)(UINT_PTR)id, ::GetModuleHandleW(NULL), NULL);
    // The static window created just before carries id inside parent; it is the placeholder the
    // view is made from. The callback and argument are stored only after the view exists.
    if (!CreateFromPlaceholder(parent, id))
        return FALSE;
    m_pfnComplete = callback;
    m_pCompleteArg = argument;
    if (GetBrowser() != NULL)
        GetBrowser()->put_RegisterAsBrowser(VARIANT_TRUE);
    return TRUE;
}

void CHtmlTab::NavigateBlankPage()
{
    // SkinPath gives a heap string, which is freed with free after use. A NULL path navigates
    // nowhere.
    wchar_t* blank = SkinPath(L"MainSkin\\blank.html");
    if (blank != NULL)
        Navigate2(blank);
    free(blank);
}

// Whether a page-given address may be handed to the shell: web and mail
// addresses only, never a file, a program or another protocol handler.
static BOOL IsWebAddress(const char* url)
{
    static const char* const schemes[] = {"http://", "https://", "mailto:"};
    for (const char* scheme : schemes)
        if (_strnicmp(url, scheme, strlen(scheme)) == 0)
            return TRUE;
    return FALSE;
}

BOOL CHtmlTab::OpenInSystemBrowser(const char* url)
{
    if (url == NULL)
        return FALSE;
    if (!IsWebAddress(url)) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_HTML_TAB_BROWSER,
                 "not a web address, not opened: %.200s", url);
        return FALSE;
    }
    // The GBK address is converted to a wide string for the shell. ShellExecute reports success
    // with values above 32.
    INT_PTR result = (INT_PTR)::ShellExecuteW(NULL, L"open", CString::FromGbk(url), NULL, NULL, SW_SHOW);
    if (result <= 32) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_HTML_TAB_BROWSER, "fail to open browser(err:%d)",
                 (int)result);
        return FALSE;
    }
    return TRUE;
}

void CHtmlTab::OnNewWindow3(IDispatch** dispatch, BOOL& cancel, DWORD flags, LPCWSTR contextUrl, LPCWSTR url)
{
    (void)dispatch;
    (void)flags;
    (void)contextUrl;
    // The request is cancelled first, so the embedded browser opens no window of its own even when
    // this returns early.
    cancel = TRUE;
    if (url == NULL || url[0] == 0)
        return;
    // The wide URL becomes a heap GBK copy, which both targets take and which is freed at the end.
    char* address = CString(url).DupGbk();
    if (address == NULL)
        return;
    if (m_newWindowInWebView) {
        CWebView* webView = new CWebView;
        if (webView->Create(IDD_WEBVIEW, CWnd::GetDesktopWindow())) {
            webView->ShowWindow(SW_SHOW);
            webView->Navigate(address);
        } else {
            // Only a window that failed to create is deleted here.
            delete webView;
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_HTML_TAB_BROWSER, "browser window not created");
        }
    } else {
        OpenInSystemBrowser(address);
    }
    free(address);
}
