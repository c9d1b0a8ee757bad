/*
 * Puts a control inside a frame window and gives it skinned scroll bars in place of its native
 * ones. AttachSkinScrollBars builds the frame at the control's place, moves the control into the
 * frame's LIMIT child and routes the control's messages through SkinScrollTargetProc. That
 * procedure lets the control handle each message first. On WM_NCCALCSIZE it widens the control's
 * client area so the native bars fall outside LIMIT's clip, then creates and places the skinned
 * bars and posts WM_SKINSCROLL_LAYOUT, which OnLayout handles by resizing LIMIT. Skinned-bar input
 * reaches the frame as WM_VSCROLL/WM_HSCROLL, and Forward relays it to the control; SyncBar and
 * the poll timer copy the control's scroll state back. m_busy stops the target procedure from
 * re-laying out while the frame is driving the control.
 */
#include "uikit/skin_scroll_wnd.h"

#include "uikit/skin_colour.h"

// Maps the private layout message to OnLayout; the macro serves only this map and is undefined
// right after it.
#define ON_SKINSCROLL_LAYOUT() ON_MESSAGE(WM_SKINSCROLL_LAYOUT, OnLayout)

BEGIN_MESSAGE_MAP(CSkinScrollWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_SKINSCROLL_LAYOUT()
END_MESSAGE_MAP()
#undef ON_SKINSCROLL_LAYOUT

// The window property that names a wrapped control's frame. The control's
// procedure is no sign: another subclass (a smiley in a rich edit) may
// stand in front of ours.
static const wchar_t kFrameProperty[] = L"VantriSkinScrollFrame";
// A control whose frame went to another control: its procedure before ours.
static const wchar_t kPassProperty[] = L"VantriSkinScrollPass";

CSkinScrollWnd* SkinScrollFrameOf(HWND control)
{
    if (control == NULL)
        return NULL;
    return (CSkinScrollWnd*)::GetPropW(control, kFrameProperty);
}

// Only range, position and page are compared, so a bar whose own drag has moved nTrackPos does not
// count as different.
static BOOL ScrollStateDiffers(const SCROLLINFO& a, const SCROLLINFO& b)
{
    return a.nMin != b.nMin || a.nMax != b.nMax || a.nPos != b.nPos || a.nPage != b.nPage;
}

// FALSE covers four cases: no control, no skinned bar yet, GetScrollInfo failing, and nothing
// differing. OnTimer reads FALSE as "quiet".
BOOL CSkinScrollWnd::SyncBar(int which, BOOL redraw)
{
    CSkinScrollBar& bar = which == SB_VERT ? m_vBar : m_hBar;
    SCROLLINFO native = {sizeof(native), SIF_ALL};
    if (m_control == NULL || bar.m_hWnd == NULL || !::GetScrollInfo(m_control, which, &native))
        return FALSE;
    if (!ScrollStateDiffers(native, bar.State()))
        return FALSE;
    // The skinned bar's SBM_SETSCROLLINFO handler reads only these three parts; redraw as wParam
    // makes it repaint track and thumb at once.
    native.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    bar.SendMessage(SBM_SETSCROLLINFO, redraw, (LPARAM)&native);
    // The bar is enabled only when the range holds more than a page. For example nMin 0, nMax 99,
    // nPage 100 gives 99 >= 100, which is false, so a control whose content all fits gets a
    // disabled bar.
    bar.EnableWindow(native.nMax >= (int)native.nPage);
    return TRUE;
}

// c is the control's widened client rectangle in frame coordinates. The vertical bar goes just
// past its right edge, or just before its left edge with leftBar, at full client height. The
// horizontal bar goes just below it, at full client width. Thickness comes from the system
// metrics, not from m_barWidth.
void CSkinScrollWnd::PlaceBars(const RECT& c, BOOL leftBar)
{
    int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
    int vx = leftBar ? c.left - cx : c.right;
    if (m_vBar.m_hWnd != NULL)
        m_vBar.SetWindowPos((HWND)NULL, vx, c.top, cx, c.bottom - c.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_hBar.m_hWnd != NULL)
        m_hBar.SetWindowPos((HWND)NULL, c.left, c.bottom, c.right - c.left, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Called from the target procedure's WM_NCCALCSIZE the first time the control's style shows that
// native bar. The new bar has no WS_VISIBLE and a zero rectangle until PlaceBars and ShowWindow
// run.
BOOL CSkinScrollWnd::EnsureBar(int which)
{
    CSkinScrollBar& bar = which == SB_VERT ? m_vBar : m_hBar;
    if (bar.m_hWnd != NULL)
        return TRUE;
    CRect none(0, 0, 0, 0);
    if (!bar.Create(WS_CHILD | (which == SB_VERT ? SBS_VERT : SBS_HORZ), none, this,
                    which == SB_VERT ? SKINSCROLL_VBAR_ID : SKINSCROLL_HBAR_ID))
        return FALSE;
    // The images come from the shared cache of looks keyed by colour, orientation and arrow size,
    // so this is cheap after the first bar of a look.
    bar.CreateSkin(GetAppSkinColour());
    return TRUE;
}

// The control always gets the frame's full client size. Its native bars are hidden only because
// LIMIT, which OnLayout sizes, clips them.
void CSkinScrollWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_control != NULL)
        ::SetWindowPos(m_control, NULL, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// m_busy is set around the send so the target procedure, which receives this message, skips its
// layout work. During SB_THUMBTRACK the skinned bar is drawing its own dragged thumb, so the state
// is copied back only for other codes and by later polls.
void CSkinScrollWnd::Forward(UINT message, UINT code, UINT pos)
{
    if (m_control == NULL)
        return;
    m_busy = TRUE;
    ::SendMessageW(m_control, message, MAKEWPARAM(code, pos), 0);
    m_busy = FALSE;
    if (code != SB_THUMBTRACK)
        SyncBar(message == WM_VSCROLL ? SB_VERT : SB_HORZ, TRUE);
}

void CSkinScrollWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)bar;
    // The message comes from a skinned bar's SendRequest; the direction alone picks the bar, so
    // the sender is not needed.
    Forward(WM_VSCROLL, code, pos);
}

void CSkinScrollWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)bar;
    Forward(WM_HSCROLL, code, pos);
}

