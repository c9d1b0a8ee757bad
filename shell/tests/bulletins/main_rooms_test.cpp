/*
 * main_rooms_test.cpp - the real main window with a stand-in for the chat
 * windows: a discussion group's presence makes no window, and a message
 * that waits for the group opens the group's own window (its room record
 * with its members) rather than a one-to-one window under the room's jid.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "engine/client_context.h"
#include "engine/iq_request_table.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "shell/waiting_messages.h"
#include "uikit/skin_app_state.h"

namespace {

const char kGroup[] = "rooms-test@vantri.test";

int g_roomWindow;              // stands in for the window made
int g_made = 0;                // windows made
ChatWindowSpec g_spec = {};    // what the last one was made for

ChatWindowRef* NoteRoomWindowMade(const ChatWindowSpec* spec)
{
    g_made++;
    g_spec = *spec;
    return (ChatWindowRef*)&g_roomWindow;
}

BOOL TakeRoomMessage(ChatWindowRef*, MessageRecord*, BOOL) { return TRUE; }
void LeaveRoomWindow(ChatWindowRef*, int) {}

class MainRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        BulletinsTestReset();
        InitClientTables();
        XMPPInitRequests();
        PendingMapInit(&g_pendingMessages);
        RoomAdd(kGroup, "team", BULLETIN_TEST_JID, NULL, 0);
        saved_ = g_mainChatHooks;
        g_mainChatHooks.createChat = NoteRoomWindowMade;
        g_mainChatHooks.showIncomingMessage = TakeRoomMessage;
        g_mainChatHooks.bringUp = LeaveRoomWindow;
        g_made = 0;
        main_ = new CMAINDlg;
        ASSERT_TRUE(main_->Create(IDD_MAIN, NULL));
    }
    void TearDown() override
    {
        if (main_ != NULL) {
            main_->DestroyWindow();
            delete main_;
            g_clientContext->mainWindow = NULL;
            SetSkinMainDialog(NULL);
        }
        HashRemove(ChatWindowTable, kGroup, ChatWindowTable->flags);
        g_mainChatHooks = saved_;
    }

    CMAINDlg* main_ = NULL;
    MainChatHooks saved_;
};

TEST_F(MainRooms, APresenceMakesNoWindowAndAWaitingMessageOpensTheGroups)
{
    RoomRecord* room = RoomFind(kGroup);
    ASSERT_NE(nullptr, room);
    main_->SendMessage(WM_IM_OPENROOM, 0, (LPARAM)room->roomJid);
    EXPECT_EQ(0, g_made) << "a room presence made a window";

    MessageRecord* record = (MessageRecord*)SysAllocZero(sizeof(MessageRecord));
    record->from = StrDup(kGroup);
    record->body = StrDup("hello");
    KeepWaitingMessage(kGroup, record);
    main_->ShowPendingMessages(kGroup, kGroup, ROOM_WINDOW_NAME_GBK);
    ASSERT_EQ(1, g_made);
    EXPECT_STREQ(kGroup, g_spec.jid);
    EXPECT_TRUE(g_spec.isRoom);
    EXPECT_EQ(room, g_spec.room);
}

} // namespace
