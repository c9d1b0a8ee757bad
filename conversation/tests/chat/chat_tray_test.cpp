// The tray for messages nobody has seen yet, with the real main window and
// real chat windows: what the icon is given (every NIM_MODIFY icon, recorded
// in front of the shell) blinks while a chat stands minimised with a message
// the user has not opened, one-to-one or a discussion group's, also when the
// chat was open and closed before; the tray's double-click brings that chat
// up with the message, its input focused.
#include "conversation/tests/chat/chat_test_support.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "conversation/chat_window_ref.h"
#include "conversation/shell_hooks.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "res/resource.h"
#include "shell/main_dlg.h"
#include "shell/waiting_messages.h"
#include "tests/support/wait.h"
#include "uikit/system_tray.h"

namespace {

const char kRoom[] = "f0c05tray@example.com";

// The icons handed to the tray with NIM_MODIFY, in order.
std::vector<HICON> g_trayIcons;

BOOL WINAPI RecordTrayCall(DWORD message, PNOTIFYICONDATAW data)
{
    if (message == NIM_MODIFY && (data->uFlags & NIF_ICON) != 0)
        g_trayIcons.push_back(data->hIcon);
    return ::Shell_NotifyIconW(message, data);
}

// The tray icon of resource id as the client loads it (shared: one handle).
HICON TrayIcon(int id)
{
    return (HICON)LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_SHARED);
}

// A chat message as the engine posts it to the main window (the main window
// frees it).
MessageRecord* Message(const char* from, const char* orgfrom, const char* body)
{
    MessageRecord* record = (MessageRecord*)SysAllocZero(sizeof(MessageRecord));
    record->from = StrDup(from);
    record->orgfrom = orgfrom != NULL ? StrDup(orgfrom) : NULL;
    record->body = StrDup(body);
    record->id = StrDup(body);
    record->arrivalTime = time(NULL);
    return record;
}

class ChatTrayTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        AddTestContact("bob@example.com", "Bob", ACCOUNT_STATUS_ONLINE, "VantriClient");
        ASSERT_EQ(0, InitClientTables());
        PendingMapInit(&g_pendingMessages);
        ConversationInstall();
        CSystemTray::SetShellCall(RecordTrayCall);
        tray_ = new CSystemTray();
        ASSERT_TRUE(tray_->Create(GetModuleHandleW(NULL), NULL, L"Vantri", TrayIcon(IDI_TRAY_ONLINE)));
        main_ = new CMAINDlg;
        ASSERT_TRUE(main_->Create(IDD_MAIN, NULL));
        main_->ShowWindow(SW_SHOWNOACTIVATE);
    }
    void TearDown() override
    {
        for (const char* jid : {"bob@example.com", kRoom}) {
            CChat* chat = ChatOf(FindChatWindow(jid));
            HashRemove(ChatWindowTable, jid, ChatWindowTable->flags);
            delete chat;
        }
        if (main_ != NULL) {
            main_->DestroyWindow();
            delete main_;
            g_clientContext->mainWindow = NULL;
        }
        delete tray_;
        CSystemTray::SetShellCall(NULL);
        g_trayIcons.clear();
        ChatTest::TearDown();
    }
    // Waits until the tray was given the waiting icon after mark icons and
    // then the plain one again: it blinks.
    bool WaitBlinking(size_t mark)
    {
        HICON waiting = TrayIcon(IDI_TRAY_MESSAGE), plain = TrayIcon(IDI_TRAY_ONLINE);
        return PumpUntil([&] {
            for (size_t i = mark; i + 1 < g_trayIcons.size(); i++)
                if (g_trayIcons[i] == waiting && g_trayIcons[i + 1] == plain)
                    return true;
            return false;
        });
    }
    // The chat registered for jid once it stands minimised with text in its view.
    CChat* WaitMinimisedWith(const char* jid, const wchar_t* text)
    {
        CChat* chat = NULL;
        PumpUntil([&] {
            chat = ChatOf(FindChatWindow(jid));
            return chat != NULL && chat->IsIconic() && Text(chat->View()).find(text) != std::wstring::npos;
        });
        return chat != NULL && chat->IsIconic() ? chat : NULL;
    }
    // The tray's double-click brings chat up, restored and focused, showing text.
    void ExpectTrayBringsUp(CChat* chat, const wchar_t* text)
    {
        main_->PostMessage(WM_IM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(PumpUntil([&] { return chat->IsWindowVisible() && !chat->IsIconic(); }))
            << "the double-click brings that chat up";
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == chat->Input().m_hWnd; })) << "its input takes the keyboard";
        EXPECT_NE(std::wstring::npos, Text(chat->View()).find(text));
        EXPECT_EQ(0, UnseenChatCount()) << "opened, it waits no more";
    }

    CSystemTray* tray_ = NULL;
    CMAINDlg* main_ = NULL;
};

// bob writes while no chat with him is open: the window made for it stands
// minimised, the tray blinks, its double-click brings the chat up. He closes
// it; bob's next message brings it back minimised and the tray blinks again.
TEST_F(ChatTrayTest, AClosedChatsNextMessageBlinksAndComesUpFromTheTray)
{
    main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message("bob@example.com/VantriClient", NULL, "first line"));
    CChat* chat = WaitMinimisedWith("bob@example.com", L"first line");
    ASSERT_NE(nullptr, chat);
    EXPECT_TRUE(WaitBlinking(0));
    ExpectTrayBringsUp(chat, L"first line");

    chat->SendMessage(CHAT_ID_CLOSE, 1, 1);
    ASSERT_FALSE(chat->IsWindowVisible());
    size_t mark = g_trayIcons.size();
    main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message("bob@example.com/VantriClient", NULL, "second line"));
    ASSERT_EQ(chat, WaitMinimisedWith("bob@example.com", L"second line"));
    EXPECT_TRUE(WaitBlinking(mark)) << "the closed chat's message blinks the tray";
    ExpectTrayBringsUp(chat, L"second line");
}

// A discussion group's window, made hidden as at login, takes a member's
// message minimised: the tray blinks for it and brings it up.
TEST_F(ChatTrayTest, AGroupsMessageBlinksAndComesUpFromTheTray)
{
    ListNode* members = ListAppend(NULL, RoomNewMemberItem("bob@example.com", "owner", "moderator"));
    RoomAdd(kRoom, "tray", "bob@example.com", members, 0);
    CChat* room = ChatOf(main_->OpenChat(kRoom, main_, kRoom, "room", TRUE, RoomFind(kRoom), FALSE));
    ASSERT_NE(nullptr, room);
    ASSERT_FALSE(room->IsWindowVisible());
    size_t mark = g_trayIcons.size();
    main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message(kRoom, "bob@example.com", "to the group"));
    ASSERT_EQ(room, WaitMinimisedWith(kRoom, L"to the group"));
    EXPECT_TRUE(WaitBlinking(mark)) << "a group's message blinks the tray";
    ExpectTrayBringsUp(room, L"to the group");
}

} // namespace
