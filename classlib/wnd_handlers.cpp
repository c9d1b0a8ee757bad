/*
 * wnd_handlers.cpp - the base handlers of the message-map entries: each one
 * passes the current message on to the previous window procedure; the colour,
 * draw and scroll ones first offer it to the control it concerns.
 */
#include "classlib/wnd.h"

// Gives every CWnd message-map handler a default body that ignores its unpacked arguments and
// forwards the message as it arrived, returning Default()'s LRESULT cast to the handler's own
// return type where it has one. The horizontal and vertical scroll, colour, draw-item and
// measure-item handlers first call ReflectChildNotify with the raw wParam and lParam read back
// through ClassLibCurrentMessage(). They fall back to Default() only when that call returns false.
// Since these bodies read the current message rather than their parameters, an override that
// alters its arguments and then calls the base handler still forwards the original values.
int CWnd::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    // The LRESULT is narrowed to int, so a -1 returned by the previous procedure for WM_CREATE is
    // still -1 after the cast.
    return (int)Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    Default();
}

void CWnd::OnClose()
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // A nonzero result tells the system the background has been erased; whatever the previous
    // procedure returned passes through unchanged.
    return (BOOL)Default();
}

void CWnd::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    Default();
}

void CWnd::OnMove(int x, int y)
{
    (void)x;
    (void)y;
    Default();
}

void CWnd::OnSizing(UINT side, LPRECT rect)
{
    (void)side;
    (void)rect;
    Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    (void)info;
    Default();
}

void CWnd::OnShowWindow(BOOL show, UINT status)
{
    (void)show;
    (void)status;
    Default();
}

void CWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    (void)state;
    (void)other;
    (void)minimized;
    Default();
}

void CWnd::OnSetFocus(CWnd* old)
{
    (void)old;
    Default();
}

void CWnd::OnKillFocus(CWnd* next)
{
    (void)next;
    Default();
}

void CWnd::OnTimer(UINT_PTR id)
{
    (void)id;
    Default();
}

void CWnd::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

void CWnd::OnMouseHover(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

BOOL CWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)delta;
    (void)point;
    return (BOOL)Default();
}

LRESULT CWnd::OnNcHitTest(CPoint point)
{
    (void)point;
    // Returned uncast because hit-test codes such as HTCLIENT travel as the LRESULT itself.
    return Default();
}

void CWnd::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    (void)hitTest;
    (void)point;
    Default();
}

BOOL CWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    return (BOOL)Default();
}

void CWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)key;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    (void)key;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnChar(UINT ch, UINT repeat, UINT flags)
{
    (void)ch;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)code;
    (void)pos;
    LRESULT r = 0;
    // WM_HSCROLL is named here rather than taken from the current message. The reflected result r
    // is dropped because this handler returns void, so all that matters is whether the control
    // took the message.
    if (!ReflectChildNotify(WM_HSCROLL, ClassLibCurrentMessage()->wParam, (LPARAM)ClassLibCurrentMessage()->lParam, &r)) Default();
    (void)bar;
}

void CWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)code;
    (void)pos;
    LRESULT r = 0;
    // Same as the horizontal case: a true return keeps the message from the previous procedure.
    if (!ReflectChildNotify(WM_VSCROLL, ClassLibCurrentMessage()->wParam, (LPARAM)ClassLibCurrentMessage()->lParam, &r)) Default();
    (void)bar;
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    (void)dc;
    (void)wnd;
    (void)ctlColor;
    const MSG* m = ClassLibCurrentMessage();
    LRESULT r = 0;
    // When the control answers, r becomes the brush handed back to the system and Default() is
    // never called; a zero r is then returned as a null brush.
    if (ReflectChildNotify(m->message, m->wParam, m->lParam, &r)) return (HBRUSH)r;
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    (void)id;
    (void)dis;
    const MSG* m = ClassLibCurrentMessage();
    LRESULT r = 0;
    // The control's result is discarded. A true return means the previous procedure never sees the
    // draw request.
    if (!ReflectChildNotify(m->message, m->wParam, m->lParam, &r)) Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    (void)id;
    (void)mis;
    const MSG* m = ClassLibCurrentMessage();
    LRESULT r = 0;
    // Handled the same way as the draw request, so the control alone decides the item's
    // measurements when it takes the message.
    if (!ReflectChildNotify(m->message, m->wParam, m->lParam, &r)) Default();
}

void CWnd::OnContextMenu(CWnd* wnd, CPoint point)
{
    (void)wnd;
    (void)point;
    Default();
}

void CWnd::OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu)
{
    (void)menu;
    (void)index;
    (void)sysMenu;
    Default();
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam)
{
    (void)id;
    (void)lParam;
    Default();
}

BOOL CWnd::OnCopyData(CWnd* wnd, COPYDATASTRUCT* data)
{
    (void)wnd;
    (void)data;
    return (BOOL)Default();
}

HCURSOR CWnd::OnQueryDragIcon()
{
    // The previous procedure's LRESULT is reinterpreted as a cursor handle, so zero comes back as
    // a null cursor.
    return (HCURSOR)Default();
}

void CWnd::OnWindowPosChanged(WINDOWPOS* pos)
{
    (void)pos;
    Default();
}

void CWnd::OnCaptureChanged(CWnd* wnd)
{
    (void)wnd;
    Default();
}

void CWnd::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    (void)calcValidRects;
    (void)params;
    Default();
}

void CWnd::OnNcPaint()
{
    Default();
}

BOOL CWnd::OnNcActivate(BOOL active)
{
    (void)active;
    return (BOOL)Default();
}

UINT CWnd::OnGetDlgCode()
{
    // The dialog-code flags from the previous procedure pass through unchanged.
    return (UINT)Default();
}
