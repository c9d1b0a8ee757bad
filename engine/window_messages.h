// The window messages that cross from the engine (and between subsystems) to
// the windows of the shell, and the one way the engine reaches the main
// window: PostToMainWindow. The engine never calls window code; it posts these
// messages, and the receiver owns the record it gets in lparam.
// Threads: posted from the receive thread, the dispatcher threads and the UI
// thread; g_mainWindowHandle is written once by the main window (UI thread).
// The rule for engine threads and windows: engine/engine_ui.h.
#ifndef VANTRI_ENGINE_WINDOW_MESSAGES_H
#define VANTRI_ENGINE_WINDOW_MESSAGES_H

#include <windows.h>

#include <atomic>

#include "foundation/id_check.h"

#define WM_IM_RTCEVENT (WM_USER + 1100)      // wparam RTC event type, lparam event interface
#define WM_IM_PRESENCE (WM_USER + 1310)      // lparam PresenceRecord
#define WM_IM_MESSAGE (WM_USER + 1311)       // lparam MessageRecord (any type but headline)
#define WM_IM_OPENCHAT (WM_USER + 1312)      // lparam heap jid text, freed by the main window
#define WM_IM_HEADLINE (WM_USER + 1313)      // lparam MessageRecord of type headline
#define WM_IM_SENDDATA (WM_USER + 1314)      // lparam SendDataRecord
#define WM_IM_MODULES (WM_USER + 1315)
#define WM_IM_SEARCHOPEN (WM_USER + 1316)    // lparam heap jid text, freed by the main window
#define WM_IM_ROSTERREFRESH (WM_USER + 1317) // no parameters
// WM_IM_MSGFAILED: to a chat window (else the main window); lparam ChatDeliveryNotice
#define WM_IM_MSGFAILED (WM_USER + 1318)
#define WM_IM_MSGREACHED 30947               // to a chat window; lparam heap message id
#define WM_IM_OPENROOM 3037                  // lparam the room table's own room jid (not freed)
#define WM_IM_OPENROOM_NEW 3046              // the same for a room just added
#define WM_IM_RUNCOMMANDLINE 5032
#define WM_IM_STARTRTC 32926                 // wparam 0 video or 4 whiteboard

// Every message above, once; the layers above check theirs against it.
constexpr UINT ENGINE_MESSAGE_IDS[] = {
    WM_IM_RTCEVENT,     WM_IM_PRESENCE,   WM_IM_MESSAGE,        WM_IM_OPENCHAT,  WM_IM_HEADLINE,   WM_IM_SENDDATA,
    WM_IM_MODULES,      WM_IM_SEARCHOPEN, WM_IM_ROSTERREFRESH,  WM_IM_MSGFAILED, WM_IM_MSGREACHED, WM_IM_OPENROOM,
    WM_IM_OPENROOM_NEW, WM_IM_RUNCOMMANDLINE, WM_IM_STARTRTC,
};
static_assert(IdsDistinct(ENGINE_MESSAGE_IDS), "two engine messages share a number");

// Window handle of the main window; NULL until it exists. The main window sets
// it together with the ClientContext's mainWindow, before it sets uiReady.
extern std::atomic<HWND> g_mainWindowHandle;

// Posts message to the main window. Returns TRUE when the message was queued;
// FALSE when there is no main window or the post failed (the caller then still
// owns whatever lparam points to).
BOOL PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);

#endif
