/*
 * wnd.cpp - CWnd: attaching objects to windows, the shared window procedure,
 * reflection, the modal loop and the forwarding helpers.
 */
#include "classlib/wnd.h"

#include "classlib/app.h"
#include "classlib/menu.h"
#include "classlib/thread_state.h"
#include "classlib/window_map.h"

IMPLEMENT_DYNAMIC(CWnd, CObject)

ClassLibThreadState::~ClassLibThreadState()
{
    // Clearing m_hWnd before the delete makes the CWnd destructor leave the window alone: a
    // temporary is not in the window map, and the window may still outlive the thread's record.
    for (auto& entry : temporaries) {
        entry.second->m_hWnd = NULL;
        delete entry.second;
    }
    if (toolTip != NULL)
        ::DestroyWindow(toolTip);
}

ClassLibThreadState* ClassLibThread()
{
    // One record per thread, made the first time the thread asks and destroyed when the thread
    // ends; this gives each UI thread its own current message, creation hook and temporaries
    // without any lock.
    static thread_local ClassLibThreadState state;
    return &state;
}

MSG* ClassLibCurrentMessage()
{
    return &ClassLibThread()->current;
}

CWnd::~CWnd()
{
    // The window is destroyed or detached only while the map still names this object. A stack
    // CWnd(hWnd) that was never attached, or a temporary, therefore leaves the window untouched.
    // Whether the window is destroyed or only detached depends on whether its procedure was
    // replaced.
    if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this) {
        if (m_pfnSuper != NULL)
            ::DestroyWindow(m_hWnd);
        else
            Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return WindowMapFind(hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    // An attached object always wins over a temporary. Attach deletes any temporary for the
    // window, so the two never exist together.
    CWnd* own = FromHandlePermanent(hWnd);
    if (own != NULL)
        return own;
    ClassLibThreadState* state = ClassLibThread();
    auto found = state->temporaries.find(hWnd);
    if (found != state->temporaries.end())
        return found->second;
    // Each call for the same unattached window returns the same temporary until DeleteTempMap
    // runs. Callers must not keep the pointer past the idle that deletes it.
    CWnd* temporary = new CWnd(hWnd);
    state->temporaries[hWnd] = temporary;
    return temporary;
}

void CWnd::DeleteTempMap()
{
    ClassLibThreadState* state = ClassLibThread();
    for (auto& entry : state->temporaries) {
        entry.second->m_hWnd = NULL;
        delete entry.second;
    }
    state->temporaries.clear();
}

const MSG* CWnd::GetCurrentMessage()
{
    MSG* current = ClassLibCurrentMessage();
    // GetMessagePos packs x and y as 16-bit words. The short casts keep coordinates left of or
    // above the primary monitor negative: a LOWORD of 0xFFF6 gives x = -10, not 65526.
    DWORD pos = ::GetMessagePos();
    current->time = ::GetMessageTime();
    current->pt.x = (short)LOWORD(pos);
    current->pt.y = (short)HIWORD(pos);
    return current;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (hWnd == NULL || m_hWnd != NULL || FromHandlePermanent(hWnd) != NULL)
        return FALSE;
    ClassLibThreadState* state = ClassLibThread();
    // A temporary for this window is deleted here, so any pointer FromHandle gave out for it
    // earlier no longer points to a live object.
    auto found = state->temporaries.find(hWnd);
    if (found != state->temporaries.end()) {
        found->second->m_hWnd = NULL;
        delete found->second;
        state->temporaries.erase(found);
    }
    if (!WindowMapAdd(hWnd, this))
        return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL)
        WindowMapRemove(hWnd, this);
    m_hWnd = NULL;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::GetWindowLongPtrW(hWnd, GWLP_WNDPROC);
    // A window already running the shared procedure keeps its saved m_pfnSuper. Storing
    // ClassLibWndProc there would make DefWindowProc call back into itself without end.
    if (old != ClassLibWndProc) {
        m_pfnSuper = old;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)ClassLibWndProc);
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // FALSE when parent is NULL or has no child with this id; SubclassWindow is not reached then.
    HWND control = parent != NULL ? ::GetDlgItem(parent->m_hWnd, id) : NULL;
    return control != NULL && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd != NULL && m_pfnSuper != NULL)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    // Cleared even when no procedure was restored, so a later DefWindowProc falls back to
    // DefWindowProcW.
    m_pfnSuper = NULL;
    return Detach();
}

void CWnd::AttachCreated(HWND hWnd)
{
    if (Attach(hWnd)) {
        PreSubclassWindow();
        // The value SetWindowLongPtrW returns is the class's own procedure, which DefWindowProc
        // then chains to. PreSubclassWindow runs first, while that procedure is still in place.
        m_pfnSuper = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)ClassLibWndProc);
    }
}

