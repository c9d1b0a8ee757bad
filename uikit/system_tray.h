/*
 * system_tray.h - CSystemTray: the client's one icon in the notification
 * area.
 *
 * It adds the icon with its tip, changes icon, tip and callback message,
 * removes it, and adds it again when the shell's taskbar is re-created
 * ("TaskbarCreated"). Mouse events reach the window that currently owns the
 * client (logon dialog, then main window) as WM_IM_TRAYNOTIFY: when the icon
 * has no window of its own, the shell talks to a hidden window of this
 * object, which passes left double-clicks and right-button-ups on to the
 * forwarding target. The hidden window is also the owner of the slide-in
 * pop-ups. One instance per process (a member of the application object);
 * no class-library base. UI thread only, no locks.
 */
#ifndef VANTRI_UIKIT_SYSTEM_TRAY_H
#define VANTRI_UIKIT_SYSTEM_TRAY_H

#include <windows.h>
#include <shellapi.h>
#include <stddef.h>

#include "uikit/uikit_messages.h"

class CSystemTray {
public:
    // The size given to the shell: the Unicode record up to its balloon
    // fields (936 bytes in the 32-bit build).
    static constexpr DWORD ICON_DATA_SIZE = (DWORD)offsetof(NOTIFYICONDATAW, guidItem);
    // The longest tip the shell shows, terminator included.
    static constexpr int MAX_TIP_LENGTH = 128;

    CSystemTray() { Init(); }
    // Removes the icon, then destroys the hidden window.
    virtual ~CSystemTray();
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Clears the record and flags (disabled, hidden, removed, not shown, no
    // target) and makes this object the process's single instance.
    void Init();
    // Adds the icon: registers "TrayIconClass", creates the hidden window,
    // fills the record (the icon window when given, else the hidden window
    // receives the shell's callbacks as WM_IM_TRAYNOTIFY; tip cut to 127
    // characters) and asks the shell (NIM_ADD). TRUE when the icon was added;
    // FALSE with nothing created when the shell is older than version 4, or
    // when the shell refused (the icon then stays hidden).
    BOOL Create(HINSTANCE instance, HWND iconWindow, LPCWSTR tip, HICON icon);
    // Change the icon, the tip (cut to 127 characters) or the callback
    // message (NIM_MODIFY). FALSE when the tray is not enabled or the shell
    // refused; while the icon is hidden the value is only stored (TRUE) and
    // takes effect at the next add.
    BOOL SetIcon(HICON icon);
    BOOL SetTooltipText(LPCWSTR text);
    BOOL SetCallbackMessage(UINT message);
    // Where left double-clicks and right-button-ups that reach the hidden
    // window are posted.
    void SetTargetWindow(HWND window) { m_target = window; }
    // Deletes the icon (NIM_DELETE) unless it is gone already. TRUE when the
    // icon is now removed, also when there was nothing to do.
    BOOL RemoveIcon();
    // The icon's callback (wParam icon id, lParam mouse message): posts a
    // left double-click (after bringing the record's window forward) or a
    // right-button-up to the target. Handled (1) for every message of our
    // icon, 0 for another icon or with no target other than the hidden
    // window itself (which would post to itself without end).
    virtual LRESULT OnIconNotify(WPARAM wParam, LPARAM lParam);
    // After the shell's "TaskbarCreated": adds a shown icon again with the
    // saved flags; nothing for an icon that is removed or hidden.
    void OnTaskbarCreated();

    HWND GetHiddenWindow() const { return m_hiddenWindow; }
    HWND GetTargetWindow() const { return m_target; }
    const NOTIFYICONDATAW& GetIconData() const { return m_data; }
    BOOL IsEnabled() const { return m_enabled; }
    BOOL IsHidden() const { return m_hidden; }
    BOOL IsRemoved() const { return m_removed; }
    BOOL IsShown() const { return m_shown; }
    // The single instance, or NULL.
    static CSystemTray* GetInstance();
    // The call that hands the record to the shell (Shell_NotifyIconW, the
    // default); a test puts one in front of it that records what the icon
    // is given and passes it on. NULL brings the shell's own back.
    typedef BOOL(WINAPI* ShellCall)(DWORD message, PNOTIFYICONDATAW data);
    static void SetShellCall(ShellCall call);

private:
    static LRESULT CALLBACK HiddenWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL Modify(UINT flag);

    HWND m_hiddenWindow = NULL;
    HINSTANCE m_instance = NULL;
    NOTIFYICONDATAW m_data;     // cbSize ICON_DATA_SIZE once created
    HWND m_target = NULL;       // forwarding target
    BOOL m_enabled = FALSE;     // the shell supports notification icons
    BOOL m_hidden = TRUE;       // the icon is not in the notification area
    BOOL m_removed = TRUE;      // deleted: must not be deleted again
    BOOL m_shown = FALSE;       // added: add again when the taskbar is re-created
    UINT m_savedFlags = 0;      // flags of the last add
};

#endif
