/*
 * system_tray.cpp - CSystemTray: the notification-area icon, its hidden
 * window and the re-add after a taskbar restart. UI thread only.
 */
#include "uikit/system_tray.h"

#include <string.h>
#include <wchar.h>

// Set by Init and cleared by the destructor only when it still points at this object;
// HiddenWindowProc finds the tray through it.
static CSystemTray* g_trayInstance = NULL;
// Hands the record to the shell (SetShellCall).
static CSystemTray::ShellCall g_shellCall = ::Shell_NotifyIconW;
static const wchar_t TRAY_CLASS_NAME[] = L"TrayIconClass";

// The shell broadcasts this when its taskbar is (re-)created.
static UINT TaskbarCreatedMessage()
{
    // Registered once, on the first call, and reused after that.
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Copies text into the record's tip, cut to MAX_TIP_LENGTH - 1 characters.
static void CopyTip(NOTIFYICONDATAW* data, LPCWSTR text)
{
    // wcsncpy leaves the tip unterminated when the text is long, so the last slot is always set; a
    // 200-character text keeps its first 127.
    wcsncpy(data->szTip, text != NULL ? text : L"", CSystemTray::MAX_TIP_LENGTH - 1);
    data->szTip[CSystemTray::MAX_TIP_LENGTH - 1] = L'\0';
}

CSystemTray* CSystemTray::GetInstance()
{
    return g_trayInstance;
}

void CSystemTray::SetShellCall(ShellCall call)
{
    // NULL puts Shell_NotifyIconW back.
    g_shellCall = call != NULL ? call : ::Shell_NotifyIconW;
}

void CSystemTray::Init()
{
    memset(&m_data, 0, sizeof(m_data));
    m_enabled = FALSE;
    m_hidden = TRUE;
    m_removed = TRUE;
    m_shown = FALSE;
    m_target = NULL;
    m_savedFlags = 0;
    g_trayInstance = this;
}

CSystemTray::~CSystemTray()
{
    RemoveIcon();
    if (m_hiddenWindow != NULL)
        ::DestroyWindow(m_hiddenWindow);
    m_hiddenWindow = NULL;
    if (g_trayInstance == this)
        g_trayInstance = NULL;
}

BOOL CSystemTray::Create(HINSTANCE instance, HWND iconWindow, LPCWSTR tip, HICON icon)
{
    // The low byte of GetVersion is the major version; below 4 the call ends before anything is
    // created and m_enabled stays FALSE, so every setter then fails.
    if (LOBYTE(LOWORD(::GetVersion())) < 4)
        return FALSE;
    m_enabled = TRUE;
    m_instance = instance;

    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = TRAY_CLASS_NAME;
    ::RegisterClassW(&windowClass); // already there after the first time
    // A second Create reuses the hidden window.
    if (m_hiddenWindow == NULL)
        m_hiddenWindow = ::CreateWindowExW(0, TRAY_CLASS_NAME, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, instance, NULL);

    m_data.cbSize = ICON_DATA_SIZE;
    // Without an icon window, the shell's callbacks go to the hidden window, which forwards them.
    m_data.hWnd = iconWindow != NULL ? iconWindow : m_hiddenWindow;
    m_data.uID = 0;
    m_data.hIcon = icon;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = WM_IM_TRAYNOTIFY;
    CopyTip(&m_data, tip);

    // The target starts as the callback window, and the add flags are saved for a re-add after a
    // taskbar restart.
    m_target = m_data.hWnd;
    m_savedFlags = m_data.uFlags;
    m_hidden = FALSE;
    BOOL added = g_shellCall(NIM_ADD, &m_data);
    // One result sets all three states: added means shown and neither hidden nor removed.
    m_hidden = !added;
    m_removed = !added;
    m_shown = added;
    return added;
}

// Sends the record with one changed field to the shell; while hidden the
// record only keeps the value.
BOOL CSystemTray::Modify(UINT flag)
{
    if (m_hidden)
        return TRUE;
    // Only the one changed field is sent; m_savedFlags keeps the full set for the next re-add.
    m_data.uFlags = flag;
    return g_shellCall(NIM_MODIFY, &m_data);
}

BOOL CSystemTray::SetIcon(HICON icon)
{
    if (!m_enabled)
        return FALSE;
    m_data.hIcon = icon;
    return Modify(NIF_ICON);
}

BOOL CSystemTray::SetTooltipText(LPCWSTR text)
{
    if (!m_enabled)
        return FALSE;
    CopyTip(&m_data, text);
    return Modify(NIF_TIP);
}

BOOL CSystemTray::SetCallbackMessage(UINT message)
{
    if (!m_enabled)
        return FALSE;
    m_data.uCallbackMessage = message;
    return Modify(NIF_MESSAGE);
}

BOOL CSystemTray::RemoveIcon()
{
    // Cleared even when the delete fails, so a taskbar restart does not add the icon back.
    m_shown = FALSE;
    if (m_enabled && !m_removed) {
        m_data.uFlags = 0;
        // A failed delete leaves m_removed FALSE, so the result is FALSE and a later call tries
        // again.
        if (g_shellCall(NIM_DELETE, &m_data)) {
            m_hidden = TRUE;
            m_removed = TRUE;
        }
    }
    return m_removed;
}

LRESULT CSystemTray::OnIconNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != m_data.uID)
        return 0;
    HWND target = m_target != NULL ? m_target : m_data.hWnd;
    // The hidden window forwards; posting to itself would come back here
    // on every dispatch.
    if (target == NULL || target == m_hiddenWindow)
        return 0;
    // The low word of lParam is the mouse message; other mouse messages are consumed without a
    // post.
    switch (LOWORD(lParam)) {
    case WM_LBUTTONDBLCLK:
        ::SetForegroundWindow(m_data.hWnd);
        ::PostMessageW(target, m_data.uCallbackMessage, wParam, lParam);
        break;
    case WM_RBUTTONUP:
        ::PostMessageW(target, m_data.uCallbackMessage, wParam, lParam);
        break;
    default:
        break;
    }
    return 1;
}

void CSystemTray::OnTaskbarCreated()
{
    if (!m_shown || m_hidden)
        return;
    // Modify leaves only its last flag in uFlags, so the saved add flags are put back first.
    m_data.uFlags = m_savedFlags;
    BOOL added = g_shellCall(NIM_ADD, &m_data);
    // A failed re-add marks the icon hidden, so later setters only store their values.
    if (!added)
        m_hidden = TRUE;
    else
        m_shown = TRUE;
}

LRESULT CALLBACK CSystemTray::HiddenWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages for other windows, or messages that arrive while no tray exists, go to
    // DefWindowProcW.
    CSystemTray* tray = g_trayInstance;
    if (tray != NULL && hWnd == tray->m_hiddenWindow) {
        if (message == TaskbarCreatedMessage()) {
            tray->OnTaskbarCreated();
            return 0;
        }
        // The zero check keeps WM_NULL from being taken for the callback while the record is still
        // cleared by Init.
        if (message == tray->m_data.uCallbackMessage && message != 0)
            return tray->OnIconNotify(wParam, lParam);
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}
