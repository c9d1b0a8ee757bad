/*
 * subclass_wnd.cpp - the hook chain: adding and removing hooks and the
 * shared procedure that runs the chain.
 */
#include "uikit/subclass_wnd.h"

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)

CSubclassWnd::~CSubclassWnd()
{
    // Taking the hook out of its chain before it is freed keeps the shared procedure from reaching
    // a destroyed object.
    if (IsHooked())
        HookWindow((HWND)NULL);
}

BOOL CSubclassWnd::HookWindow(CWnd* wnd)
{
    return HookWindow(wnd != NULL ? wnd->m_hWnd : (HWND)NULL);
}

BOOL CSubclassWnd::HookWindow(HWND hWnd)
{
    // A non-NULL handle always goes to Add; NULL acts only on a hook that is still hooked, so
    // unhooking twice does nothing.
    if (hWnd != NULL) {
        CSubclassWndMap::GetInstance().Add(this, hWnd);
    } else if (IsHooked()) {
        CSubclassWndMap::GetInstance().Remove(this);
        m_pOldWndProc = NULL;
    }
    m_hWnd = hWnd;
    m_pWndHooked = CWnd::FromHandle(hWnd);
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Fallback order: the older hook first, then the window's own procedure, and DefWindowProcW
    // only when no procedure was kept.
    if (m_pNext != NULL)
        return m_pNext->WindowProc(message, wParam, lParam);
    if (m_pOldWndProc == NULL)
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    return ::CallWindowProcW(m_pOldWndProc, m_hWnd, message, wParam, lParam);
}

LRESULT CSubclassWnd::Default()
{
    // Reads the record that SubclassHookProc's scope sets, so it works only while a hooked message
    // is being dispatched.
    const MSG* current = ClassLibCurrentMessage();
    return CSubclassWnd::WindowProc(current->message, current->wParam, current->lParam); // passes on, never back here
}

CSubclassWndMap& CSubclassWndMap::GetInstance()
{
    static CSubclassWndMap instance;
    return instance;
}

CSubclassWnd* CSubclassWndMap::Lookup(HWND hWnd) const
{
    void* first = NULL;
    if (!CMapPtrToPtr::Lookup(hWnd, first))
        return NULL;
    return (CSubclassWnd*)first;
}

void CSubclassWndMap::Add(CSubclassWnd* hook, HWND hWnd)
{
    CSubclassWnd* first = Lookup(hWnd);
    // The new hook goes in front and inherits the kept procedure; only a window's first hook
    // replaces its procedure. Example: hooking A then B leaves the map at B, B's next at A, and
    // both holding the original procedure.
    hook->m_pNext = first;
    SetAt(hWnd, hook);
    if (first != NULL) {
        hook->m_pOldWndProc = first->m_pOldWndProc;
    } else {
        hook->m_pOldWndProc = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)SubclassHookProc);
    }
}

void CSubclassWndMap::Remove(CSubclassWnd* hook)
{
    HWND hWnd = hook->m_hWnd;
    CSubclassWnd* first = Lookup(hWnd);
    if (first == NULL)
        return; // not chained: nothing to take out
    // Removing the head hands the entry to the next hook; removing the only hook also restores the
    // window's own procedure.
    if (first == hook) {
        if (hook->m_pNext != NULL) {
            SetAt(hWnd, hook->m_pNext);
        } else {
            RemoveKey(hWnd);
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)hook->m_pOldWndProc);
        }
    } else {
        CSubclassWnd* before = first;
        // A hook further down is spliced out by finding the hook before it.
        while (before != NULL && before->m_pNext != hook)
            before = before->m_pNext;
        if (before != NULL)
            before->m_pNext = hook->m_pNext;
    }
    hook->m_pNext = NULL;
}

LRESULT CALLBACK SubclassHookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CCurrentMessageScope scope(hWnd, message, wParam, lParam);

    CSubclassWndMap& map = CSubclassWndMap::GetInstance();
    CSubclassWnd* first = map.Lookup(hWnd);
    LRESULT result = 0;
    if (first == NULL) {
        result = ::DefWindowProcW(hWnd, message, wParam, lParam); // cannot happen while hooks go through the map
    } else if (message == WM_NCDESTROY) {
        // Kept before the loop, since unhooking the last hook clears its m_pOldWndProc. The loop
        // re-reads the head each pass because every unhook changes it, and it ends once the entry
        // is gone.
        WNDPROC own = first->m_pOldWndProc;
        for (CSubclassWnd* hook = map.Lookup(hWnd); hook != NULL; hook = map.Lookup(hWnd))
            hook->HookWindow((HWND)NULL);
        result = ::CallWindowProcW(own, hWnd, message, wParam, lParam);
    } else {
        result = first->WindowProc(message, wParam, lParam);
    }
    return result;
}
