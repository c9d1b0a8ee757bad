// The application's tray icon (see app_tray.h).
#include "shell/app_tray.h"

#include <shellapi.h>
#include <wchar.h>

#include "shell/shell_messages.h"

CAppTrayIcon g_appTray;

static HICON LoadTrayIcon(int iconId)
{
    return (HICON)LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0);
}

BOOL CAppTrayIcon::Create(HWND owner, int iconId, const wchar_t* tip)
{
    Remove();
    m_data = {};
    m_data.cbSize = sizeof(m_data);
    m_data.hWnd = owner;
    m_data.uID = 1;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = WM_IM_TRAYNOTIFY;
    m_data.hIcon = LoadTrayIcon(iconId);
    wcsncpy(m_data.szTip, tip != NULL ? tip : L"", 127);
    m_iconId = iconId;
    m_added = Shell_NotifyIconW(NIM_ADD, &m_data);
    return m_added;
}

void CAppTrayIcon::SetOwner(HWND owner)
{
    if (!m_added)
        return;
    // The icon is keyed by window and id: take it away from the old owner and
    // add it again for the new one.
    NOTIFYICONDATAW old = m_data;
    old.uFlags = 0;
    Shell_NotifyIconW(NIM_DELETE, &old);
    m_data.hWnd = owner;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_added = Shell_NotifyIconW(NIM_ADD, &m_data);
}

void CAppTrayIcon::SetIcon(int iconId)
{
    m_iconId = iconId;
    if (!m_added)
        return;
    HICON old = m_data.hIcon;
    m_data.hIcon = LoadTrayIcon(iconId);
    m_data.uFlags = NIF_ICON;
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
    if (old != NULL)
        DestroyIcon(old);
}

void CAppTrayIcon::SetTip(const wchar_t* tip)
{
    wcsncpy(m_data.szTip, tip != NULL ? tip : L"", 127);
    m_data.szTip[127] = 0;
    if (!m_added)
        return;
    m_data.uFlags = NIF_TIP;
    Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

void CAppTrayIcon::Remove()
{
    if (m_added) {
        m_data.uFlags = 0;
        Shell_NotifyIconW(NIM_DELETE, &m_data);
    }
    m_added = FALSE;
    if (m_data.hIcon != NULL)
        DestroyIcon(m_data.hIcon);
    m_data.hIcon = NULL;
}
