// Which window takes a received chat message, and whether it waits in a
// pending list meanwhile: the decision the main window's message handler
// (main_inbound.cpp) acts on. A plain function over the ChatWindowTable, the
// contact store, the room table and the pending lists; it opens and shows no
// window itself. UI thread.
#ifndef VANTRI_SHELL_INBOUND_ROUTE_H
#define VANTRI_SHELL_INBOUND_ROUTE_H

struct ChatWindowRef;
struct InboundMessage;
struct MessageRecord;
struct RoomRecord;

// How the message reaches a window.
enum InboundDelivery {
    // The sender's open chat window takes the record with the alert flag set.
    INBOUND_TO_OPEN_WINDOW = 1,
    // A plain message waits in key's pending list; the list is then shown
    // (ShowPendingMessages with key, path and name).
    INBOUND_TO_WAITING,
    // An action message: key's window is shown, opened (shown) when none is
    // open, and may take the record itself.
    INBOUND_TO_ACTION_WINDOW
};

// The decision for one message. The texts point into the contact store, the
// room table or the message (the sender): valid while the caller handles
// this message.
struct InboundRoute {
    int delivery;          // InboundDelivery
    ChatWindowRef* chat;   // the open window found (NULL when none is open)
    bool restore;          // TO_OPEN_WINDOW: a shake restores and shows the window first
    bool queued;           // the record is in key's pending list now (no longer the caller's)
    bool showRecord;       // TO_ACTION_WINDOW: the record (a shake) is shown there, alert clear
    bool showQueuedOnOpen; // TO_ACTION_WINDOW: a contact window opened for it shows key's queue
    const char* key;       // the window's and the pending list's key
    const char* path;      // the group path a new window gets
    const char* name;      // its name (GBK)
    RoomRecord* room;      // the discussion group when the sender is one, else NULL
};

// Decides where message (read from record by InboundMessageRead) goes:
// - an open window of the sender (FindChatWindow) takes it while the chat
//   windows can show messages (g_mainChatHooks.showIncomingMessage);
// - otherwise it is keyed by the known contact (its jid, store path and
//   name), else the discussion group (its jid, named "讨论组"), else the
//   sender's address alone; a plain message or one to a discussion group is
//   queued in the key's pending list (KeepWaitingMessage), video, whiteboard
//   and shake invitations are not; an action message goes to the key's
//   window, a plain one waits to be shown.
// When route->queued is set the list owns record (it was freed when it could
// not be kept); otherwise the record stays the caller's.
void InboundRouteFor(const InboundMessage* message, MessageRecord* record, InboundRoute* route);

#endif
