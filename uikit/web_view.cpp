/*
 * web_view.cpp - CWebView: the skinned browser window.
 */
#include "uikit/web_view.h"

#include <cstdlib>
#include <cstring>

#include "uikit/dialog_icon.h"
#include "uikit/skin_app_state.h"

// Only the skin's close element is mapped here; Escape reaches OnCancel, and both go through
// Close.
BEGIN_MESSAGE_MAP(CWebView, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnSkinClose)
END_MESSAGE_MAP()

static const wchar_t WEBVIEW_DEFAULT_TITLE[] = L"浏览器";

CWebView::CWebView() : CDialog(IDD_WEBVIEW) {}

CWebView::~CWebView()
{
    free(m_url);
    free(m_html);
}

BOOL CWebView::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Sets the opening size and keeps the position.
    SetWindowPos((HWND)NULL, 0, 0, WEBVIEW_WIDTH, WEBVIEW_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetDialogIcon(this, IDI_VANTRI);
    SetWindowText(m_title.IsEmpty() ? WEBVIEW_DEFAULT_TITLE : (LPCWSTR)m_title);

    m_skin.Attach(this, FALSE, TRUE, TRUE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.AddArea(1, 5, -1, 35, 100, 0);
    m_skin.AddArea(1, -22, -1, -1, 15, 15);
    m_skin.AddLine(1, 1, -22, -1, -21, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -21, -1, -20, 96, TRUE, FALSE, FALSE);
    m_skin.SetTitle(WEBVIEW_DEFAULT_TITLE);

    RECT client;
    GetClientRect(&client);
    // The browser sits between the 35-pixel top area and the 22-pixel bottom band, one pixel in
    // from each side, matching the anchor below.
    RECT viewRect = {1, 35, client.right - 1, client.bottom - 22};
    m_view.m_scrollBars = TRUE;
    // WritePendingText is registered with this object as its context, so that the view can call it
    // when a document completes.
    m_view.CreateOwnedBrowser(this, WEBVIEW_PLACEHOLDER_ID, viewRect, WritePendingText, this);
    m_skin.AnchorHtmlTab(&m_view, 1, 1, 35, -22);
    m_writePending = FALSE;
    return TRUE;
}

void CWebView::Navigate(const char* url)
{
    free(m_url);
    m_url = NULL;
    if (url == NULL)
        return;
    m_url = _strdup(url);
    // Clears pending text so that a later page completion cannot write old HTML over the address.
    m_writePending = FALSE;
    m_view.Navigate2(CString::FromGbk(url));
}

void CWebView::SetHtml(const char* text)
{
    free(m_html);
    m_html = text != NULL ? _strdup(text) : NULL;
    // The text is not written now: WritePendingText writes it once the blank page completes.
    m_writePending = TRUE;
    m_view.NavigateBlankPage();
}

void CWebView::WritePendingText(void* webView)
{
    CWebView* self = static_cast<CWebView*>(webView);
    // m_writePending stays set after the write, so any later call writes the text again until
    // Navigate clears it.
    if (self->m_writePending && self->m_html != NULL)
        self->m_view.WriteHtml(self->m_html);
}

LRESULT CWebView::OnSkinClose(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    Close();
    return 0;
}

void CWebView::OnCancel()
{
    Close();
}

void CWebView::Close()
{
    // m_closing is set before the handle is given to ReturnAppMainWindow and the window is
    // destroyed.
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    DestroyWindow();
}

void CWebView::PostNcDestroy()
{
    // The object deletes itself once its window is gone, so it must be made with new and must not
    // be used after Close; the destructor frees m_url and m_html.
    delete this;
}
