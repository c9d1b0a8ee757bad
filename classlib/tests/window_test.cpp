/*
 * window_test.cpp - window objects and handles: FromHandle, subclassing,
 * destruction, and the tool-tip hit test fed by the pump.
 */
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "classlib/thread_state.h"

namespace {

// Counts WM_CREATE through its message map, and PostNcDestroy calls through an outside counter.
class CountingWindow : public CWnd {
public:
    int creates = 0;
    // Points at a counter owned by the test, so the count can be read after DestroyWindow. Nothing
    // is counted while it is null.
    int* postNcDestroys = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs)
    {
        creates++;
        // Passes WM_CREATE on to CWnd, so creation goes on as usual.
        return CWnd::OnCreate(cs);
    }
    void PostNcDestroy() override
    {
        if (postNcDestroys != nullptr)
            (*postNcDestroys)++;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWindow, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Window, CreatedWindowSeesItsCreationAndMapsBackToItsObject)
{
    CountingWindow wnd;
    int gone = 0;
    wnd.postNcDestroys = &gone;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    EXPECT_EQ(1, wnd.creates);
    // A window created through the class maps back to its own object in both the general and the
    // permanent lookup.
    EXPECT_EQ(&wnd, CWnd::FromHandle(wnd.m_hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    // DestroyWindow clears m_hWnd and runs PostNcDestroy exactly once.
    EXPECT_EQ(NULL, wnd.m_hWnd);
    EXPECT_EQ(1, gone);
    EXPECT_FALSE(::IsWindow(hWnd));
}

// Thread procedure: its exit code is 1 when the permanent lookup finds an object for the window
// from this other thread.
static DWORD WINAPI LookUpFromWorker(void* window)
{
    return CWnd::FromHandlePermanent((HWND)window) != NULL ? 1 : 0;
}

TEST(Window, AnotherThreadFindsTheObjectUntilItIsDetached)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    HWND hWnd = wnd.m_hWnd;
    DWORD found = 0;
    HANDLE worker = ::CreateThread(NULL, 0, LookUpFromWorker, hWnd, 0, NULL);
    ASSERT_NE((HANDLE)NULL, worker);
    ::WaitForSingleObject(worker, INFINITE);
    ::GetExitCodeThread(worker, &found);
    ::CloseHandle(worker);
    // The test requires the permanent mapping to be visible from a thread other than the one that
    // created the window.
    EXPECT_EQ(1u, found);
    CWnd other;
    // Attach refuses a handle that another object already holds.
    EXPECT_FALSE(other.Attach(hWnd)) << "one object per window";
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hWnd)) << "the refused attach took nothing away";
    // Detach returns the handle and removes the mapping but leaves the window alive, so the window
    // is destroyed by hand.
    EXPECT_EQ(hWnd, wnd.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    ::DestroyWindow(hWnd);
}

TEST(Window, ForeignWindowGetsOneTemporaryObjectUntilIdle)
{
    // A STATIC window created straight through the API, so no object of the library is mapped to
    // it.
    HWND foreign = ::CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, foreign);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    CWnd* first = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(foreign, first->m_hWnd);
    // Repeated lookups return the same temporary object until DeleteTempMap runs.
    EXPECT_EQ(first, CWnd::FromHandle(foreign));
    EXPECT_EQ(nullptr, CWnd::FromHandle(NULL));
    // Deletes the temporary objects. The pointer first must not be used after this.
    CWnd::DeleteTempMap();
    // A lookup after the clean-up makes a new temporary object, and it is still not a permanent
    // mapping.
    CWnd* later = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(foreign, later->m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    ::DestroyWindow(foreign);
    // Drops the temporary object made for the window that has just been destroyed.
    CWnd::DeleteTempMap();
}

// Counts WM_CHAR messages routed through its message map, then passes each one to CEdit so the
// edit still inserts the character.
class EditHook : public CEdit {
public:
    int chars = 0;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        chars++;
        CEdit::OnChar(ch, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EditHook, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(Window, SubclassedControlRoutesItsMessagesAndGivesThemBack)
{
    CWnd parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent.m_hWnd,
                                  (HMENU)(UINT_PTR)55, NULL, NULL);
    EditHook hook;
    // SubclassDlgItem finds child id 55 of the parent and routes that edit's messages through
    // hook.
    ASSERT_TRUE(hook.SubclassDlgItem(55, &parent));
    EXPECT_FALSE(CEdit().SubclassWindow(edit)); // one object per window
    hook.SendMessage(WM_CHAR, L'a', 1);
    hook.SendMessage(WM_CHAR, L'中', 1);
    EXPECT_EQ(2, hook.chars);
    // Both characters appear in the text, so the subclassed edit still reached its own window
    // procedure.
    EXPECT_EQ(CString(L"a中"), hook.GetWindowText());
    // UnsubclassWindow hands back the handle and restores the edit's procedure, so later messages
    // bypass hook.
    EXPECT_EQ(edit, hook.UnsubclassWindow());
    ::SendMessageW(edit, WM_CHAR, L'b', 1);
    EXPECT_EQ(2, hook.chars);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(edit));
    parent.DestroyWindow();
}

TEST(Window, ObjectGoingOutOfScopeDestroysItsWindow)
{
    HWND hWnd = NULL;
    {
        CWnd wnd;
        ASSERT_TRUE(CreateTestWindow(&wnd));
        hWnd = wnd.m_hWnd;
    }
    // The CWnd destructor destroyed the window when the object left scope.
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST(Window, ChildObjectsOfADestroyedParentLetGoOfTheirWindows)
{
    CWnd parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    CStatic label;
    ASSERT_TRUE(label.Create(L"x", WS_VISIBLE, CRect(0, 0, 10, 10), &parent));
    EXPECT_EQ(&parent, label.GetParent());
    parent.DestroyWindow();
    // Destroying the parent also destroys its child window, and the label object drops its handle.
    EXPECT_EQ(NULL, label.m_hWnd);
}

class TipWindow : public CWnd {
public:
    // Mutable because OnToolHitTest is const but still records every point it is asked about.
    mutable std::vector<CPoint> asked;

    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override
    {
        asked.push_back(point);
        // The window's one tool is the client rectangle (10,10)-(50,30). Any point outside it
        // returns -1, meaning no tool.
        if (!CRect(10, 10, 50, 30).PtInRect(point))
            return -1;
        info->hwnd = m_hWnd;
        info->uId = 1234;
        info->rect = CRect(10, 10, 50, 30);
        // LPSTR_TEXTCALLBACKW makes the tip control ask the window for the text by notification,
        // instead of reading a stored string.
        info->lpszText = LPSTR_TEXTCALLBACKW;
        return 1234;
    }
};

TEST(Window, PumpAsksTheWindowWithTipsForTheToolUnderTheMouse)
{
    TipWindow wnd;
    ASSERT_TRUE(CreateTestWindow(&wnd));
    CStatic child;
    ASSERT_TRUE(child.Create(L"", WS_VISIBLE, CRect(100, 100, 150, 150), &wnd, 77));
    wnd.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    PumpPostedMessages();
    // The move before EnableToolTips must not reach OnToolHitTest at all.
    EXPECT_TRUE(wnd.asked.empty()); // tips not enabled yet

    wnd.EnableToolTips(TRUE);
    wnd.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    // The child stands at (100,100) inside wnd, so its client point (5,6) reaches the owner's hit
    // test as (105,106).
    child.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)); // over a child: mapped to the owner
    PumpPostedMessages();
    // Exactly two hit tests: one for each posted mouse move.
    ASSERT_EQ(2u, wnd.asked.size());
    EXPECT_EQ(CPoint(20, 15), wnd.asked[0]);
    EXPECT_EQ(CPoint(105, 106), wnd.asked[1]);
    wnd.DestroyWindow();
}

