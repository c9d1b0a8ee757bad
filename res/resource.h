// Resource ids of the client program (VantriClient.rc). The numbers are the
// ones the windows load by number (icons, cursors, bitmaps, menus, dialogs);
// different resource types may share a number.
#ifndef VANTRI_RES_RESOURCE_H
#define VANTRI_RES_RESOURCE_H

// Icons. The first icon of the program is its application icon.
#define IDR_MAINFRAME 128
#define IDI_VANTRI 149            // window icon of the client's dialogs
#define IDI_TRAY_OFFLINE 162      // tray: offline (also while logging in)
#define IDI_TRAY_AWAY 169         // tray: away
#define IDI_TRAY_ONLINE 184       // tray: online
#define IDI_TRAY_MESSAGE 185      // tray: messages are waiting (blinks with 184)
#define IDI_STATE_OFFLINE 207     // chat window icon of an offline or invisible peer
#define IDI_TRAY_INVISIBLE 211    // tray: invisible
#define IDI_TRAY_BUSY 445         // tray: busy

// Cursors.
#define IDC_HAND_POINTER 151      // skinned push buttons
#define IDC_CAPTURE_CURSOR_NORMAL 155     // capture: no selection / outside it
#define IDC_CAPTURE_CURSOR_NWSE 156       // capture: top-left or bottom-right handle
#define IDC_CAPTURE_CURSOR_NESW 157       // capture: top-right or bottom-left handle
#define IDC_CAPTURE_CURSOR_NS 158         // capture: top or bottom edge
#define IDC_CAPTURE_CURSOR_WE 159         // capture: left or right edge
#define IDC_CAPTURE_CURSOR_MOVE 160       // capture: inside the selection (move)
#define IDC_CAPTURE_CURSOR_DRAW 163       // capture: inside the selection, a tool chosen

// Bitmaps.
#define IDB_IENOTIFIER_SKIN 145   // HTML notifier window shape, magenta is cut out
#define IDB_TREE_COLLAPSED 180    // trees: expand glyph of a closed group (9 x 9, mask 0xF8F6F0)
#define IDB_TREE_EXPANDED 181     // trees: expand glyph of an open group
#define IDB_PERSON_OFFLINE 205    // buddy tree: a person inserted as offline
#define IDB_FRIEND_SEL_LEFT 223   // friend list: selected row, left cap
#define IDB_FRIEND_SEL_TILE 224   // friend list: selected row, middle tile
#define IDB_FRIEND_SEL_RIGHT 225  // friend list: selected row, right cap
#define IDB_FRIEND_LEFT 226       // friend list: normal row, left cap
#define IDB_FRIEND_TILE 227       // friend list: normal row, tile
#define IDB_SLIDER_CHANNEL 234    // volume slider channel (the slider takes its size)
#define IDB_SLIDER_THUMB 235      // volume slider thumb: three 6 x 12 frames
#define IDB_CONTACT_ONLINE 239    // contact tree: an online user without a photo (27 x 27)
#define IDB_CONTACT_OFFLINE 240   // contact tree: an offline user without a photo
#define IDB_STATE_AWAY 248        // contact tree: away mark over a photo's corner, white is transparent
#define IDB_STATE_BUSY 249        // contact tree: busy mark

// Custom resources of type "GIF".
#define IDR_GIF_LOGON_WAIT 213    // logging-in animation

// Menus (owner-drawn when shown).
#define IDR_MENU_LOGON_STATUS 191 // logon dialog status choice, submenu 0

// The commands of every menu.
#include "command_ids.h"

// Dialogs.
#define IDD_WEBVIEW 217           // the small skinned browser window

// Ids of each area's windows (res/rc/<area>_ids.h, one include line an area).
#include "rc/main_ids.h"
#include "rc/presence_ids.h"

#include "rc/transfer_ids.h"
#include "rc/bulletins_ids.h"
#include "rc/cards_ids.h"
#include "rc/chat_ids.h"
#include "rc/video_ids.h"
#include "rc/settings_ids.h"

#include "rc/contacts_ids.h"
#include "rc/history_ids.h"
#endif
