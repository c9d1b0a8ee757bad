// The directory of chats (chat_directory.h).
#include "shell/chat_directory.h"

#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <string>

#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "foundation/hash_table.h"
#include "foundation/mutex_guard.h"
#include "foundation/strings.h"
#include "shell/chat_bring_up.h"
#include "shell/waiting_messages.h"

// What a request does at each turn of the decision.
struct ChatRequestRow {
    int request;    // ChatRequest
    int foundShow;  // ChatBringUp for the open window
    bool waits;     // waits for a window being made (else nothing happens)
    int openFor;    // ChatOpenFor: whom it may open a window for
    int openShow;   // ChatBringUp for a new window
};

static const ChatRequestRow kRows[] = {
    {CHAT_FOR_USER, CHAT_UP_BY_USER, false, CHAT_OPEN_ANYONE, CHAT_UP_BY_USER},
    {CHAT_FOR_LINK, CHAT_UP_BY_USER, false, CHAT_OPEN_CONTACT, CHAT_UP_BY_USER},
    {CHAT_FOR_NOTIFIER, CHAT_UP_HIDDEN, false, CHAT_OPEN_CONTACT, CHAT_UP_BY_USER},
    {CHAT_FOR_FILE_SIGNAL, CHAT_UP_FOR_PEER, true, CHAT_OPEN_CONTACT, CHAT_UP_FOR_PEER},
    // The notice is posted to the window, which shows it itself.
    {CHAT_FOR_FAILED_DELIVERY, CHAT_UP_HIDDEN, true, CHAT_OPEN_ANYONE, CHAT_UP_FOR_PEER},
    {CHAT_FOR_PEER_ACTION, CHAT_UP_FOR_PEER, false, CHAT_OPEN_ANYONE, CHAT_UP_FOR_PEER},
    {CHAT_FOR_WAITING, CHAT_UP_HIDDEN, false, CHAT_OPEN_ANYONE, CHAT_UP_HIDDEN},
    // A discussion group's window is made when it is first needed (a
    // message, the user, a failed delivery): its presence only lists it.
    // The room table keeps its members, the contact store their states and
    // the pending lists its messages meanwhile, so the window made later
    // shows all of them.
    {CHAT_FOR_ROOM_SEEN, CHAT_UP_HIDDEN, false, CHAT_OPEN_NOBODY, CHAT_UP_HIDDEN},
    {CHAT_FOR_ROOM_INVITED, CHAT_UP_BY_USER, false, CHAT_OPEN_ROOM, CHAT_UP_BY_USER},
};

// The jids whose windows are being made, innermost last, and what waits for
// windows (UI thread only).
static std::vector<std::string> s_making;
struct PendingWaiter {
    std::string jid;
    ChatWaiter waiter;
};
static std::vector<PendingWaiter> s_waiting;

bool ChatAddressOf(const char* jid, int whom, ChatAddress* address)
{
    memset(address, 0, sizeof(*address));
    if (jid == NULL || whom == CHAT_OPEN_NOBODY)
        return false;
    RosterContact* contact = whom != CHAT_OPEN_ROOM ? RosterFindByJid(jid) : NULL;
    if (contact != NULL) {
        address->jid = contact->jid;
        address->path = contact->storePath;
        address->name = contact->name != NULL ? contact->name : contact->jid;
        return true;
    }
    address->room = whom != CHAT_OPEN_CONTACT ? RoomFind(jid) : NULL;
    if (address->room == NULL && whom != CHAT_OPEN_ANYONE)
        return false;
    address->jid = address->room != NULL ? address->room->roomJid : jid;
    address->path = address->jid;
    address->name = address->room != NULL ? ROOM_WINDOW_NAME_GBK : jid;
    return true;
}

