// What the shell asks of the conversation windows: the main window opens
// chat windows and hands them inbound records, shows the message manager,
// and indents received RTF in a hidden rich edit; the application object
// starts the chat windows' module. The conversation library fills these
// hooks before the application starts (ConversationInstall); an empty hook
// does nothing (a message no chat window can take stays in its sender's
// pending list, and the shell runs without chat windows). UI thread only;
// every record stays the caller's.
#ifndef VANTRI_SHELL_MAIN_CHAT_HOOKS_H
#define VANTRI_SHELL_MAIN_CHAT_HOOKS_H

#include <windows.h>

struct ChatWindowRef;
class CMAINDlg;
class CWnd;
struct ChatFont;
struct ListNode;
struct MessageRecord;
struct RoomRecord;
struct PresenceRecord;
struct SendDataRecord;

// What a new chat window is made for (texts GBK, copied by the window).
struct ChatWindowSpec {
    const char* jid;        // the contact's jid, or the room's
    const char* groupPath;  // the contact's tree path, or NULL
    const char* name;       // the caption name (NULL: the jid)
    BOOL isRoom;            // a discussion group
    const RoomRecord* room; // the room with its members, or NULL
    CMAINDlg* mainWindow;   // the window that owns it
};

struct MainChatHooks {
    // Shows a received message in chat; alert set: the window announces it
    // itself (it was opened hidden for it). FALSE when it was not shown.
    BOOL (*showIncomingMessage)(ChatWindowRef* chat, MessageRecord* record, BOOL alert);
    // Brings chat up for how (ChatBringUp, shell/chat_bring_up.h): only a
    // chat the user asked for takes the focus and the foreground.
    void (*bringUp)(ChatWindowRef* chat, int how);
    // Whether chat is minimised (as a window made hidden for a message
    // presents itself).
    BOOL (*isMinimised)(ChatWindowRef* chat);
    // The peer's presence changed: caption, state icon and contact fields.
    void (*updateCaption)(ChatWindowRef* chat);
    void (*updatePresence)(ChatWindowRef* chat, PresenceRecord* record);
    // A member of a discussion group changed its presence.
    void (*updateMemberState)(ChatWindowRef* chat, PresenceRecord* record);
    // A file-transfer signal of the peer (offer, accept, refusal, cancel).
    void (*transferSignal)(ChatWindowRef* chat, const SendDataRecord* record);

    // Makes the chat window of spec, hidden, with a room's members in its
    // member tree; NULL when the window could not be made.
    ChatWindowRef* (*createChat)(const ChatWindowSpec* spec);
    // Logs every sent message still waiting for its log timer (at exit, and
    // before a received message is logged).
    void (*writePendingLogs)(void);
    // The message manager, showing jid's conversation (NULL: none chosen);
    // FALSE when it could not be shown.
    BOOL (*showMessageManager)(const char* jid, BOOL loadOnlyWhenCreated);
    // The hidden rich edit of IndentRtf (a child id of parent, events off,
    // a plain default font); NULL when it cannot be made. The caller deletes it.
    CWnd* (*createHiddenRichEdit)(CWnd* parent, UINT id);
    // Appends RTF bytes to such a rich edit, and reads its whole content back
    // as RTF (a new heap buffer in *out); 0 on success.
    int (*appendRtf)(CWnd* edit, const char* bytes, int length);
    int (*getRtf)(CWnd* edit, char** out, int* outLength);
    // Starts the chat windows' module at start-up with the application's
    // font record; the sender's wait for an accepted file (0: as it is).
    void (*startUp)(ChatFont* font, DWORD transferAcceptWaitMs);
    // Starts chat's own send-file command, as its file button does: the file
    // dialog, then the offer and its panel (the contact menu's "发文件").
    void (*startSendFile)(ChatWindowRef* chat);
};

// The hooks of the process (all empty at start).
extern MainChatHooks g_mainChatHooks;

#endif
