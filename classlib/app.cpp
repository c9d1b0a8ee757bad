/*
 * app.cpp - the application object, message pumping and tool-tip feeding.
 */
#include "classlib/app.h"

#include "classlib/thread_state.h"
#include "classlib/wnd.h"

// IMPLEMENT_DYNAMIC gives CWinApp the runtime class information declared in app.h, with CObject as
// its base.
IMPLEMENT_DYNAMIC(CWinApp, CObject)

static CWinApp* g_app = NULL;
// Module that resources come from, set by AfxSetResourceHandle; while it is NULL, resources come
// from the instance handle.
static HINSTANCE g_resources = NULL;

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName)
{
    // The most recently constructed application becomes the one AfxGetApp returns. AfxWinMain
    // later replaces m_hInstance with the instance it is given.
    g_app = this;
    m_hInstance = ::GetModuleHandleW(NULL);
}

CWinApp::~CWinApp()
{
    // Clears the global only while it still points at this object, so destroying an older
    // application object leaves a newer one registered.
    if (g_app == this)
        g_app = NULL;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app != NULL ? g_app->m_pMainWnd : NULL;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Falls back to the executable's module handle when there is no application object or its
    // handle is NULL, so callers before construction still get a module.
    return g_app != NULL && g_app->m_hInstance != NULL ? g_app->m_hInstance : ::GetModuleHandleW(NULL);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_resources != NULL ? g_resources : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE instance)
{
    g_resources = instance;
}

BOOL CWinApp::OnIdle(LONG count)
{
    (void)count;
    // Default idle work frees the temporary CWnd objects. Returning FALSE says no further idle
    // calls are wanted.
    CWnd::DeleteTempMap();
    return FALSE;
}

void AfxOnThreadIdle()
{
    // Without an application object the temporary map is still freed, so loops run without one do
    // the same cleanup.
    if (g_app != NULL)
        g_app->OnIdle(0);
    else
        CWnd::DeleteTempMap();
}

BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Walks from the message's window up through its parents, giving each window that has a CWnd a
    // chance to take the message.
    for (HWND hWnd = msg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
        // Windows for which FromHandlePermanent gives NULL are passed over, but the walk still
        // continues to their parent.
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (wnd != NULL && wnd->PreTranslateMessage(msg))
            return TRUE;
        // The walk stops after the stop window or the first window without WS_CHILD. For such a
        // window GetParent can return its owner, so going on would hand a dialog's messages to the
        // window that owns it.
        if (hWnd == stop || (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // With a NULL stop, the walk runs up to the top-level window.
    return AfxWalkPreTranslateTree(NULL, msg);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    // Tool tips see every mouse message before any filter, even one a filter then takes, so the
    // tip follows the pointer regardless.
    ClassLibFilterToolTipMessage(msg);
    if (g_app != NULL)
        return g_app->PreTranslateMessage(msg);
    return AfxWalkPreTranslateTree(NULL, msg);
}

BOOL AfxPumpMessage()
{
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and either one ends the pump.
    if (::GetMessageW(&msg, NULL, 0, 0) <= 0) {
        // WM_QUIT is reposted with its original exit code, so an enclosing loop such as Run also
        // sees it and ends.
        if (msg.message == WM_QUIT)
            ::PostQuitMessage((int)msg.wParam); // the caller's caller may run a loop too
        return FALSE;
    }
    // Only a message that no filter took is translated into character messages and dispatched.
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        // Idle work runs once each time the queue is found empty, just before GetMessageW blocks.
        // OnIdle's return value is not used here.
        if (!::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE))
            OnIdle(0);
        // WM_QUIT or an error ends the loop, and ExitInstance's return value becomes the program's
        // exit code.
        if (::GetMessageW(&msg, NULL, 0, 0) <= 0)
            break;
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return ExitInstance();
}

int AfxMessageBox(LPCWSTR text, UINT type)
{
    CWnd* owner = AfxGetMainWnd();
    // An empty or missing application name gives a NULL caption, for which MessageBoxW uses its
    // default caption.
    LPCWSTR caption = g_app != NULL && !g_app->m_pszAppName.IsEmpty() ? (LPCWSTR)g_app->m_pszAppName : NULL;
    return ::MessageBoxW(owner != NULL ? owner->m_hWnd : NULL, text, caption, type);
}

int AfxWinMain(HINSTANCE instance, LPWSTR cmdLine, int cmdShow)
{
    CWinApp* app = AfxGetApp();
    // With no application object constructed there is nothing to run, and -1 becomes the exit
    // code.
    if (app == NULL)
        return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = cmdShow;
    // A failed InitInstance skips the loop, but ExitInstance still runs and supplies the exit
    // code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

// --- tool tips ---------------------------------------------------------------

static BOOL IsToolTipMouseMessage(UINT message)
{
    // Only these client moves and button events, plus the non-client move and left press, feed the
    // tip. Double-clicks and wheel messages are not relayed.
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
        return TRUE;
    }
    return FALSE;
}

// Removes the tool that the tip control holds.
static void DropTool(ClassLibThreadState* state)
{
    // The tip control is told to hide and delete the tool only when one is registered. The id and
    // owner are reset either way, so the next hit always adds a tool again.
    if (state->toolTip != NULL && state->toolId != -1) {
        ::SendMessageW(state->toolTip, TTM_POP, 0, 0);
        ::SendMessageW(state->toolTip, TTM_DELTOOLW, 0, (LPARAM)&state->toolInfo);
    }
    state->toolId = -1;
    state->toolOwner = NULL;
}

void ClassLibFilterToolTipMessage(MSG* msg)
{
    if (!IsToolTipMouseMessage(msg->message) || msg->hwnd == NULL)
        return;
    ClassLibThreadState* state = ClassLibThread();
    // The nearest window up the tree that enabled tips owns the tool.
    CWnd* owner = NULL;
    // This is the same upward walk as AfxWalkPreTranslateTree, ending at the first top-level
    // window.
    for (HWND hWnd = msg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (wnd != NULL && wnd->m_hWnd != NULL && wnd->ToolTipsEnabled()) {
            owner = wnd;
            break;
        }
        if ((::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    if (owner == NULL) {
        // No window in the chain wants tips, so a tool left from an earlier window is removed.
        DropTool(state);
        return;
    }
    // A tip window that was destroyed, for instance along with the window it was created for, is
    // forgotten and created again below.
    if (state->toolTip != NULL && !::IsWindow(state->toolTip))
        state->toolTip = NULL;
    if (state->toolTip == NULL) {
        // The tip is created for the first tip-enabled window found. TTS_ALWAYSTIP lets it show
        // even when that window is not active.
        state->toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                           owner->m_hWnd, NULL, ::GetModuleHandleW(NULL), NULL);
        if (state->toolTip == NULL)
            return;
        ::SendMessageW(state->toolTip, TTM_SETMAXTIPWIDTH, 0, 300);
        // A new tip control holds no tools, so the cached id is reset to -1, which counts as no
        // tool.
        state->toolId = -1;
    }
    // Client mouse messages carry the point in their own window's coordinates.
    POINT point = msg->pt;
    // Client mouse messages carry signed 16-bit coordinates, so casting through short keeps
    // negative values, for example a point left of a captured window. Non-client messages use the
    // screen point msg->pt instead.
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        point.x = (short)LOWORD(msg->lParam);
        point.y = (short)HIWORD(msg->lParam);
        ::MapWindowPoints(msg->hwnd, owner->m_hWnd, &point, 1);
    } else {
        ::ScreenToClient(owner->m_hWnd, &point);
    }
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    // The owner reports the tool under the point, or -1 for none, and fills info for it.
    INT_PTR hit = owner->OnToolHitTest(CPoint(point), &info);
    // A tool is replaced only when the hit id or the owner window changes. Moving within the same
    // tool keeps it, so the tip's timing is not restarted.
    if (hit != state->toolId || state->toolOwner != owner->m_hWnd) {
        DropTool(state);
        if (hit != -1) {
            if (info.hwnd == NULL)
                info.hwnd = owner->m_hWnd;
            // With hinst NULL, the tip control does not read lpszText as a string resource id.
            info.hinst = NULL;
            // A rectangle tool with an empty rect could never be hit, so it is given the owner's
            // whole client area.
            if ((info.uFlags & TTF_IDISHWND) == 0 && ::IsRectEmpty(&info.rect))
                ::GetClientRect(owner->m_hWnd, &info.rect);
            // State is recorded only when the control accepted the tool. Otherwise toolId stays -1
            // and nothing is relayed.
            if (::SendMessageW(state->toolTip, TTM_ADDTOOLW, 0, (LPARAM)&info)) {
                state->toolInfo = info;
                state->toolId = hit;
                state->toolOwner = owner->m_hWnd;
            }
        }
    }
    // Mouse messages are relayed only while a tool is registered; the control uses them to time
    // showing and hiding the tip.
    if (state->toolId != -1) {
        MSG relay = *msg;
        ::SendMessageW(state->toolTip, TTM_RELAYEVENT, 0, (LPARAM)&relay);
    }
}
