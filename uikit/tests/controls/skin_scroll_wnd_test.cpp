/*
 * Scroll frame: a list box wrapped in a CSkinScrollWnd inside a real parent
 * window; its skinned bar follows the list, forwards requests to it, and
 * the frame goes away with the list.
 */
#include <gtest/gtest.h>

#include "uikit/skin_scroll_wnd.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

class SkinScrollWndTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CListBox list;
    CSkinScrollWnd* frame = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 300));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT,
                                CRect(20, 20, 220, 220), &parent, 321));
        list.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        for (int i = 0; i < 100; i++) {
            CString text;
            text.Format(L"row %d", i);
            list.AddString(text);
        }
        frame = new CSkinScrollWnd;
        ASSERT_EQ(1, AttachSkinScrollBars(&list, frame));
        list.Invalidate();
        list.UpdateWindow();
    }
    void TearDown() override { parent.DestroyWindow(); }
};

TEST_F(SkinScrollWndTest, FrameTakesTheControlsPlaceAndId)
{
    EXPECT_EQ(frame, SkinScrollFrameOf(list.m_hWnd));
    EXPECT_EQ(parent.m_hWnd, ::GetParent(frame->m_hWnd));
    EXPECT_EQ(321, frame->GetDlgCtrlID());
    wchar_t name[64] = {};
    ::GetWindowTextW(frame->m_hWnd, name, 64);
    EXPECT_STREQ(L"SkinScrollBarFrame", name);
    EXPECT_EQ(frame->m_limit.m_hWnd, ::GetParent(list.m_hWnd));
    EXPECT_EQ(200, frame->m_limit.GetDlgCtrlID());
    EXPECT_TRUE(frame->GetStyle() & WS_BORDER) << "the border moves to the frame";
    EXPECT_FALSE(list.GetStyle() & WS_BORDER);
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    EXPECT_EQ(CSize(200, 200), frameRect.Size());
}

// A subclass put in front of the frame's (as a smiley does to a rich edit).
WNDPROC g_behindTheFront = NULL;
LRESULT CALLBACK FrontProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(g_behindTheFront, window, message, wParam, lParam);
}

TEST_F(SkinScrollWndTest, TheFrameIsFoundBehindAnotherSubclass)
{
    g_behindTheFront = (WNDPROC)::SetWindowLongPtrW(list.m_hWnd, GWLP_WNDPROC, (LONG_PTR)FrontProc);
    EXPECT_EQ(frame, SkinScrollFrameOf(list.m_hWnd));
    // Detaching would drop the front subclass: it waits until that is gone.
    DetachSkinScrollBars(list.m_hWnd);
    EXPECT_EQ(frame, SkinScrollFrameOf(list.m_hWnd));
    EXPECT_EQ(frame->m_limit.m_hWnd, ::GetParent(list.m_hWnd));
    ::SetWindowLongPtrW(list.m_hWnd, GWLP_WNDPROC, (LONG_PTR)g_behindTheFront);
    DetachSkinScrollBars(list.m_hWnd);
    EXPECT_EQ(nullptr, SkinScrollFrameOf(list.m_hWnd));
    EXPECT_EQ(parent.m_hWnd, ::GetParent(list.m_hWnd));
}

TEST_F(SkinScrollWndTest, SkinnedBarFollowsTheListAndCoversItsBar)
{
    SCROLLINFO native = {sizeof(native), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(list.m_hWnd, SB_VERT, &native));
    ASSERT_TRUE(WaitFor([&] {
        return frame->m_vBar.IsWindowVisible() && frame->m_vBar.State().nMax == native.nMax &&
               frame->m_vBar.State().nPage == native.nPage;
    }));
    EXPECT_FALSE(frame->m_hBar.IsWindowVisible());
    EXPECT_TRUE(frame->m_vBar.IsWindowEnabled());
    // LIMIT is 14 pixels short on the right, where the skinned bar lies.
    CRect limit, client, barRect;
    frame->GetClientRect(&client);
    ASSERT_TRUE(WaitFor([&] {
        frame->m_limit.GetWindowRect(&limit);
        frame->ScreenToClient(&limit);
        return limit.right == client.right - 14;
    }));
    frame->m_vBar.GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    EXPECT_EQ(client.right - 14, barRect.left);

    // The list scrolled by itself: the frame's 20 ms poll copies it to the bar.
    list.SetTopIndex(30);
    ASSERT_TRUE(WaitFor([&] { return frame->m_vBar.State().nPos == list.GetScrollPos(SB_VERT); }));
    EXPECT_GT(frame->m_vBar.State().nPos, 0);
}

