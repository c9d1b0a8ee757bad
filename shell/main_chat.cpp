// CMAINDlg::OpenChat: the main window opens every chat window and keeps it
// for the whole run (closing a chat window only hides it); it carries out
// what the directory of chats (chat_directory.h) decides for a request.
#include "shell/main_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "shell/chat_bring_up.h"
#include "shell/chat_directory.h"
#include "shell/main_chat_hooks.h"
#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/hash_table.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"

// The mutex OpenChat holds while it opens a chat window (made at start-up).
extern HANDLE g_openChatMutex;

MainChatHooks g_mainChatHooks = {};

// The discussion group's entry under "讨论组" (its key and jid the room jid,
// which a double-click opens), named by the room's name, else its jid.
void CMAINDlg::AddRoomEntry(const char* roomJid, const RoomRecord* room)
{
    if (m_groupTree.m_hWnd == NULL || m_groupsRoot == NULL || m_groupTree.FindItemByJid(roomJid) != NULL)
        return;
    CString title = room != NULL && room->roomName != NULL && room->roomName[0] != 0
                        ? CString::FromGbk(room->roomName)
                        : CString::FromGbk(roomJid);
    m_groupTree.AddItem(title, m_groupsRoot, roomJid, roomJid, title, TRUE, 0);
    m_groupTree.Expand(m_groupsRoot, TVE_EXPAND);
}

// Makes the chat window spec asks for, registers it in the directory and,
// for a room, adds its entry under "讨论组"; brought up for show
// (ChatBringUp), else left hidden. NULL (logged) when it cannot be made.
static ChatWindowRef* MakeChatWindow(CMAINDlg* main, const ChatWindowSpec* spec, int show)
{
    ChatDirectoryBeginMaking(spec->jid);
    ChatWindowRef* chat = g_mainChatHooks.createChat != NULL ? g_mainChatHooks.createChat(spec) : NULL;
    ChatDirectoryEndMaking(spec->jid, chat);
    if (chat == NULL) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_CHAT_NOT_CREATED,
                 "chat window for %s not created", spec->jid);
        return NULL;
    }
    if (show != CHAT_UP_HIDDEN && g_mainChatHooks.bringUp != NULL)
        g_mainChatHooks.bringUp(chat, show);
    if (spec->isRoom)
        main->AddRoomEntry(spec->jid, spec->room);
    return chat;
}

ChatWindowRef* CMAINDlg::OpenChat(const char* jid, CMAINDlg* owner, const char* groupPath, const char* name,
                                  BOOL isRoom, RoomRecord* room, int show)
{
    if (jid == NULL)
        return NULL;
    SysMutexGuard opening(-1, g_openChatMutex); // a failed wait records ERR_TIMEOUT
    if (!opening.held())
        return NULL;
    ChatWindowRef* chat = ChatDirectoryFind(jid);
    // A window being made may run this thread's messages (a wait that keeps
    // the windows answering), and one of them may ask for the same window:
    // that one is left to the opening under way, which shows it, rather
    // than made twice (the second would replace the first in the table and
    // the first's pending log row would be lost).
    bool beingMade = chat == NULL && ChatDirectoryBeingMade(jid);
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_OPEN_CHAT,
             beingMade ? "open chat %s while it is being made" : "open chat %s (room %d, show %d)%s", jid,
             isRoom ? 1 : 0, show, chat != NULL ? " again" : "");
    if (chat != NULL && show != CHAT_UP_HIDDEN && g_mainChatHooks.bringUp != NULL)
        g_mainChatHooks.bringUp(chat, show);
    if (chat == NULL && !beingMade) {
        ChatWindowSpec spec = {jid, groupPath, name, isRoom, room, owner != NULL ? owner : this};
        chat = MakeChatWindow(this, &spec, show);
        DeliverToChatsMade();
    }
    return chat;
}

ChatWindowRef* CMAINDlg::CarryOut(const ChatDecision& decision)
{
    if (decision.step == CHAT_STEP_FOUND) {
        if (decision.show != CHAT_UP_HIDDEN && g_mainChatHooks.bringUp != NULL)
            g_mainChatHooks.bringUp(decision.chat, decision.show);
        return decision.chat;
    }
    if (decision.step != CHAT_STEP_OPEN)
        return NULL;
    const ChatAddress& to = decision.address;
    return OpenChat(to.jid, this, to.path, to.name, to.room != NULL, to.room, decision.show);
}

ChatWindowRef* CMAINDlg::ChatFor(const char* jid, int request)
{
    ChatDecision decision;
    ChatDirectoryDecide(jid, request, &decision);
    return CarryOut(decision);
}

void CMAINDlg::DeliverToChatsMade()
{
    for (const ChatWaiter& waiter : ChatDirectoryTakeReady())
        if (!PostMessage(waiter.message, 0, waiter.record) && waiter.freeRecord != NULL)
            waiter.freeRecord((void*)waiter.record);
}
