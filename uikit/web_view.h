/*
 * web_view.h - CWebView: the client's small skinned browser window
 * ("浏览器"), modeless on the desktop. It shows one address or one HTML
 * text (written into the skin's blank page once that page is complete) and
 * deletes itself when closed. Pages that open new windows in a tab get one
 * of these each. UI thread only.
 */
#ifndef VANTRI_UIKIT_WEB_VIEW_H
#define VANTRI_UIKIT_WEB_VIEW_H

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/html_tab.h"
#include "uikit/skin_dlg.h"

// The placeholder the view replaces.
#define WEBVIEW_PLACEHOLDER_ID 29010
// Size of the window when it opens.
#define WEBVIEW_WIDTH 597
#define WEBVIEW_HEIGHT 399

class CWebView : public CDialog {
public:
    enum { IDD = IDD_WEBVIEW };
    CWebView();
    ~CWebView() override;

    // Title for the window caption (copied); empty shows "浏览器".
    void SetTitle(LPCWSTR title) { m_title = title != NULL ? title : L""; }
    // Keeps a copy of url (GBK), drops any pending text and shows the
    // address; NULL only clears the stored address.
    void Navigate(const char* url);
    // Keeps a copy of text (GBK) and loads the skin's blank page; the text is
    // written into it when it completes.
    void SetHtml(const char* text);

    BOOL OnInitDialog() override;
    // Escape closes the window like its close button; Enter does nothing.
    void OnCancel() override;
    void OnOK() override {}

    CSkinDlg m_skin;
    CHtmlTab m_view;
    CString m_title;
    char* m_url = NULL;       // owned
    char* m_html = NULL;      // owned
    BOOL m_writePending = FALSE;

protected:
    // The skin's close (32908): give the main role back, destroy, delete.
    LRESULT OnSkinClose(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // The view's document-complete step: writes the pending text.
    static void WritePendingText(void* webView);
    void Close();
};

#endif
