/*
 * kej_html_view.h - CKejHtmlView: the client's HTML view. It hosts the
 * WebBrowser through its own CDocHostSite and so decides the browser's host
 * flags, context menus, script message-box caption, the window's `external`
 * object and the URL-action policy; it writes HTML into the page, fills
 * named elements and submits the first form.
 *
 * Where the platform has no HTML engine the view is an empty area and a log
 * line says why; the document operations then do nothing. UI thread only.
 */
#ifndef VANTRI_UIKIT_KEJ_HTML_VIEW_H
#define VANTRI_UIKIT_KEJ_HTML_VIEW_H

#include <mshtml.h>

#include "classlib/classlib.h"
#include "classlib/html_view.h"

// Context-menu modes of a view.
enum KejContextMenuMode {
    KEJ_MENU_NONE = 0,      // no menu at all
    KEJ_MENU_BROWSER = 1,   // the browser's own menu
    KEJ_MENU_SELECTION = 2, // the browser's menu for selections and controls only
    KEJ_MENU_CUSTOM = 3     // the browser's menu for selections, OnCustomContextMenu for the rest
};

// Host flags every view starts with: themed controls, no 3-D border.
#define KEJ_HOST_FLAGS (DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_NO3DBORDER)
// Log code of the view's lines.

class CKejHtmlView : public CHtmlView {
    DECLARE_DYNAMIC(CKejHtmlView)
public:
    // Menu mode 1, caption "VTR HTMLVIEW", host flags KEJ_HOST_FLAGS, client
    // edge and self-delete on, scroll bars off, no document.
    CKejHtmlView();
    ~CKejHtmlView() override;

    // Replaces the dialog's control id with a visible child view of the same
    // place and id, client edge and self-delete off, then runs the initial
    // update. FALSE (nothing created) when the dialog has no such control or
    // the window cannot be made.
    BOOL CreateFromPlaceholder(CWnd* dialog, UINT controlId);
    // Sets the caption of script message boxes (copied).
    void SetMessageCaption(LPCWSTR caption) { m_messageCaption = caption != NULL ? caption : L""; }
    // Writes text (GBK) into the current document; nothing without one. TRUE.
    BOOL WriteHtml(const char* text);
    // Sets attribute to value on every element whose NAME is name (all GBK);
    // TRUE when at least one element changed, FALSE otherwise or without a document.
    BOOL SetElementAttribute(const char* name, const char* attribute, const char* value);
    // Submits the first form of the document; nothing without one. TRUE.
    BOOL SubmitForm();

    // Script message boxes (IDocHostShowUI::ShowMessage): S_OK with the box's
    // answer in result, or S_FALSE to let the browser show its own.
    virtual HRESULT OnShowMessage(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile,
                                  DWORD helpContext, LRESULT* result);
    // The menu of mode 3 outside selections; this class shows none (S_OK).
    virtual HRESULT OnCustomContextMenu(LPPOINT point, IUnknown* target, IDispatch* reserved);

    COleControlSite* CreateControlSite() override;
    HRESULT OnGetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT OnShowContextMenu(DWORD id, LPPOINT point, IUnknown* target, IDispatch* reserved) override;
    HRESULT OnGetExternal(IDispatch** dispatch) override;
    void OnDocumentComplete(LPCWSTR url) override;
    void OnBrowserUnavailable(HRESULT reason) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    int m_contextMenuMode = KEJ_MENU_BROWSER;
    CString m_messageCaption;
    DWORD m_hostFlags = KEJ_HOST_FLAGS;
    BOOL m_clientEdgeAndDelete = TRUE; // free-standing: sunken edge, deletes itself
    BOOL m_scrollBars = FALSE;
    IHTMLDocument2* m_pDocument = NULL; // of the last completed page, owned

protected:
    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The document the operations work on (AddRef'd), NULL when none; a
    // CHtmlTab asks the browser each time, the view keeps the last one.
    virtual IHTMLDocument2* OperationDocument();

private:
    // The view's own IDispatch, handed out as the page's `external`.
    class XExternal : public CNoNamesDispatch {
    public:
        STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
        STDMETHOD_(ULONG, AddRef)() override { return 2; }
        STDMETHOD_(ULONG, Release)() override { return 1; }
        STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* excep, UINT* argError) override;
    } m_xExternal;
};

#endif
