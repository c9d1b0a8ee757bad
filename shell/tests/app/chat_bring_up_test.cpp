// What a chat window does as it comes up: only the user's asking takes the
// keyboard focus and the foreground; a window made hidden, shown for the
// peer or for a message never does, whatever state it stands in.
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/chat_bring_up.h"

namespace {

const ChatWindowLook kHidden = {false, false, false};
const ChatWindowLook kShown = {true, false, false};
const ChatWindowLook kMinimised = {true, true, false};
const ChatWindowLook kMaximised = {true, false, true};
const ChatWindowLook kHiddenMinimised = {false, true, false};

struct Case {
    int how;
    ChatWindowLook look;
    ChatBringUpSteps steps; // unmaximise, show, foreground, focusInput, flash
    const char* what;
};

const Case kCases[] = {
    {CHAT_UP_BY_USER, kHidden, {false, SW_SHOW, true, true, false}, "a double-click opens a new chat"},
    {CHAT_UP_BY_USER, kMinimised, {false, SW_RESTORE, true, true, false}, "the tray brings a waiting chat up"},
    {CHAT_UP_BY_USER, kMaximised, {true, SW_SHOW, true, true, false}, "an open chat asked for again"},
    {CHAT_UP_BY_USER, kHiddenMinimised, {false, SW_RESTORE, true, true, false}, "a chat closed while minimised"},
    {CHAT_UP_HIDDEN, kHidden, {false, 0, false, false, false}, "a discussion group made at login"},
    {CHAT_UP_HIDDEN, kShown, {false, 0, false, false, false}, "a hidden opening of an open chat"},
    {CHAT_UP_FOR_MESSAGE, kHidden, {false, SW_SHOWMINNOACTIVE, false, false, true}, "a message for a closed chat"},
    {CHAT_UP_FOR_MESSAGE, kMinimised, {false, 0, false, false, true}, "a message for a minimised chat"},
    {CHAT_UP_FOR_MESSAGE, kShown, {false, 0, false, false, true}, "a message for a chat in the background"},
    {CHAT_UP_FOR_MESSAGE, kMaximised, {false, 0, false, false, true}, "a message for a maximised chat"},
    {CHAT_UP_FOR_PEER, kHidden, {false, SW_SHOWNOACTIVATE, false, false, true}, "a shake for a closed chat"},
    {CHAT_UP_FOR_PEER, kMinimised, {false, SW_SHOWNOACTIVATE, false, false, true}, "a file offer, chat minimised"},
    {CHAT_UP_FOR_PEER, kShown, {false, 0, false, false, true}, "a shake for a chat in the background"},
    {42, kMinimised, {false, 0, false, false, false}, "an unknown way is a hidden one"},
};

TEST(ChatBringUp, OnlyTheUsersAskingTakesFocusAndForeground)
{
    for (const Case& c : kCases) {
        ChatBringUpSteps steps = ChatBringUpFor(c.how, c.look);
        EXPECT_EQ(c.steps.unmaximise, steps.unmaximise) << c.what;
        EXPECT_EQ(c.steps.show, steps.show) << c.what;
        EXPECT_EQ(c.steps.foreground, steps.foreground) << c.what;
        EXPECT_EQ(c.steps.focusInput, steps.focusInput) << c.what;
        EXPECT_EQ(c.steps.flash, steps.flash) << c.what;
        // No show command that activates for anything but the user's asking.
        if (c.how != CHAT_UP_BY_USER) {
            EXPECT_TRUE(steps.show == 0 || steps.show == SW_SHOWNOACTIVATE || steps.show == SW_SHOWMINNOACTIVE)
                << c.what;
        }
    }
}

} // namespace
