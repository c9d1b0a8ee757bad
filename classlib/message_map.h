/*
 * message_map.h - message maps in the platform's spelling.
 *
 * DECLARE_MESSAGE_MAP() in a class body declares its dispatch function;
 * BEGIN_MESSAGE_MAP(Class, Base) ... END_MESSAGE_MAP() defines it as one plain
 * function: every entry is an if that calls the handler and answers TRUE; a
 * message no entry takes goes on to Base's dispatch function. The handlers
 * have the platform's signatures (OnSize(UINT, int, int), OnPaint(), ...).
 * Skin element ids arrive as message numbers through ON_MESSAGE.
 */
#ifndef VANTRI_CLASSLIB_MESSAGE_MAP_H
#define VANTRI_CLASSLIB_MESSAGE_MAP_H

#include <windows.h>
#include <commctrl.h>

// Offset of a notification reflected back to the control that sent it.
#define WM_REFLECT_BASE 0xBC00

// Everything that follows the macro in the class body stays protected until another access label.
#define DECLARE_MESSAGE_MAP()                                                                  \
protected:                                                                                     \
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

// TheBaseClass lets END_MESSAGE_MAP chain without naming the base again. The void casts quiet maps
// that read neither parameter.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
    BOOL theClass::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)    \
    {                                                                                          \
        typedef baseClass TheBaseClass;                                                        \
        (void)wParam;                                                                          \
        (void)lParam;

// Entries are tested in written order and the first match returns. Only messages no entry takes
// reach the base's map.
#define END_MESSAGE_MAP()                                                                      \
        return TheBaseClass::OnWndMsg(message, wParam, lParam, pResult);                       \
    }

// --- generic entries -------------------------------------------------------

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(msg, fn)                                                                    \
    if (message == (UINT)(msg)) { *pResult = this->fn(wParam, lParam); return TRUE; }
// LRESULT fn(WPARAM, LPARAM) for a message number held in a variable
#define ON_REGISTERED_MESSAGE(var, fn)                                                         \
    if (message == (UINT)(var) && (var) != 0) { *pResult = this->fn(wParam, lParam); return TRUE; }
// void fn(): a menu item, accelerator or control with notification 0
#define ON_COMMAND(id, fn)                                                                     \
    if (message == WM_COMMAND && LOWORD(wParam) == (WORD)(id) && (lParam == 0 || HIWORD(wParam) == 0)) \
    { this->fn(); *pResult = 0; return TRUE; }
// void fn(UINT id) for ids first..last
#define ON_COMMAND_RANGE(first, last, fn)                                                      \
    if (message == WM_COMMAND && LOWORD(wParam) >= (first) && LOWORD(wParam) <= (last) &&     \
        (lParam == 0 || HIWORD(wParam) == 0))                                                  \
    { this->fn(LOWORD(wParam)); *pResult = 0; return TRUE; }
// void fn(): a control notification sent by WM_COMMAND
#define ON_CONTROL(notifyCode, id, fn)                                                               \
    if (message == WM_COMMAND && lParam != 0 && LOWORD(wParam) == (WORD)(id) &&               \
        HIWORD(wParam) == (WORD)(notifyCode))                                                        \
    { this->fn(); *pResult = 0; return TRUE; }
// BN_CLICKED is notification 0, so an earlier ON_COMMAND for the same id also matches a click and
// takes it first.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
// Caught in the parent. The edit's own class uses ON_EN_CHANGE_REFLECT instead.
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(notifyCode, id, fn)                                                                \
    if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == (UINT)(notifyCode) &&                      \
        ((NMHDR*)lParam)->idFrom == (UINT_PTR)(id))                                            \
    { *pResult = 0; this->fn((NMHDR*)lParam, pResult); return TRUE; }
// void fn(UINT id, NMHDR*, LRESULT*) for ids first..last
#define ON_NOTIFY_RANGE(notifyCode, first, last, fn)                                                 \
    if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == (UINT)(notifyCode) &&                      \
        ((NMHDR*)lParam)->idFrom >= (UINT_PTR)(first) && ((NMHDR*)lParam)->idFrom <= (UINT_PTR)(last)) \
    { *pResult = 0; this->fn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, pResult); return TRUE; }
