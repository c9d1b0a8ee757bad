/*
 * menu.h - CMenu owns a menu handle (DestroyMenu when it goes); CMenuHandle
 * borrows one (a sub-menu, a window's menu). Each method is one menu call.
 *
 * Owner-drawn menus: a menu handle that a CMenu created, loaded or attached
 * is registered with its object; a window's WM_MEASUREITEM and WM_DRAWITEM
 * for a menu item go to MeasureItem and DrawItem of the object of the menu
 * that holds the item (CWnd does the routing). A borrowed handle is not
 * registered. UI thread only.
 */
#ifndef VANTRI_CLASSLIB_MENU_H
#define VANTRI_CLASSLIB_MENU_H

#include <windows.h>

#include "classlib/object.h"
#include "classlib/text.h"

class CWnd;

class CMenu : public CObject {
public:
    HMENU m_hMenu = NULL;

    CMenu() {}
    ~CMenu() override { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // Takes menu (a held menu is destroyed first) and registers it with this
    // object; Detach gives it back unowned and unregistered.
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();
    // The object registered for a menu handle, or NULL.
    static CMenu* FromHandlePermanent(HMENU menu);
    // The registered object of the menu that directly holds the item with
    // this id (a command id, or a sub-menu handle for a pop-up item); NULL when none.
    static CMenu* FindItemOwner(UINT_PTR itemId);
    // Owner-draw callbacks for the items of this menu; the base does nothing.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis) { (void)mis; }
    virtual void DrawItem(LPDRAWITEMSTRUCT dis) { (void)dis; }
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    // Loads a menu resource of the program; FALSE when there is none.
    BOOL LoadMenu(UINT id);
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = NULL) { return ::AppendMenuW(m_hMenu, flags, idOrPopup, text); }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = NULL)
    {
        return ::InsertMenuW(m_hMenu, position, flags, idOrPopup, text);
    }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = NULL)
    {
        return ::ModifyMenuW(m_hMenu, position, flags, idOrPopup, text);
    }
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) { return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE) const
    {
        return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
    }
    BOOL SetMenuItemInfo(UINT item, LPCMENUITEMINFOW info, BOOL byPosition = FALSE)
    {
        return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
    }
    HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
    // Shows the menu as a pop-up; with TPM_RETURNCMD the chosen id, else non-zero on success.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored = NULL);
};

// A menu handle that is only borrowed: never destroyed here.
class CMenuHandle : public CMenu {
public:
    CMenuHandle(HMENU menu = NULL) { m_hMenu = menu; }
    ~CMenuHandle() override { Detach(); } // never destroys the menu
};

#endif
