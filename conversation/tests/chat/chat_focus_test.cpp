// Where the keyboard goes while chat windows come and go, in real windows:
// the chat the user brought up keeps the focus and stays the active window
// while a discussion group and another contact's chat are made hidden, a
// message shows one of them minimised and a peer's shake shows another. The
// user bringing a chat up is what moves the focus.
#include "conversation/tests/chat/chat_test_support.h"

#include <stdlib.h>

#include <string>

#include "engine/account.h"
#include "engine/stanza_records.h"
#include "shell/chat_bring_up.h"
#include "tests/support/wait.h"

namespace {

class ChatFocusTest : public ChatWithBobTest {
protected:
    void TearDown() override
    {
        delete carol_;
        delete room_;
        carol_ = room_ = NULL;
        ChatWithBobTest::TearDown();
    }
    // Whether bob's chat still has the keyboard: its input holds the focus
    // and it is the active window.
    bool BobTypes() const { return ::GetFocus() == chat_->Input().m_hWnd && ::GetActiveWindow() == chat_->m_hWnd; }
    CChat* carol_ = NULL;
    CChat* room_ = NULL;
};

TEST_F(ChatFocusTest, WindowsTheUserDidNotBringUpLeaveTheFocusWhereHeTypes)
{
    AddTestContact("carol@example.com", "Carol", ACCOUNT_STATUS_ONLINE, "VantriClient");
    chat_->BringUp(CHAT_UP_BY_USER);
    ASSERT_TRUE(PumpUntil([&] { return BobTypes(); })) << "the chat the user opened takes the keyboard";
    TypeInto(chat_->Input(), L"half a line");

    // A discussion group made at login, carol's chat made for her message.
    room_ = OpenTestChat("room1@conference.example.com", "room1@conference.example.com", TRUE);
    carol_ = OpenTestChat("carol@example.com", "Carol", FALSE);
    ASSERT_NE(nullptr, room_);
    ASSERT_NE(nullptr, carol_);
    PumpPending();
    EXPECT_TRUE(BobTypes()) << "a window made hidden took the focus";

    // Her message: the window presents itself minimised, without the focus.
    MessageRecord record = {};
    record.from = (char*)"carol@example.com/VantriClient";
    record.id = (char*)"c1";
    record.body = (char*)"hello bob";
    record.arrivalTime = time(NULL);
    carol_->ShowIncomingMessage(&record, TRUE);
    EXPECT_TRUE(carol_->IsWindowVisible() && carol_->IsIconic()) << "shown minimised";
    PumpPending();
    EXPECT_TRUE(BobTypes()) << "a window shown minimised for a message took the focus";

    // A shake from the room's side shows that window, still without the focus.
    room_->BringUp(CHAT_UP_FOR_PEER);
    EXPECT_TRUE(room_->IsWindowVisible() && !room_->IsIconic());
    PumpPending();
    EXPECT_TRUE(BobTypes()) << "a window shown for the peer took the focus";
    EXPECT_EQ(L"half a line", Text(chat_->Input()));

    // The user opens carol's chat: now it has the keyboard.
    carol_->BringUp(CHAT_UP_BY_USER);
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == carol_->Input().m_hWnd; }));
    EXPECT_FALSE(carol_->IsIconic());
    EXPECT_EQ(carol_->m_hWnd, ::GetActiveWindow());
}

} // namespace
