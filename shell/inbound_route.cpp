// Where a received chat message goes (inbound_route.h).
#include "shell/inbound_route.h"

#include <string.h>

#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "shell/inbound_message.h"
#include "shell/main_chat_hooks.h"
#include "shell/waiting_messages.h"

// The key, path and name of the sender's window: the contact, the room or
// the address alone.
static void KeyOf(const char* sender, InboundRoute* route)
{
    RosterContact* contact = RosterFindByJid(sender);
    route->room = contact == NULL ? RoomFind(sender) : NULL;
    route->key = contact != NULL ? contact->jid : sender;
    route->path = contact != NULL ? contact->storePath : sender;
    route->name = contact != NULL && contact->name != NULL ? contact->name : sender;
    if (route->room != NULL) {
        route->key = route->room->roomJid;
        route->path = route->room->roomJid;
        route->name = ROOM_WINDOW_NAME_GBK;
    }
}

void InboundRouteFor(const InboundMessage* message, MessageRecord* record, InboundRoute* route)
{
    memset(route, 0, sizeof(*route));
    bool shake = message->action == INBOUND_ACTION_SHAKE;
    route->chat = FindChatWindow(message->sender);
    if (route->chat != NULL && g_mainChatHooks.showIncomingMessage != NULL) {
        route->delivery = INBOUND_TO_OPEN_WINDOW;
        route->restore = shake;
        route->key = message->sender;
        return;
    }
    KeyOf(message->sender, route);
    bool invitation = shake || message->action == INBOUND_ACTION_VIDEO || message->action == INBOUND_ACTION_WHITEBOARD;
    route->queued = !invitation || route->room != NULL;
    if (route->queued)
        KeepWaitingMessage(route->key, record);
    if (message->action == INBOUND_ACTION_NONE) {
        route->delivery = INBOUND_TO_WAITING;
        route->chat = NULL;
        return;
    }
    route->delivery = INBOUND_TO_ACTION_WINDOW;
    route->chat = FindChatWindow(route->key);
    route->showQueuedOnOpen = route->room == NULL;
    route->showRecord = shake && !route->queued;
}
