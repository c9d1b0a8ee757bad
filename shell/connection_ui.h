// What the user sees of the connection state: the shell's fill of the
// engine's ConnectionUiHooks (engine/reconnect.h). The hooks run on engine
// threads and only post: the tray tip and icon go to the tray's owner, the
// offline look and the re-sent status to the main window, the connect-failure
// box and the input view to the logon dialog. The windows register
// themselves here as they come and go (UI thread).
#ifndef VANTRI_SHELL_CONNECTION_UI_H
#define VANTRI_SHELL_CONNECTION_UI_H

#include <windows.h>

#include <atomic>

// The logon dialog's window while it exists, else NULL.
extern std::atomic<HWND> g_logonWindow;
// The window that owns the tray icon (logon dialog, then main window), or NULL.
extern std::atomic<HWND> g_trayOwnerWindow;

// Fills g_connectionUiHooks with the shell's hooks and registers the engine's
// connection-failure callbacks (events 5, 6, 7). Called once at start-up.
void InstallConnectionUi(void);

#endif