// A common control with tips: the tip control must ask it for wide text, or
// Chinese tips pass through the thread's ANSI code page.
class TipTree : public CTreeCtrl {
public:
    // The code of every text request, so the test can tell wide requests from narrow ones.
    std::vector<UINT> requests;

    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override
    {
        (void)point;
        info->hwnd = m_hWnd;
        info->uId = 42;
        info->rect = CRect(0, 0, 200, 100);
        info->lpszText = LPSTR_TEXTCALLBACKW;
        return 42;
    }

protected:
    BOOL OnNeedText(UINT, NMHDR* header, LRESULT* result)
    {
        requests.push_back(header->code);
        // Both wide and narrow requests are answered, with different texts, so the result also
        // shows which kind was sent.
        if (header->code == TTN_NEEDTEXTW)
            lstrcpynW(((NMTTDISPINFOW*)header)->szText, L"王博", 80);
        else
            lstrcpynA(((NMTTDISPINFOA*)header)->szText, "ansi", 80);
        *result = 0;
        // TRUE marks the notification as handled.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipTree, CTreeCtrl)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnNeedText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

TEST(Window, TipOfACommonControlAsksForWideText)
{
    CWnd parent;
    ASSERT_TRUE(CreateTestWindow(&parent));
    TipTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 31));
    tree.EnableToolTips(TRUE);
    tree.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
    PumpPostedMessages();
    // The thread's tool-tip control is kept in the thread state, and the pumped mouse move must
    // have created it.
    HWND tip = ClassLibThread()->toolTip;
    ASSERT_NE((HWND)NULL, tip);

    wchar_t text[80] = L"";
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = tree.m_hWnd;
    info.uId = 42;
    info.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 80, (LPARAM)&info);
    ASSERT_FALSE(tree.requests.empty());
    // The last request must be the wide one.
    EXPECT_EQ((UINT)TTN_NEEDTEXTW, tree.requests.back());
    EXPECT_STREQ(L"王博", text);
    parent.DestroyWindow();
}

} // namespace

namespace {

// A window centred over an owner: in its middle, unless that would put it
// past the edge of the work area, where it stays inside instead.
TEST(Window, CentredOverItsOwnerWithinTheWorkArea)
{
    RECT work;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    CWnd owner, window;
    ASSERT_TRUE(CreateTestWindow(&owner, L"owner", 300, 200));
    ASSERT_TRUE(CreateTestWindow(&window, L"centred", 400, 300));
    // The owner is shown without being activated.
    owner.ShowWindow(SW_SHOWNA);
    // Worked centre: an owner at 200,150 of 300 x 200 has its centre at 350,250. A 400 x 300
    // window centred there starts at 150,100.
    const struct {
        int x, y;    // the owner's place (a 300 x 200 window)
        int left, top; // where the 400 x 300 window stands
    } cases[] = {
        {200, 150, 150, 100},                                        // in the middle
        {work.left, work.top, work.left, work.top},                  // the top-left corner
        {work.right - 300, work.bottom - 200, work.right - 400, work.bottom - 300}, // bottom-right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Only the owner moves. CenterWindow then places the window again from the owner's new
        // place.
        owner.SetWindowPos((HWND)NULL, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        window.CenterWindow(&owner);
        RECT r;
        ::GetWindowRect(window.m_hWnd, &r);
        EXPECT_EQ(c.left, r.left);
        EXPECT_EQ(c.top, r.top);
        // Centring moves the window but never changes its width.
        EXPECT_EQ(400, r.right - r.left);
    }
}

} // namespace
