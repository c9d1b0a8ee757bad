// How windows and the engine meet. A window of the client includes this
// header first: it brings in every point where the UI hooks into the engine,
// and it states the one rule for crossing threads between them.
//
// THE RULE
// Engine code runs on engine threads: the connection (receive) thread, the
// send thread, the two dispatcher threads, the reconnect and watchdog
// threads, the webmail threads and the file-transfer threads. Every callback
// and hook the UI registers below is called on one of those threads, never on
// the UI thread; the event callbacks run with the event table's mutex held (a
// re-entrant mutex: while one runs, no other event fires and no registration
// on another thread completes). A callback or hook therefore
//   - may post window messages (PostMessage, PostToMainWindow) and set state
//     (the atomics of the ClientContext, its own records under their locks);
//   - never sends to a window (SendMessage, SetWindowText, MessageBox with an
//     owner, EnableWindow, DestroyWindow and every other call that reaches a
//     window of the UI thread) and never waits for the UI thread: the UI
//     thread may at that moment wait for the engine (a close, a lock), and
//     both would stop for good;
//   - returns quickly: it holds back the thread that called it.
// What the UI does with the news happens in the handler of the posted
// message, on the UI thread; a record passed in lparam belongs to that
// handler, which frees it (if the post fails, the poster still owns it).
// This holds for the logon dialog too: its login callbacks post to the dialog
// (which then restores its controls or closes itself) instead of closing it
// with a synchronous WM_CLOSE; and the webmail receiver posts the count and
// each folder to the main window instead of calling the main window's mail
// count and folder methods from the webmail thread.
//
// The other direction: UI-thread calls into the engine return at once (the
// stanza builders queue their text; nothing waits for the network), except
// XMPPConnectionClose (XMPP::Disconnect, the offline and exit commands), which
// waits up to XMPP_CLOSE_DRAIN_MS for the server to answer the stream end and
// keeps dispatching the thread's window messages meanwhile (a window
// procedure may therefore run inside that call).
//
// Which thread owns which object, and which lock guards a shared one:
// engine/engine_threads.h.
//
// THE HOOK-IN POINTS
// - Main window: g_mainWindowHandle and PostToMainWindow, the WM_IM_* numbers
//   (engine/window_messages.h). The main window sets, in this order,
//   g_mainWindowHandle, ClientContext::mainWindow, ClientContext::uiReady; the
//   dispatcher threads hold every record until uiReady is set.
// - Client state: g_clientContext and its fields (engine/client_context.h):
//   mainWindow, uiReady, captureTaken, the connection flags (read them
//   anywhere; the engine writes them), requestedStatus.
// - Connection state seen by the user: g_connectionUiHooks, the
//   ConnectionUiHooks table (engine/reconnect.h), filled at start-up; called
//   on the connection, send and reconnect threads.
// - Receipts to a chat window: g_postToChatWindow (engine/iq_dispatcher.h),
//   set at start-up by the conversation windows; called on the receive thread.
// - Webmail results: WebmailSetReceiver with a WebmailReceiver
//   (engine/webmail.h), registered by the main window before it starts the
//   webmail threads; called on those threads.
// - Login and connection events: XMPPSetCallback on the XMPPEventTable
//   (engine/xmpp_event_table.h); called on the thread that fires the event,
//   with the table's mutex held.
// - Presence to open chat windows: BroadcastPresenceToChats takes the
//   per-window update as a function (engine/client_context.h); it runs on the
//   caller's thread, the UI thread when the main window calls it.
// The engine itself never includes window code: it knows windows only as
// handles to post to and as the opaque MainWindowRef / ChatWindowRef handles
// it hands back (engine/client_context.h).
#ifndef VANTRI_ENGINE_ENGINE_UI_H
#define VANTRI_ENGINE_ENGINE_UI_H

#include "engine/window_messages.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/iq_dispatcher.h"
#include "engine/webmail.h"
#include "engine/xmpp_event_table.h"
#include "engine/xmpp_connection.h"

#endif
