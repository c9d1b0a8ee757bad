/*
 * html_tab_test.cpp - the HTML tab: its set-up, the owner's callback, drop
 * refusal, and pages that ask for new windows (a new browser window each, or
 * the system's browser for web addresses only).
 */
#include <gtest/gtest.h>

#include <exdispid.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "uikit/html_tab.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/html/html_test_util.h"
#include "uikit/web_view.h"

namespace {

// Collects the arguments passed to RecordCallback; g_callbacks must point at a live log whenever
// the callback may fire.
struct CallbackLog {
    std::vector<void*> arguments;
};
CallbackLog* g_callbacks = NULL;
void RecordCallback(void* argument)
{
    g_callbacks->arguments.push_back(argument);
}

// The browser windows ("浏览器") on screen, in no particular order.
std::vector<HWND> BrowserWindows()
{
    std::vector<HWND> found;
    HWND w = NULL;
    // Each call resumes after the previous match, walking every top-level window of the standard
    // dialog class with that title; hidden ones are skipped.
    while ((w = ::FindWindowExW(NULL, w, L"#32770", L"浏览器")) != NULL)
        if (::IsWindowVisible(w))
            found.push_back(w);
    return found;
}

// Asks the tab for a new window the way the browser's event does.
BOOL AskNewWindow(CHtmlTab& tab, LPCWSTR url)
{
    BOOL cancel = FALSE;
    // Passes a null dispatch pointer, flags 0 and a fixed referrer; the tab reports through cancel
    // whether the browser's own new window is stopped.
    tab.OnNewWindow3(NULL, cancel, 0, L"http://intranet/", url);
    return cancel;
}

class HtmlTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created once and never freed, so every test in the run shares the same context.
        if (g_clientContext == NULL)
            g_clientContext = new ClientContext(); // lives for the whole run, as in the client
    }
};

} // namespace

TEST_F(HtmlTab, StartsWithNoCallbackAndNewWindowsInTheBrowserWindow)
{
    CHtmlTab tab;
    EXPECT_EQ(nullptr, tab.m_pfnComplete);
    EXPECT_EQ(nullptr, tab.m_pCompleteArg);
    EXPECT_FALSE(tab.m_ownerFlag);
    EXPECT_TRUE(tab.m_newWindowInWebView);

    // A template with a STATIC control, id 900, serves as the placeholder that
    // CreateFromPlaceholder puts the tab in place of.
    CDialogTemplate t(L"tab host", WS_POPUP | DS_SETFONT, 0, 0, 200, 120);
    t.AddControl(L"STATIC", L"ab", 900, WS_CHILD, 0, 0, 100, 60);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(t.Get()));
    ASSERT_TRUE(tab.CreateFromPlaceholder(&dialog, 900));
    EXPECT_EQ(KEJ_MENU_CUSTOM, tab.m_contextMenuMode) << "the initial update ran";
    EXPECT_EQ(CString(L"title"), tab.m_messageCaption);
    dialog.DestroyWindow();
}

TEST_F(HtmlTab, DocumentCompleteCallsTheOwnersCallback)
{
    CallbackLog log;
    g_callbacks = &log;
    CHtmlTab tab;
    // With m_pfnComplete null nothing is recorded, so only the next two calls appear in the log.
    tab.OnDocumentComplete(L"about:blank"); // no callback: nothing
    tab.m_pfnComplete = RecordCallback;
    tab.OnDocumentComplete(L"about:blank");
    int owner = 0;
    tab.m_pCompleteArg = &owner;
    // A null URL still reaches the callback.
    tab.OnDocumentComplete(NULL);
    ASSERT_EQ(2u, log.arguments.size());
    EXPECT_EQ((void*)&tab, log.arguments[0]) << "no argument: the view itself";
    EXPECT_EQ((void*)&owner, log.arguments[1]);
    g_callbacks = NULL;
}

