// Window messages the shell posts to its own windows from engine threads
// (engine/engine_ui.h: callbacks post, the window acts in its handler), and
// the numbers the shell's windows share.
#ifndef VANTRI_SHELL_SHELL_MESSAGES_H
#define VANTRI_SHELL_SHELL_MESSAGES_H

#include <windows.h>

#include "engine/window_messages.h"

// To the logon dialog: wparam one of LogonEvent below; lparam 0, or the
// LoginFailure reason (engine/login_failure.h) of LOGON_EVENT_LOGIN_IMPOSSIBLE.
#define WM_SHELL_LOGON_EVENT (WM_APP + 0x120)
enum LogonEvent {
    LOGON_EVENT_ROSTER_LOADED = 1,   // the login is complete: close with success
    LOGON_EVENT_AUTH_FAILED = 2,     // box "用户名或密码错误", then the input view
    LOGON_EVENT_AUTH_CONFLICT = 3,   // box of the conflict, then the input view
    LOGON_EVENT_RESTORE_INPUT = 4,   // the input view (line ended or connect failed)
    LOGON_EVENT_LOGIN_IMPOSSIBLE = 5 // box naming what the server lacks, then the input view
};
// To the logon dialog: the connect-failure box; wparam the port, lparam a
// heap GBK copy of the server text (the handler frees it).
#define WM_SHELL_CONNECT_FAILED (WM_APP + 0x121)
// To the tray's owner: lparam a heap GBK tip text (the handler frees it).
#define WM_SHELL_TRAY_TIP (WM_APP + 0x122)
// To the tray's owner: wparam the icon resource.
#define WM_SHELL_TRAY_ICON (WM_APP + 0x123)
// To the main window: show the offline look.
#define WM_SHELL_SHOW_OFFLINE (WM_APP + 0x124)
// To the main window: send the status the user asked for.
#define WM_SHELL_APPLY_STATUS (WM_APP + 0x125)
// To the main window from the webmail new-mail thread: wparam the count.
#define WM_SHELL_MAIL_COUNT (WM_APP + 0x140)
// To the main window from the webmail folder-list thread, once a folder in
// reply order: lparam a WebmailFolder (engine/webmail.h) the handler frees.
#define WM_SHELL_MAIL_FOLDER (WM_APP + 0x141)

#endif
