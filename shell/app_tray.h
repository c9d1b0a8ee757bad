// The application's tray icon (the one CSystemTray of the process, a member of
// the application object) as the shell's windows use it: by icon resource and
// by GBK tip text, with the callbacks (WM_IM_TRAYNOTIFY) going to the window
// that owns the client at the moment (the logon dialog, then the main
// window). Engine threads never call these: they post WM_SHELL_TRAY_TIP /
// WM_SHELL_TRAY_ICON to that window (connection_ui.h), whose handler calls
// them. UI thread only; each does nothing while there is no tray icon.
#ifndef VANTRI_SHELL_APP_TRAY_H
#define VANTRI_SHELL_APP_TRAY_H

#include <windows.h>

#include "shell/shell_messages.h"

class CWnd;

// Adds the icon with icon resource iconId and tip, its callbacks going to
// target. FALSE when the shell refused or there is no tray object.
BOOL TrayCreateFor(HWND target, int iconId, const wchar_t* tip);
// Sends the callbacks to target from now on.
void TraySetTarget(HWND target);
// Shows icon resource iconId.
void TraySetIconResource(int iconId);
// Shows tip, a GBK text (the tray cuts it to 127 characters).
void TraySetTipGbk(const char* tip);
// Shows a tip an engine thread posted (WM_SHELL_TRAY_TIP's heap GBK text)
// and frees it; NULL is ignored.
void TrayTakePostedTip(char* tip);
// Applies what an engine thread posted to the window holding the tray:
// WM_SHELL_TRAY_TIP (lParam the heap GBK tip, freed) or WM_SHELL_TRAY_ICON
// (wParam the icon resource). Returns 0.
LRESULT TrayApplyPosted(UINT message, WPARAM wParam, LPARAM lParam);

// The tray icon's right-click menu: owner is brought to the foreground and
// the first submenu of menu resource menuId opens at the cursor; returns
// when it has closed (its command went to owner).
void TrackTrayMenu(CWnd* owner, UINT menuId);
// Whether a tray menu of TrackTrayMenu is open.
BOOL TrayMenuOpen(void);

// Message-map entry of a window that holds the tray (the logon, then the
// main window) for those two posted messages, and for WM_CANCELMODE while
// its tray menu is open: under Wine without a window manager the tray's own
// activation by the click can reach the X server after the owner took the
// focus back, and the focus change that follows sends the owner
// WM_CANCELMODE, which would close the menu as it opens. The menu still
// closes on a click outside it, on Escape and on its commands.
#define ON_SHELL_TRAY_POSTS()                                                                  \
    if (message == WM_SHELL_TRAY_TIP || message == WM_SHELL_TRAY_ICON) {                        \
        *pResult = TrayApplyPosted(message, wParam, lParam);                                   \
        return TRUE;                                                                           \
    }                                                                                          \
    if (message == WM_CANCELMODE && TrayMenuOpen()) {                                          \
        *pResult = 0;                                                                          \
        return TRUE;                                                                           \
    }
// Sets the big and small icon of dialog to the program's window icon (149).
void SetProgramIcons(CWnd* dialog);
// Removes the icon.
void TrayRemove(void);

#endif
