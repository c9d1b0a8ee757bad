// Chat messages that wait in their sender's pending list (engine/
// pending_messages.h) on their way to a chat window: the main window hands
// them over when they arrive, and the tray icon's double-click shows the
// first sender's. Plain functions over the pending lists, the contact store,
// the room table and the chat hooks (main_chat_hooks.h); the window that
// opens chats is passed in, so tests run them without windows. UI thread.
#ifndef VANTRI_SHELL_WAITING_MESSAGES_H
#define VANTRI_SHELL_WAITING_MESSAGES_H

#include <windows.h>

struct ChatWindowRef;
struct MessageRecord;
struct RoomRecord;

// The name of a discussion group's chat window, "讨论组" in GBK.
#define ROOM_WINDOW_NAME_GBK "\xcc\xd6\xc2\xdb\xd7\xe9"

// Opens a chat window (the main window's OpenChat): jid, group path, display
// name (GBK), room or not, shown or hidden. NULL when none could be opened.
typedef ChatWindowRef* (*WaitingChatOpener)(void* owner, const char* jid, const char* path, const char* name,
                                            BOOL isRoom, RoomRecord* room, BOOL show);

// Whose records are shown and how a chat window for them is opened.
struct WaitingSender {
    const char* jid;  // the pending list's key
    const char* path; // group path for OpenChat
    const char* name; // GBK display name
    BOOL isRoom;
    RoomRecord* room; // or NULL
};

// Puts record at the end of jid's pending list; when that fails the record
// is freed. Logs the number of records waiting.
void KeepWaitingMessage(const char* jid, MessageRecord* record);

// Hands sender's waiting records, oldest first, to chat windows through
// g_mainChatHooks.showIncomingMessage. An open window of the sender takes
// each with the alert flag clear (it shows itself); without one, opener
// opens a window: with show set (the user asked) it is shown and takes
// the record with the alert flag clear; with show clear it is made hidden
// and takes it with the alert flag set (it presents itself). With show set
// the window that took them is then brought up as the user's
// (g_mainChatHooks.bringUp, CHAT_UP_BY_USER). A record no window takes goes
// back to the list. Returns the number shown.
int ShowWaitingMessages(const WaitingSender* sender, BOOL show, WaitingChatOpener opener, void* owner);

// The tray icon's double-click: the first sender whose list holds records
// (PendingFirstSender), known as a contact (jid, group path, name), else as
// a discussion group (its window, named "讨论组"), else by its address alone,
// gets its records shown in a shown window (ShowWaitingMessages with show
// set). Without records waiting, the first chat that waits unseen (below)
// is brought up as the user's (g_mainChatHooks.bringUp). FALSE when neither
// waits.
BOOL ShowFirstWaitingSender(WaitingChatOpener opener, void* owner);

// Chats that wait unseen: a chat window, one-to-one or a discussion
// group's, new or closed before, that takes a message while it is hidden
// or minimised presents itself minimised, so the message has left its
// pending list but nobody has read it yet. Until the user opens that window
// the message still waits there: the tray blinks for it and its
// double-click brings the window up. ShowWaitingMessages and ShowInOpenChat
// note such a window under its jid; UnseenChatCount gives how many still
// wait: noted, open and minimised (g_mainChatHooks.isMinimised), and
// forgets the others.
void NoteUnseenChat(const char* jid);
int UnseenChatCount(void);

// A message for jid's open window chat (the record stays the caller's):
// chat shows it with the alert flag set (g_mainChatHooks.showIncomingMessage)
// and, when it then stands minimised, waits unseen under jid.
void ShowInOpenChat(ChatWindowRef* chat, const char* jid, MessageRecord* record);

#endif
