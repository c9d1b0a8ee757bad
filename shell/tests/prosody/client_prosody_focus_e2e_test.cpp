// Every word to the conversation it was typed in: alice's and bob's real
// VantriClient.exe under Wine and Xvfb against Prosody, and this process as
// dave's engine client. dave has made two dozen discussion groups with bob,
// which bob's client lists as he logs in. bob opens his chat with alice and
// types into it with the keyboard (real key input, which goes wherever the
// focus is) while dave writes to him and to the groups: between bob's keys
// his client makes a window for dave and one for each group written to
// (the group's first message makes it), which shows itself minimised. None
// of them is brought up by bob. The keyboard focus of bob's
// client (its UI thread's, read from here) stays in the input box he types
// in all along, and the line with its Enter reaches alice only: dave, who
// is in every group, gets nothing of it, and bob's other windows hold none
// of it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/room_table.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/prosody/prosody_link.h"
#include "foundation/foundation.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/prosody/prosody_clients.h"

namespace {

const char kFocusDave[] = "dave@vantri.test";
const char kFocusBob[] = "bob@vantri.test";
const wchar_t kFocusAliceName[] = L"\u5f20\u4e3d"; // 张丽
// dave's groups with bob: fixed jids, so that runs against the same server
// data find the same groups again.
const int kFocusGroups = 24;
ProsodyClients g_focusClients;

std::string FocusGroupJid(int n)
{
    char jid[64];
    snprintf(jid, sizeof(jid), "f0c05%03x@vantri.test", n);
    return jid;
}

// A group window's caption: 讨论组(焦点<n>).
std::wstring FocusGroupTitle(int n) { return L"\u8ba8\u8bba\u7ec4(\u7126\u70b9" + std::to_wstring(n) + L")"; }

// text's ASCII characters (others as '?'), for the failure messages.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c >= 0x20 && c < 0x7f ? (char)c : '?';
    return out;
}

// Waits until the edit of another process holds text (WM_GETTEXT).
bool WaitText(HWND edit, const std::wstring& text)
{
    return PumpUntil([&] { return TextOf(edit) == text; });
}

class ClientProsodyFocusE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_focusClients.ReadServer())
            return;
        s_alice = g_focusClients.Add("alice", "ProsodyFocus_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_focusClients.Add("bob", "ProsodyFocus_bob", L"bob@vantri.test", L"bob-pw");
        // dave's engine client (after the clients' configuration is written,
        // which borrows the process's record) makes the groups before bob
        // logs in: his client gets them with his first presence.
        int port = g_focusClients.server().port;
        s_daveOnline = HeadlessClient::Start(port) && HeadlessClient::Login(kFocusDave, "dave-pw") == 0 &&
                       HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, CLIENT_E2E_WAIT_MS);
        if (!s_daveOnline)
            return;
        for (int n = 0; n < kFocusGroups; n++) {
            ListNode* members = ListAppend(NULL, RoomNewMemberItem(kFocusDave, "owner", "moderator"));
            ListAppend(members, RoomNewMemberItem(kFocusBob, "member", "participant"));
            std::string name = HeadlessClient::Gbk(("\xe7\x84\xa6\xe7\x82\xb9" + std::to_string(n)).c_str()); // 焦点<n>
            XMPPSendRoomInvite(members, FocusGroupJid(n).c_str(), name.c_str(), kFocusDave);
            ListFree(members, RoomFreeMemberItem);
        }
        g_focusClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_focusClients.End();
        s_bob = s_alice = NULL;
    }

    void SetUp() override
    {
        if (!g_focusClients.Running())
            GTEST_SKIP() << g_focusClients.NotRunning();
        ASSERT_TRUE(s_daveOnline) << "dave's engine client did not log in to Prosody";
        ASSERT_TRUE(g_focusClients.LoggedIn());
    }

    static ClientSession* s_alice;
    static ClientSession* s_bob;
    static bool s_daveOnline;
};

ClientSession* ClientProsodyFocusE2E::s_alice = NULL;
ClientSession* ClientProsodyFocusE2E::s_bob = NULL;
bool ClientProsodyFocusE2E::s_daveOnline = false;