void CSkinScrollWnd::OnPaint()
{
    // The frame only: it has no WS_CLIPCHILDREN, so a plain ValidateRect
    // would also validate a bar just shown, which then never paints.
    ::RedrawWindow(m_hWnd, NULL, NULL, RDW_VALIDATE | RDW_NOCHILDREN);
}

// The quiet count is reset even while the timer already runs, so each new control message buys
// another SKINSCROLL_QUIET_TICKS polls. Before the frame window exists it does nothing.
void CSkinScrollWnd::StartPolling()
{
    m_quietTicks = 0;
    if (m_polling || m_hWnd == NULL)
        return;
    // m_polling stays FALSE when SetTimer fails, so the next control message tries again.
    m_polling = SetTimer(SKINSCROLL_SYNC_TIMER, SKINSCROLL_SYNC_MS) != 0;
}

void CSkinScrollWnd::OnTimer(UINT_PTR id)
{
    if (id != SKINSCROLL_SYNC_TIMER) {
        CWnd::OnTimer(id);
        return;
    }
    // A bar being dragged is not synced, so its dragged thumb is not overwritten, yet it counts as
    // activity so polling goes on through the drag.
    BOOL changed = FALSE;
    BOOL dragging = FALSE;
    if (m_vBar.IsWindowVisible()) {
        if (m_vBar.IsDragging())
            dragging = TRUE;
        else
            changed |= SyncBar(SB_VERT, TRUE);
    }
    if (m_hBar.IsWindowVisible()) {
        if (m_hBar.IsDragging())
            dragging = TRUE;
        else
            changed |= SyncBar(SB_HORZ, TRUE);
    }
    // With SKINSCROLL_QUIET_TICKS 10 and 20 ms ticks, the timer stops after about 200 ms without a
    // change. A hidden bar counts as unchanged.
    m_quietTicks = changed || dragging ? 0 : m_quietTicks + 1;
    if (m_quietTicks >= SKINSCROLL_QUIET_TICKS) {
        KillTimer(SKINSCROLL_SYNC_TIMER);
        m_polling = FALSE;
    }
}

// Messages after which the control's scroll state cannot have changed:
// painting, the caret's blink, and the pointer passing without a button.
static BOOL LeavesScrollState(UINT message, WPARAM wParam)
{
    // Every message not listed here restarts polling in the target procedure, so the list holds
    // only messages that cannot move the scroll state.
    switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_CTLCOLORSCROLLBAR:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETTEXTLENGTH:
    case 0x0118: // WM_SYSTIMER: the caret's blink
        return TRUE;
    case WM_MOUSEMOVE:
        // A move with any button held may be a selection drag that scrolls the control, so only
        // buttonless moves are left out.
        return (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
    default:
        return FALSE;
    }
}

