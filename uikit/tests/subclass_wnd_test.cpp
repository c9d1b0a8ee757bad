/*
 * subclass_wnd_test.cpp - the hook chain on real windows: order of hooks,
 * removal from any place, destruction of a hooked window, and the
 * current-message record across a nested send.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "engine/client_context.h"
#include "uikit/skin_path.h"
#include "uikit/subclass_wnd.h"

namespace {

// Private message numbers above WM_APP: MSG_PROBE records every handler it reaches, and MSG_OUTER
// makes a hook send MSG_INNER to the same window before passing MSG_OUTER on.
const UINT MSG_PROBE = WM_APP + 50;
const UINT MSG_OUTER = WM_APP + 51;
const UINT MSG_INNER = WM_APP + 52;

// Handler names in the order they ran; each test clears it before the send it checks.
std::vector<std::string> g_trace;

// The hooked window: a class-library window that logs what reaches it.
class OwnWindow : public CWnd {
public:
    bool sawNcDestroy = false;
    bool hooksGoneAtNcDestroy = false;

protected:
    LRESULT OnProbe(WPARAM, LPARAM)
    {
        g_trace.push_back("own");
        return 100;
    }
    LRESULT OnOuter(WPARAM w, LPARAM)
    {
        g_trace.push_back("own-outer:" + std::to_string(w));
        return 0;
    }
    void OnNcDestroy()
    {
        sawNcDestroy = true;
        // True only if, by the time the window's own WM_NCDESTROY handler runs, no hook is left in
        // the map for this handle and the window procedure is back to ClassLibWndProc.
        hooksGoneAtNcDestroy = CSubclassWndMap::GetInstance().Lookup(m_hWnd) == NULL &&
                               (WNDPROC)::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) == ClassLibWndProc;
        CWnd::OnNcDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnWindow, CWnd)
    ON_MESSAGE(MSG_PROBE, OnProbe)
    ON_MESSAGE(MSG_OUTER, OnOuter)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

BOOL CreateOwnWindow(OwnWindow* wnd)
{
    return wnd->CreateEx(0, AfxRegisterWndClass(0), L"hooked", WS_POPUP, 0, 0, 100, 100, NULL, NULL);
}

// A hook that logs MSG_PROBE under its name, can stop it there when consume is set, and records
// whether WM_NCDESTROY ever reached it.
class TraceHook : public CSubclassWnd {
public:
    explicit TraceHook(const char* name) : m_name(name) {}
    bool consume = false;
    bool sawNcDestroy = false;
    MSG outerAfterInner = {};

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCDESTROY)
            sawNcDestroy = true;
        if (message == MSG_PROBE) {
            g_trace.push_back(m_name);
            // Returning 7 without calling the base means older hooks and the window never see the
            // message, which is why only "b" is logged and 7 comes back.
            if (consume)
                return 7;
        }
        if (message == MSG_OUTER) {
            ::SendMessageW(m_hWnd, MSG_INNER, 0, 0);
            outerAfterInner = *ClassLibCurrentMessage();
            return Default();
        }
        return CSubclassWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_name;
};

TEST(SubclassWnd, NewestHookSeesMessagesFirstAndTheWindowLast)
{
    OwnWindow wnd;
    ASSERT_TRUE(CreateOwnWindow(&wnd));
    TraceHook a("a"), b("b");
    EXPECT_TRUE(a.HookWindow(&wnd));
    EXPECT_TRUE(b.HookWindow(wnd.m_hWnd));
    EXPECT_TRUE(a.IsHooked());
    EXPECT_EQ(&wnd, a.m_pWndHooked);
    // Both hooks keep the procedure that was there before the first hook, and the newer hook links
    // to the older one through m_pNext.
    EXPECT_EQ(a.m_pOldWndProc, b.m_pOldWndProc);
    EXPECT_EQ((WNDPROC)ClassLibWndProc, a.m_pOldWndProc);
    EXPECT_EQ(&a, b.m_pNext);

    g_trace.clear();
    EXPECT_EQ(100, wnd.SendMessage(MSG_PROBE));
    // b logs and calls the base, which reaches a; a logs and calls the base, which reaches
    // OnProbe; OnProbe logs "own" and returns 100.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "own"}), g_trace);

    g_trace.clear();
    b.consume = true;
    EXPECT_EQ(7, wnd.SendMessage(MSG_PROBE));
    EXPECT_EQ((std::vector<std::string>{"b"}), g_trace);
    wnd.DestroyWindow();
}

TEST(SubclassWnd, RemovingAnyHookKeepsTheOthersInOrder)
{
    OwnWindow wnd;
    ASSERT_TRUE(CreateOwnWindow(&wnd));
    WNDPROC own = (WNDPROC)::GetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC);
    TraceHook a("a"), b("b"), c("c");
    a.HookWindow(&wnd);
    b.HookWindow(&wnd);
    c.HookWindow(&wnd);
    // However many hooks there are, the window holds the single SubclassHookProc.
    EXPECT_EQ((WNDPROC)SubclassHookProc, (WNDPROC)::GetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC));

    // Hooking NULL unhooks; taking out the middle hook must link c straight to a.
    b.HookWindow((CWnd*)NULL); // the middle one
    EXPECT_FALSE(b.IsHooked());
    EXPECT_EQ(NULL, b.m_pOldWndProc);
    g_trace.clear();
    wnd.SendMessage(MSG_PROBE);
    EXPECT_EQ((std::vector<std::string>{"c", "a", "own"}), g_trace);

    c.HookWindow((HWND)NULL); // the newest
    // Removing the newest makes the next one the head that the map returns for the handle.
    EXPECT_EQ(&a, CSubclassWndMap::GetInstance().Lookup(wnd.m_hWnd));
    g_trace.clear();
    wnd.SendMessage(MSG_PROBE);
    EXPECT_EQ((std::vector<std::string>{"a", "own"}), g_trace);

    a.HookWindow((HWND)NULL); // the only one left
    EXPECT_EQ(nullptr, CSubclassWndMap::GetInstance().Lookup(wnd.m_hWnd));
    // Removing the last hook puts the window's original procedure back.
    EXPECT_EQ(own, (WNDPROC)::GetWindowLongPtrW(wnd.m_hWnd, GWLP_WNDPROC));
    g_trace.clear();
    wnd.SendMessage(MSG_PROBE);
    EXPECT_EQ((std::vector<std::string>{"own"}), g_trace);
    wnd.DestroyWindow();
}

TEST(SubclassWnd, DestroyedWindowIsUnhookedBeforeItsOwnProcedureEnds)
{
    OwnWindow wnd;
    ASSERT_TRUE(CreateOwnWindow(&wnd));
    HWND hWnd = wnd.m_hWnd;
    TraceHook* a = new TraceHook("a");
    TraceHook* b = new TraceHook("b");
    a->HookWindow(&wnd);
    b->HookWindow(&wnd);
    // The hooks are taken off before WM_NCDESTROY reaches the window, so neither hook sees it and
    // both report unhooked afterwards.
    wnd.DestroyWindow();
    EXPECT_TRUE(wnd.sawNcDestroy);
    EXPECT_TRUE(wnd.hooksGoneAtNcDestroy);
    EXPECT_FALSE(a->sawNcDestroy);
    EXPECT_FALSE(b->sawNcDestroy);
    EXPECT_FALSE(a->IsHooked());
    EXPECT_FALSE(b->IsHooked());
    EXPECT_EQ(nullptr, CSubclassWndMap::GetInstance().Lookup(hWnd));
    delete a; // nothing more to undo
    delete b;
}

TEST(SubclassWnd, HookDestroyedWhileHookedUnhooksItself)
{
    OwnWindow wnd;
    ASSERT_TRUE(CreateOwnWindow(&wnd));
    TraceHook keep("keep");
    keep.HookWindow(&wnd);
    {
        // This hook goes out of scope while still hooked; its destructor must unhook it so that
        // the chain runs straight from keep to the window.
        TraceHook gone("gone");
        gone.HookWindow(&wnd);
    }
    g_trace.clear();
    wnd.SendMessage(MSG_PROBE);
    EXPECT_EQ((std::vector<std::string>{"keep", "own"}), g_trace);
    wnd.DestroyWindow();
}

TEST(SubclassWnd, DefaultAfterANestedSendPassesTheOuterMessage)
{
    OwnWindow wnd;
    ASSERT_TRUE(CreateOwnWindow(&wnd));
    TraceHook hook("h");
    hook.HookWindow(&wnd);
    g_trace.clear();
    // The hook gets MSG_OUTER with wParam 31, sends MSG_INNER, reads the record, and then calls
    // Default; OnOuter logs "own-outer:31" only if Default passed the outer message.
    wnd.SendMessage(MSG_OUTER, 31, 0);
    EXPECT_EQ(MSG_OUTER, hook.outerAfterInner.message);
    EXPECT_EQ((WPARAM)31, hook.outerAfterInner.wParam);
    EXPECT_EQ(wnd.m_hWnd, hook.outerAfterInner.hwnd);
    EXPECT_EQ((std::vector<std::string>{"own-outer:31"}), g_trace);
    wnd.DestroyWindow();
}

TEST(SubclassWnd, CarriesItsRunTimeClassName)
{
    TraceHook hook("h");
    EXPECT_STREQ("CSubclassWnd", RUNTIME_CLASS(CSubclassWnd)->m_lpszClassName);
    EXPECT_TRUE(hook.IsKindOf(RUNTIME_CLASS(CSubclassWnd)));
    EXPECT_TRUE(hook.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(hook.IsKindOf(RUNTIME_CLASS(CWnd)));
}

TEST(SkinPath, StringArgumentGivesTheSkinFile)
{
    // GetSkinPath reads g_clientContext; it is created once here and never deleted.
    if (g_clientContext == NULL)
        g_clientContext = new ClientContext(); // lives for the whole run, as in the client
    wchar_t* plain = GetSkinPath(L"Logon\\logon.png");
    wchar_t* fromString = GetSkinPathFromString(CString(L"Logon\\logon.png"));
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, fromString);
    EXPECT_STREQ(plain, fromString);
    // The path must have the default theme and language folders followed by the relative name, and
    // must not start with them.
    EXPECT_TRUE(CString(fromString).Find(L"\\themes\\blue\\zh-cn\\Logon\\logon.png") > 0);
    EXPECT_EQ(CString(plain), SkinFilePath(L"Logon\\logon.png"));
    // Both path functions return memory that the caller frees with free.
    free(plain);
    free(fromString);
}

} // namespace