TEST_F(ClientProsodyFocusE2E, TypedWordsStayInTheChatTheyAreTypedIn)
{
    // bob's client lists dave's groups under 讨论组 (their windows are made
    // when dave writes to them, below).
    HWND groupTree = MainGroupTree(s_bob->main);
    ASSERT_NE(nullptr, groupTree);
    for (int n = 0; n < kFocusGroups; n++) {
        const std::wstring entry = L"  \u7126\u70b9" + std::to_wstring(n); // "  焦点<n>"
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<std::wstring> texts = WithoutCounts(TreeItemTexts(groupTree));
            return std::count(texts.begin(), texts.end(), entry) == 1;
        })) << "group " << n << " listed in bob's tree";
    }
    std::vector<HWND> groups;

    // bob opens his chat with alice and clicks into its input box.
    HWND tree = MainContactTree(s_bob->main);
    HTREEITEM alice = FindTreeItem(tree, kFocusAliceName);
    ASSERT_NE(nullptr, alice);
    ASSERT_TRUE(ClickContact(tree, alice, true));
    HWND chat = WaitTopWindowEndingWith(L"(alice@vantri.test)");
    ASSERT_NE(nullptr, chat);
    HWND input = ChatRichEdit(chat, kChatInput);
    ASSERT_NE(nullptr, input);
    POINT inside = ChildCentre(chat, input);
    ASSERT_TRUE(RealClick(chat, inside.x, inside.y, [&] { return FocusOfThreadOf(chat) == input; }));

    // He types; between his keys dave writes to him (a window is made for
    // dave) and to the groups (a window is made for each, shown minimised).
    const char* words[] = {"every ", "word ", "to ", "the ", "chat ", "it ", "was ", "typed ", "in"};
    std::string typed;
    HWND daveChat = NULL;
    int n = 0;
    for (const char* word : words) {
        RealType(word);
        typed += word;
        ASSERT_TRUE(WaitText(input, std::wstring(typed.begin(), typed.end())))
            << "the keys did not reach bob's input: \"" << typed << "\", focus " << FocusOfThreadOf(chat) << ", input "
            << input << ", its text \"" << Narrow(TextOf(input)) << "\"";
        char id[128] = {0};
        std::string body = "from dave " + std::to_string(n);
        if (daveChat == NULL) {
            XMPPSendChatMessage(id, kFocusBob, kFocusDave, body.c_str(), 0, 0);
            daveChat = WaitTopWindowEndingWith(L"(dave@vantri.test)");
            ASSERT_NE(nullptr, daveChat) << "a window for dave's message";
        } else {
            for (int g = 0; g < 3 && n < kFocusGroups; g++, n++) {
                XMPPSendChatMessage(id, FocusGroupJid(n).c_str(), kFocusDave, body.c_str(), 0, 0);
                HWND group = s_bob->job.WaitWindowEvenHidden(FocusGroupTitle(n).c_str());
                ASSERT_NE(nullptr, group) << "a window for dave's message to group " << n;
                groups.push_back(group);
                ASSERT_TRUE(PumpUntil([&] { return IsIconic(group) != FALSE; })) << "group " << n << " shown minimised";
            }
        }
        EXPECT_EQ(input, FocusOfThreadOf(chat)) << "after \"" << typed << "\" the focus left bob's input";
    }
    RealKey(VK_RETURN);

    // alice's client shows the line in a window it made for bob's message.
    HWND aliceChat = WaitTopWindowEndingWith(L"(bob@vantri.test)");
    ASSERT_NE(nullptr, aliceChat);
    std::wstring line(typed.begin(), typed.end());
    EXPECT_TRUE(WaitChildTextContains(aliceChat, kChatView, line.c_str()));
    EXPECT_TRUE(WaitText(input, std::wstring())) << "sent from bob's input";
    EXPECT_EQ(input, FocusOfThreadOf(chat));

    // Nothing of it went elsewhere: not to dave nor any group (dave is in all
    // of them), not into dave's window or a group window.
    for (const PostedRecord& record : HeadlessClient::Records()) {
        if (record.message == WM_IM_MESSAGE) {
            EXPECT_EQ(std::string::npos, record.Get("body").find("typed")) << record.Get("from");
        }
    }
    HWND daveInput = ChatRichEdit(daveChat, kChatInput);
    ASSERT_NE(nullptr, daveInput);
    EXPECT_EQ(L"", TextOf(daveInput));
    ASSERT_EQ((size_t)kFocusGroups, groups.size()) << "every group written to";
    for (HWND group : groups) {
        HWND groupInput = ChatRichEdit(group, kChatInput);
        ASSERT_NE(nullptr, groupInput);
        EXPECT_EQ(L"", TextOf(groupInput));
    }
    SaveWindowShot(chat, "prosody_focus_bob_chat");
}

} // namespace
