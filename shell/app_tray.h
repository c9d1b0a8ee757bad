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

// Message-map entry of a window that holds the tray (the logon, then the
// main window) for those two posted messages.
#define ON_SHELL_TRAY_POSTS()                                                                  \
    if (message == WM_SHELL_TRAY_TIP || message == WM_SHELL_TRAY_ICON) {                        \
        *pResult = TrayApplyPosted(message, wParam, lParam);                                   \
        return TRUE;                                                                           \
    }
// Sets the big and small icon of dialog to the program's window icon (149).
void SetProgramIcons(CWnd* dialog);
// Removes the icon.
void TrayRemove(void);

#endif
