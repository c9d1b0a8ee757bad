// Window messages the shell posts to its own windows from engine threads
// (engine/engine_ui.h: callbacks post, the window acts in its handler), and
// the numbers the shell's windows share.
#ifndef VANTRI_SHELL_SHELL_MESSAGES_H
#define VANTRI_SHELL_SHELL_MESSAGES_H

#include <windows.h>

#include "engine/window_messages.h"
#include "foundation/id_check.h"
#include "uikit/uikit_messages.h"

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
// To the main window: the answer to its own vCard request is stored (its
// photo, if any, with it).
#define WM_SHELL_OWN_VCARD_STORED (WM_APP + 0x126)
// To the main window from the webmail new-mail thread: wparam the count.
#define WM_SHELL_MAIL_COUNT (WM_APP + 0x140)
// To the main window from the webmail folder-list thread, once a folder in
// reply order: lparam a WebmailFolder (engine/webmail.h) the handler frees.
#define WM_SHELL_MAIL_FOLDER (WM_APP + 0x141)

// To the main window: refresh the status button.
#define WM_MAIN_REFRESH_STATUS 32938
// To the main window: open the mail product's home page.
#define WM_MAIN_MAIL_PRODUCT_SITE 1147
// To the main window: load the bulletin pane's address.
#define WM_IM_BULLETIN_ADDRESS 5029
// To the main window: end the current whiteboard session.
#define WM_IM_ENDRTCSESSION 32927
// Posted to the main window by OnInvitationAction without an RTC client:
// wparam 1 for a whiteboard invitation, 0 for video.
#define WM_IM_RTCINVITATION (WM_USER + 1101)
// Contact tree -> its panel: the content has a new total height (wParam,
// lParam 1).
#define WM_TREE_CONTENT_HEIGHT 3054
// To the tree panel: scroll one step up (wParam non-zero) or down (zero).
#define WM_TREE_SCROLL_STEP 3055
// Tree -> panel -> main window: a right click asks for the contact menu
// (wParam 1, lParam 1).
#define WM_TREE_CONTACT_MENU 3056
// The contact tree to itself: draw everything again once the message that
// moved the tree view's own rows has ended.
#define WM_TREE_REDRAW_LATER (WM_APP + 0x154)
// Posted to a profile-card page when its vCard answer (or an error answer)
// came.
#define WM_FACESHEET_VCARD_LOADED (WM_APP + 0x1C0)
// Posted to the find dialog by UserListCallback: lparam the RosterContact
// list, which the dialog frees.
#define WM_GET_FIND_USERS (WM_APP + 0x2F1)
// Sent by the server popup (CSet) to its owner after OK (wparam 1, lparam 1).
#define WM_SERVER_SETTINGS_SAVED 32913
// To the webmail key task's helper window: lparam the finished KeyTask.
#define WM_WEBMAIL_KEY_READY (WM_APP + 0x40)

constexpr UINT SHELL_MESSAGE_IDS[] = {
    WM_SHELL_LOGON_EVENT,   WM_SHELL_CONNECT_FAILED,   WM_SHELL_TRAY_TIP,      WM_SHELL_TRAY_ICON,
    WM_SHELL_SHOW_OFFLINE,  WM_SHELL_APPLY_STATUS,     WM_SHELL_OWN_VCARD_STORED, WM_SHELL_MAIL_COUNT,
    WM_SHELL_MAIL_FOLDER,
    WM_MAIN_REFRESH_STATUS, WM_MAIN_MAIL_PRODUCT_SITE, WM_IM_BULLETIN_ADDRESS, WM_IM_ENDRTCSESSION,
    WM_IM_RTCINVITATION,    WM_TREE_CONTENT_HEIGHT,    WM_TREE_SCROLL_STEP,    WM_TREE_CONTACT_MENU,
    WM_TREE_REDRAW_LATER,   WM_FACESHEET_VCARD_LOADED, WM_GET_FIND_USERS,      WM_SERVER_SETTINGS_SAVED,
    WM_WEBMAIL_KEY_READY,
};
static_assert(IdsDistinct(SHELL_MESSAGE_IDS), "two shell messages share a number");
// The engine's messages against the layers that stand beside it.
static_assert(IdsDisjoint(UIKIT_MESSAGE_IDS, ENGINE_MESSAGE_IDS), "a skin message is an engine message");
static_assert(IdsDisjoint(ENGINE_MESSAGE_IDS, CLASSLIB_MESSAGE_IDS), "an engine message is a class-library message");
static_assert(IdsDisjoint(ENGINE_MESSAGE_IDS, SKIN_ELEMENT_IDS), "an engine message is a skin element id");
static_assert(IdsDisjoint(SHELL_MESSAGE_IDS, ENGINE_MESSAGE_IDS), "a shell message is an engine message");
static_assert(IdsDisjoint(SHELL_MESSAGE_IDS, UIKIT_MESSAGE_IDS), "a shell message is a skin message");
static_assert(IdsDisjoint(SHELL_MESSAGE_IDS, CLASSLIB_MESSAGE_IDS), "a shell message is a class-library message");
static_assert(IdsDisjoint(SHELL_MESSAGE_IDS, SKIN_ELEMENT_IDS), "a shell message is a skin element id");

#endif
