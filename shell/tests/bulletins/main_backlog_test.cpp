/*
 * main_backlog_test.cpp - the real main window taking a burst of the
 * engine's records as the dispatcher posts them: a request posted behind
 * the burst is answered before the burst is worked through, the messages
 * reach the message log in their order, and what still waits when the
 * window ends is logged rather than lost. Real message database; no chat
 * windows (the messages wait in their sender's pending list).
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/pending_messages.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "tests/support/wait.h"
#include "uikit/skin_app_state.h"

namespace {

const char kSender[] = "burst@elsewhere.test";

MessageRecord* Message(int i)
{
    MessageRecord* record = (MessageRecord*)SysAllocZero(sizeof(MessageRecord));
    record->from = StrDup("burst@elsewhere.test/laptop");
    record->body = StrDup(("m" + std::to_string(i)).c_str());
    return record;
}

int CollectText(void* out, int, char** values, char**)
{
    ((std::vector<std::string>*)out)->push_back(values[0] != NULL ? values[0] : "");
    return 0;
}

// The logged messages' texts, oldest first.
std::vector<std::string> Logged()
{
    std::vector<std::string> out;
    sqlite3_exec(TestDatabase()->db, "select txml from messagelog order by rowid", CollectText, &out, NULL);
    return out;
}

std::vector<std::string> Texts(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back("m" + std::to_string(i));
    return out;
}

// A request posted to another window of the thread (as the tray's and the
// launcher's come): what the log held when it was answered.
const UINT kRequest = WM_APP + 31;
int g_loggedAtRequest = -1;
LRESULT CALLBACK Requests(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRequest) {
        g_loggedAtRequest = (int)Logged().size();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class MainBacklog : public ::testing::Test {
protected:
    void SetUp() override
    {
        BulletinsTestReset();
        InitClientTables();
        PendingMapInit(&g_pendingMessages);
        saved_ = g_mainChatHooks;
        g_mainChatHooks = MainChatHooks();
        main_ = new CMAINDlg;
        ASSERT_TRUE(main_->Create(IDD_MAIN, NULL));
        PumpPending();
    }
    void TearDown() override
    {
        if (main_ != NULL)
            Destroy();
        ListFree(TakePendingMessages(kSender), MessageRecordFree);
        g_mainChatHooks = saved_;
    }
    void Destroy()
    {
        main_->DestroyWindow();
        delete main_;
        main_ = NULL;
        g_clientContext->mainWindow = NULL;
        SetSkinMainDialog(NULL);
    }
    void PostBurst(int count)
    {
        for (int i = 0; i < count; i++)
            ASSERT_TRUE(main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message(i)));
    }

    CMAINDlg* main_ = NULL;
    MainChatHooks saved_;
};

TEST_F(MainBacklog, ARequestPostedBehindABurstIsAnsweredFirst)
{
    HWND requests = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, GetModuleHandleW(NULL), NULL);
    SetWindowLongPtrW(requests, GWLP_WNDPROC, (LONG_PTR)Requests);
    g_loggedAtRequest = -1;
    PostBurst(60);
    PostMessageW(requests, kRequest, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return g_loggedAtRequest >= 0; }));
    // Before the burst, not after all of it.
    EXPECT_EQ(0, g_loggedAtRequest);
    ASSERT_TRUE(PumpUntil([] { return Logged().size() >= 60; }));
    EXPECT_EQ(Texts(60), Logged());
    DestroyWindow(requests);
}

TEST_F(MainBacklog, RecordsStillWaitingWhenTheWindowEndsAreLoggedInOrder)
{
    PostBurst(3);
    ASSERT_TRUE(main_->PostMessage(WM_IM_PRESENCE, 0, (LPARAM)SysAllocZero(sizeof(PresenceRecord))));
    for (int i = 3; i < 6; i++)
        ASSERT_TRUE(main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message(i)));
    // Taken in (perhaps some worked through), and one more still posted.
    PumpPending();
    ASSERT_TRUE(main_->PostMessage(WM_IM_MESSAGE, 0, (LPARAM)Message(6)));
    Destroy();
    EXPECT_EQ(Texts(7), Logged());
}

} // namespace
