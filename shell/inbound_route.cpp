// Where a received chat message goes (inbound_route.h).
#include "shell/inbound_route.h"

#include <string.h>

#include "shell/chat_directory.h"
#include "shell/inbound_message.h"
#include "shell/main_chat_hooks.h"
#include "shell/waiting_messages.h"

// The key, path and name of the sender's window: the contact, the room or
// the address alone.
static void KeyOf(const char* sender, InboundRoute* route)
{
    ChatAddress address;
    ChatAddressOf(sender, CHAT_OPEN_ANYONE, &address);
    route->key = address.jid;
    route->path = address.path;
    route->name = address.name;
    route->room = address.room;
}

void InboundRouteFor(const InboundMessage* message, MessageRecord* record, InboundRoute* route)
{
    memset(route, 0, sizeof(*route));
    bool shake = message->action == INBOUND_ACTION_SHAKE;
    route->chat = ChatDirectoryFind(message->sender);
    // Both the open window and the hook are needed; without the hook, even an open window's
    // message takes the queued path.
    if (route->chat != NULL && g_mainChatHooks.showIncomingMessage != NULL) {
        route->delivery = INBOUND_TO_OPEN_WINDOW;
        route->restore = shake;
        route->key = message->sender;
        return;
    }
    KeyOf(message->sender, route);
    bool invitation = shake || message->action == INBOUND_ACTION_VIDEO || message->action == INBOUND_ACTION_WHITEBOARD;
    // Everything is queued except an invitation from a non-room sender: a shake from a room is
    // queued, a video invitation from a contact is not.
    route->queued = !invitation || route->room != NULL;
    if (route->queued)
        KeepWaitingMessage(route->key, record);
    if (message->action == INBOUND_ACTION_NONE) {
        route->delivery = INBOUND_TO_WAITING;
        // A plain message never goes straight to a window, so any window found is dropped.
        route->chat = NULL;
        return;
    }
    route->delivery = INBOUND_TO_ACTION_WINDOW;
    route->chat = ChatDirectoryFind(route->key);
    route->showQueuedOnOpen = route->room == NULL;
    // Only a shake that was not queued is shown directly; a queued record belongs to the pending
    // list.
    route->showRecord = shake && !route->queued;
}
