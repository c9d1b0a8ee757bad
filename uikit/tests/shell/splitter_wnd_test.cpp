/*
 * splitter_wnd_test.cpp - the splitter bars dragged with real mouse input
 * from a driver thread: the 3051/3052 results, the controls moved, the
 * cursor kept in range, Escape, no room, no move; and their pixels.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/wait.h"
#include "uikit/skin_colour.h"
#include "uikit/splitter_wnd.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/shell/shell_test_util.h"
#include "uikit/white_wash.h"

namespace {

// The dialog is a borderless popup at this screen point, so a client point plus DIALOG_X/DIALOG_Y
// is its screen point.
const int DIALOG_X = 100, DIALOG_Y = 100;

// A shown top-level window standing in for the dialog; records 3051/3052.
class SplitDialog : public CWnd {
public:
    // One pair per move message, kept in arrival order; the tests read each pair as the bar's new
    // near and far edge in dialog coordinates.
    std::vector<std::pair<WPARAM, LPARAM>> xMoves, yMoves;

    BOOL CreateShown()
    {
        if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)),
                      L"splitter test", WS_POPUP | WS_VISIBLE, DIALOG_X, DIALOG_Y, 400, 300, NULL, NULL))
            return FALSE;
        // Paints the window now instead of when a WM_PAINT is next pulled from the queue.
        UpdateWindow();
        return TRUE;
    }
    HWND AddControl(UINT id, int l, int t, int r, int b, DWORD style = 0)
    {
        // The right and bottom edges become width and height; the id goes in the menu slot, as
        // child windows expect.
        return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | style, l, t, r - l, b - t, m_hWnd,
                                 (HMENU)(UINT_PTR)id, ::GetModuleHandleW(NULL), NULL);
    }
    CRect ControlRect(UINT id) const
    {
        CRect r;
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
        // GetWindowRect gives screen coordinates; converting them makes the result comparable with
        // AddControl's numbers.
        ScreenToClient(&r);
        return r;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XSPLITTER_MOVED)
            xMoves.push_back({wParam, lParam});
        if (message == WM_YSPLITTER_MOVED)
            yMoves.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

enum class DragEnd { LeftUp, Escape, RightPress };

// Presses on the bar at a dialog point, waits until the bar holds the
// capture, moves through the points (dialog coordinates), then ends the
// drag; the UI thread pumps meanwhile. Returns whether the drag started and
// where the cursor was after the last move (screen).
struct DragResult {
    bool started = false;
    POINT lastCursor = {0, 0};
};

DragResult Drag(HWND bar, POINT press, const std::vector<POINT>& moves, DragEnd end)
{
    // Taken before the driver starts, because the driver needs the UI thread's id to read that
    // thread's capture window.
    DWORD uiThread = ::GetCurrentThreadId();
    std::atomic<bool> done(false);
    DragResult result;
    std::thread driver([&] {
        // The drag counts as started once the UI thread's capture window is the bar.
        auto captured = [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            ::GetGUIThreadInfo(uiThread, &info);
            return info.hwndCapture == bar;
        };
        MoveMouseTo(DIALOG_X + press.x, DIALOG_Y + press.y);
        LeftButton(true);
        PumpUntil(captured, 3000);
        // Read again after the wait, so a press the bar never captured reports false after the
        // 3000 ms timeout.
        result.started = captured();
        // The bar may clip the cursor, so lastCursor can differ from the last point asked for.
        for (POINT p : moves)
            MoveMouseTo(DIALOG_X + p.x, DIALOG_Y + p.y);
        ::GetCursorPos(&result.lastCursor);
        if (end == DragEnd::Escape) {
            INPUT key[2] = {};
            key[0].type = key[1].type = INPUT_KEYBOARD;
            key[0].ki.wVk = key[1].ki.wVk = VK_ESCAPE;
            key[1].ki.dwFlags = KEYEVENTF_KEYUP;
            ::SendInput(2, key, sizeof(INPUT));
            // The button is released only after the capture is gone, so the release cannot itself
            // be the drag's end.
            PumpUntil([&] { return !captured(); }, 3000);
            LeftButton(false);
        } else if (end == DragEnd::RightPress) {
            INPUT right[2] = {};
            right[0].type = right[1].type = INPUT_MOUSE;
            right[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
            right[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
            ::SendInput(2, right, sizeof(INPUT));
            PumpUntil([&] { return !captured(); }, 3000);
            LeftButton(false);
        } else {
            LeftButton(false);
        }
        done = true;
    });
    // The UI thread keeps handling messages here while the driver's input arrives.
    WaitFor([&] { return done.load(); });
    driver.join();
    // Whatever the last input caused has been handled.
    WaitFor([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        ::GetGUIThreadInfo(uiThread, &info);
        return info.hwndCapture == NULL;
    });
    // Drains what is still queued, so effects of the final input are handled before the caller
    // checks.
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    return result;
}

// The vertical bar at x 150..156 between two left controls and one right one.
class XSplitterTest : public ::testing::Test {
protected:
    SplitDialog dialog;
    CxSplitterWnd bar;

    void SetUp() override
    {
        ASSERT_TRUE(dialog.CreateShown());
        // Keyboard input from SendInput goes to the foreground thread, so this lets the Escape
        // case reach the bar.
        dialog.SetForegroundWindow();
        dialog.AddControl(101, 10, 10, 150, 140, SS_SUNKEN);
        dialog.AddControl(102, 10, 150, 150, 290, SS_SUNKEN);
        // The bar starts as a plain STATIC with BAR_ID; BindToDialog finds it by that id, which
        // the next test checks is 10031.
        dialog.AddControl(CxSplitterWnd::BAR_ID, 150, 10, 156, 290);
        dialog.AddControl(201, 156, 10, 390, 290, SS_SUNKEN);
        ASSERT_TRUE(bar.BindToDialog(&dialog));
        bar.AddLeftControl(101);
        bar.AddLeftControl(102);
        bar.AddRightControl(201);
        dialog.UpdateWindow();
    }
    void TearDown() override
    {
        // Moves the pointer off the dialog so the next test does not begin with it over one of its
        // windows.
        MoveMouseTo(700, 700);
        dialog.DestroyWindow();
    }
};

TEST_F(XSplitterTest, BindingTakesControl10031WithMargins10)
{
    EXPECT_EQ(&bar, CWnd::FromHandlePermanent(::GetDlgItem(dialog.m_hWnd, 10031)));
    EXPECT_TRUE(bar.GetStyle() & SS_NOTIFY);
    int lowest, highest;
    ASSERT_TRUE(bar.GetDragLimits(&lowest, &highest));
    // In screen coordinates: 100 + 10 + 10 = 120 and 100 + 390 - 10 = 480.
    EXPECT_EQ(DIALOG_X + 10 + 10, lowest) << "the left controls' left + 10";
    EXPECT_EQ(DIALOG_X + 390 - 10, highest) << "the right control's right - 10";
    SplitDialog other;
    ASSERT_TRUE(other.CreateShown());
    CxSplitterWnd none;
    // A dialog with no BAR_ID child gives nothing to bind to.
    EXPECT_FALSE(none.BindToDialog(&other));
    other.DestroyWindow();
}

TEST_F(XSplitterTest, DragRightBy40WidensTheLeftControlsAndSends3051Once)
{
    // The press is 3 pixels into the bar (left 150), so the last x, 193, puts its left edge at 190
    // and its right edge at 196; the y change cannot move a vertical bar.
    DragResult r = Drag(bar.m_hWnd, {153, 200}, {{170, 200}, {193, 205}}, DragEnd::LeftUp);
    ASSERT_TRUE(r.started);
    // One message for the whole drag, not one per move.
    ASSERT_EQ(1u, dialog.xMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)190, (LPARAM)196), dialog.xMoves[0]);
    EXPECT_EQ(CRect(190, 10, 196, 290), dialog.ControlRect(CxSplitterWnd::BAR_ID));
    EXPECT_EQ(CRect(10, 10, 190, 140), dialog.ControlRect(101));
    EXPECT_EQ(CRect(10, 150, 190, 290), dialog.ControlRect(102));
    EXPECT_EQ(CRect(196, 10, 390, 290), dialog.ControlRect(201));
    EXPECT_EQ(nullptr, ::GetCapture());
    RECT clip;
    ::GetClipCursor(&clip);
    // A clip rectangle at least as wide as the screen means the drag's cursor clip was lifted.
    EXPECT_GE(clip.right - clip.left, ::GetSystemMetrics(SM_CXSCREEN)) << "the cursor is free again";
}

TEST_F(XSplitterTest, TheCursorCannotLeaveTheAllowedRange)
{
    DragResult r = Drag(bar.m_hWnd, {153, 200}, {{300, 200}, {600, 200}}, DragEnd::LeftUp);
    ASSERT_TRUE(r.started);
    // The press was 3 pixels into the bar; its left edge may reach 380 - 6.
    EXPECT_EQ(DIALOG_X + 374 + 3, r.lastCursor.x);
    EXPECT_EQ(DIALOG_Y + 200, r.lastCursor.y) << "and it stays on the bar's rows";
    ASSERT_EQ(1u, dialog.xMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)374, (LPARAM)380), dialog.xMoves[0]);
    // The right control's left edge follows the bar to 380, leaving it 10 pixels wide.
    EXPECT_EQ(CRect(380, 10, 390, 290), dialog.ControlRect(201));

    // The press is 2 pixels into the bar, now at 374; the lowest limit, dialog x 20, stops the bar
    // there, giving (20, 26) and a cursor at 100 + 20 + 2.
    DragResult left = Drag(bar.m_hWnd, {376, 100}, {{-200, 100}}, DragEnd::LeftUp);
    ASSERT_TRUE(left.started);
    EXPECT_EQ(DIALOG_X + 20 + 2, left.lastCursor.x);
    ASSERT_EQ(2u, dialog.xMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)20, (LPARAM)26), dialog.xMoves[1]);
    EXPECT_EQ(CRect(10, 10, 20, 140), dialog.ControlRect(101));
}

TEST_F(XSplitterTest, EscapeAppliesThePositionReachedSoFar)
{
    // Moved 30 pixels right from 3 pixels into the bar, the left edge reaches 180; Escape still
    // sends that position.
    DragResult r = Drag(bar.m_hWnd, {153, 200}, {{183, 200}}, DragEnd::Escape);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(1u, dialog.xMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)180, (LPARAM)186), dialog.xMoves[0]);
}

TEST_F(XSplitterTest, ARightPressEndsTheDrag)
{
    // 133 - 3 = 130 is the left edge when the right button ends the drag.
    DragResult r = Drag(bar.m_hWnd, {153, 200}, {{133, 200}}, DragEnd::RightPress);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(1u, dialog.xMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)130, (LPARAM)136), dialog.xMoves[0]);
}

TEST_F(XSplitterTest, ADragThatEndsWhereItStartedSendsNothing)
{
    // The second move returns to the press column, so the bar ends where it began and no message
    // is sent.
    DragResult r = Drag(bar.m_hWnd, {153, 200}, {{200, 200}, {153, 220}}, DragEnd::LeftUp);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(dialog.xMoves.empty());
    EXPECT_EQ(CRect(150, 10, 156, 290), dialog.ControlRect(CxSplitterWnd::BAR_ID));
    EXPECT_EQ(CRect(10, 10, 150, 140), dialog.ControlRect(101));
}

TEST_F(XSplitterTest, NoRoomNoDrag)
{
    // A left control whose left edge + 10 lies beyond the dialog's right - 10.
    ::MoveWindow(::GetDlgItem(dialog.m_hWnd, 102), 385, 150, 5, 10, TRUE);
    int lowest, highest;
    // Control 102's left edge, 385 + 10 = 395, lies beyond the right limit 390 - 10 = 380, so
    // there is no range to drag in.
    EXPECT_FALSE(bar.GetDragLimits(&lowest, &highest));
    DragResult r = Drag(bar.m_hWnd, {153, 100}, {{200, 100}}, DragEnd::LeftUp);
    // The bar never takes the capture, so the driver's wait times out and the move reaches x 200
    // unclipped.
    EXPECT_FALSE(r.started);
    EXPECT_EQ(DIALOG_X + 200, r.lastCursor.x) << "the cursor was not clipped";
    EXPECT_TRUE(dialog.xMoves.empty());
    EXPECT_EQ(CRect(150, 10, 156, 290), dialog.ControlRect(CxSplitterWnd::BAR_ID));
}

TEST_F(XSplitterTest, PaintsAColumnWashAndAGrip)
{
    SetAppSkinColour(RGB(55, 143, 193));
    bar.RedrawWindow();
    COLORREF skin = RGB(55, 143, 193);
    // Column 0 of the six-pixel bar uses alpha 178, and column 5 uses 178 + 51 * 5 / 6 = 220 in
    // integer arithmetic, so the wash changes across the width.
    EXPECT_TRUE(NearColour(BlendWhite(skin, 178), ClientPixel(bar.m_hWnd, 0, 5)));
    EXPECT_TRUE(NearColour(BlendWhite(skin, 178 + 51 * 5 / 6), ClientPixel(bar.m_hWnd, 5, 5)));
    // This is the skin colour with 50 taken from each channel.
    COLORREF dark = RGB(5, 93, 143);
    // Seven marks, 6 pixels apart, around row 140, half of the bar's 280-pixel height; each is a
    // pixel at column 2 and one a row lower at column 3.
    for (int offset : {-19, -13, -7, -1, 5, 11, 17}) {
        EXPECT_EQ(dark, ClientPixel(bar.m_hWnd, 2, 140 + offset)) << offset;
        EXPECT_EQ(dark, ClientPixel(bar.m_hWnd, 3, 140 + offset + 1)) << offset;
    }
    // Row 120, offset -20, lies just outside the marks.
    EXPECT_NE(dark, ClientPixel(bar.m_hWnd, 2, 140 - 20));
    HCURSOR cursor = NULL;
    // Sent straight to the bar as if the pointer were over its client area; the cursor it sets is
    // then read back.
    bar.SendMessage(WM_SETCURSOR, (WPARAM)bar.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    cursor = ::GetCursor();
    EXPECT_EQ(::LoadCursorW(NULL, IDC_SIZEWE), cursor);
}

// The horizontal bar at y 150..156 between a top and a bottom control.
class YSplitterTest : public ::testing::Test {
protected:
    SplitDialog dialog;
    CySplitterWnd bar;

    void SetUp() override
    {
        ASSERT_TRUE(dialog.CreateShown());
        dialog.SetForegroundWindow();
        dialog.AddControl(301, 10, 10, 390, 150, SS_SUNKEN);
        // This bar is subclassed and given its dialog, margins and controls by hand, not bound by
        // id.
        HWND barWindow = dialog.AddControl(9000, 10, 150, 390, 156, SS_NOTIFY);
        dialog.AddControl(401, 10, 156, 390, 290, SS_SUNKEN);
        ASSERT_TRUE(bar.SubclassWindow(barWindow));
        bar.SetDialog(&dialog);
        bar.SetMargins(20, 30);
        bar.AddTopControl(301);
        bar.AddBottomControl(401);
        dialog.UpdateWindow();
    }
    void TearDown() override
    {
        MoveMouseTo(700, 700);
        dialog.DestroyWindow();
    }
};

TEST_F(YSplitterTest, DragDownSends3052AndMovesOnlyTheBar)
{
    int lowest, highest;
    ASSERT_TRUE(bar.GetDragLimits(&lowest, &highest));
    // 100 + 10 + 20 = 130 and 100 + 290 - 30 = 360: the top margin is added to the top control's
    // top, and the bottom margin is taken from the bottom control's bottom.
    EXPECT_EQ(DIALOG_Y + 10 + 20, lowest);
    EXPECT_EQ(DIALOG_Y + 290 - 30, highest);
    // The press is 2 pixels into the bar (top 150), so the last y, 182, puts its top at 180; the x
    // changes are ignored.
    DragResult r = Drag(bar.m_hWnd, {200, 152}, {{200, 170}, {210, 182}}, DragEnd::LeftUp);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(1u, dialog.yMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)180, (LPARAM)186), dialog.yMoves[0]);
    EXPECT_TRUE(dialog.xMoves.empty());
    EXPECT_EQ(CRect(10, 180, 390, 186), dialog.ControlRect(9000));
    EXPECT_EQ(CRect(10, 10, 390, 150), dialog.ControlRect(301)) << "the dialog lays out on 3052";
    EXPECT_EQ(CRect(10, 156, 390, 290), dialog.ControlRect(401));

    // Dragging far up stops at the lowest limit, dialog y 10 + 20 = 30, so the bar ends at (30,
    // 36).
    DragResult up = Drag(bar.m_hWnd, {200, 182}, {{200, 0}}, DragEnd::LeftUp);
    ASSERT_TRUE(up.started);
    ASSERT_EQ(2u, dialog.yMoves.size());
    EXPECT_EQ(std::make_pair((WPARAM)30, (LPARAM)36), dialog.yMoves[1]);
}

TEST_F(YSplitterTest, PaintsARowWashWithAGripOrThePlainLook)
{
    COLORREF skin = RGB(55, 143, 193);
    SetAppSkinColour(skin);
    bar.RedrawWindow();
    EXPECT_TRUE(NearColour(BlendWhite(skin, WashAlpha(60)), ClientPixel(bar.m_hWnd, 3, 0)));
    // Row 5 of 6 is five sixths of the way from WashAlpha(60) to WashAlpha(20).
    int bottomAlpha = WashAlpha(60) + (WashAlpha(20) - WashAlpha(60)) * 5 / 6;
    EXPECT_TRUE(NearColour(BlendWhite(skin, bottomAlpha), ClientPixel(bar.m_hWnd, 3, 5)));
    COLORREF dark = RGB(5, 93, 143);
    // Marks centred on column 190, half of the bar's 380-pixel width.
    for (int offset : {-19, -13, -7, -1, 5, 11, 17})
        EXPECT_EQ(dark, ClientPixel(bar.m_hWnd, 190 + offset, 2)) << offset;

    // The plain look paints a flat WashAlpha(10) wash with no grip.
    bar.SetPlainLook(TRUE);
    bar.RedrawWindow();
    EXPECT_TRUE(NearColour(BlendWhite(skin, WashAlpha(10)), ClientPixel(bar.m_hWnd, 3, 0)));
    for (int offset : {-19, -1, 17})
        EXPECT_NE(dark, ClientPixel(bar.m_hWnd, 190 + offset, 2)) << offset;
    // A nonzero result means the bar handles erasing itself.
    EXPECT_TRUE(bar.SendMessage(WM_ERASEBKGND, 0, 0));
}

} // namespace
