// Which thread owns what, and which lock guards what is shared. Code that
// shares an object between threads includes this header: it brings in the two
// lock kinds (foundation/threads.h, foundation/mutex_guard.h) and states the
// rules once, with every shared object and its lock. engine/engine_ui.h states
// the one rule for crossing from engine threads to windows.
//
// THE THREADS
// - UI thread: the application object, every window, dialog and control, the
//   skin and the owner-drawn menus; the message loop. It owns the windows'
//   state outright (no lock): work from other threads reaches it as posted
//   messages (engine_ui.h).
// - Connection (receive) thread, one per login or restart: the transport's
//   receive side, the stream splitter, the router, every iq result handler
//   and the event callbacks fired from them. It alone writes the session id
//   and the connection's line state.
// - Send thread: takes texts from the send queue and writes them; re-sends
//   overdue chat messages (chat outbox).
// - Inbound and headline dispatcher threads: take records from their queues
//   and post them to the main window once uiReady is set.
// - Deferred-release and timer threads, log writer and log clean-up threads.
// - Reconnect thread and its watchdog; webmail threads; the module-list
//   thread; file-transfer threads (listen, send, receive); the smiley
//   control's picture prefetch thread; the skin's picture loader.
// An object not named below belongs to the thread that made it and is used
// by no other.
//
// THE LOCK KINDS
// Two, no more:
// - A Windows mutex, made by SysCreateMutex, where the design names a mutex
//   for a table (the list below). A mutex that could not be made is NULL and
//   stands for no lock: SysLockMutex and SysMutexGuard count it as taken at
//   once, and the table then runs unlocked (ERR_CREATE_MUTEX was recorded).
//   A failed wait records ERR_TIMEOUT and skips the operation. Mutexes are
//   re-entrant for the thread that holds them.
// - A critical section everywhere else: SysOnceLock (made on first use,
//   re-entrant, cannot fail) in code that builds on the foundation; a plain
//   CRITICAL_SECTION initialised with its record where a record carries its
//   own lock, and in the class library and the smiley control, which stand
//   apart from the foundation.
// No slim reader/writer locks, no volatile flags: a flag, counter or pointer
// that threads share without a lock is a std::atomic (the ClientContext's
// flags, the XMPPConnection's, the send queue's hold and gate). The source
// check tests/source_checks/locks.py holds product code to this.
// A lock is held only around the work on its object, never while waiting
// for another thread or for the network, and never two at once, except:
// the contact stores' lock, then group locks from the root down; the
// transport's receive lock, then its send lock; the event table's mutex,
// held while a callback runs (a callback only posts, stores or queues).
//
// SHARED OBJECTS AND THEIR LOCKS (threads that use them)
// Mutexes (SysCreateMutex; NULL: unlocked):
// - ChatWindowTable: ChatWindowTableMutex (UI, receive); the chat opening:
//   the main window's chat-opening mutex (UI).
// - Id counter and its time base: the id-counter mutex (any thread).
// - RoomTable: RoomTableMutex (UI, receive).
// - TransferRegistry: its mutex (UI, transfer threads).
// - IqRequestTable: its mutex (UI, receive, timer, transfer threads).
// - XMPPEventTable: its mutex (every thread that fires or registers).
// - Send queue entries: the queue mutex (every thread that sends; send
//   thread).
// - Inbound and headline queues, the pending-message map and each sender's
//   list: their mutexes (receive, dispatchers, UI).
// - Log file and queue: the ModuleLog mutex (every thread).
// - Deferred-release queue, timer queue, server-module list: their mutexes.
// - Webmail folder list: its mutex (webmail thread).
// - Windows' own tables: the main window's bulletin and module-list mutexes,
//   the department tree's map and paint mutexes, the chat window's history
//   and font mutexes, the transfer list's mutex, the rich edit's stream
//   mutex, the 30-character edit's mutex, the slide-in notifier's queue
//   mutex (UI, and transfer or receive threads where their designs say).
// Critical sections:
// - Contact stores: the store lock (RosterStoreLock), then each group's own
//   (receive writes; UI and transfer threads read). The design names mutexes
//   here; critical sections keep a directory of tens of thousands fast.
// - Session id (Account::sessionId, ClientContext::sessionId): the session-id
//   lock; read only through SessionIdCopy, SessionIdCopyTo, SessionIdKnown
//   (engine/session_id.h).
// - Configured server host (g_clientConfig.defaultServer): the server lock;
//   read off the UI thread only through ConfigDefaultServerCopy, replaced
//   through ConfigSetDefaultServer (foundation/client_config.h).
// - Own display name: the account-name lock (AccountSetName).
// - Transport: its receive lock and send lock (engine/xmpp_transport.h).
// - Connection thread handle: the connection's thread lock; the reconnect
//   loop: the reconnect lock (one loop at a time).
// - Chat outbox and the duplicate-message table: their locks (UI, receive,
//   send).
// - Webmail receiver: the receiver lock (UI registers, webmail threads read a
//   copy).
// - Thread slots: the slot-table lock (foundation/threads.cpp).
// - UI-side caches and tables: the window map (classlib), the skin picture
//   cache, the scroll bars' drawn looks, the add-friend result dialog's
//   open pointer (UI, receive), the smiley prefetch table.
#ifndef VANTRI_ENGINE_ENGINE_THREADS_H
#define VANTRI_ENGINE_ENGINE_THREADS_H

#include "foundation/mutex_guard.h"
#include "foundation/threads.h"

#endif
