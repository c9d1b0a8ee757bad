/*
 * wnd.h - CWnd: a window object that holds an HWND and forwards to it.
 *
 * A window becomes the object's when the object creates it (CreateEx) or
 * subclasses it (SubclassWindow, SubclassDlgItem): the window is entered
 * with the object in the process's window map (window_map.h) and its
 * procedure is replaced by the layer's one shared procedure, which finds the
 * object through that map. No per-object machine code. Windows created by the object are
 * subclassed from their very first message (a thread-local creation hook).
 *
 * The shared procedure keeps the thread's current-message record (window,
 * message, wParam, lParam, time, cursor x, y) for the message being handled;
 * Default() and GetCurrentMessage() read it. Messages run through WindowProc:
 * control notifications (WM_COMMAND, WM_NOTIFY) first go back to the control
 * that sent them (reflection, when it is an object of ours), then the message
 * map (OnWndMsg), then the colour, draw and scroll messages are offered to the
 * control, and what is left goes to the previous window procedure.
 *
 * Every other method is one API call or one SendMessage on m_hWnd.
 * FromHandle gives the object of a window, or a temporary object for a window
 * without one; temporaries are deleted when the thread's message loop idles.
 * UI thread only: windows belong to the thread that made them.
 */
#ifndef VANTRI_CLASSLIB_WND_H
#define VANTRI_CLASSLIB_WND_H

#include <windows.h>
#include <commctrl.h>

#include "classlib/gdi.h"
#include "classlib/geometry.h"
#include "classlib/message_map.h"
#include "classlib/object.h"
#include "classlib/text.h"

class CScrollBar;
class CMenu;

// RunModalLoop flags.
#define MLF_SHOWONIDLE 0x0001

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    HWND m_hWnd = NULL;

    CWnd() {}
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    // Destroys a window this object still owns.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window: its own object, else a temporary one (deleted
    // when the thread's loop next idles); NULL for NULL.
    static CWnd* FromHandle(HWND hWnd);
    // The window's own object, or NULL.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Deletes the thread's temporary objects.
    static void DeleteTempMap();
    // The thread's record of the message being handled (its time and cursor
    // position filled from the message queue's last message).
    static const MSG* GetCurrentMessage();

    // Makes this the window's object without taking its procedure; FALSE when
    // the window already has one or this holds a window.
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Makes this the window's object and routes its messages here.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window its previous procedure back; returns the window.
    HWND UnsubclassWindow();

    // Creates a window owned by this object; FALSE on failure.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        LPVOID param = NULL);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = NULL);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU idOrMenu, LPVOID param = NULL);
    virtual BOOL DestroyWindow();

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes the current message (see GetCurrentMessage) to DefWindowProc.
    LRESULT Default();
    // A chance to take a message before it is dispatched; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers a notification to this control (reflected); TRUE when taken.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs a modal message loop until EndModalLoop; the loop's result, -1 when WM_QUIT came.
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);
    // Tool tips: with tips enabled, mouse messages over this window ask
    // OnToolHitTest for the tool under the point and feed one tip control.
    BOOL EnableToolTips(BOOL enable = TRUE);
    BOOL ToolTipsEnabled() const { return m_bToolTips; }
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const;

    // Thin forwards.
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, m, w, l); }
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, m, w, l); }
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    CString GetWindowText() const { CString t; GetWindowText(t); return t; }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, (WPARAM)font, redraw); }
    void SetFont(CFont* font, BOOL redraw = TRUE) { SetFont(font != NULL ? font->m_hObject : NULL, redraw); }
    HFONT GetFont() const { return (HFONT)SendMessage(WM_GETFONT); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after != NULL ? after->m_hWnd : NULL, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) { return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, to != NULL ? to->m_hWnd : NULL, (LPPOINT)r, 2); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return wnd != NULL && ::IsChild(m_hWnd, wnd->m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, NULL, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void InvalidateRgn(HRGN rgn, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, rgn, erase); }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = NULL, HRGN rgn = NULL, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, r, rgn, flags);
    }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = NULL) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    static CWnd* FindWindow(LPCWSTR cls, LPCWSTR name) { return FromHandle(::FindWindowW(cls, name)); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent != NULL ? parent->m_hWnd : NULL)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* ChildWindowFromPoint(POINT p, UINT flags = CWP_ALL) const { return FromHandle(::ChildWindowFromPointEx(m_hWnd, p, flags)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id) { return (int)::SetWindowLongPtrW(m_hWnd, GWLP_ID, id); }
    void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    UINT GetDlgItemInt(int id, BOOL* translated = NULL, BOOL isSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
    }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    LRESULT SendDlgItemMessage(int id, UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendDlgItemMessageW(m_hWnd, id, m, w, l); }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
    // Removes then adds style bits; a non-zero flags also applies them with SetWindowPos.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }
    int GetWindowRgn(HRGN rgn) const { return ::GetWindowRgn(m_hWnd, rgn); }
    HICON SetIcon(HICON icon, BOOL big) { return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon); }
    HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
    BOOL SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu); }
    HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    // In the middle of alternateOwner (else the owner, a child's parent, or
    // the work area when there is none shown); a top-level window is kept
    // within its monitor's work area.
    void CenterWindow(CWnd* alternateOwner = NULL);
    int MessageBox(LPCWSTR text, LPCWSTR caption = NULL, UINT type = MB_OK)
    {
        return ::MessageBoxW(m_hWnd, text, caption, type);
    }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { wp->length = sizeof(*wp); return ::GetWindowPlacement(m_hWnd, wp); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
    BOOL ShowScrollBar(UINT bar, BOOL show = TRUE) { return ::ShowScrollBar(m_hWnd, bar, show); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, info, redraw); }
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info) const { return ::GetScrollInfo(m_hWnd, bar, info); }
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw); }
    int ScrollWindowEx(int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect, UINT flags)
    {
        return ::ScrollWindowEx(m_hWnd, dx, dy, scroll, clip, update, updateRect, flags);
    }
    BOOL TrackMouseLeave(DWORD flags = TME_LEAVE, DWORD hoverTime = HOVER_DEFAULT);

    // Handlers that the message-map entries call; each passes the message on (Default()).
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnSizing(UINT side, LPRECT rect);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnShowWindow(BOOL show, UINT status);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnMouseHover(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu);
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
    HCURSOR OnQueryDragIcon();
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnCaptureChanged(CWnd* wnd);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    BOOL OnNcActivate(BOOL active);
    UINT OnGetDlgCode();