void ChatDirectoryDecide(const char* jid, int request, ChatDecision* decision)
{
    decision->step = CHAT_STEP_DROP;
    decision->chat = NULL;
    decision->show = CHAT_UP_HIDDEN;
    memset(&decision->address, 0, sizeof(decision->address));
    decision->key.clear();
    decision->room = NULL;
    char* bare = jid != NULL ? JidBareCopy(jid) : NULL;
    if (bare == NULL)
        return;
    decision->key = bare;
    free(bare);
    const char* key = decision->key.c_str();
    // A room request is about a known discussion group only; one made with
    // an invitation comes up as the user's.
    if (request == CHAT_FOR_ROOM_SEEN || request == CHAT_FOR_ROOM_INVITED) {
        decision->room = RoomFind(key);
        if (decision->room == NULL)
            return;
        if (decision->room->invite != 0)
            request = CHAT_FOR_ROOM_INVITED;
    }
    const ChatRequestRow* row = NULL;
    for (const ChatRequestRow& r : kRows)
        if (r.request == request)
            row = &r;
    if (row == NULL)
        return;
    decision->chat = ChatDirectoryFind(key);
    if (decision->chat != NULL) {
        decision->step = CHAT_STEP_FOUND;
        decision->show = row->foundShow;
    } else if (ChatDirectoryBeingMade(key)) {
        decision->step = row->waits ? CHAT_STEP_WAIT : CHAT_STEP_DROP;
    } else if (ChatAddressOf(key, row->openFor, &decision->address)) {
        decision->step = CHAT_STEP_OPEN;
        decision->show = row->openShow;
    }
}

ChatWindowRef* ChatDirectoryFind(const char* jid)
{
    return FindChatWindow(jid);
}

std::vector<ChatWindowRef*> ChatDirectoryWindows()
{
    std::vector<ChatWindowRef*> windows;
    if (ChatWindowTable == NULL)
        return windows;
    SysMutexGuard table(-1, ChatWindowTableMutex);
    if (!table.held())
        return windows; // ERR_TIMEOUT recorded
    int count = ChatWindowTable->entryCount;
    void** values = HashValues(ChatWindowTable);
    for (int i = 0; values != NULL && i < count; i++)
        windows.push_back((ChatWindowRef*)values[i]);
    free(values);
    return windows;
}

void ChatDirectoryBeginMaking(const char* jid)
{
    s_making.push_back(jid != NULL ? jid : "");
}

void ChatDirectoryEndMaking(const char* jid, ChatWindowRef* chat)
{
    for (auto it = s_making.rbegin(); jid != NULL && it != s_making.rend(); ++it)
        if (StrICompare(it->c_str(), jid) == 0) {
            s_making.erase(std::next(it).base());
            break;
        }
    if (chat == NULL || jid == NULL || ChatWindowTable == NULL)
        return;
    SysMutexGuard table(-1, ChatWindowTableMutex);
    if (table.held())
        HashPut(ChatWindowTable, jid, chat, ChatWindowTable->flags);
}

bool ChatDirectoryBeingMade(const char* jid)
{
    if (jid == NULL)
        return false;
    for (const std::string& making : s_making)
        if (StrICompare(making.c_str(), jid) == 0)
            return true;
    return false;
}

void ChatDirectoryKeepWaiting(const char* jid, const ChatWaiter& waiter)
{
    s_waiting.push_back({jid != NULL ? jid : "", waiter});
}

std::vector<ChatWaiter> ChatDirectoryTakeReady()
{
    std::vector<ChatWaiter> ready;
    for (auto it = s_waiting.begin(); it != s_waiting.end();) {
        if (ChatDirectoryBeingMade(it->jid.c_str())) {
            ++it;
            continue;
        }
        ready.push_back(it->waiter);
        it = s_waiting.erase(it);
    }
    return ready;
}

void ChatDirectoryReset()
{
    for (PendingWaiter& pending : s_waiting)
        if (pending.waiter.freeRecord != NULL)
            pending.waiter.freeRecord((void*)pending.waiter.record);
    s_waiting.clear();
    s_making.clear();
}
