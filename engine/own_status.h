// The user's own state as the status menu and the reconnection change it:
// what a status-menu choice does (nothing, announce the new state, or get
// the line back first), the offline choice, and which state comes back once
// a reconnection logged in. The main window's status commands and its
// re-applied status forward here and show what comes back (caption, own
// tree icon); the presence each state sends is own_presence.h's table.
// Threads: the status commands run on the UI thread, while the connection
// thread may set the Account's state meanwhile (offline when the line ends,
// online when a session is resumed): a choice is written only over the state
// it was made on.
#ifndef VANTRI_ENGINE_OWN_STATUS_H
#define VANTRI_ENGINE_OWN_STATUS_H

struct ClientContext;

// What a status-menu choice did.
enum OwnStatusStep {
    OWN_STATUS_KEPT,         // the state was the chosen one already: nothing was sent
    OWN_STATUS_ANNOUNCED,    // the state is the chosen one now and its presence was queued
    OWN_STATUS_NEEDS_LINE,   // offline: the line must come back first (OwnStatusReconnect);
                             // the choice is applied after the login (OwnStatusRestore)
};

// Queues the presence of state with the user's status text (and logs it).
void OwnStatusAnnounce(int state);

// The choice of state (online, invisible, busy or away; awayReason for away
// only): it becomes the requested status (and the away reason). Invisible,
// busy and online chosen again are kept; away is announced again, so that a
// new reply text goes out. Nothing is sent while the state is offline.
OwnStatusStep OwnStatusChoose(ClientContext* context, int state, int awayReason);

// Gets the line back for a choice made offline: clears offlineByChoice and
// restarts the connection, with OnConnected registered for the login (the
// main window as its user data).
void OwnStatusReconnect(ClientContext* context);

// The offline choice: sets offlineByChoice and the state offline. true when
// it was not offline yet: the offline presence was queued, and the caller
// closes the line (OwnStatusCloseLine) once it has shown the state.
bool OwnStatusGoOffline(ClientContext* context);

// Gives the offline presence a moment (1 s, the calling thread's windows
// kept running) and closes the connection.
void OwnStatusCloseLine(ClientContext* context);

// The exit: sets offlineByChoice (no reconnection follows) and closes the
// connection; the stream end tells the server, no presence is sent. The
// close waits up to XMPP_CLOSE_DRAIN_MS, the calling thread's windows kept
// running.
void OwnStatusExit(ClientContext* context);

// The state that comes back after a reconnection for the requested status:
// requested when it is an AccountStatus, else online (0: no login accepted
// yet).
int OwnStatusAfterReconnect(int requested);

// After a reconnection logged in: the state becomes OwnStatusAfterReconnect
// of the requested status, its presence is queued and the logged-in tip
// shown. When the line dropped again meanwhile (the call comes through the
// main window's queue) the offline state stays and nothing is sent. Returns
// the state now.
int OwnStatusRestore(ClientContext* context);

#endif
