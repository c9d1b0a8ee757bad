// What the main window asks of a chat window while it dispatches inbound
// records and runs the contact commands: the chat-window module fills these
// hooks when it starts; an empty
// hook does nothing (and a message no chat window can take stays in its
// sender's pending list). UI thread only; every record stays the caller's.
#ifndef VANTRI_SHELL_MAIN_CHAT_HOOKS_H
#define VANTRI_SHELL_MAIN_CHAT_HOOKS_H

#include <windows.h>

class CChat;
struct MessageRecord;
struct PresenceRecord;
struct SendDataRecord;

struct MainChatHooks {
    // Shows a received message in chat; alert set: the window announces it
    // itself (it was opened hidden for it). FALSE when it was not shown.
    BOOL (*showIncomingMessage)(CChat* chat, MessageRecord* record, BOOL alert);
    // Shows chat (restored first when restore is set) in the foreground.
    void (*showWindow)(CChat* chat, BOOL restore);
    // The peer's presence changed: caption, state icon and contact fields.
    void (*updateCaption)(CChat* chat);
    void (*updatePresence)(CChat* chat, PresenceRecord* record);
    // A member of a discussion group changed its presence.
    void (*updateMemberState)(CChat* chat, PresenceRecord* record);
    // A file-transfer signal of the peer (offer, accept, refusal, cancel).
    void (*transferSignal)(CChat* chat, const SendDataRecord* record);
    // Starts chat's own send-file command, as its file button does: the file
    // dialog, then the offer and its panel (the contact menu's "发文件").
    void (*startSendFile)(CChat* chat);
};

// The hooks of the process (all empty at start).
extern MainChatHooks g_mainChatHooks;

#endif
