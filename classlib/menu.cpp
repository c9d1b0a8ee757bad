/*
 * menu.cpp - menu loading, texts and pop-up tracking.
 */
#include "classlib/menu.h"

#include "classlib/app.h"
#include "classlib/wnd.h"

#include <map>

// Registered menu handles and their objects (UI thread only).
static std::map<HMENU, CMenu*>& Registered()
{
    // A function-local static, so the map exists on first use. A second object attaching the same
    // handle overwrites the first one's entry.
    static std::map<HMENU, CMenu*> menus;
    return menus;
}

BOOL CMenu::Attach(HMENU menu)
{
    // A held menu is destroyed and unregistered before the new handle is taken.
    DestroyMenu();
    m_hMenu = menu;
    if (menu != NULL)
        Registered()[menu] = this;
    return menu != NULL;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    auto found = Registered().find(menu);
    // The entry is erased only when it names this object, so a detaching object whose entry was
    // overwritten leaves the other owner registered.
    if (found != Registered().end() && found->second == this)
        Registered().erase(found);
    m_hMenu = NULL;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == NULL)
        return FALSE;
    // The handle is unregistered before it is destroyed.
    return ::DestroyMenu(Detach());
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    auto found = Registered().find(menu);
    return found != Registered().end() ? found->second : NULL;
}

CMenu* CMenu::FindItemOwner(UINT_PTR itemId)
{
    // Checks only the direct items of each registered menu; the first match in handle order wins.
    // A pop-up item matches by its sub-menu handle, any other item by its command id.
    for (auto& entry : Registered()) {
        int count = ::GetMenuItemCount(entry.first);
        for (int i = 0; i < count; i++) {
            HMENU sub = ::GetSubMenu(entry.first, i);
            if (sub != NULL ? (UINT_PTR)sub == itemId : (UINT_PTR)::GetMenuItemID(entry.first, i) == itemId)
                return entry.second;
        }
    }
    return NULL;
}

BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The first call gets the length without the terminator, and the buffer gets one more.
    int length = ::GetMenuStringW(m_hMenu, id, NULL, 0, flags);
    wchar_t* buffer = text.GetBufferSetLength(length + 1);
    int got = ::GetMenuStringW(m_hMenu, id, buffer, length + 1, flags);
    text.ReleaseBuffer(got);
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored)
{
    (void)ignored;
    // The rectangle is not passed on. With TPM_RETURNCMD, the chosen id comes back through the
    // BOOL.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != NULL ? owner->m_hWnd : NULL, NULL);
}
