// The shell's connection hooks: every one posts to a window (see
// connection_ui.h).
#include "shell/connection_ui.h"

#include "engine/engine_ui.h"
#include "foundation/foundation.h"
#include "shell/shell_messages.h"

// These are atomics because the hooks read them on engine threads while the UI thread sets and
// clears them.
std::atomic<HWND> g_logonWindow(NULL);
std::atomic<HWND> g_trayOwnerWindow(NULL);

// Posts message with a heap copy of text to window; the copy is freed here
// when the post fails.
static void PostText(HWND window, UINT message, WPARAM wParam, const char* text)
{
    // A NULL text still posts an empty copy, so each delivered message carries a heap text that
    // the receiver frees.
    char* copy = StrDup(text != NULL ? text : "");
    if (copy == NULL)
        return;
    // When there is no window or the post fails, nobody will receive the copy, so it is freed
    // here.
    if (window == NULL || !PostMessageW(window, message, wParam, (LPARAM)copy))
        free(copy);
}

static void HookSetTrayTip(const char* tip)
{
    PostText(g_trayOwnerWindow, WM_SHELL_TRAY_TIP, 0, tip);
}

static void HookSetTrayIcon(int iconResource)
{
    // The atomic is read once into a local, so the check and the post use the same handle even if
    // the window unregisters meanwhile.
    HWND owner = g_trayOwnerWindow;
    if (owner != NULL)
        PostMessageW(owner, WM_SHELL_TRAY_ICON, (WPARAM)iconResource, 0);
}

static void HookShowOffline(MainWindowRef*)
{
    HWND main = g_mainWindowHandle;
    if (main != NULL)
        PostMessageW(main, WM_SHELL_SHOW_OFFLINE, 0, 0);
}

static void HookShowConnectFailed(const char* server, int port)
{
    // The port travels in wParam and the server name in the posted copy.
    PostText(g_logonWindow, WM_SHELL_CONNECT_FAILED, (WPARAM)port, server);
}

static void HookRestoreLogonInput(void)
{
    HWND logon = g_logonWindow;
    if (logon != NULL)
        PostMessageW(logon, WM_SHELL_LOGON_EVENT, LOGON_EVENT_RESTORE_INPUT, 0);
}

static void HookApplyRequestedStatus(MainWindowRef*)
{
    HWND main = g_mainWindowHandle;
    if (main != NULL)
        PostMessageW(main, WM_SHELL_APPLY_STATUS, 0, 0);
}

void InstallConnectionUi(void)
{
    // Every hook only posts to a window, so none of them touches a window from the engine thread
    // that calls it.
    g_connectionUiHooks.setTrayTip = HookSetTrayTip;
    g_connectionUiHooks.setTrayIcon = HookSetTrayIcon;
    g_connectionUiHooks.showOffline = HookShowOffline;
    g_connectionUiHooks.showConnectFailed = HookShowConnectFailed;
    g_connectionUiHooks.restoreLogonInput = HookRestoreLogonInput;
    g_connectionUiHooks.applyRequestedStatus = HookApplyRequestedStatus;
    ReconnectRegisterCallbacks();
}
