// The application's tray icon as the shell uses it: one icon (id 1) whose
// callback message 12500 goes to the window that owns it (the logon dialog,
// then the main window), with a tip and an icon resource that change with
// the connection state. UI thread only; engine threads post
// WM_SHELL_TRAY_TIP / WM_SHELL_TRAY_ICON to the owner (connection_ui.h).
#ifndef VANTRI_SHELL_APP_TRAY_H
#define VANTRI_SHELL_APP_TRAY_H

#include <windows.h>
#include <shellapi.h>

class CAppTrayIcon {
public:
    ~CAppTrayIcon() { Remove(); }
    // Adds the icon for owner with icon resource iconId and tip (wide). FALSE
    // when the shell refuses (the calls below then do nothing).
    BOOL Create(HWND owner, int iconId, const wchar_t* tip);
    // Hands the callbacks to another window.
    void SetOwner(HWND owner);
    // Changes the icon / the tip (cut to 127 characters).
    void SetIcon(int iconId);
    void SetTip(const wchar_t* tip);
    // Removes the icon.
    void Remove();
    BOOL Exists() const { return m_added; }
    HWND Owner() const { return m_data.hWnd; }
    int IconId() const { return m_iconId; }

private:
    NOTIFYICONDATAW m_data = {};
    BOOL m_added = FALSE;
    int m_iconId = 0;
};

// The one tray icon of the process.
extern CAppTrayIcon g_appTray;

#endif
