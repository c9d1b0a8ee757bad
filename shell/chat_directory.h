// The directory of chats: which chat window a jid has (the ChatWindowTable
// of engine/client_context.h), which windows are being made and what waits
// for them, whom a chat is with, and what a request for a jid's chat does:
// use the open window, wait for the one being made, open one, or drop the
// request. A plain unit over the ChatWindowTable, the contact store and the
// room table; it makes, shows and posts to no window: the main window
// carries its answers out (shell/main_chat.cpp), so tests run it without
// windows. UI thread, except ChatDirectoryFind, which the table's mutex lets
// any thread call.
#ifndef VANTRI_SHELL_CHAT_DIRECTORY_H
#define VANTRI_SHELL_CHAT_DIRECTORY_H

#include <windows.h>

#include <string>
#include <vector>

struct ChatWindowRef;
struct RoomRecord;

// Whom a chat is with: what a new window is made for. The texts point into
// the contact store, the room table or the jid asked about; valid while the
// caller handles the request.
struct ChatAddress {
    const char* jid;  // the window's key: the contact's jid, the room's, or the address
    const char* path; // the contact's store path (may be NULL), else the jid
    const char* name; // GBK: the contact's name, "讨论组" for a room, else the jid
    RoomRecord* room; // the discussion group, or NULL
};

// Who a request may open a window for.
enum ChatOpenFor {
    CHAT_OPEN_NOBODY = 0, // only an open window takes it
    CHAT_OPEN_CONTACT,    // a known contact
    CHAT_OPEN_ROOM,       // a discussion group
    CHAT_OPEN_ANYONE      // a known contact, a discussion group, else the address alone
};

// Fills *address for jid as whom (ChatOpenFor) allows: a known contact (its
// jid, store path and name), a discussion group (its jid, named "讨论组"),
// and for CHAT_OPEN_ANYONE else the jid alone. false (address cleared) when
// whom allows none of them or jid is NULL.
bool ChatAddressOf(const char* jid, int whom, ChatAddress* address);

// Why a chat is asked for; each has its row in the decision's table
// (chat_directory.cpp).
enum ChatRequest {
    CHAT_FOR_USER = 1,        // the user: a tree, the search, a menu (anyone)
    CHAT_FOR_LINK,            // a vantri: link (known contacts only)
    CHAT_FOR_NOTIFIER,        // a click on a notice: opens a contact's chat, leaves an open one
    CHAT_FOR_FILE_SIGNAL,     // a peer's file offer, answer or cancel
    CHAT_FOR_FAILED_DELIVERY, // a message of ours did not get through
    CHAT_FOR_PEER_ACTION,     // a shake or an invitation with no window open
    CHAT_FOR_WAITING,         // a waiting message opens its window hidden
    CHAT_FOR_ROOM_SEEN,       // a discussion group announced by a presence: listed,
                              // its window made when first needed (one made with an
                              // invitation is taken as CHAT_FOR_ROOM_INVITED)
    CHAT_FOR_ROOM_INVITED     // a discussion group made with an invitation
};

// What a request does.
enum ChatStep {
    CHAT_STEP_FOUND = 1, // the open window takes it (brought up for show)
    CHAT_STEP_WAIT,      // the window is being made: the request waits for it
    CHAT_STEP_OPEN,      // a window is made for address (brought up for show)
    CHAT_STEP_DROP       // nothing is opened
};

// What a request does; the address may point into key, so a decision is
// not copied.
struct ChatDecision {
    int step = CHAT_STEP_DROP; // ChatStep
    ChatWindowRef* chat = NULL; // FOUND: the open window
    int show = 0;               // ChatBringUp (shell/chat_bring_up.h) for the found or new window
    ChatAddress address = {};   // OPEN: whom the window is made for
    RoomRecord* room = NULL;    // a room request's discussion group (listed under "讨论组")
    std::string key;            // the bare jid asked about (the table's and the waiters' key)

    ChatDecision() = default;
    ChatDecision(const ChatDecision&) = delete;
    ChatDecision& operator=(const ChatDecision&) = delete;
};

// What a request (ChatRequest) for jid's chat does: the bare jid's open
// window, else a window being made for it when the request can wait for it,
// else a new window when the request may open one for its address, else
// nothing (also for a NULL or unparsable jid). jid may be a full jid.
void ChatDirectoryDecide(const char* jid, int request, ChatDecision* decision);

// The open chat window of jid, or NULL (FindChatWindow).
ChatWindowRef* ChatDirectoryFind(const char* jid);

// Every open chat window, in no order (a snapshot taken under the table's
// mutex; empty when the wait fails).
std::vector<ChatWindowRef*> ChatDirectoryWindows();

// The making of jid's window begins; makings may nest (making one may run
// this thread's messages, and one of them may ask for another window).
void ChatDirectoryBeginMaking(const char* jid);
// The making of jid's window ended: chat (NULL when it could not be made)
// is registered under jid.
void ChatDirectoryEndMaking(const char* jid, ChatWindowRef* chat);
// Whether jid's window is being made.
bool ChatDirectoryBeingMade(const char* jid);

// Something asked of jid's window while it is being made (a WAIT answer):
// the window message that carries it and its record, which the directory
// owns until it is handed back (freed with freeRecord when dropped).
struct ChatWaiter {
    UINT message;
    LPARAM record;
    void (*freeRecord)(void* record);
};
void ChatDirectoryKeepWaiting(const char* jid, const ChatWaiter& waiter);
// Hands back, oldest first, what waits for windows no longer being made
// (made or failed: the caller delivers each again).
std::vector<ChatWaiter> ChatDirectoryTakeReady();
// Frees what waits and forgets the makings (the main window is going).
void ChatDirectoryReset();

#endif
