// Waiting chat messages on their way to chat windows (see waiting_messages.h).
#include "shell/waiting_messages.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/chat_bring_up.h"
#include "shell/chat_directory.h"
#include "shell/main_chat_hooks.h"


// The jids of the chats that wait unseen, oldest first (UI thread only).
static std::vector<std::string> g_unseenChats;

static void ForgetUnseenChat(const char* jid)
{
    for (auto it = g_unseenChats.begin(); it != g_unseenChats.end(); ++it)
        if (*it == jid) {
            g_unseenChats.erase(it);
            return;
        }
}

void NoteUnseenChat(const char* jid)
{
    if (jid == NULL)
        return;
    ForgetUnseenChat(jid);
    g_unseenChats.push_back(jid);
}

// The window of a noted chat that still waits (open and minimised), or NULL.
static ChatWindowRef* UnseenChatWindow(const std::string& jid)
{
    ChatWindowRef* chat = ChatDirectoryFind(jid.c_str());
    return chat != NULL && g_mainChatHooks.isMinimised != NULL && g_mainChatHooks.isMinimised(chat) ? chat : NULL;
}

// Notes jid's chat when it stands minimised after it took a message.
static void NoteIfMinimised(ChatWindowRef* chat, const char* jid)
{
    if (g_mainChatHooks.isMinimised != NULL && g_mainChatHooks.isMinimised(chat))
        NoteUnseenChat(jid);
}

void ShowInOpenChat(ChatWindowRef* chat, const char* jid, MessageRecord* record)
{
    if (chat == NULL || g_mainChatHooks.showIncomingMessage == NULL)
        return;
    g_mainChatHooks.showIncomingMessage(chat, record, TRUE);
    NoteIfMinimised(chat, jid);
}

int UnseenChatCount(void)
{
    for (auto it = g_unseenChats.begin(); it != g_unseenChats.end();)
        it = UnseenChatWindow(*it) != NULL ? it + 1 : g_unseenChats.erase(it);
    return (int)g_unseenChats.size();
}

// The tray's double-click without records waiting: the oldest chat that
// waits unseen, restored and shown. FALSE when none waits.
static BOOL ShowFirstUnseenChat(void)
{
    if (UnseenChatCount() == 0 || g_mainChatHooks.bringUp == NULL)
        return FALSE;
    std::string jid = g_unseenChats.front();
    g_unseenChats.erase(g_unseenChats.begin());
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "tray: chat of %s shown",
             jid.c_str());
    g_mainChatHooks.bringUp(UnseenChatWindow(jid), CHAT_UP_BY_USER);
    return TRUE;
}

void KeepWaitingMessage(const char* jid, MessageRecord* record)
{
    if (AddPendingMessage(jid, record) != 0) {
        MessageRecordFree(record);
        return;
    }
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
             "message from %s kept for later (%d waiting)", jid, PendingMessageTotal());
}

int ShowWaitingMessages(const WaitingSender* sender, BOOL show, WaitingChatOpener opener, void* owner)
{
    ListNode* records = TakePendingMessages(sender->jid);
    int shown = 0;
    ChatWindowRef* lastChat = NULL;
    for (ListNode* node = records; node != NULL; node = node->next) {
        MessageRecord* record = (MessageRecord*)node->value;
        node->value = NULL;
        ChatWindowRef* chat = ChatDirectoryFind(sender->jid);
        BOOL alert = FALSE;
        if (chat == NULL && opener != NULL) {
            chat = opener(owner, sender->jid, sender->path, sender->name, sender->isRoom, sender->room, show);
            alert = !show;
        }
        if (chat != NULL && g_mainChatHooks.showIncomingMessage != NULL &&
            g_mainChatHooks.showIncomingMessage(chat, record, alert)) {
            MessageRecordFree(record);
            shown++;
            lastChat = chat;
            if (alert)
                NoteIfMinimised(chat, sender->jid);
            else if (show)
                ForgetUnseenChat(sender->jid);
            continue;
        }
        // No window took it: it waits in the list (the tray blinks).
        KeepWaitingMessage(sender->jid, record);
    }
    ListFree(records, MessageRecordFree);
    // Asked for by the user: the chat comes up with its input focused.
    if (show && lastChat != NULL && g_mainChatHooks.bringUp != NULL)
        g_mainChatHooks.bringUp(lastChat, CHAT_UP_BY_USER);
    return shown;
}

BOOL ShowFirstWaitingSender(WaitingChatOpener opener, void* owner)
{
    char* jid = PendingFirstSender();
    if (jid == NULL)
        return ShowFirstUnseenChat();
    ChatAddress address;
    ChatAddressOf(jid, CHAT_OPEN_ANYONE, &address);
    WaitingSender sender = {jid, address.path, address.name, address.room != NULL, address.room};
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "tray: messages of %s shown", jid);
    ShowWaitingMessages(&sender, TRUE, opener, owner);
    free(jid);
    return TRUE;
}
