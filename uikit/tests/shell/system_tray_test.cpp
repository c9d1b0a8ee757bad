/*
 * system_tray_test.cpp - the tray icon against Wine's real notification
 * area: add, modify and delete results, the callback message reaching the
 * current owner window (also from real clicks on the "Wine System Tray"
 * window), and the re-add after "TaskbarCreated".
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "classlib/tests/test_windows.h"
#include "uikit/system_tray.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/shell/shell_test_util.h"

#ifndef _WIN64
// Checked only in 32-bit builds; each record the helpers below send to the shell carries this same
// size in cbSize.
static_assert(CSystemTray::ICON_DATA_SIZE == 936, "the record size the shell expects");
#endif

namespace {

// A window that records the tray notifications it gets.
class TrayOwner : public CWnd {
public:
    // Each tray callback in the order it arrived, as the id from wParam and the mouse message from
    // lParam; tests clear it between cases and read it only after pumping posted messages.
    std::vector<std::pair<WPARAM, LPARAM>> notes;

    BOOL Create()
    {
        // A 10 by 10 popup with no parent that is never shown. It only needs a handle that can
        // take posted and sent messages.
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"tray owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL);
    }
    // Ignores the id and reports whether any recorded note carried this mouse message, so repeated
    // notes make no difference.
    bool Got(LPARAM mouse) const
    {
        for (const auto& n : notes)
            if (n.second == mouse)
                return true;
        return false;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded and answered with 0 without reaching CWnd, so the default handling never sees
        // the tray message. Every other message takes the normal route.
        if (message == WM_IM_TRAYNOTIFY) {
            notes.push_back({wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

HICON AppIcon()
{
    // The shared system icon, loaded with a NULL instance, so nothing has to be freed.
    return ::LoadIconW(NULL, (LPCWSTR)IDI_APPLICATION);
}

// Whether the shell holds an icon for (window, id 0): a modify of nothing
// succeeds only for an icon it knows.
bool ShellHasIcon(HWND window)
{
    // uFlags stays 0, so the modify changes nothing on an icon that exists; only its return value
    // is used, as a test for whether the shell knows (window, 0).
    NOTIFYICONDATAW data = {};
    data.cbSize = CSystemTray::ICON_DATA_SIZE;
    data.hWnd = window;
    data.uID = 0;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool ShellDelete(HWND window)
{
    // uID stays 0 from the zero fill, so this deletes the icon with id 0, the id the tray's own
    // record uses.
    NOTIFYICONDATAW data = {};
    data.cbSize = CSystemTray::ICON_DATA_SIZE;
    data.hWnd = window;
    return ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool ShellAdd(HWND window)
{
    // Adds id 0 with an icon and a tip but without NIF_MESSAGE, so the shell sends no callbacks
    // for it. Tests use it to occupy (window, 0) ahead of the tray.
    NOTIFYICONDATAW data = {};
    data.cbSize = CSystemTray::ICON_DATA_SIZE;
    data.hWnd = window;
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = AppIcon();
    wcscpy(data.szTip, L"test icon");
    return ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

// Construction alone makes the tray the single instance. Every change that would reach the shell
// fails until Create. RemoveIcon reports success because there is nothing to take away, and a
// notification returns 0 because no target exists.
TEST(SystemTray, BeforeCreateNothingReachesTheShell)
{
    CSystemTray tray;
    EXPECT_EQ(&tray, CSystemTray::GetInstance());
    EXPECT_FALSE(tray.IsEnabled());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_FALSE(tray.IsShown());
    EXPECT_FALSE(tray.SetIcon(AppIcon()));
    EXPECT_FALSE(tray.SetTooltipText(L"x"));
    EXPECT_FALSE(tray.SetCallbackMessage(WM_IM_TRAYNOTIFY));
    EXPECT_TRUE(tray.RemoveIcon()) << "nothing to remove";
    EXPECT_EQ(0, tray.OnIconNotify(0, WM_RBUTTONUP)) << "no target";
}

TEST(SystemTray, CreateAddsTheIconThroughTheHiddenWindow)
{
    // Declared outside the inner scope so the test can still check it after the tray's destructor
    // has run.
    HWND hidden;
    {
        CSystemTray tray;
        // With a NULL owner the tray makes its own hidden popup. That popup becomes both the
        // record's window and the target of the callbacks.
        ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, L"Vantri", AppIcon()));
        hidden = tray.GetHiddenWindow();
        ASSERT_NE(nullptr, hidden);
        wchar_t cls[64] = {};
        ::GetClassNameW(hidden, cls, 64);
        EXPECT_STREQ(L"TrayIconClass", cls);
        EXPECT_FALSE(::IsWindowVisible(hidden));
        EXPECT_TRUE(::GetWindowLongW(hidden, GWL_STYLE) & WS_POPUP);

        // The record as the tray keeps it: id 0, the tray's callback message, and flags for
        // message, icon and tip.
        const NOTIFYICONDATAW& data = tray.GetIconData();
        EXPECT_EQ(CSystemTray::ICON_DATA_SIZE, data.cbSize);
        EXPECT_EQ(hidden, data.hWnd);
        EXPECT_EQ(0u, data.uID);
        EXPECT_EQ((UINT)WM_IM_TRAYNOTIFY, data.uCallbackMessage);
        EXPECT_EQ((UINT)(NIF_MESSAGE | NIF_ICON | NIF_TIP), data.uFlags);
        EXPECT_STREQ(L"Vantri", data.szTip);
        EXPECT_EQ(hidden, tray.GetTargetWindow());
        EXPECT_TRUE(tray.IsEnabled());
        EXPECT_FALSE(tray.IsHidden());
        EXPECT_FALSE(tray.IsRemoved());
        EXPECT_TRUE(tray.IsShown());
        EXPECT_TRUE(ShellHasIcon(hidden));

        // Each of these changes goes to the shell as a modify of the shown icon, and the call
        // returns the shell's result.
        EXPECT_TRUE(tray.SetIcon(::LoadIconW(NULL, (LPCWSTR)IDI_INFORMATION)));
        // The tip holds non-ASCII text, which is stored in szTip as given and read back unchanged.
        EXPECT_TRUE(tray.SetTooltipText(L"Vantri - 在线"));
        EXPECT_STREQ(L"Vantri - 在线", tray.GetIconData().szTip);
        EXPECT_TRUE(tray.SetCallbackMessage(WM_IM_TRAYNOTIFY));

        // After removal all three state queries flip, and the shell no longer knows (hidden, 0).
        EXPECT_TRUE(tray.RemoveIcon());
        EXPECT_TRUE(tray.IsRemoved());
        EXPECT_TRUE(tray.IsHidden());
        EXPECT_FALSE(tray.IsShown());
        EXPECT_FALSE(ShellHasIcon(hidden));
        // Gone already: the second call asks the shell nothing, so an icon
        // added meanwhile for the same window stays.
        ASSERT_TRUE(ShellAdd(hidden));
        EXPECT_TRUE(tray.RemoveIcon());
        EXPECT_TRUE(ShellHasIcon(hidden));
        // The tray will not remove the icon this test added itself, so the test cleans it up.
        EXPECT_TRUE(ShellDelete(hidden));
    }
    EXPECT_FALSE(::IsWindow(hidden)) << "the destructor destroys the hidden window";
    // The destructor also clears the single-instance pointer that the constructor set.
    EXPECT_EQ(nullptr, CSystemTray::GetInstance());
}

TEST(SystemTray, LongTipsAreCutTo127Characters)
{
    CSystemTray tray;
    // The letters run a to z over and over, so a cut at any other length gives a different prefix;
    // for example, index 127 holds 'a' + 127 % 26 = 'x', which must be the first character
    // dropped.
    std::wstring longTip(200, L'a');
    for (int i = 0; i < 200; i++)
        longTip[i] = (wchar_t)(L'a' + i % 26);
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, longTip.c_str(), AppIcon()));
    // Create copies at most 127 characters and ends the tip there.
    EXPECT_EQ(longTip.substr(0, 127), std::wstring(tray.GetIconData().szTip));
    // A 202-character tip passed through SetTooltipText is cut the same way, and the call still
    // reports success.
    EXPECT_TRUE(tray.SetTooltipText((longTip + L"zz").c_str()));
    EXPECT_EQ(127u, wcslen(tray.GetIconData().szTip));
    EXPECT_EQ(L'\0', tray.GetIconData().szTip[127]);
}

TEST(SystemTray, FailedAddKeepsChangesForTheNextAdd)
{
    TrayOwner owner;
    ASSERT_TRUE(owner.Create());
    // The shell refuses a second icon with the same window and id.
    ASSERT_TRUE(ShellAdd(owner.m_hWnd));
    CSystemTray tray;
    // With an owner given, the record uses that window with id 0. That collides with the add
    // above, so Create returns false.
    EXPECT_FALSE(tray.Create(::GetModuleHandleW(NULL), owner.m_hWnd, L"Vantri", AppIcon()));
    // The failed add leaves the tray enabled but hidden and removed. Later changes are kept only
    // in the record.
    EXPECT_TRUE(tray.IsEnabled());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_FALSE(tray.IsShown());
    HICON busy = ::LoadIconW(NULL, (LPCWSTR)IDI_WARNING);
    // Returns true even though nothing reaches the shell: the record alone takes the new icon.
    EXPECT_TRUE(tray.SetIcon(busy)) << "stored while hidden";
    EXPECT_EQ(busy, tray.GetIconData().hIcon);
    EXPECT_TRUE(tray.SetTooltipText(L"stored"));
    // A taskbar restart does not add an icon that never showed.
    ASSERT_TRUE(ShellDelete(owner.m_hWnd));
    ::SendMessageW(tray.GetHiddenWindow(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    // TaskbarCreated re-adds only an icon that was shown, so the shell still has nothing for the
    // owner.
    EXPECT_FALSE(ShellHasIcon(owner.m_hWnd));
    owner.DestroyWindow();
}

TEST(SystemTray, TaskbarCreatedAddsAShownIconAgain)
{
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, L"Vantri", AppIcon()));
    HWND hidden = tray.GetHiddenWindow();
    EXPECT_TRUE(tray.SetTooltipText(L"after restart"));
    // A registered message gets the same id in every caller that asks for this name, so the hidden
    // window recognises what the test sends.
    const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");

    // The shell lost its icons (a restarted taskbar), then announces itself.
    ASSERT_TRUE(ShellDelete(hidden));
    ASSERT_FALSE(ShellHasIcon(hidden));
    // The hidden window handles the message, returns 0 and adds the record again as it stands now,
    // including the tip changed after Create.
    EXPECT_EQ(0, ::SendMessageW(hidden, taskbarCreated, 0, 0));
    EXPECT_TRUE(ShellHasIcon(hidden));
    EXPECT_TRUE(tray.IsShown());
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_EQ((UINT)(NIF_MESSAGE | NIF_ICON | NIF_TIP), tray.GetIconData().uFlags) << "added with the saved flags";
    EXPECT_STREQ(L"after restart", tray.GetIconData().szTip);

    // A removed icon stays removed.
    EXPECT_TRUE(tray.RemoveIcon());
    ::SendMessageW(hidden, taskbarCreated, 0, 0);
    // RemoveIcon clears the shown state, so the next TaskbarCreated adds nothing.
    EXPECT_FALSE(ShellHasIcon(hidden));
}

TEST(SystemTray, OnlyDoubleClicksAndRightButtonUpsAreForwarded)
{
    TrayOwner owner, later;
    ASSERT_TRUE(owner.Create());
    ASSERT_TRUE(later.Create());
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, L"Vantri", AppIcon()));
    // Callbacks go to owner from now on, while the record's window stays the hidden one, as the
    // shell still knows it.
    tray.SetTargetWindow(owner.m_hWnd);
    HWND hidden = tray.GetHiddenWindow();

    // Each case sends one callback to the hidden window. For id 0, every mouse message returns 1,
    // but only a left double-click and a right button up are posted on. The unknown id 7 returns 0
    // and posts nothing.
    struct Case {
        WPARAM id;
        LPARAM mouse;
        LRESULT handled;
        bool posted;
    } cases[] = {
        {0, WM_LBUTTONDBLCLK, 1, true}, {0, WM_RBUTTONUP, 1, true},   {0, WM_LBUTTONDOWN, 1, false},
        {0, WM_LBUTTONUP, 1, false},    {0, WM_MOUSEMOVE, 1, false},  {0, WM_RBUTTONDOWN, 1, false},
        {7, WM_RBUTTONUP, 0, false},    {7, WM_LBUTTONDBLCLK, 0, false},
    };
    for (const Case& c : cases) {
        owner.notes.clear();
        EXPECT_EQ(c.handled, ::SendMessageW(hidden, WM_IM_TRAYNOTIFY, c.id, c.mouse)) << c.mouse;
        // Forwarding is a post, so owner's notes fill only once the queued messages are
        // dispatched.
        PumpPostedMessages();
        ASSERT_EQ(c.posted ? 1u : 0u, owner.notes.size()) << c.mouse;
        if (c.posted) {
            // The posted copy carries the same id and mouse message as the callback it came from.
            EXPECT_EQ(std::make_pair(c.id, c.mouse), owner.notes[0]);
        }
    }
    // A new owner takes over the callbacks.
    tray.SetTargetWindow(later.m_hWnd);
    // Cleared so that any note owner still got would show the handover failed.
    owner.notes.clear();
    ::SendMessageW(hidden, WM_IM_TRAYNOTIFY, 0, WM_RBUTTONUP);
    PumpPostedMessages();
    EXPECT_TRUE(owner.notes.empty());
    EXPECT_TRUE(later.Got(WM_RBUTTONUP));
    owner.DestroyWindow();
    later.DestroyWindow();
}

// With no other target, the hidden window is the record's window: a click
// must not be posted back to it (it would come back on every dispatch and
// reach a later target as a click nobody made).
TEST(SystemTray, TheHiddenWindowPostsNothingToItself)
{
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, L"Vantri", AppIcon()));
    HWND hidden = tray.GetHiddenWindow();
    // With a NULL owner, the target starts as the hidden window itself.
    ASSERT_EQ(hidden, tray.GetTargetWindow());
    for (LPARAM mouse : {(LPARAM)WM_RBUTTONUP, (LPARAM)WM_LBUTTONDBLCLK}) {
        ::SendMessageW(hidden, WM_IM_TRAYNOTIFY, 0, mouse);
        MSG queued;
        // A post to itself would sit in the hidden window's queue and be found here; the test
        // expects nothing queued.
        EXPECT_FALSE(::PeekMessageW(&queued, hidden, WM_IM_TRAYNOTIFY, WM_IM_TRAYNOTIFY, PM_REMOVE)) << mouse;
    }
    // A target set later gets only what happens from then on.
    TrayOwner owner;
    ASSERT_TRUE(owner.Create());
    tray.SetTargetWindow(owner.m_hWnd);
    // Dispatches whatever the earlier callbacks might have left queued; owner must see none of it.
    PumpPostedMessages();
    EXPECT_TRUE(owner.notes.empty());
    owner.DestroyWindow();
}

// The icon's place on screen: the first cell of Wine's stand-alone tray window.
bool FindTrayIcon(POINT* centre, RECT* trayRect)
{
    // Found by title. A missing or invisible window means the notification area is not up yet, and
    // the caller polls again.
    HWND trayWindow = ::FindWindowW(NULL, L"Wine System Tray");
    if (trayWindow == NULL || !::IsWindowVisible(trayWindow))
        return false;
    RECT client;
    ::GetClientRect(trayWindow, &client);
    // A cell is a small icon's width plus 4; the first icon's centre is half a cell in and half
    // the client height down. For example, 16-pixel icons give a 20-pixel cell and x = 10.
    int cell = ::GetSystemMetrics(SM_CXSMICON) + 4;
    // After this, both client corners are mapped to screen coordinates for the screen shot.
    POINT p = {cell / 2, (client.bottom - client.top) / 2};
    ::ClientToScreen(trayWindow, &p);
    *centre = p;
    ::MapWindowPoints(trayWindow, NULL, (POINT*)&client, 2);
    *trayRect = client;
    return true;
}

TEST(SystemTray, RealClicksOnTheIconReachTheOwner)
{
    TrayOwner owner;
    ASSERT_TRUE(owner.Create());
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), NULL, L"Vantri", AppIcon()));
    tray.SetTargetWindow(owner.m_hWnd);
    POINT icon = {};
    RECT trayRect = {};
    // WaitFor polls until the tray window is visible and the icon's place can be worked out.
    ASSERT_TRUE(WaitFor([&] { return FindTrayIcon(&icon, &trayRect); })) << "Wine's tray window shows";
    // This real click must reach owner as a forwarded right button up.
    ClickAt(icon.x, icon.y, true);
    EXPECT_TRUE(WaitFor([&] { return owner.Got(WM_RBUTTONUP); }));
    SaveScreenShot(trayRect, L"system_tray");
    // This click must reach owner as a left double-click. Its single down and up messages stay
    // with the hidden window and are not posted on.
    ClickAt(icon.x, icon.y, false, true);
    EXPECT_TRUE(WaitFor([&] { return owner.Got(WM_LBUTTONDBLCLK); }));
    EXPECT_FALSE(owner.Got(WM_LBUTTONDOWN)) << "single clicks stay with the hidden window";
    // The forwarded notes keep id 0, the tray's only id.
    for (const auto& n : owner.notes)
        EXPECT_EQ(0u, n.first);
    // Moves the pointer off the tray so the next test does not start with it over the icon.
    MoveMouseTo(600, 600);
}

TEST(SystemTray, AnIconWindowGetsEveryMouseMessageFromTheShell)
{
    TrayOwner dialog;
    ASSERT_TRUE(dialog.Create());
    CSystemTray tray;
    // Given a window, the tray uses it as the record's window, so the shell notifies it directly
    // and the hidden window's filtering does not apply.
    ASSERT_TRUE(tray.Create(::GetModuleHandleW(NULL), dialog.m_hWnd, L"Vantri", AppIcon()));
    EXPECT_EQ(dialog.m_hWnd, tray.GetIconData().hWnd);
    EXPECT_EQ(dialog.m_hWnd, tray.GetTargetWindow());
    POINT icon = {};
    RECT trayRect = {};
    ASSERT_TRUE(WaitFor([&] { return FindTrayIcon(&icon, &trayRect); }));
    ClickAt(icon.x, icon.y);
    // On this path a single click arrives as both button down and button up.
    EXPECT_TRUE(WaitFor([&] { return dialog.Got(WM_LBUTTONDOWN) && dialog.Got(WM_LBUTTONUP); }));
    MoveMouseTo(600, 600);
    // Removed while the window still exists, because the record names it.
    EXPECT_TRUE(tray.RemoveIcon());
    dialog.DestroyWindow();
}

} // namespace
