/*
 * main_file_signal_test.cpp - the real main window with stand-ins for the
 * chat windows: a peer's file offer, or the notice that a message of ours did
 * not get through, that comes while the chat window for that peer is being
 * made (making one may run the main window's messages) reaches that window
 * once it is made, rather than being dropped.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/chat_delivery.h"
#include "engine/client_context.h"
#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"
#include "foundation/hash_table.h"
#include "shell/chat_bring_up.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "tests/support/wait.h"
#include "uikit/skin_app_state.h"

namespace {

const char kPeer[] = "bob@vantri.test";

int g_madeWindow;                    // stands in for the chat window made
CMAINDlg* g_main = NULL;
std::vector<std::string> g_offers;   // send ids the made window was handed
ChatWindowRef* g_offeredTo = NULL;

// A file offer from the peer's client, as the receive thread posts it.
SendDataRecord* Offer(const char* sendId)
{
    SendDataRecord* record = SendDataRecordNew();
    record->from = StrDup("bob@vantri.test/VantriClient");
    record->to = StrDup(BULLETIN_TEST_JID);
    record->fileName = StrDup("plan.txt");
    record->result = SEND_DATA_START;
    record->size = 12;
    record->sendId = StrDup(sendId);
    return record;
}

// Makes the window as a real one does: the offer arrives meanwhile and the
// main window's messages run.
ChatWindowRef* MakeWhileAnOfferArrives(const ChatWindowSpec*)
{
    g_main->PostMessage(WM_IM_SENDDATA, 0, (LPARAM)Offer("T1"));
    PumpPending();
    return (ChatWindowRef*)&g_madeWindow;
}

void NoteOffer(ChatWindowRef* chat, const SendDataRecord* record)
{
    g_offeredTo = chat;
    g_offers.push_back(record->sendId != NULL ? record->sendId : "");
}

void BringUpNothing(ChatWindowRef*, int) {}

// A notice that a message to the peer did not get through, as the outbox
// posts it.
ChatDeliveryNotice* FailedNotice(const char* id)
{
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)SysAllocZero(sizeof(ChatDeliveryNotice));
    notice->peer = StrDup("bob@vantri.test/VantriClient");
    notice->id = StrDup(id);
    return notice;
}

ChatWindowRef* MakeWhileANoticeArrives(const ChatWindowSpec*)
{
    g_main->PostMessage(WM_IM_MSGFAILED, 0, (LPARAM)FailedNotice("M1"));
    PumpPending();
    return (ChatWindowRef*)&g_madeWindow;
}

std::vector<std::string> g_failedNotices; // message ids the made window was posted

BOOL NoteNotice(ChatWindowRef* chat, UINT message, WPARAM, LPARAM lParam)
{
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)lParam;
    if (message == WM_IM_MSGFAILED && chat == (ChatWindowRef*)&g_madeWindow)
        g_failedNotices.push_back(notice->id);
    ChatDeliveryNoticeFree(notice);
    return TRUE;
}

class MainFileSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        BulletinsTestReset();
        InitClientTables();
        XMPPInitRequests();
        saved_ = g_mainChatHooks;
        g_mainChatHooks.createChat = MakeWhileAnOfferArrives;
        g_mainChatHooks.transferSignal = NoteOffer;
        g_mainChatHooks.bringUp = BringUpNothing;
        g_offers.clear();
        g_offeredTo = NULL;
        g_failedNotices.clear();
        savedPoster_ = g_postToChatWindow;
        g_postToChatWindow = NoteNotice;
        g_main = new CMAINDlg;
        ASSERT_TRUE(g_main->Create(IDD_MAIN, NULL));
    }
    void TearDown() override
    {
        if (g_main != NULL) {
            g_main->DestroyWindow();
            delete g_main;
            g_main = NULL;
            g_clientContext->mainWindow = NULL;
            SetSkinMainDialog(NULL);
        }
        HashRemove(ChatWindowTable, kPeer, ChatWindowTable->flags);
        g_mainChatHooks = saved_;
        g_postToChatWindow = savedPoster_;
    }

    MainChatHooks saved_;
    ChatWindowPoster savedPoster_ = NULL;
};

TEST_F(MainFileSignal, AnOfferForAChatBeingMadeReachesItOnceMade)
{
    ChatWindowRef* chat = g_main->OpenChat(kPeer, g_main, NULL, "bob", FALSE, NULL, CHAT_UP_FOR_PEER);
    ASSERT_EQ((ChatWindowRef*)&g_madeWindow, chat);
    ASSERT_TRUE(PumpUntil([] { return !g_offers.empty(); })) << "the offer was dropped";
    EXPECT_EQ(chat, g_offeredTo);
    EXPECT_EQ(std::vector<std::string>{"T1"}, g_offers);
}

TEST_F(MainFileSignal, AFailedDeliveryForAChatBeingMadeReachesItOnceMade)
{
    g_mainChatHooks.createChat = MakeWhileANoticeArrives;
    ChatWindowRef* chat = g_main->OpenChat(kPeer, g_main, NULL, "bob", FALSE, NULL, CHAT_UP_FOR_PEER);
    ASSERT_EQ((ChatWindowRef*)&g_madeWindow, chat);
    ASSERT_TRUE(PumpUntil([] { return !g_failedNotices.empty(); })) << "the notice was dropped";
    EXPECT_EQ(std::vector<std::string>{"M1"}, g_failedNotices);
}

} // namespace