// BOOL fn(UINT id, NMHDR*, LRESULT*): FALSE lets later entries and the base see it
#define ON_NOTIFY_EX_RANGE(notifyCode, first, last, fn)                                              \
    if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == (UINT)(notifyCode) &&                      \
        ((NMHDR*)lParam)->idFrom >= (UINT_PTR)(first) && ((NMHDR*)lParam)->idFrom <= (UINT_PTR)(last)) \
    { *pResult = 0; if (this->fn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, pResult)) return TRUE; }
// A control's own notification, reflected from its parent: void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(notifyCode, fn)                                                            \
    if (message == WM_REFLECT_BASE + WM_NOTIFY && ((NMHDR*)lParam)->code == (UINT)(notifyCode))     \
    { *pResult = 0; this->fn((NMHDR*)lParam, pResult); return TRUE; }
// A control's own WM_COMMAND notification, reflected: void fn()
#define ON_CONTROL_REFLECT(notifyCode, fn)                                                           \
    if (message == WM_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == (WORD)(notifyCode))            \
    { this->fn(); *pResult = 0; return TRUE; }
// The id is not tested, because only the control's own reflected commands reach its map.
#define ON_EN_CHANGE_REFLECT(fn) ON_CONTROL_REFLECT(EN_CHANGE, fn)
// HBRUSH fn(CDC*, UINT ctlColor) on the control itself
#define ON_WM_CTLCOLOR_REFLECT()                                                               \
    if (message >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX && message <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC) \
    { CDCHandle dc((HDC)wParam);                                                               \
      HBRUSH brush = this->CtlColor(&dc, message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX);        \
      if (brush != NULL) { *pResult = (LRESULT)brush; return TRUE; } }

// The message that asks a window's map about a command's state (cmd_ui.h);
// void fn(CCmdUI*)
#define WM_VT_UPDATE_COMMAND_UI (WM_REFLECT_BASE - 1)
// wParam carries the command id and lParam the CCmdUI. The TRUE result tells the sender that some
// map handled the id.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                           \
    if (message == WM_VT_UPDATE_COMMAND_UI && (UINT)wParam == (UINT)(id))                      \
    { this->fn((CCmdUI*)lParam); *pResult = TRUE; return TRUE; }

// --- window messages with cracked arguments --------------------------------

#define VT_ON_VOID(msg, call)                                                                  \
    if (message == (msg)) { call; *pResult = 0; return TRUE; }
// The short casts keep the sign. For example, a low word of 0xFFF6 becomes x = -10, a point left
// of the client area.
#define VT_MOUSE_POINT CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))

// OnCreate's result becomes the message result, and -1 stops the creation.
#define ON_WM_CREATE() if (message == WM_CREATE) { *pResult = this->OnCreate((LPCREATESTRUCT)lParam); return TRUE; }
// Entries built on VT_ON_VOID always answer 0.
#define ON_WM_DESTROY() VT_ON_VOID(WM_DESTROY, this->OnDestroy())
#define ON_WM_NCDESTROY() VT_ON_VOID(WM_NCDESTROY, this->OnNcDestroy())
#define ON_WM_CLOSE() VT_ON_VOID(WM_CLOSE, this->OnClose())
// Returning TRUE keeps WM_PAINT from the base's map, so the handler must do the whole paint.
#define ON_WM_PAINT() VT_ON_VOID(WM_PAINT, this->OnPaint())
// CDCHandle wraps the DC from wParam without owning it. A non-zero result says the background was
// erased.
#define ON_WM_ERASEBKGND()                                                                     \
    if (message == WM_ERASEBKGND) { CDCHandle dc((HDC)wParam); *pResult = this->OnEraseBkgnd(&dc); return TRUE; }