protected:
    // The class's message map; the base answers FALSE (not handled).
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called before the window's procedure is taken over.
    virtual void PreSubclassWindow() {}
    // Called after the window is gone (WM_NCDESTROY); an object on the heap may delete itself here.
    virtual void PostNcDestroy() {}
    // Offers a control's notification or colour/draw/scroll message to the
    // control object; menu items' WM_DRAWITEM and WM_MEASUREITEM go to the
    // object of their menu (see menu.h).
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    WNDPROC m_pfnSuper = NULL; // the window's procedure before ours
    int m_nModalResult = -1;
    BOOL m_bInModalLoop = FALSE;
    BOOL m_bContinueModal = FALSE;
    BOOL m_bToolTips = FALSE;

private:
    friend LRESULT CALLBACK ClassLibWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK ClassLibCreationHook(int, WPARAM, LPARAM);
    void AttachCreated(HWND hWnd);
    void FinishNcDestroy();
    CDCHandle m_dcBorrowed; // GetDC/GetWindowDC result
};

// The shared window procedure installed on every window that has an object.
LRESULT CALLBACK ClassLibWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The thread's current-message record itself: the shared procedures save and
// restore all seven words around each message they handle.
MSG* ClassLibCurrentMessage();

// Makes (hWnd, message, wParam, lParam) the current message for its lifetime
// and puts all seven saved words back when it ends.
class CCurrentMessageScope {
public:
    CCurrentMessageScope(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
        : m_current(ClassLibCurrentMessage()), m_saved(*m_current)
    {
        m_current->hwnd = hWnd;
        m_current->message = message;
        m_current->wParam = wParam;
        m_current->lParam = lParam;
    }
    ~CCurrentMessageScope() { *m_current = m_saved; }
    CCurrentMessageScope(const CCurrentMessageScope&) = delete;
    CCurrentMessageScope& operator=(const CCurrentMessageScope&) = delete;

private:
    MSG* m_current;
    MSG m_saved;
};

// Registers (once) and returns a window class name with these attributes.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = NULL, HBRUSH background = NULL, HICON icon = NULL);

#endif