// Left alone, the frame stops polling the list; the list's next message
// starts the poll again, and the bar follows.
TEST_F(SkinScrollWndTest, PollingStopsWhileTheListIsLeftAlone)
{
    ASSERT_TRUE(WaitFor([&] { return frame->m_vBar.IsWindowVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return !frame->m_polling; })) << "a quiet list keeps the frame's timer running";
    // Painting the list leaves its scroll state alone: no poll for that.
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_FALSE(frame->m_polling);
    list.SetTopIndex(40);
    EXPECT_TRUE(frame->m_polling);
    ASSERT_TRUE(WaitFor([&] { return frame->m_vBar.State().nPos == list.GetScrollPos(SB_VERT); }));
    EXPECT_GT(frame->m_vBar.State().nPos, 0);
    ASSERT_TRUE(WaitFor([&] { return !frame->m_polling; }));
}

TEST_F(SkinScrollWndTest, BarRequestsScrollTheList)
{
    ASSERT_TRUE(WaitFor([&] { return frame->m_vBar.IsWindowVisible(); }));
    ASSERT_EQ(0, list.GetTopIndex());
    frame->m_vBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 190));
    frame->m_vBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(7, 190));
    EXPECT_EQ(1, list.GetTopIndex());
    EXPECT_EQ(1, frame->m_vBar.State().nPos) << "state read back after the request";
}

TEST_F(SkinScrollWndTest, DestroyingTheListRemovesTheFrame)
{
    HWND frameWnd = frame->m_hWnd, limitWnd = frame->m_limit.m_hWnd;
    list.DestroyWindow();
    EXPECT_FALSE(::IsWindow(frameWnd));
    EXPECT_FALSE(::IsWindow(limitWnd));
    EXPECT_EQ(nullptr, ::FindWindowExW(parent.m_hWnd, NULL, NULL, L"SkinScrollBarFrame"));
    PumpPostedMessages();
}

TEST_F(SkinScrollWndTest, DetachPutsTheListBack)
{
    HWND frameWnd = frame->m_hWnd;
    DetachSkinScrollBars(list.m_hWnd);
    EXPECT_FALSE(::IsWindow(frameWnd));
    EXPECT_EQ(parent.m_hWnd, ::GetParent(list.m_hWnd));
    EXPECT_EQ(nullptr, SkinScrollFrameOf(list.m_hWnd));
    CRect rect;
    list.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    EXPECT_EQ(CRect(20, 20, 220, 220), rect);
    list.AddString(L"still a list");
    EXPECT_EQ(101, list.GetCount());
    DetachSkinScrollBars(list.m_hWnd); // not wrapped: nothing
}

TEST_F(SkinScrollWndTest, ClosingTheParentTakesEverythingAlong)
{
    parent.DestroyWindow();
    EXPECT_FALSE(list.IsWindow());
    PumpPostedMessages();
}

TEST(SkinScrollWndAttachTest, RefusesAWindowWithoutParentAndASecondWrap)
{
    CWnd top;
    ASSERT_TRUE(CreateTestWindow(&top));
    EXPECT_EQ(0, AttachSkinScrollBars(&top, new CSkinScrollWnd));
    EXPECT_EQ(0, AttachSkinScrollBars(nullptr, new CSkinScrollWnd));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 100, 100), &top, 5));
    ASSERT_EQ(1, AttachSkinScrollBars(&list, new CSkinScrollWnd));
    EXPECT_EQ(0, AttachSkinScrollBars(&list, new CSkinScrollWnd));
    top.DestroyWindow();
}

} // namespace
