// CMAINDlg::OpenChat: the main window opens every chat window and keeps it
// for the whole run (closing a chat window only hides it).
#include "shell/main_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "shell/chat_bring_up.h"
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
    if (m_groupTree.m_hWnd == NULL || m_groupsRoot == NULL)
        return;
    CString title = room != NULL && room->roomName != NULL && room->roomName[0] != 0
                        ? CString::FromGbk(room->roomName)
                        : CString::FromGbk(roomJid);
    m_groupTree.AddItem(title, m_groupsRoot, roomJid, roomJid, title, TRUE, 0);
    m_groupTree.Expand(m_groupsRoot, TVE_EXPAND);
}

// Makes the chat window spec asks for, puts it in the window table and,
// for a room, its entry under "讨论组"; brought up for show (ChatBringUp),
// else left hidden. NULL (logged) when it cannot be made.
static ChatWindowRef* MakeChatWindow(CMAINDlg* main, const ChatWindowSpec* spec, int show)
{
    ChatWindowRef* chat = g_mainChatHooks.createChat != NULL ? g_mainChatHooks.createChat(spec) : NULL;
    if (chat == NULL) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_CHAT_NOT_CREATED,
                 "chat window for %s not created", spec->jid);
        return NULL;
    }
    if (show != CHAT_UP_HIDDEN && g_mainChatHooks.bringUp != NULL)
        g_mainChatHooks.bringUp(chat, show);
    {
        SysMutexGuard table(-1, ChatWindowTableMutex);
        if (table.held())
            HashPut(ChatWindowTable, spec->jid, chat, ChatWindowTable != NULL ? ChatWindowTable->flags : 0);
    }
    if (spec->isRoom)
        main->AddRoomEntry(spec->jid, spec->room);
    return chat;
}

// The jid whose chat window is being made (the innermost of nested
// openings), or NULL.
static const char* s_opening = NULL;

ChatWindowRef* CMAINDlg::OpenChat(const char* jid, CMAINDlg* owner, const char* groupPath, const char* name,
                                  BOOL isRoom, RoomRecord* room, int show)
{
    if (jid == NULL)
        return NULL;
    SysMutexGuard opening(-1, g_openChatMutex); // a failed wait records ERR_TIMEOUT
    if (!opening.held())
        return NULL;
    ChatWindowRef* chat = FindChatWindow(jid);
    // A window being made may run this thread's messages (a wait that keeps
    // the windows answering), and one of them may ask for the same window:
    // that one is left to the opening under way, which shows it, rather
    // than made twice (the second would replace the first in the table and
    // the first's pending log row would be lost).
    bool beingMade = chat == NULL && ChatBeingMade(jid);
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_OPEN_CHAT,
             beingMade ? "open chat %s while it is being made" : "open chat %s (room %d, show %d)%s", jid,
             isRoom ? 1 : 0, show, chat != NULL ? " again" : "");
    if (chat != NULL && show != CHAT_UP_HIDDEN && g_mainChatHooks.bringUp != NULL)
        g_mainChatHooks.bringUp(chat, show);
    if (chat == NULL && !beingMade) {
        const char* outerOpening = s_opening;
        s_opening = jid;
        ChatWindowSpec spec = {jid, groupPath, name, isRoom, room, owner != NULL ? owner : this};
        chat = MakeChatWindow(this, &spec, show);
        s_opening = outerOpening;
        PostSignalsForChatsMade();
    }
    return chat;
}

bool CMAINDlg::ChatBeingMade(const char* jid)
{
    return jid != NULL && s_opening != NULL && StrICompare(s_opening, jid) == 0;
}

void CMAINDlg::PostSignalsForChatsMade()
{
    std::vector<SendDataRecord*> waiting;
    waiting.swap(m_signalsForChatsBeingMade);
    for (SendDataRecord* record : waiting)
        if (!PostMessage(WM_IM_SENDDATA, 0, (LPARAM)record))
            SendDataRecordFree(record);
}