// Posted by the target procedure, so it runs after the control's size calculation has finished.
// hasVertical says whether the control shows a vertical bar, and leftBar says whether that bar is
// on the left.
LRESULT CSkinScrollWnd::OnLayout(WPARAM hasVertical, LPARAM leftBar)
{
    ShowScrollBar(SB_BOTH, FALSE);
    // m_busy keeps the messages the control gets from the moves below from running the target
    // procedure's layout work, which would post this message again.
    m_busy = TRUE;
    CRect limit;
    GetClientRect(&limit);
    // LIMIT loses m_barWidth (14) on each side that has a bar. For example a 200-wide frame with a
    // right vertical bar gives a LIMIT 186 wide, cutting off the strip where the control's native
    // bar paints.
    if (m_hBar.IsWindowVisible())
        limit.bottom -= m_barWidth;
    if (hasVertical) {
        if (leftBar)
            limit.left += m_barWidth;
        else
            limit.right -= m_barWidth;
    }
    m_limit.MoveWindow(&limit, TRUE);
    // The bars lie above the part the LIMIT window may just have left, where
    // the control's own frame could have drawn: they paint themselves again.
    if (m_vBar.IsWindowVisible())
        m_vBar.Invalidate(FALSE);
    if (m_hBar.IsWindowVisible())
        m_hBar.Invalidate(FALSE);
    // LIMIT itself starts m_barWidth in when the bar is on the left, so the control is placed at
    // -m_barWidth inside it. That keeps the control at frame x 0 and puts its left native bar
    // outside LIMIT.
    if (m_control != NULL)
        ::SetWindowPos(m_control, NULL, leftBar ? -m_barWidth : 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_busy = FALSE;
    return 0;
}

void CSkinScrollWnd::OnDestroy()
{
    // DetachSkinScrollBars reads this flag when the control inside is destroyed along with the
    // frame, and then only unhooks instead of reparenting and destroying again.
    m_destroying = TRUE;
    CWnd::OnDestroy();
}

void CSkinScrollWnd::PostNcDestroy()
{
    // This is why the frame must come from new: the window's last message deletes the C++ object.
    delete this;
}

int AttachSkinScrollBars(CWnd* control, CSkinScrollWnd* frame)
{
    if (frame == NULL)
        return 0;
    HWND hControl = control != NULL ? control->m_hWnd : NULL;
    HWND parent = hControl != NULL ? ::GetParent(hControl) : NULL;
    // A control that already carries the frame property is refused and the new frame deleted, so
    // one control never gets two frames.
    if (parent == NULL || SkinScrollFrameOf(hControl) != NULL) {
        delete frame;
        return 0;
    }
    CRect rect;
    ::GetWindowRect(hControl, &rect);
    ::MapWindowPoints(NULL, parent, (LPPOINT)&rect, 2);
    int id = ::GetDlgCtrlID(hControl);
    DWORD controlStyle = (DWORD)::GetWindowLongPtrW(hControl, GWL_STYLE);
    // The control's own flag: a dialog attaches in its initialisation, before
    // it (and so the control) is on the screen.
    DWORD style = WS_CHILD | (controlStyle & WS_VISIBLE);
    DWORD exStyle = 0;
    DWORD controlExStyle = (DWORD)::GetWindowLongPtrW(hControl, GWL_EXSTYLE);
    // The control's border and client edge move to the frame, and the control shrinks by their
    // size. For example a 100x50 control with WS_EX_CLIENTEDGE and an edge metric of 2 becomes
    // 96x46 inside a frame that draws the edge.
    int width = rect.Width(), height = rect.Height();
    if (controlStyle & WS_BORDER) {
        style |= WS_BORDER;
        ::SetWindowLongPtrW(hControl, GWL_STYLE, controlStyle & ~WS_BORDER);
        width -= 2 * ::GetSystemMetrics(SM_CXBORDER);
        height -= 2 * ::GetSystemMetrics(SM_CXBORDER);
    }
    if (controlExStyle & WS_EX_CLIENTEDGE) {
        exStyle |= WS_EX_CLIENTEDGE;
        ::SetWindowLongPtrW(hControl, GWL_EXSTYLE, controlExStyle & ~WS_EX_CLIENTEDGE);
        width -= 2 * ::GetSystemMetrics(SM_CXEDGE);
        height -= 2 * ::GetSystemMetrics(SM_CXEDGE);
    }
    // Arrow cursor and no background brush, so neither the frame nor LIMIT erases anything itself.
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(NULL, IDC_ARROW), NULL);
    CRect none(0, 0, 0, 0);
    // The frame takes the control's rectangle in parent coordinates and its dialog id, so the
    // parent finds the frame under that id once the control has moved into LIMIT.
    if (!frame->CreateEx(exStyle, cls, L"SkinScrollBarFrame", style, rect, CWnd::FromHandle(parent), id)) {
        delete frame;
        return 0;
    }
    frame->m_controlId = id;
    // LIMIT clips its child and starts empty; it is sized to the frame's client area below.
    frame->m_limit.CreateEx(0, cls, L"LIMIT", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, none, frame,
                            SKINSCROLL_LIMIT_ID);

    ::SetParent(hControl, frame->m_limit.m_hWnd);
    // Ownership is recorded twice: GWLP_USERDATA, which SkinScrollTargetProc reads, and the
    // property, which SkinScrollFrameOf reads.
    frame->m_control = hControl;
    ::SetWindowLongPtrW(hControl, GWLP_USERDATA, (LONG_PTR)frame);
    ::SetPropW(hControl, kFrameProperty, (HANDLE)frame);
    frame->m_prevProc = (WNDPROC)::SetWindowLongPtrW(hControl, GWLP_WNDPROC, (LONG_PTR)SkinScrollTargetProc);
    // The SetWindowPos below uses SWP_FRAMECHANGED, so it sends WM_NCCALCSIZE through
    // SkinScrollTargetProc, which creates, places and shows the bars the control's style calls
    // for.
    CRect client;
    frame->GetClientRect(&client);
    frame->m_limit.MoveWindow(&client, FALSE);
    ::SetWindowPos(hControl, NULL, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Polling starts at once so the bars pick up the control's initial scroll state.
    frame->StartPolling();
    return 1;
}

void DetachSkinScrollBars(HWND control)
{
    // Restoring m_prevProc while another subclass stands in front would drop that procedure from
    // the chain, so the call does nothing then.
    CSkinScrollWnd* frame = SkinScrollFrameOf(control);
    // Only while no other subclass stands in front of ours.
    if (frame == NULL || (WNDPROC)::GetWindowLongPtrW(control, GWLP_WNDPROC) != SkinScrollTargetProc)
        return;
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, (LONG_PTR)frame->m_prevProc);
    ::SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    ::RemovePropW(control, kFrameProperty);
    // With m_control cleared, OnSize, Forward and SyncBar stop touching the control.
    frame->m_control = NULL;
    if (frame->m_destroying)
        return; // the frame goes with its own parent; the control goes with it
    // The control goes back into the frame's parent at the frame's rectangle, directly after the
    // frame in z-order. Then the frame is destroyed, and it deletes itself.
    HWND parent = ::GetParent(frame->m_hWnd);
    CRect rect;
    frame->GetWindowRect(&rect);
    ::MapWindowPoints(NULL, parent, (LPPOINT)&rect, 2);
    ::SetParent(control, parent);
    ::SetWindowPos(control, frame->m_hWnd, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
    frame->DestroyWindow();
}

int SkinScrollMoveControl(HWND from, HWND to)
{
    CSkinScrollWnd* frame = SkinScrollFrameOf(from);
    // to is refused when it already has a frame or any GWLP_USERDATA value, because the target
    // procedure reads that slot as its frame.
    if (frame == NULL || to == NULL || to == from || SkinScrollFrameOf(to) != NULL ||
        ::GetWindowLongPtrW(to, GWLP_USERDATA) != 0)
        return 0;
    // from's rectangle is taken in LIMIT coordinates so that to lands exactly over it.
    CRect place;
    ::GetWindowRect(from, &place);
    ::MapWindowPoints(NULL, frame->m_limit.m_hWnd, (LPPOINT)&place, 2);
    // from may have other procedures in front of ours: ours stays in its
    // chain and only passes on.
    ::SetPropW(from, kPassProperty, (HANDLE)frame->m_prevProc);
    ::SetWindowLongPtrW(from, GWLP_USERDATA, 0);
    ::RemovePropW(from, kFrameProperty);
    if (::GetParent(to) != frame->m_limit.m_hWnd)
        ::SetParent(to, frame->m_limit.m_hWnd);
    // With from's USERDATA now 0, from's calls into SkinScrollTargetProc take the pass branch and
    // go to the procedure saved in its pass property.
    frame->m_control = to;
    ::SetWindowLongPtrW(to, GWLP_USERDATA, (LONG_PTR)frame);
    ::SetPropW(to, kFrameProperty, (HANDLE)frame);
    frame->m_prevProc = (WNDPROC)::SetWindowLongPtrW(to, GWLP_WNDPROC, (LONG_PTR)SkinScrollTargetProc);
    ::SetWindowPos(to, from, place.left, place.top, place.Width(), place.Height(),
                   SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // to's scroll state may differ from from's, so the bars are brought in step.
    frame->StartPolling();
    return 1;
}

LRESULT CALLBACK SkinScrollTargetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A NULL frame means the control has been unhooked, or its bars were moved to another control
    // and it only passes messages on.
    CSkinScrollWnd* frame = (CSkinScrollWnd*)::GetWindowLongPtrW(hWnd, GWLP_USERDATA);
    if (frame == NULL) {
        WNDPROC pass = (WNDPROC)::GetPropW(hWnd, kPassProperty);
        if (pass == NULL)
            return ::DefWindowProcW(hWnd, message, wParam, lParam);
        // The pass property is removed on the window's last message so it does not outlive the
        // window.
        if (message == WM_NCDESTROY)
            ::RemovePropW(hWnd, kPassProperty);
        return ::CallWindowProcW(pass, hWnd, message, wParam, lParam);
    }
    // prev is read first because, on WM_DESTROY, DetachSkinScrollBars may destroy the frame, which
    // then deletes itself.
    WNDPROC prev = frame->m_prevProc;
    if (message == WM_DESTROY) {
        DetachSkinScrollBars(hWnd);
        return ::CallWindowProcW(prev, hWnd, message, wParam, lParam);
    }
    // The control handles every message first, so the scroll state and style read below already
    // reflect it.
    LRESULT result = ::CallWindowProcW(prev, hWnd, message, wParam, lParam);
    if (!LeavesScrollState(message, wParam))
        frame->StartPolling();
    // While the frame itself drives the control (Forward, OnLayout), the layout work below is
    // skipped.
    if (frame->m_busy)
        return result;
    DWORD style = (DWORD)::GetWindowLongPtrW(hWnd, GWL_STYLE);
    BOOL leftBar = (::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    // A background erase means the control is about to paint, so the layout is refreshed and both
    // bars are synced before the new content shows.
    if (message == WM_ERASEBKGND) {
        frame->PostMessage(WM_SKINSCROLL_LAYOUT, (style & WS_VSCROLL) != 0, leftBar);
        if (style & WS_VSCROLL)
            frame->SyncBar(SB_VERT, TRUE);
        if (style & WS_HSCROLL)
            frame->SyncBar(SB_HORZ, TRUE);
    } else if (message == WM_NCCALCSIZE && wParam) {
        NCCALCSIZE_PARAMS* p = (NCCALCSIZE_PARAMS*)lParam;
        RECT& c = p->rgrc[0];
        // The client area grows by the system bar width minus m_barWidth, so only m_barWidth of
        // native bar is left, and LIMIT cuts exactly that off. With a 17-pixel metric and
        // m_barWidth 14 the client grows by 3. The horizontal bar uses the same amount.
        int widen = ::GetSystemMetrics(SM_CXVSCROLL) - frame->m_barWidth;
        if (style & WS_VSCROLL) {
            if (leftBar)
                c.left -= widen;
            else
                c.right += widen;
        }
        if (style & WS_HSCROLL)
            c.bottom += widen;
        BOOL both = (style & WS_VSCROLL) && (style & WS_HSCROLL);
        frame->m_corner = both ? (leftBar ? 2 : 1) : 0;
        if (style & WS_VSCROLL)
            frame->EnsureBar(SB_VERT);
        if (style & WS_HSCROLL)
            frame->EnsureBar(SB_HORZ);
        // The client rectangle is in the LIMIT window's coordinates.
        RECT inFrame = c;
        ::MapWindowPoints(::GetParent(hWnd), frame->m_hWnd, (LPPOINT)&inFrame, 2);
        // Bars are placed against the widened client area, so each starts where the control's
        // visible client area ends.
        frame->PlaceBars(inFrame, leftBar);
        if (frame->m_vBar.m_hWnd != NULL)
            frame->m_vBar.ShowWindow((style & WS_VSCROLL) ? SW_SHOWNA : SW_HIDE);
        if (frame->m_hBar.m_hWnd != NULL)
            frame->m_hBar.ShowWindow((style & WS_HSCROLL) ? SW_SHOWNA : SW_HIDE);
        // The layout is posted, not run here, because the control is still inside its own size
        // calculation.
        frame->PostMessage(WM_SKINSCROLL_LAYOUT, (style & WS_VSCROLL) != 0, leftBar);
    }
    return result;
}
