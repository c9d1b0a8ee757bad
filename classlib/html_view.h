/*
 * html_view.h - CHtmlView: a child window that hosts the WebBrowser control
 * through a COleControlSite, with the host-UI handlers a derived view
 * overrides and the browser events it reacts to.
 *
 * Create makes the view window and, when the platform has an HTML engine,
 * the browser inside it (filling the client area). Without an engine (the
 * HTML document class cannot be created) the view stays an empty area: no
 * browser is made, OnBrowserUnavailable says why, navigation does nothing and
 * no document-complete event ever comes. The engine is probed once per process.
 *
 * The site's host interfaces (a derived site's IDocHostUIHandler and
 * friends) call the On... handlers below; the base answers are the browser's
 * own behaviour. Browser events arrive as OnDocumentComplete and
 * OnNewWindow3. UI thread only.
 */
#ifndef VANTRI_CLASSLIB_HTML_VIEW_H
#define VANTRI_CLASSLIB_HTML_VIEW_H

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>

#include "classlib/ole_control_site.h"
#include "classlib/wnd.h"

// The print command of a view's owner.
#define ID_FILE_PRINT 0xE107

// The control id of the browser inside its view.
#define HTMLVIEW_BROWSER_ID 0xE900

// Answer of a view's drag hooks: let the browser's own drop target decide.
#define HTMLVIEW_DROP_BROWSER ((DWORD)-1)

class CHtmlView : public CWnd, public COleEventTarget {
    DECLARE_DYNAMIC(CHtmlView)
public:
    CHtmlView();
    // Tears the browser and its site down when the window did not.
    ~CHtmlView() override;

    // Creates the view window (through PreCreateWindow; className NULL uses
    // the view's own class) and the browser in it. FALSE when the window
    // cannot be made; a browser that cannot be made leaves an empty view
    // (TRUE) and OnBrowserUnavailable is called with the reason.
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                LPVOID param = NULL) override;
    // Adjusts the creation values; FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    // Called by owners once the view is placed; the base does nothing.
    virtual void OnInitialUpdate() {}

    // S_OK when the platform's HTML document class can be created, else the
    // failure code (probed once per process; UI thread).
    static HRESULT ProbeHtmlEngine();

    // The browser (not AddRef'd), NULL when there is none.
    IWebBrowser2* GetBrowser() const { return m_pBrowserApp; }
    // The site hosting the browser (owned by the view), NULL when there is none.
    COleControlSite* GetControlSite() const { return m_pSite; }
    // Shows url; S_OK, E_FAIL without a browser, or the browser's code.
    HRESULT Navigate2(LPCWSTR url);
    // The current document (AddRef'd; the caller releases it), NULL when none.
    IDispatch* GetHtmlDocument() const;
    // Prints the page with the browser's print command (nothing without a browser).
    void OnFilePrint();

    // Makes the site the browser is hosted by; the caller owns it.
    virtual COleControlSite* CreateControlSite();

    // Host-UI handlers (IDocHostUIHandler meanings). The base answers leave
    // every decision to the browser.
    virtual HRESULT OnShowContextMenu(DWORD id, LPPOINT point, IUnknown* target, IDispatch* reserved);
    virtual HRESULT OnGetHostInfo(DOCHOSTUIINFO* info);
    virtual HRESULT OnShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                             IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc);
    virtual HRESULT OnHideUI();
    virtual HRESULT OnUpdateUI();
    virtual HRESULT OnEnableModeless(BOOL enable);
    virtual HRESULT OnDocWindowActivate(BOOL activate);
    virtual HRESULT OnFrameWindowActivate(BOOL activate);
    virtual HRESULT OnResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow);
    virtual HRESULT OnTranslateAccelerator(LPMSG msg, const GUID* group, DWORD id);
    // key: set to NULL (no own settings key) by the base, which answers S_FALSE.
    virtual HRESULT OnGetOptionKeyPath(LPOLESTR* key, DWORD reserved);
    // target: the browser's own drop target; result: the one it should use.
    // The base wraps it so that OnDragEnter / OnDragOver can refuse drops.
    virtual HRESULT OnGetDropTarget(IDropTarget* target, IDropTarget** result);
    virtual HRESULT OnGetExternal(IDispatch** dispatch);
    virtual HRESULT OnTranslateUrl(DWORD translate, LPOLESTR url, LPOLESTR* translated);
    virtual HRESULT OnFilterDataObject(IDataObject* object, IDataObject** result);

    // Drag hooks of the wrapped drop target: a DROPEFFECT, or
    // HTMLVIEW_DROP_BROWSER (the base) to let the browser decide.
    virtual DWORD OnDragEnter(IDataObject* data, DWORD keyState, CPoint point);
    virtual DWORD OnDragOver(DWORD keyState, CPoint point);

    // Browser events.
    virtual void OnDocumentComplete(LPCWSTR url) { (void)url; }
    // cancel: set TRUE to stop the browser opening its own new window.
    virtual void OnNewWindow3(IDispatch** dispatch, BOOL& cancel, DWORD flags, LPCWSTR contextUrl, LPCWSTR url)
    {
        (void)dispatch; (void)cancel; (void)flags; (void)contextUrl; (void)url;
    }
    // The browser could not be made (reason: the failing code).
    virtual void OnBrowserUnavailable(HRESULT reason) { (void)reason; }

    void OnControlEvent(DISPID id, DISPPARAMS* params) override;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    // The view's activation on a click: focus moves into the browser.
    LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    // Releases the browser and destroys its site.
    void ReleaseBrowser();
    DECLARE_MESSAGE_MAP()

    IWebBrowser2* m_pBrowserApp = NULL; // owned
    COleControlSite* m_pSite = NULL;    // owned
    HWND m_hWndBrowser = NULL;          // the browser's own window (the browser's)

private:
    HRESULT CreateBrowser();
};

#endif