// CBT hook set only while CreateEx runs: the first window created on the
// thread becomes the waiting object's before it sees any message.
LRESULT CALLBACK ClassLibCreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    ClassLibThreadState* state = ClassLibThread();
    // creating is cleared before attaching, so only the first window the thread creates is taken.
    // Later windows pass through the hook unchanged.
    if (code == HCBT_CREATEWND && state->creating != NULL) {
        CWnd* waiting = state->creating;
        state->creating = NULL;
        waiting->AttachCreated((HWND)wParam);
    }
    return ::CallNextHookEx(state->creationHook, code, wParam, lParam);
}

// Runs make() with this object waiting for the next window of the thread.
// The hook is set for the call only; nested creations keep their own object.
template <class MAKE>
static HWND CreateWithHook(CWnd* wnd, MAKE make)
{
    ClassLibThreadState* state = ClassLibThread();
    // Saving the outer object and hook makes nesting work. When a parent's WM_CREATE handler
    // creates a child, the child's CreateEx waits for its own window. The outermost call alone
    // installs and removes the hook, and the parent's object is put back afterwards.
    CWnd* outerWaiting = state->creating;
    HHOOK outerHook = state->creationHook;
    state->creating = wnd;
    if (outerHook == NULL)
        state->creationHook = ::SetWindowsHookExW(WH_CBT, ClassLibCreationHook, NULL, ::GetCurrentThreadId());
    HWND hWnd = make();
    if (outerHook == NULL && state->creationHook != NULL) {
        ::UnhookWindowsHookEx(state->creationHook);
        state->creationHook = NULL;
    }
    state->creating = outerWaiting;
    return hWnd;
}

HWND ClassLibCreateAttached(CWnd* wnd, HWND (*make)(void*), void* context)
{
    return CreateWithHook(wnd, [&]() { return make(context); });
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd != NULL)
        return FALSE;
    // The hook normally attaches the new window inside CreateWindowExW, before WM_NCCREATE reaches
    // it.
    HWND hWnd = CreateWithHook(this, [&]() {
        return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu,
                                 ::GetModuleHandleW(NULL), param);
    });
    // Creation failed. The object may still hold the window the hook attached, when it was not
    // already detached at WM_NCDESTROY, so that entry is dropped.
    if (hWnd == NULL) {
        if (m_hWnd != NULL)
            Detach();
        return FALSE;
    }
    // The hook did not attach this window, for example when SetWindowsHookExW failed, so the
    // window is subclassed now instead. Its messages up to here went only to the class procedure.
    if (m_hWnd == NULL)
        SubclassWindow(hWnd);
    // FALSE when this object does not end up holding the new window.
    return m_hWnd == hWnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    // RECT holds corners while CreateWindowExW takes a size: {10, 20, 110, 70} becomes x 10, y 20,
    // width 100, height 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != NULL ? parent->m_hWnd : NULL, (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == NULL)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::FinishNcDestroy()
{
    // Losing the main window ends the thread's message loop through WM_QUIT.
    CWinApp* app = AfxGetApp();
    if (app != NULL && app->m_pMainWnd == this) {
        app->m_pMainWnd = NULL;
        ::PostQuitMessage(0);
    }
    ClassLibThreadState* state = ClassLibThread();
    if (state->toolOwner == m_hWnd) {
        state->toolOwner = NULL;
        state->toolId = -1;
    }
    // m_pfnSuper is cleared first so the destructor, if it runs later, sees nothing to destroy.
    m_pfnSuper = NULL;
    Detach();
    // A modal loop still running on this window ends with -1 rather than spinning on a window that
    // is gone.
    if (m_bInModalLoop)
        EndModalLoop(-1);
    // PostNcDestroy runs last because it may delete this; nothing touches the object after it.
    PostNcDestroy();
}

LRESULT CALLBACK ClassLibWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd == NULL)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // The scope restores the outer record when it ends, so a message sent while another is being
    // handled does not corrupt the outer handler's Default().
    CCurrentMessageScope scope(hWnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // A handler may have detached or deleted the object; the destructor removes it from the map.
    // FinishNcDestroy then runs only for an object still attached.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == wnd)
        wnd->FinishNcDestroy();
    return result;
}

