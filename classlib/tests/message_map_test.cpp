/*
 * message_map_test.cpp - message maps: dispatch, chaining to the base,
 * reflection to control objects, the current-message record and Default.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/tests/test_windows.h"

namespace {

// Private messages start at WM_APP, so they cannot clash with system messages.
const UINT MSG_BASE_ONLY = WM_APP + 1;
const UINT MSG_OVERRIDDEN = WM_APP + 2;
const UINT MSG_DERIVED_ONLY = WM_APP + 3;
const UINT MSG_OUTER = WM_APP + 4;
const UINT MSG_INNER = WM_APP + 5;
const UINT CMD_MENU = 4001;

class BaseWindow : public CWnd {
public:
    std::vector<std::string> calls;
    CSize lastSize;

protected:
    // Returning wParam + 1 shows that the handler got the sent wParam. For example, 10 gives 11.
    LRESULT OnBaseOnly(WPARAM w, LPARAM) { calls.push_back("base-only"); return (LRESULT)w + 1; }
    LRESULT OnOverriddenInBase(WPARAM, LPARAM) { calls.push_back("base-overridden"); return 1; }
    void OnMenuCommand() { calls.push_back("base-command"); }
    void OnSize(UINT type, int cx, int cy)
    {
        // The base OnSize runs first so default size handling still happens, and then the size is
        // recorded.
        CWnd::OnSize(type, cx, cy);
        lastSize = CSize(cx, cy);
        calls.push_back("size");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
    ON_MESSAGE(MSG_BASE_ONLY, OnBaseOnly)
    ON_MESSAGE(MSG_OVERRIDDEN, OnOverriddenInBase)
    ON_COMMAND(CMD_MENU, OnMenuCommand)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class DerivedWindow : public BaseWindow {
public:
    MSG seenInOuterAfterInner = {};
    LRESULT outerDefault = -1;

protected:
    LRESULT OnOverriddenInDerived(WPARAM, LPARAM) { calls.push_back("derived-overridden"); return 2; }
    LRESULT OnDerivedOnly(WPARAM, LPARAM) { calls.push_back("derived-only"); return 3; }
    LRESULT OnOuter(WPARAM, LPARAM)
    {
        // The nested send replaces the current-message record while it runs. The copy taken
        // afterwards shows whether the outer record was put back.
        SendMessage(MSG_INNER, 7, 8);
        seenInOuterAfterInner = *GetCurrentMessage();
        return 0;
    }
    LRESULT OnInner(WPARAM, LPARAM) { calls.push_back("inner"); return 0; }
    DECLARE_MESSAGE_MAP()
};

// This map lists MSG_OVERRIDDEN again and is searched before BaseWindow's, so the derived handler
// wins. Unlisted messages fall back to the base map.
BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
    ON_MESSAGE(MSG_OVERRIDDEN, OnOverriddenInDerived)
    ON_MESSAGE(MSG_DERIVED_ONLY, OnDerivedOnly)
    ON_MESSAGE(MSG_OUTER, OnOuter)
    ON_MESSAGE(MSG_INNER, OnInner)
END_MESSAGE_MAP()

TEST(MessageMap, DerivedEntriesComeFirstAndTheRestChainsToTheBase)
{
    DerivedWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    struct Case {
        UINT message;
        LRESULT result;
        const char* call;
    } cases[] = {
        {MSG_BASE_ONLY, 11, "base-only"},
        {MSG_OVERRIDDEN, 2, "derived-overridden"},
        {MSG_DERIVED_ONLY, 3, "derived-only"},
    };
    for (const Case& c : cases) {
        wnd.calls.clear();
        // With wParam 10, the base-only handler returns 11.
        EXPECT_EQ(c.result, wnd.SendMessage(c.message, 10, 0)) << c.call;
        // Exactly one handler runs, so the derived override does not also reach the base entry.
        ASSERT_EQ(1u, wnd.calls.size()) << c.call;
        EXPECT_EQ(c.call, wnd.calls[0]);
    }
    wnd.DestroyWindow();
}

TEST(MessageMap, UnmappedMessagesReachTheWindowProcedure)
{
    DerivedWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    // WM_SETTEXT and WM_GETTEXT are in no map, so they reach the window procedure, which stores
    // and returns the text.
    wnd.SetWindowText(L"标题 text");
    EXPECT_EQ(CString(L"标题 text"), wnd.GetWindowText());
    wnd.calls.clear();
    // MoveWindow sends WM_SIZE with the client size, which is why lastSize must match
    // GetClientRect.
    wnd.MoveWindow(0, 0, 123, 45);
    ASSERT_FALSE(wnd.calls.empty());
    EXPECT_EQ("size", wnd.calls.back());
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.Width(), wnd.lastSize.cx);
    EXPECT_EQ(client.Height(), wnd.lastSize.cy);
    wnd.DestroyWindow();
}

TEST(MessageMap, CommandsMatchMenuAndButtonClicksButNotOtherNotifications)
{
    DerivedWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    CButton button;
    // The button's id equals CMD_MENU, so its clicks can match the ON_COMMAND entry.
    ASSERT_TRUE(button.Create(L"ok", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &wnd, CMD_MENU));
    struct Case {
        WPARAM wParam;
        LPARAM lParam;
        size_t calls;
    } cases[] = {
        {MAKEWPARAM(CMD_MENU, 0), 0, 1},                                // menu item
        {MAKEWPARAM(CMD_MENU, 1), 0, 1},                                // accelerator
        {MAKEWPARAM(CMD_MENU, BN_CLICKED), (LPARAM)button.m_hWnd, 1},   // button click
        {MAKEWPARAM(CMD_MENU, BN_SETFOCUS), (LPARAM)button.m_hWnd, 0},  // another notification
        {MAKEWPARAM(CMD_MENU + 1, 0), 0, 0},                            // another id
    };
    for (const Case& c : cases) {
        wnd.calls.clear();
        wnd.SendMessage(WM_COMMAND, c.wParam, c.lParam);
        // On failure, the case's wParam is printed in hex to identify it.
        EXPECT_EQ(c.calls, wnd.calls.size()) << std::hex << c.wParam;
    }
    wnd.DestroyWindow();
}

TEST(MessageMap, CurrentMessageIsRestoredAfterANestedSend)
{
    DerivedWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    wnd.calls.clear();
    wnd.SendMessage(MSG_OUTER, 0x1234, 0x5678);
    EXPECT_EQ(wnd.m_hWnd, wnd.seenInOuterAfterInner.hwnd);
    EXPECT_EQ(MSG_OUTER, wnd.seenInOuterAfterInner.message);
    EXPECT_EQ((WPARAM)0x1234, wnd.seenInOuterAfterInner.wParam);
    EXPECT_EQ((LPARAM)0x5678, wnd.seenInOuterAfterInner.lParam);
    ASSERT_EQ(1u, wnd.calls.size());
    EXPECT_EQ("inner", wnd.calls[0]);
    wnd.DestroyWindow();
}

// A handler that passes its message on with Default(): the window procedure
// below gets the message of the handler, not one sent meanwhile.
class DefaultingWindow : public CWnd {
protected:
    LRESULT OnSetText(WPARAM, LPARAM lParam)
    {
        // This nested send changes the current message. Default must still pass on WM_SETTEXT with
        // its own lParam, or the text would not be stored.
        SendMessage(WM_GETTEXTLENGTH); // a nested message in between
        CString upper((LPCWSTR)lParam);
        (void)upper;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DefaultingWindow, CWnd)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

TEST(MessageMap, DefaultPassesTheHandlersOwnMessage)
{
    DefaultingWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    wnd.SetWindowText(L"after default");
    // The text is stored only if Default passed the original WM_SETTEXT to the window procedure.
    EXPECT_EQ(CString(L"after default"), wnd.GetWindowText());
    wnd.DestroyWindow();
}

// Reflection: a button object of ours hears its own click before its parent.
class ReflectingButton : public CButton {
public:
    int clicks = 0;
    bool takeIt = true;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Returning FALSE skips reflection, so the parent's own map gets the notification.
        if (!takeIt)
            return FALSE;
        return CButton::OnChildNotify(message, wParam, lParam, result);
    }
    void OnClickedHere() { clicks++; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClickedHere)
END_MESSAGE_MAP()

class ParentWindow : public CWnd {
public:
    int parentClicks = 0;
    int notifies = 0;
    UINT_PTR notifyId = 0;

protected:
    void OnButton() { parentClicks++; }
    void OnCustomNotify(NMHDR* header, LRESULT* result)
    {
        notifies++;
        notifyId = header->idFrom;
        *result = 77;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWindow, CWnd)
    ON_BN_CLICKED(300, OnButton)
    ON_NOTIFY(NM_CLICK, 301, OnCustomNotify)
END_MESSAGE_MAP()

TEST(MessageMap, ControlNotificationsGoToTheControlObjectFirst)
{
    ParentWindow parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    ReflectingButton button;
    ASSERT_TRUE(button.Create(L"b", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &parent, 300));
    // BM_CLICK makes the button send BN_CLICKED to its parent. The button's reflect entry handles
    // it first, and then the parent's entry does not run.
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(1, button.clicks);
    EXPECT_EQ(0, parent.parentClicks);

    button.takeIt = false;
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(1, button.clicks);
    EXPECT_EQ(1, parent.parentClicks);

    // The fields are hwndFrom, idFrom and code, and only idFrom and code are used for matching
    // here.
    NMHDR header = {NULL, 301, (UINT)NM_CLICK};
    // The value the handler writes to *result becomes the return value of the send.
    EXPECT_EQ(77, parent.SendMessage(WM_NOTIFY, 301, (LPARAM)&header));
    EXPECT_EQ(1, parent.notifies);
    header.idFrom = 302;
    // No entry matches id 302, so the send returns 0 and nothing is counted.
    EXPECT_EQ(0, parent.SendMessage(WM_NOTIFY, 302, (LPARAM)&header));
    EXPECT_EQ(1, parent.notifies);
    parent.DestroyWindow();
}

class RangeWindow : public CWnd {
public:
    std::vector<UINT> ids;
    bool passOn = false;
    int fallbacks = 0;

protected:
    BOOL OnNeedText(UINT id, NMHDR*, LRESULT* result)
    {
        // The range handler gets the control id and returns whether it handled the notification.
        // FALSE lets later entries in the map see the message too.
        ids.push_back(id);
        *result = 5;
        return !passOn;
    }
    void OnFallback(NMHDR*, LRESULT*) { fallbacks++; }
    DECLARE_MESSAGE_MAP()
};

// The range entry is listed before the single-id entry, so it is tried first for id 9.
BEGIN_MESSAGE_MAP(RangeWindow, CWnd)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnNeedText)
    ON_NOTIFY(TTN_NEEDTEXTW, 9, OnFallback)
END_MESSAGE_MAP()

TEST(MessageMap, NotifyRangeCoversItsIdsAndCanPassOn)
{
    RangeWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    NMHDR header = {NULL, 0, (UINT)TTN_NEEDTEXTW};
    for (UINT id : {0u, 9u, 0xFFFFu}) {
        header.idFrom = id;
        wnd.SendMessage(WM_NOTIFY, id, (LPARAM)&header);
    }
    // Both ends of the range, 0 and 0xFFFF, are covered.
    EXPECT_EQ((std::vector<UINT>{0, 9, 0xFFFF}), wnd.ids);
    EXPECT_EQ(0, wnd.fallbacks);
    wnd.passOn = true;
    header.idFrom = 9;
    // With passOn set, the range handler returns FALSE, so the entry for id 9 also runs.
    wnd.SendMessage(WM_NOTIFY, 9, (LPARAM)&header);
    EXPECT_EQ(1, wnd.fallbacks);
    header.idFrom = 0x10000;
    wnd.ids.clear();
    // wParam 0 is in the range but idFrom 0x10000 is not, and no handler runs, so matching uses
    // the header's idFrom.
    wnd.SendMessage(WM_NOTIFY, 0, (LPARAM)&header);
    EXPECT_TRUE(wnd.ids.empty());
    wnd.DestroyWindow();
}

} // namespace
