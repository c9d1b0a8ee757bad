// The shell's pop-up menus: a menu resource's first sub-menu, owner-drawn in
// the flat look (COfficeXPMenu), tracked for a window. UI thread only.
#ifndef VANTRI_SHELL_POPUP_MENU_H
#define VANTRI_SHELL_POPUP_MENU_H

#include <windows.h>

class CWnd;

// Loads menu resource menuId and tracks its first sub-menu at screen point
// (x, y) for owner with flags (TPM_*); the commands go to owner unless flags
// hold TPM_RETURNCMD. TrackPopupMenu's result; 0 when the menu is missing or
// has no sub-menu. The menu is freed before returning.
UINT TrackResourceMenu(CWnd* owner, UINT menuId, int x, int y, UINT flags);

#endif
