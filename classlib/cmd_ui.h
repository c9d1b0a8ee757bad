/*
 * cmd_ui.h - CCmdUI: asking a window whether a menu command is enabled or
 * checked before its menu shows. A window's map answers with
 * ON_UPDATE_COMMAND_UI(id, OnUpdateXxx); OnUpdateXxx(CCmdUI*) calls Enable,
 * SetCheck or SetText, which act on the menu item. UpdateMenuItems runs it
 * for every command item of a pop-up (typically from OnInitMenuPopup).
 * UI thread only.
 */
#ifndef VANTRI_CLASSLIB_CMD_UI_H
#define VANTRI_CLASSLIB_CMD_UI_H

#include <windows.h>

#include "classlib/message_map.h"

class CWnd;


class CCmdUI {
public:
    UINT m_nID = 0;        // the command
    UINT m_nIndex = 0;     // its position in m_pMenu
    HMENU m_pMenu = NULL;  // the menu holding it
    BOOL m_bEnableChanged = FALSE;

    virtual ~CCmdUI() {}
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(LPCWSTR text);
    // Asks target's map; TRUE when a handler answered. An item that nobody
    // answers is left as it is.
    BOOL DoUpdate(CWnd* target);
};

// Runs DoUpdate on target for every command item of menu (separators and
// sub-menus skipped); returns how many items a handler answered.
int UpdateMenuItems(CWnd* target, HMENU menu);

// UpdateMenuItems, and for each sub-menu item the handler of the sub-menu's
// first command answers for the sub-menu item itself (disabling it disables
// the way into the sub-menu). Returns how many items a handler answered.
int UpdatePopupMenuItems(CWnd* target, HMENU menu);

#endif