// The size kind (SIZE_MINIMIZED and so on) is in wParam, the client width in the low word and the
// height in the high word. For a 640x480 client, lParam is 0x01E00280.
#define ON_WM_SIZE() VT_ON_VOID(WM_SIZE, this->OnSize((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)))
#define ON_WM_MOVE() VT_ON_VOID(WM_MOVE, this->OnMove((short)LOWORD(lParam), (short)HIWORD(lParam)))
#define ON_WM_SIZING() VT_ON_VOID(WM_SIZING, this->OnSizing((UINT)wParam, (LPRECT)lParam))
#define ON_WM_GETMINMAXINFO() VT_ON_VOID(WM_GETMINMAXINFO, this->OnGetMinMaxInfo((MINMAXINFO*)lParam))
#define ON_WM_SHOWWINDOW() VT_ON_VOID(WM_SHOWWINDOW, this->OnShowWindow((BOOL)wParam, (UINT)lParam))
// The low word is the activation state and the high word is non-zero when minimised. lParam is the
// other window and may be NULL.
#define ON_WM_ACTIVATE()                                                                       \
    VT_ON_VOID(WM_ACTIVATE, this->OnActivate(LOWORD(wParam), CWnd::FromHandle((HWND)lParam), HIWORD(wParam)))
#define ON_WM_SETFOCUS() VT_ON_VOID(WM_SETFOCUS, this->OnSetFocus(CWnd::FromHandle((HWND)wParam)))
#define ON_WM_KILLFOCUS() VT_ON_VOID(WM_KILLFOCUS, this->OnKillFocus(CWnd::FromHandle((HWND)wParam)))
#define ON_WM_TIMER() VT_ON_VOID(WM_TIMER, this->OnTimer((UINT_PTR)wParam))
#define ON_WM_MOUSEMOVE() VT_ON_VOID(WM_MOUSEMOVE, this->OnMouseMove((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_LBUTTONDOWN() VT_ON_VOID(WM_LBUTTONDOWN, this->OnLButtonDown((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_LBUTTONUP() VT_ON_VOID(WM_LBUTTONUP, this->OnLButtonUp((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_LBUTTONDBLCLK() VT_ON_VOID(WM_LBUTTONDBLCLK, this->OnLButtonDblClk((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_RBUTTONDOWN() VT_ON_VOID(WM_RBUTTONDOWN, this->OnRButtonDown((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_RBUTTONUP() VT_ON_VOID(WM_RBUTTONUP, this->OnRButtonUp((UINT)wParam, VT_MOUSE_POINT))
#define ON_WM_MOUSELEAVE() VT_ON_VOID(WM_MOUSELEAVE, this->OnMouseLeave())
#define ON_WM_MOUSEHOVER() VT_ON_VOID(WM_MOUSEHOVER, this->OnMouseHover((UINT)wParam, VT_MOUSE_POINT))
// The delta is signed, in multiples of WHEEL_DELTA (120) per notch. Unlike the button messages,
// the point is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                     \
    if (message == WM_MOUSEWHEEL) {                                                            \
        *pResult = this->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), VT_MOUSE_POINT); \
        return TRUE; }
// The point is in screen coordinates, and the answer is an HT hit-test code.
#define ON_WM_NCHITTEST() if (message == WM_NCHITTEST) { *pResult = this->OnNcHitTest(VT_MOUSE_POINT); return TRUE; }
#define ON_WM_NCLBUTTONDOWN() VT_ON_VOID(WM_NCLBUTTONDOWN, this->OnNcLButtonDown((UINT)wParam, VT_MOUSE_POINT))
// The low word of lParam is the hit-test code and the high word the mouse message. A non-zero
// answer stops further cursor setting.
#define ON_WM_SETCURSOR()                                                                      \
    if (message == WM_SETCURSOR) {                                                             \
        *pResult = this->OnSetCursor(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE; }
// The low word of lParam is the repeat count and the high word the key flags.
#define ON_WM_KEYDOWN() VT_ON_VOID(WM_KEYDOWN, this->OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYUP() VT_ON_VOID(WM_KEYUP, this->OnKeyUp((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_CHAR() VT_ON_VOID(WM_CHAR, this->OnChar((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
// The position has only 16 bits. lParam is the scroll-bar control, or NULL for the window's own
// bars.
#define ON_WM_HSCROLL()                                                                        \
    VT_ON_VOID(WM_HSCROLL, this->OnHScroll(LOWORD(wParam), HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam)))
