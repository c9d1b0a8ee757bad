/*
 * chat_windows.cpp - how the engine, the transfer threads and the main
 * window reach chat windows: receipts are posted to the window of the chat
 * the engine names, the transfer code reaches a window and its peer through
 * the owner operations registered here, and the main window's contact menu
 * starts a chat's file sending. Chat windows
 * live for the whole run, so a pointer from the directory of chats stays
 * valid.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>

#include <algorithm>

#include "conversation/chat_transfers.h"
#include "conversation/chat_window_ref.h"
#include "shell/chat_directory.h"
#include "shell/main_chat_hooks.h"

// Posts to the chat's window; FALSE (lParam stays the caller's) when it has none.
static BOOL PostToChat(ChatWindowRef* ref, UINT message, WPARAM wParam, LPARAM lParam)
{
    CChat* chat = ChatOf(ref);
    if (chat == NULL || chat->m_hWnd == NULL || !::IsWindow(chat->m_hWnd))
        return FALSE;
    return ::PostMessageW(chat->m_hWnd, message, wParam, lParam);
}

// What the transfer code needs of a chat window.
static bool LookupChat(TransferOwner* owner, TransferChatInfo* info)
{
    CChat* chat = TransferOwnerChat(owner);
    if (chat == NULL || info == NULL || chat->m_hWnd == NULL || !::IsWindow(chat->m_hWnd))
        return false;
    const ChatSession& session = chat->Session();
    info->peerJid = session.PeerJid();
    info->peerName = session.PeerName() != NULL ? session.PeerName() : session.PeerJid();
    info->peerOffline = session.peerOffline != 0;
    return true;
}

// The window of a transfer's chat.
static HWND ChatWindowOf(TransferOwner* owner)
{
    CChat* chat = TransferOwnerChat(owner);
    return chat != NULL ? chat->m_hWnd : NULL;
}

// The contact menu's "发文件": the chat gets its file button's command, as a
// click on the button would post it (it then asks for the file itself).
static void StartSendFile(ChatWindowRef* chat) { PostToChat(chat, CHAT_ID_SEND_FILE, 0, 0); }

void ChatWindowsInit()
{
    g_postToChatWindow = PostToChat;
    ChatTransfersRegister(LookupChat, ChatWindowOf);
    g_mainChatHooks.startSendFile = StartSendFile;
}

void ChatWindowsWritePendingLogs()
{
    // Called for every received message: only the windows with a row
    // waiting are kept, and mostly there are none.
    std::vector<ChatWindowRef*> chats = ChatDirectoryWindows();
    chats.erase(std::remove_if(chats.begin(), chats.end(),
                               [](ChatWindowRef* chat) { return !ChatOf(chat)->Session().LogPending(); }),
                chats.end());
    // The table's order is no order: the rows go in as they were sent.
    std::sort(chats.begin(), chats.end(), [](ChatWindowRef* a, ChatWindowRef* b) {
        return ChatOf(a)->Session().LogOrder() < ChatOf(b)->Session().LogOrder();
    });
    for (ChatWindowRef* chat : chats)
        ChatOf(chat)->WritePendingLog();
}