TEST_F(HtmlTab, EveryDropIsRefusedAndTheBrowserNeverSeesIt)
{
    // A drop target playing the browser's part counts every call it gets; AddRef and Release
    // return fixed counts because it lives on the stack.
    struct Target : IDropTarget {
        int calls = 0;
        STDMETHOD(QueryInterface)(REFIID, void** ppv) override { *ppv = NULL; return E_NOINTERFACE; }
        STDMETHOD_(ULONG, AddRef)() override { return 2; }
        STDMETHOD_(ULONG, Release)() override { return 1; }
        STDMETHOD(DragEnter)(IDataObject*, DWORD, POINTL, DWORD* e) override { calls++; *e = DROPEFFECT_COPY; return S_OK; }
        STDMETHOD(DragOver)(DWORD, POINTL, DWORD* e) override { calls++; *e = DROPEFFECT_COPY; return S_OK; }
        STDMETHOD(DragLeave)() override { calls++; return S_OK; }
        STDMETHOD(Drop)(IDataObject*, DWORD, POINTL, DWORD* e) override { calls++; *e = DROPEFFECT_COPY; return S_OK; }
    } browser;
    CWnd parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    CHtmlTab tab;
    tab.m_clientEdgeAndDelete = FALSE;
    RECT r = {0, 0, 100, 80};
    ASSERT_TRUE(tab.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, r, &parent, 1));
    // The caller owns the site, and unique_ptr releases it at the end of the test.
    std::unique_ptr<COleControlSite> site(tab.CreateControlSite());
    IDocHostUIHandler* handler = NULL;
    ASSERT_EQ(S_OK, site->ExternalQueryInterface(IID_IDocHostUIHandler, (void**)&handler));
    IDropTarget* target = NULL;
    // The handler is offered the browser's target and returns its own instead.
    ASSERT_EQ(S_OK, handler->GetDropTarget(&browser, &target));
    POINTL pt = {5, 5};
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->DragEnter(NULL, MK_LBUTTON, pt, &effect));
    // Each drag step returns S_OK but sets the effect to none, so no drop is accepted.
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->Drop(NULL, 0, pt, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    EXPECT_EQ(S_OK, target->DragLeave());
    // None of the four calls reached the browser's target.
    EXPECT_EQ(0, browser.calls);
    // Both interfaces were returned referenced by the calls above, so they are released before the
    // windows go.
    target->Release();
    handler->Release();
    tab.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(HtmlTab, NewWindowsOpenInIndependentBrowserWindows)
{
    ASSERT_TRUE(BrowserWindows().empty());
    CHtmlTab tab;
    const wchar_t* urls[] = {L"http://intranet/a.html", L"http://intranet/公告/b.html", L"https://intranet/c"};
    for (const wchar_t* url : urls)
        EXPECT_TRUE(AskNewWindow(tab, url)) << "the browser's own window is always cancelled";
    std::vector<HWND> windows = BrowserWindows();
    ASSERT_EQ(3u, windows.size());
    std::vector<std::string> shown;
    for (HWND w : windows) {
        RECT r;
        ::GetWindowRect(w, &r);
        EXPECT_EQ(WEBVIEW_WIDTH, r.right - r.left);
        EXPECT_EQ(WEBVIEW_HEIGHT, r.bottom - r.top);
        CWebView* view = static_cast<CWebView*>(CWnd::FromHandlePermanent(w));
        ASSERT_NE(nullptr, view);
        EXPECT_TRUE(view->m_view.m_scrollBars);
        ASSERT_NE(nullptr, view->m_url);
        shown.push_back(view->m_url);
        // The window's parent is the desktop, so it is top-level and not a child of the tab.
        EXPECT_EQ(::GetDesktopWindow(), ::GetAncestor(w, GA_PARENT));
    }
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), std::string("http://intranet/\xB9\xAB\xB8\xE6/b.html")));
    // Closing one leaves the others.
    ::SendMessageW(windows[0], SKIN_ID_CLOSE, 0, 0);
    // SKIN_ID_CLOSE sent as a message destroyed that one window only.
    EXPECT_FALSE(::IsWindow(windows[0]));
    EXPECT_EQ(2u, BrowserWindows().size());
    for (HWND w : BrowserWindows())
        ::SendMessageW(w, SKIN_ID_CLOSE, 0, 0);
    EXPECT_TRUE(BrowserWindows().empty());
}

TEST_F(HtmlTab, WithoutAnAddressNothingOpens)
{
    CHtmlTab tab;
    // NULL and an empty string are both cancelled without opening anything, in either mode.
    EXPECT_TRUE(AskNewWindow(tab, NULL));
    EXPECT_TRUE(AskNewWindow(tab, L""));
    tab.m_newWindowInWebView = FALSE;
    EXPECT_TRUE(AskNewWindow(tab, NULL));
    EXPECT_TRUE(BrowserWindows().empty());
}

TEST_F(HtmlTab, TheSystemsBrowserGetsWebAddressesOnly)
{
    TestLog log;
    CHtmlTab tab;
    tab.m_newWindowInWebView = FALSE;
    // File paths, script, a UNC path, a settings scheme and a look-alike scheme: none of these is
    // an http or https address.
    const wchar_t* refused[] = {L"file:///C:/windows/win.ini", L"C:\\windows\\notepad.exe", L"javascript:alert(1)",
                                L"\\\\server\\share\\run.bat", L"ms-settings:", L"httpx://intranet/"};
    for (const wchar_t* url : refused) {
        EXPECT_TRUE(AskNewWindow(tab, url)) << "cancelled";
        // OpenInSystemBrowser takes a narrow string, so the wide address is converted and the copy
        // is freed afterwards.
        char* address = CString(url).DupGbk();
        EXPECT_FALSE(CHtmlTab::OpenInSystemBrowser(address)) << address;
        free(address);
    }
    EXPECT_TRUE(BrowserWindows().empty());
    std::string text = log.Text();
    // Refusals are logged at error level, with the address after the message.
    EXPECT_NE(std::string::npos, text.find("[ERROR]\t[9811]\tnot a web address, not opened: file:///C:/windows/win.ini"))
        << text;
    EXPECT_NE(std::string::npos, text.find("not a web address, not opened: C:\\windows\\notepad.exe")) << text;
    // A null address is refused too.
    EXPECT_FALSE(CHtmlTab::OpenInSystemBrowser(NULL));
}
