/*
 * web_view_test.cpp - the browser window: its size, caption, skin and view
 * placement, the address and pending text it keeps, and its self-deletion
 * when closed by the skin's close button or Escape.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/client_context.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/html/html_test_util.h"
#include "uikit/web_view.h"

namespace {

class CountedWebView : public CWebView {
public:
    explicit CountedWebView(bool* deleted) : m_deleted(deleted) {}
    ~CountedWebView() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

class WebView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (g_clientContext == NULL)
            g_clientContext = new ClientContext();
    }
};

} // namespace

TEST_F(WebView, OpensAt597By399WithTheViewBetweenTheBands)
{
    bool deleted = false;
    CountedWebView* web = new CountedWebView(&deleted);
    ASSERT_TRUE(web->Create(IDD_WEBVIEW, CWnd::GetDesktopWindow()));
    web->ShowWindow(SW_SHOW);
    RECT r;
    web->GetWindowRect(&r);
    EXPECT_EQ(597, r.right - r.left);
    EXPECT_EQ(399, r.bottom - r.top);
    EXPECT_EQ(CString(L"浏览器"), web->GetWindowText());
    EXPECT_NE(nullptr, (HICON)web->SendMessage(WM_GETICON, ICON_BIG));
    EXPECT_NE(nullptr, (HICON)web->SendMessage(WM_GETICON, ICON_SMALL));
    EXPECT_EQ(350, web->m_skin.m_minTrackWidth);
    EXPECT_EQ(320, web->m_skin.m_minTrackHeight);
    EXPECT_EQ(CString(L"浏览器"), web->m_skin.m_title);
    EXPECT_FALSE(web->m_writePending);

    // The view took the placeholder's place and id, with scroll bars on.
    HWND view = ::GetDlgItem(web->m_hWnd, WEBVIEW_PLACEHOLDER_ID);
    ASSERT_EQ(web->m_view.m_hWnd, view);
    EXPECT_TRUE(web->m_view.m_scrollBars);
    EXPECT_FALSE(web->m_view.m_newWindowInWebView == FALSE);
    const SkinAnchor* anchor = web->m_skin.FindAnchor(1);
    ASSERT_NE(nullptr, anchor);
    // Resizing keeps it at left 1, top 35, right edge -1, bottom -22.
    web->SetWindowPos((HWND)NULL, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] {
        RECT v;
        ::GetWindowRect(view, &v);
        web->ScreenToClient(&v);
        RECT c;
        web->GetClientRect(&c);
        return v.left == 1 && v.top == 35 && v.right == c.right - 1 && v.bottom == c.bottom - 22;
    }));

    ::SendMessageW(web->m_hWnd, SKIN_ID_CLOSE, 0, 0);
    EXPECT_TRUE(deleted);
}

TEST_F(WebView, TitleAddressAndPendingText)
{
    bool deleted = false;
    CountedWebView* web = new CountedWebView(&deleted);
    web->SetTitle(L"通知 3");
    ASSERT_TRUE(web->Create(IDD_WEBVIEW, CWnd::GetDesktopWindow()));
    EXPECT_EQ(CString(L"通知 3"), web->GetWindowText());

    web->SetHtml("<p>\xC4\xE3\xBA\xC3</p>");
    EXPECT_TRUE(web->m_writePending);
    ASSERT_NE(nullptr, web->m_html);
    EXPECT_STREQ("<p>\xC4\xE3\xBA\xC3</p>", web->m_html);
    web->Navigate("http://intranet/");
    EXPECT_FALSE(web->m_writePending);
    EXPECT_STREQ("http://intranet/", web->m_url);
    web->Navigate(NULL);
    EXPECT_EQ(nullptr, web->m_url);
    // The view's completion reaches the window's pending-text step.
    EXPECT_EQ(web, web->m_view.m_pCompleteArg);
    web->SetHtml("<p>x</p>");
    web->m_view.OnDocumentComplete(L"about:blank"); // no document here: written nowhere, no harm

    // Escape closes and frees it like the close button.
    web->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(deleted);
}
