/*
 * subclass_wnd.h - hook objects on a window handle, chained.
 *
 * A window that already belongs to a class-library object can still be
 * watched: a CSubclassWnd hooks its handle, and CSubclassWndMap chains any
 * number of hooks on one handle behind one shared window procedure
 * (SubclassHookProc). The newest hook sees each message first and passes
 * what it does not consume down the chain (WindowProc of the base); the
 * window's own procedure comes last. The skin engine's CSkinDlg is such a
 * hook. When the window is destroyed every hook is unhooked before the
 * window's own procedure sees WM_NCDESTROY.
 *
 * UI thread only: windows, the map and the current-message record belong to
 * the thread that made the windows; nothing is locked.
 */
#ifndef VANTRI_UIKIT_SUBCLASS_WND_H
#define VANTRI_UIKIT_SUBCLASS_WND_H

#include "classlib/collections.h"
#include "classlib/wnd.h"

class CSubclassWnd : public CObject {
    DECLARE_DYNAMIC(CSubclassWnd)
public:
    CSubclassWnd() {}
    // Unhooks the window if still hooked; a hook may be destroyed at any time.
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // Hooks wnd's window, or unhooks when wnd is NULL; TRUE always.
    virtual BOOL HookWindow(CWnd* wnd);
    // Hooks hWnd (newest first in its chain), or with NULL takes this hook
    // out of its chain; then stores the handle and its window object. TRUE always.
    virtual BOOL HookWindow(HWND hWnd);
    virtual BOOL IsHooked() const { return m_hWnd != NULL; }
    // Default handling: the next (older) hook's WindowProc, or the window's
    // own procedure after the last hook. Derived hooks call it for what they leave.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling above (not an override) for the message of the
    // thread's current-message record.
    virtual LRESULT Default();

    HWND m_hWnd = NULL;            // hooked window, NULL while not hooked
    CWnd* m_pWndHooked = NULL;     // its class-library object (or temporary one)
    WNDPROC m_pOldWndProc = NULL;  // the window's own procedure, same in every hook of it
    CSubclassWnd* m_pNext = NULL;  // the hook installed before this one on the window
};

// The one table of hook chains: window handle -> newest hook.
class CSubclassWndMap : public CMapPtrToPtr {
public:
    // The table, built on first use (block size 10) and destroyed at exit.
    static CSubclassWndMap& GetInstance();
    // Puts hook first in hWnd's chain; the first hook of a window installs
    // SubclassHookProc and keeps the procedure it replaces.
    void Add(CSubclassWnd* hook, HWND hWnd);
    // Takes hook out of its window's chain; the last one gives the window its
    // own procedure back and removes the entry.
    void Remove(CSubclassWnd* hook);
    // The newest hook of hWnd, or NULL.
    CSubclassWnd* Lookup(HWND hWnd) const;

private:
    CSubclassWndMap() : CMapPtrToPtr(10) {}
};

// The shared window procedure of every hooked window.
LRESULT CALLBACK SubclassHookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
