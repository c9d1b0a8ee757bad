// The application's tray icon by resource and GBK tip (see app_tray.h).
#include "shell/app_tray.h"

#include <stdlib.h>

#include "classlib/classlib.h"
#include "res/resource.h"
#include "shell/popup_menu.h"
#include "uikit/system_tray.h"

// A tray menu is open (UI thread only).
static BOOL g_trayMenuOpen = FALSE;

static HICON TrayIcon(int iconId)
{
    // Shared icons stay loaded for the run; the tray may keep showing one.
    return (HICON)LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, LR_SHARED);
}

BOOL TrayCreateFor(HWND target, int iconId, const wchar_t* tip)
{
    CSystemTray* tray = CSystemTray::GetInstance();
    if (tray == NULL)
        return FALSE;
    // Create points the callbacks at the icon's own window: the target is
    // set after it.
    BOOL added = tray->Create(GetModuleHandleW(NULL), NULL, tip, TrayIcon(iconId));
    tray->SetTargetWindow(target);
    return added;
}

void TraySetTarget(HWND target)
{
    CSystemTray* tray = CSystemTray::GetInstance();
    if (tray != NULL)
        tray->SetTargetWindow(target);
}

void TraySetIconResource(int iconId)
{
    CSystemTray* tray = CSystemTray::GetInstance();
    if (tray == NULL)
        return;
    // The main window's timer asks every 500 ms: only a change reaches the
    // shell (each redraw of the same icon costs the shell a repaint).
    HICON icon = TrayIcon(iconId);
    if (icon != NULL && tray->GetIconData().hIcon == icon)
        return;
    tray->SetIcon(icon);
}

void TraySetTipGbk(const char* tip)
{
    CSystemTray* tray = CSystemTray::GetInstance();
    if (tray != NULL)
        tray->SetTooltipText(CString::FromGbk(tip));
}

void TrayRemove(void)
{
    CSystemTray* tray = CSystemTray::GetInstance();
    if (tray != NULL)
        tray->RemoveIcon();
}

void TrayTakePostedTip(char* tip)
{
    if (tip == NULL)
        return;
    TraySetTipGbk(tip);
    free(tip);
}

void SetProgramIcons(CWnd* dialog)
{
    HINSTANCE resources = AfxGetResourceHandle();
    HICON big = (HICON)LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    HICON small = (HICON)LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    dialog->SetIcon(big, TRUE);
    dialog->SetIcon(small, FALSE);
}

LRESULT TrayApplyPosted(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHELL_TRAY_TIP)
        TrayTakePostedTip((char*)lParam);
    else if (message == WM_SHELL_TRAY_ICON)
        TraySetIconResource((int)wParam);
    return 0;
}

void TrackTrayMenu(CWnd* owner, UINT menuId)
{
    owner->SetForegroundWindow();
    POINT cursor;
    ::GetCursorPos(&cursor);
    g_trayMenuOpen = TRUE;
    TrackResourceMenu(owner, menuId, cursor.x, cursor.y, TPM_RIGHTBUTTON);
    g_trayMenuOpen = FALSE;
    // A menu of a tray icon closes properly only after its owner has seen
    // one more message.
    owner->PostMessage(WM_NULL);
}

BOOL TrayMenuOpen(void)
{
    return g_trayMenuOpen;
}
