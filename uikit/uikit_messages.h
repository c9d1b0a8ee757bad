// The window messages of the skinned controls and the skin itself: what a
// control sends to the dialog that holds it, and what a control posts to
// itself. Skin element ids arrive as messages too (uikit/skin_ids.h); the
// checks below keep every message apart from the class library's and the
// elements every skinned window has (shell/shell_messages.h checks them
// against the engine's).
#ifndef VANTRI_UIKIT_UIKIT_MESSAGES_H
#define VANTRI_UIKIT_UIKIT_MESSAGES_H

#include <windows.h>

#include "classlib/message_map.h"
#include "foundation/id_check.h"
#include "uikit/skin_ids.h"

// Splitter bars to their dialog after a drag that moved the bar: the x bar
// (wParam new left, lParam new right), the y bar (wParam new top, lParam new
// bottom); and "the panes' size changed: place the bar again".
#define WM_XSPLITTER_MOVED 3051
#define WM_YSPLITTER_MOVED 3052
#define WM_SPLITTER_SIZED 3053
// Skin to its dialog, and a skin tab to its owner, when the mouse moves onto
// an element or item (wParam its id or index, lParam 1).
#define SKIN_MSG_HOVER 32798
// Skin to its dialog at the start of every paint while m_layoutNotify is
// set: wParam the client left (0), lParam the client width.
#define SKIN_MSG_LAYOUT 5031
// Skin tab to its owner: a click selected another item (wParam its index).
#define SKINTAB_SELECT_MSG (WM_USER + 100)
// Skin scroll frame to itself: lay the bars out again (wParam the control has
// a vertical bar, lParam it is on the left).
#define WM_SKINSCROLL_LAYOUT (WM_APP + 0x60)
// The tray icon's mouse events to the window that owns the client: wparam the
// icon id, lparam the mouse message.
#define WM_IM_TRAYNOTIFY 12500

constexpr UINT CLASSLIB_MESSAGE_IDS[] = {WM_REFLECT_BASE, WM_VT_UPDATE_COMMAND_UI};
constexpr UINT UIKIT_MESSAGE_IDS[] = {
    WM_XSPLITTER_MOVED, WM_YSPLITTER_MOVED, WM_SPLITTER_SIZED,    SKIN_MSG_HOVER,
    SKIN_MSG_LAYOUT,    SKINTAB_SELECT_MSG, WM_SKINSCROLL_LAYOUT, WM_IM_TRAYNOTIFY,
};
static_assert(IdsDistinct(UIKIT_MESSAGE_IDS), "two skin messages share a number");
static_assert(IdsDisjoint(UIKIT_MESSAGE_IDS, CLASSLIB_MESSAGE_IDS), "a skin message is a class-library message");
static_assert(IdsDisjoint(UIKIT_MESSAGE_IDS, SKIN_ELEMENT_IDS), "a skin message is a skin element id");

#endif
