/*
 * cmd_ui.cpp - menu item updates through message maps.
 */
#include "classlib/cmd_ui.h"

#include "classlib/wnd.h"

void CCmdUI::Enable(BOOL on)
{
    // Without a menu only the flag changes. m_nIndex is a position in the menu, hence
    // MF_BYPOSITION.
    if (m_pMenu != NULL)
        ::EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    // Records that a handler called Enable, even when no menu is attached.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    // Any nonzero check value sets the check mark; there is no third state here.
    if (m_pMenu != NULL)
        ::CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCWSTR text)
{
    if (m_pMenu == NULL)
        return;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = (LPWSTR)text;
    ::SetMenuItemInfoW(m_pMenu, m_nIndex, TRUE, &info);
}

BOOL CCmdUI::DoUpdate(CWnd* target)
{
    // The handler receives this object through lParam, and a nonzero reply counts as answered. A
    // NULL target answers nothing.
    return target != NULL && target->SendMessage(WM_VT_UPDATE_COMMAND_UI, m_nID, (LPARAM)this) != 0;
}

// Asks target about the item at index of menu standing for command id.
static BOOL UpdateItem(CWnd* target, HMENU menu, int index, UINT id)
{
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = (UINT)index;
    state.m_pMenu = menu;
    return state.DoUpdate(target);
}

int UpdateMenuItems(CWnd* target, HMENU menu)
{
    int answered = 0;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == (UINT)-1)
            continue; // separator or sub-menu
        if (UpdateItem(target, menu, i, id))
            answered++;
    }
    return answered;
}

int UpdatePopupMenuItems(CWnd* target, HMENU menu)
{
    int answered = UpdateMenuItems(target, menu);
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        HMENU sub = ::GetSubMenu(menu, i);
        // An empty sub-menu has no first command to ask about.
        if (sub == NULL || ::GetMenuItemCount(sub) < 1)
            continue;
        UINT first = ::GetMenuItemID(sub, 0);
        // The handler is chosen by the sub-menu's first command id, but it acts on the sub-menu's
        // own item at position i in the parent. For example, if a sub-menu's first command is 100,
        // Enable(FALSE) in 100's handler greys the sub-menu entry itself.
        if (first != 0 && first != (UINT)-1 && UpdateItem(target, menu, i, first))
            answered++;
    }
    return answered;
}
