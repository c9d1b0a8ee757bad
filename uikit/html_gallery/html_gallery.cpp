/*
 * html_gallery - opens the browser window ("浏览器", with an HTML text) and
 * an HTML notifier sliding in, for looking at them (not shipped). With two
 * file names it creates the first once the notifier is in place and ends
 * when the second appears (for a screenshot from outside); without them it
 * stays until the browser window is closed.
 */
#include <ole2.h>

#include "classlib/classlib.h"
#include "engine/client_context.h"
#include "uikit/ie_notifier.h"
#include "uikit/web_view.h"

namespace {

class GalleryWebView : public CWebView {
protected:
    void PostNcDestroy() override
    {
        ::PostQuitMessage(0);
        CWebView::PostNcDestroy();
    }
};

CIENotifier* g_notifier = NULL;
CString g_readyFile;
CString g_doneFile;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_readyFile.IsEmpty() || g_notifier->m_state != IENOTIFIER_STAYING)
        return;
    if (::GetFileAttributesW(g_readyFile) == INVALID_FILE_ATTRIBUTES) {
        HANDLE f = ::CreateFileW(g_readyFile, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ::CloseHandle(f);
    } else if (::GetFileAttributesW(g_doneFile) != INVALID_FILE_ATTRIBUTES) {
        ::PostQuitMessage(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::OleInitialize(NULL);
    g_clientContext = new ClientContext();
    CWinApp app(L"html gallery");
    if (argc >= 3) {
        g_readyFile = CString(argv[1]);
        g_doneFile = CString(argv[2]);
    }
    CWebView* web = new GalleryWebView;
    if (!web->Create(IDD_WEBVIEW, CWnd::GetDesktopWindow()))
        return 1;
    web->SetWindowPos((HWND)NULL, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    web->ShowWindow(SW_SHOW);
    web->SetHtml("<p>Vantri</p>");

    CWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"gallery owner", WS_POPUP, 0, 0, 0, 0, NULL, NULL);
    g_notifier = new CIENotifier;
    if (!g_notifier->Create(&owner) || !g_notifier->LoadSkin())
        return 1;
    g_notifier->SetHtml("<p>headline</p>");
    g_notifier->Show();
    ::SetTimer(NULL, 0, 100, Watch);
    int code = app.Run();
    ::OleUninitialize();
    return code;
}