#define ON_WM_VSCROLL()                                                                        \
    VT_ON_VOID(WM_VSCROLL, this->OnVScroll(LOWORD(wParam), HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam)))
// The index is the message minus WM_CTLCOLORMSGBOX, so a static control gives 6 (CTLCOLOR_STATIC).
// Unlike the reflect form, a NULL brush is still answered here, as 0.
#define ON_WM_CTLCOLOR()                                                                       \
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {                        \
        CDCHandle dc((HDC)wParam);                                                             \
        *pResult = (LRESULT)this->OnCtlColor(&dc, CWnd::FromHandle((HWND)lParam), message - WM_CTLCOLORMSGBOX); \
        return TRUE; }
// wParam is the control id, which is 0 for menu items.
#define ON_WM_DRAWITEM()                                                                       \
    VT_ON_VOID(WM_DRAWITEM, this->OnDrawItem((int)wParam, (LPDRAWITEMSTRUCT)lParam))
#define ON_WM_MEASUREITEM()                                                                    \
    VT_ON_VOID(WM_MEASUREITEM, this->OnMeasureItem((int)wParam, (LPMEASUREITEMSTRUCT)lParam))
// The point is in screen coordinates, and it is (-1, -1) when the menu is asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU()                                                                    \
    VT_ON_VOID(WM_CONTEXTMENU, this->OnContextMenu(CWnd::FromHandle((HWND)wParam), VT_MOUSE_POINT))
// The low word of lParam is the pop-up's position in its parent menu. The high word is non-zero
// for the window menu.
#define ON_WM_INITMENUPOPUP()                                                                  \
    VT_ON_VOID(WM_INITMENUPOPUP, this->OnInitMenuPopup((HMENU)wParam, LOWORD(lParam), HIWORD(lParam)))
// The system uses the low four bits of wParam, so compare wParam & 0xFFF0 with SC_ values.
#define ON_WM_SYSCOMMAND() VT_ON_VOID(WM_SYSCOMMAND, this->OnSysCommand((UINT)wParam, lParam))
// The COPYDATASTRUCT is valid only during the call. The handler's BOOL becomes the result.
#define ON_WM_COPYDATA()                                                                       \
    if (message == WM_COPYDATA) {                                                              \
        *pResult = this->OnCopyData(CWnd::FromHandle((HWND)wParam), (COPYDATASTRUCT*)lParam); return TRUE; }
#define ON_WM_QUERYDRAGICON() if (message == WM_QUERYDRAGICON) { *pResult = (LRESULT)this->OnQueryDragIcon(); return TRUE; }
#define ON_WM_WINDOWPOSCHANGED() VT_ON_VOID(WM_WINDOWPOSCHANGED, this->OnWindowPosChanged((WINDOWPOS*)lParam))
#define ON_WM_CAPTURECHANGED() VT_ON_VOID(WM_CAPTURECHANGED, this->OnCaptureChanged(CWnd::FromHandle((HWND)lParam)))
// When wParam is FALSE, lParam points to a lone RECT, so the handler must check the flag before
// using the other fields.
#define ON_WM_NCCALCSIZE() VT_ON_VOID(WM_NCCALCSIZE, this->OnNcCalcSize((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam))
#define ON_WM_NCPAINT() VT_ON_VOID(WM_NCPAINT, this->OnNcPaint())
// With wParam FALSE, a FALSE answer keeps the window looking active.
#define ON_WM_NCACTIVATE() if (message == WM_NCACTIVATE) { *pResult = this->OnNcActivate((BOOL)wParam); return TRUE; }
// The answer is a set of DLGC_ flags telling a dialog which keys the window wants.
#define ON_WM_GETDLGCODE() if (message == WM_GETDLGCODE) { *pResult = this->OnGetDlgCode(); return TRUE; }

#endif
