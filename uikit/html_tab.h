/*
 * html_tab.h - CHtmlTab: the HTML view the client's windows place (main
 * window tabs and bulletin pane, bulletin viewer, HTML notifier, browser
 * dialog). It tells its owner when a page is complete, refuses drops, and
 * opens the windows a page asks for either in a new browser dialog
 * (CWebView) or in the system's browser.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_HTML_TAB_H
#define VANTRI_UIKIT_HTML_TAB_H

#include "foundation/log_codes.h"
#include "uikit/kej_html_view.h"

// The owner's document-complete callback: its argument, or the view itself.
typedef void (*HtmlTabCallback)(void* argument);

// Log code of a failed browser start from a tab.

class CHtmlTab : public CKejHtmlView {
    DECLARE_DYNAMIC(CHtmlTab)
public:
    // No callback, owner flag off, new windows in a CWebView.
    CHtmlTab();

    // Menu mode 3 and script boxes captioned "title".
    void OnInitialUpdate() override;
    // Calls the owner's callback (its argument, or this view when none).
    void OnDocumentComplete(LPCWSTR url) override;
    // Every drop is refused.
    DWORD OnDragEnter(IDataObject* data, DWORD keyState, CPoint point) override;
    DWORD OnDragOver(DWORD keyState, CPoint point) override;
    // A page asks for a new window: always cancelled; the URL opens in a new
    // CWebView (switch on) or in the system's browser (switch off, web
    // addresses only). A missing URL opens nothing.
    void OnNewWindow3(IDispatch** dispatch, BOOL& cancel, DWORD flags, LPCWSTR contextUrl, LPCWSTR url) override;

    // Places the view in parent over rect with control id id (made from a
    // placeholder static "ab", see CreateFromPlaceholder), sets the owner's
    // callback and argument, and registers the browser as a named browser
    // window that pages can address. FALSE when the view could not be made.
    BOOL CreateOwnedBrowser(CWnd* parent, UINT id, const RECT& rect, HtmlTabCallback callback, void* argument);
    // Loads the skin's blank page ("MainSkin\\blank.html"), the page owners
    // write their HTML texts into.
    void NavigateBlankPage();

    // Opens a GBK address in the system's browser; only http, https and
    // mailto addresses are handed on. A refusal or a failed start is logged
    // (code LOG_CODE_HTML_TAB_BROWSER). TRUE when the browser was started.
    static BOOL OpenInSystemBrowser(const char* url);

    HtmlTabCallback m_pfnComplete = NULL; // set directly by owners
    void* m_pCompleteArg = NULL;
    BOOL m_ownerFlag = FALSE;             // for the owner's use
    BOOL m_newWindowInWebView = TRUE;     // off: new windows go to the system's browser

protected:
    IHTMLDocument2* OperationDocument() override;
    DECLARE_MESSAGE_MAP()
};

#endif