static BOOL IsOfferedToControl(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return TRUE;
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The thread's tip control asks each tool's window which text request it
    // answers. Every tip handler here copies wide text, but common controls
    // (tree, list, tab) answer 0, and the tip then asks for ANSI text: Chinese
    // tips would pass through a Western code page as "????".
    if (message == WM_NOTIFYFORMAT && lParam == NF_QUERY && (HWND)wParam != NULL &&
        (HWND)wParam == ClassLibThread()->toolTip)
        return NFR_UNICODE;
    // A WM_COMMAND with lParam 0 comes from a menu or an accelerator, not a control, so it is not
    // reflected.
    if ((message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY) {
        if (ReflectChildNotify(message, wParam, lParam, &result))
            return result;
    }
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    // These messages go to the parent's message map first and are offered to the control only when
    // the parent left them.
    if (IsOfferedToControl(message) && ReflectChildNotify(message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != NULL)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Reads the record that ClassLibWndProc's scope set, so it passes on the right message only
    // while a handler is running.
    const MSG* current = ClassLibCurrentMessage();
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    (void)message;
    (void)wParam;
    (void)lParam;
    (void)result;
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* msg)
{
    (void)msg;
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A reflected message reaches the control's own message map shifted by WM_REFLECT_BASE, so it
    // cannot be confused with the same message sent to the control directly.
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND control = NULL;
    // For menus, hwndItem holds the menu's HMENU, not a window.
    if (message == WM_DRAWITEM && ((DRAWITEMSTRUCT*)lParam)->CtlType == ODT_MENU) {
        CMenu* menu = CMenu::FromHandlePermanent((HMENU)((DRAWITEMSTRUCT*)lParam)->hwndItem);
        if (menu == NULL)
            return FALSE;
        menu->DrawItem((DRAWITEMSTRUCT*)lParam);
        *result = TRUE;
        return TRUE;
    }
    if (message == WM_MEASUREITEM && ((MEASUREITEMSTRUCT*)lParam)->CtlType == ODT_MENU) {
        // MEASUREITEMSTRUCT carries no menu handle, so the owner is found by item id.
        CMenu* menu = CMenu::FindItemOwner(((MEASUREITEMSTRUCT*)lParam)->itemID);
        if (menu == NULL)
            return FALSE;
        menu->MeasureItem((MEASUREITEMSTRUCT*)lParam);
        *result = TRUE;
        return TRUE;
    }
    switch (message) {
    case WM_NOTIFY:
        control = ((NMHDR*)lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        if (((DRAWITEMSTRUCT*)lParam)->CtlType != ODT_MENU)
            control = ((DRAWITEMSTRUCT*)lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (((MEASUREITEMSTRUCT*)lParam)->CtlType != ODT_MENU)
            control = ::GetDlgItem(m_hWnd, ((MEASUREITEMSTRUCT*)lParam)->CtlID);
        break;
    case WM_DELETEITEM:
        control = ((DELETEITEMSTRUCT*)lParam)->hwndItem;
        break;
    case WM_COMPAREITEM:
        control = ((COMPAREITEMSTRUCT*)lParam)->hwndItem;
        break;
    default:
        control = (HWND)lParam; // WM_COMMAND, WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL
        break;
    }
    // This stops the window from reflecting to itself. A standard scroll bar sends lParam NULL and
    // is not reflected.
    if (control == NULL || control == m_hWnd)
        return FALSE;
    CWnd* child = FromHandlePermanent(control);
    return child != NULL && child->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ContinueModal()
{
    return m_bContinueModal;
}

void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    // Only the first call posts; later calls just replace the result. The two WM_NULLs leave a
    // message in the queue, so the loop's pump returns and the loop sees m_bContinueModal cleared.
    if (m_bContinueModal) {
        m_bContinueModal = FALSE;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
    }
}

int CWnd::RunModalLoop(DWORD flags)
{
    HWND hWnd = m_hWnd;
    // Only a window hidden when the loop starts is shown on the first idle, and only once.
    BOOL showOnIdle = (flags & MLF_SHOWONIDLE) != 0 && (GetStyle() & WS_VISIBLE) == 0;
    m_bInModalLoop = TRUE;
    m_bContinueModal = TRUE;
    MSG msg;
    while (m_bContinueModal) {
        if (!::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (showOnIdle && ::IsWindow(hWnd)) {
                ::ShowWindow(hWnd, SW_SHOWNORMAL);
                ::UpdateWindow(hWnd);
                showOnIdle = FALSE;
            }
            AfxOnThreadIdle();
            // Idle processing may itself call EndModalLoop.
            if (!m_bContinueModal)
                break;
        }
        if (!AfxPumpMessage()) {
            ::PostQuitMessage((int)msg.wParam);
            // WM_QUIT is posted again for the outer loop, and the modal result becomes -1.
            m_nModalResult = -1;
            break;
        }
    }
    m_bInModalLoop = FALSE;
    m_bContinueModal = FALSE;
    return m_nModalResult;
}

BOOL CWnd::EnableToolTips(BOOL enable)
{
    m_bToolTips = enable;
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    // -1 means the point is over no child control. Otherwise the tool is the child window itself
    // (TTF_IDISHWND), and its text is asked for later through LPSTR_TEXTCALLBACKW.
    if (child == NULL || child == m_hWnd)
        return -1;
    info->hwnd = m_hWnd;
    info->uId = (UINT_PTR)child;
    info->uFlags |= TTF_IDISHWND;
    info->lpszText = LPSTR_TEXTCALLBACKW;
    return ::GetDlgCtrlID(child);
}

void CWnd::GetWindowText(CString& text) const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One extra wide character leaves room for the terminator: for "abc", length is 3, the buffer
    // holds 4, got is 3 and the string's length becomes 3.
    wchar_t* buffer = text.GetBufferSetLength(length + 1);
    int got = ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer(got);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    text.Empty();
    if (item == NULL)
        return 0;
    // This stack object is not in the window map, so its destructor leaves the item alone.
    CWnd(item).GetWindowText(text);
    return text.GetLength();
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, (LPPOINT)r);
    ::ClientToScreen(m_hWnd, ((LPPOINT)r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, (LPPOINT)r);
    ::ScreenToClient(m_hWnd, ((LPPOINT)r) + 1);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    // The loop climbs while the window has WS_CHILD; an owned popup stops the climb. An unattached
    // result comes back as a temporary.
    while (top != NULL && (::GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) != 0)
        top = ::GetParent(top);
    return FromHandle(top);
}

static BOOL ModifyLong(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = (DWORD)::GetWindowLongPtrW(hWnd, index);
    // Remove is applied before add, so a bit in both ends up set. With style 0x30, remove 0x10 and
    // add 0 the result is 0x20, which differs, so it is written. Equal values skip both the write
    // and SetWindowPos.
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongPtrW(hWnd, index, (LONG_PTR)next);
    if (flags != 0)
        ::SetWindowPos(hWnd, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

CDC* CWnd::GetDC()
{
    // There is one borrowed CDC per object. A second GetDC before ReleaseDC replaces the handle it
    // holds.
    m_dcBorrowed.m_hDC = ::GetDC(m_hWnd);
    return &m_dcBorrowed;
}

CDC* CWnd::GetWindowDC()
{
    m_dcBorrowed.m_hDC = ::GetWindowDC(m_hWnd);
    return &m_dcBorrowed;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (dc == NULL)
        return 0;
    int released = ::ReleaseDC(m_hWnd, dc->m_hDC);
    // Only the object's own borrowed CDC is cleared; a caller's CDC keeps its handle.
    if (dc == &m_dcBorrowed)
        m_dcBorrowed.m_hDC = NULL;
    return released;
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT self, area;
    ::GetWindowRect(m_hWnd, &self);
    HWND owner = alternateOwner != NULL ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if ((GetStyle() & WS_CHILD) != 0)
        owner = ::GetParent(m_hWnd);
    if (owner != NULL && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
        if ((GetStyle() & WS_CHILD) != 0)
            ::GetClientRect(owner, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    int w = self.right - self.left, h = self.bottom - self.top;
    // This centres over the area: with area 0 to 800 and a width of 300, x = 0 + (800 - 300) / 2 =
    // 250.
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    if ((GetStyle() & WS_CHILD) == 0) {
        // Over an owner near the screen's edge: kept within the work area of
        // the owner's monitor (its top-left corner first when too big).
        MONITORINFO monitor = {sizeof(monitor)};
        if (::GetMonitorInfoW(::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            // Right and bottom are clamped first, then left and top, so a window larger than the
            // work area is aligned to its top-left corner. With work.right = 1920, x = 1800 and w
            // = 300, x becomes 1620.
            if (x + w > work.right)
                x = work.right - w;
            if (y + h > work.bottom)
                y = work.bottom - h;
            if (x < work.left)
                x = work.left;
            if (y < work.top)
                y = work.top;
        }
    }
    ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::TrackMouseLeave(DWORD flags, DWORD hoverTime)
{
    // The fields are set in TRACKMOUSEEVENT's order: cbSize, dwFlags, hwndTrack, dwHoverTime.
    TRACKMOUSEEVENT track = {sizeof(track), flags, m_hWnd, hoverTime};
    return ::TrackMouseEvent(&track);
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static thread_local wchar_t name[96];
    // The name encodes all four attributes, so equal attributes give the same class. The buffer is
    // per thread, and the returned pointer is overwritten by that thread's next call.
    wsprintfW(name, L"VtWnd:%x:%p:%p:%p", classStyle, (void*)cursor, (void*)background, (void*)icon);
    WNDCLASSW existing;
    // An already registered name is returned as it is, so repeat calls register once. NULL is
    // returned when RegisterClassW fails.
    if (::GetClassInfoW(::GetModuleHandleW(NULL), name, &existing))
        return name;
    WNDCLASSW wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(NULL);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    return ::RegisterClassW(&wc) != 0 ? name : NULL;
}
