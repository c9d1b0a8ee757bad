// A working day of three people: alice's, bob's and erin's real
// VantriClient.exe under Wine and Xvfb against Prosody, each started in a
// fresh program folder and logged in once for the suite; bob's line runs
// through a relay that can reset it. alice's own picture comes with her
// first login. bob types to alice with real keys while erin writes to him:
// the keyboard focus stays in his input, his line reaches alice only, and
// each sender's echo gets its receipt mark. bob closes erin's chat; her next
// message brings it back minimised and the tray's double-click brings it up.
// bob's line is reset and comes back; a burst from alice is then drawn whole
// on his screen.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/tests/login/line_proxy.h"
#include "engine/tests/prosody/prosody_link.h"
#include "engine/window_messages.h"
#include "uikit/uikit_messages.h"
#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/prosody/prosody_clients.h"

namespace {

const wchar_t kThreeAliceName[] = L"\u5f20\u4e3d"; // 张丽
const wchar_t kThreeBobName[] = L"\u738b\u535a";   // 王博
// The chat windows' captions: "<name>(<jid>)".
const wchar_t kThreeAliceChat[] = L"\u5f20\u4e3d(alice@vantri.test)";
const wchar_t kThreeBobChat[] = L"\u738b\u535a(bob@vantri.test)";
const wchar_t kThreeErinChat[] = L"\u9648\u9759(erin@vantri.test)";
ProsodyClients g_threeClients;

// The colour of alice's photo in the directory at its corners (pink).
const DWORD kThreeAlicePhotoCorner = 0xDC96AA;

bool NearColour(DWORD colour, DWORD wanted)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (int)((colour >> shift) & 0xFF), b = (int)((wanted >> shift) & 0xFF);
        if (abs(a - b) > 16)
            return false;
    }
    return true;
}

// A client's chat window with title, opened with a double click on name in
// its contact tree (the first row of that name); NULL when it does not come.
// A double click that the client lost (its windows for the groups it is in
// come up as it logs in) is given again.
HWND OpenThreeChat(ClientSession* client, const wchar_t* name, const wchar_t* title)
{
    const DWORD kOneTryMs = 5000;
    HWND tree = MainContactTree(client->main);
    HWND chat = NULL;
    PumpUntil([&] {
        HTREEITEM row = FindTreeItem(tree, name);
        if (row != NULL && ClickContact(tree, row, true))
            chat = client->job.WaitWindow(title, kOneTryMs);
        return chat != NULL;
    });
    return chat;
}

// The screen over window's client area once two readings agree (what is on
// the screen now, without asking the window to paint); empty at the bound.
std::vector<DWORD> SettledScreenOf(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    std::vector<DWORD> last, now;
    bool settled = PumpUntil([&] {
        now = ScreenPixelsOf(window, client);
        bool same = !now.empty() && now == last;
        last = now;
        return same;
    });
    return settled ? now : std::vector<DWORD>();
}

class ClientProsodyThreeE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_threeClients.ReadServer())
            return;
        s_bobLine = new LineProxy();
        if (!s_bobLine->Start(g_threeClients.server().port))
            return;
        s_alice = g_threeClients.Add("alice", "ProsodyThree_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_threeClients.Add("bob", "ProsodyThree_bob", L"bob@vantri.test", L"bob-pw", s_bobLine->port());
        s_erin = g_threeClients.Add("erin", "ProsodyThree_erin", L"erin@vantri.test", L"erin-pw");
        // The reconnect pauses, shortened for the clients of this suite.
        SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", "300");
        g_threeClients.LogIn();
        SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", NULL);
        // Side by side, as three people's screens would show them.
        int x = 29;
        for (ClientSession* client : {s_alice, s_bob, s_erin}) {
            if (client->main != NULL)
                SetWindowPos(client->main, NULL, x, 29, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            x += 300;
        }
    }

    static void TearDownTestSuite()
    {
        g_threeClients.End();
        delete s_bobLine;
        s_erin = s_bob = s_alice = NULL;
        s_bobLine = NULL;
    }

    void SetUp() override
    {
        if (!g_threeClients.Running())
            GTEST_SKIP() << g_threeClients.NotRunning();
        ASSERT_TRUE(s_bobLine != NULL && s_bobLine->port() != 0) << "bob's relay did not start";
        ASSERT_TRUE(g_threeClients.LoggedIn());
    }

    static ClientSession* s_alice;
    static ClientSession* s_bob;
    static ClientSession* s_erin;
    static LineProxy* s_bobLine;
};

ClientSession* ClientProsodyThreeE2E::s_alice = NULL;
ClientSession* ClientProsodyThreeE2E::s_bob = NULL;
ClientSession* ClientProsodyThreeE2E::s_erin = NULL;
LineProxy* ClientProsodyThreeE2E::s_bobLine = NULL;

// alice's first login on a fresh folder stores her vCard's photo after the
// main window placed its picture: the window shows the photo then, not the
// grey default until a restart.
TEST_F(ClientProsodyThreeE2E, TheOwnPictureShowsAtTheFirstLogin)
{
    HWND avatar = FindDescendant(s_alice->main, kMainAvatar);
    ASSERT_NE(nullptr, avatar);
    const RECT corner = {2, 2, 6, 6}; // inside the picture's 1-pixel margin
    std::vector<DWORD> shown;
    EXPECT_TRUE(PumpUntil([&] {
        shown = PaintedPixelsOf(avatar, corner);
        for (DWORD pixel : shown)
            if (!NearColour(pixel, kThreeAlicePhotoCorner))
                return false;
        return !shown.empty();
    })) << "the own picture's corner shows " << std::hex << (shown.empty() ? 0 : shown[0]);
    SaveWindowShot(s_alice->main, "three_main_alice_own_picture");
}

// bob opens his chat with alice, clicks into its input and types with real
// keys; between his words erin writes to him twice (his client makes a
// window for her first message). His client gives that window neither the
// focus nor the front, his keys stay in his input, his line with its Enter
// reaches alice only, and every sender's echo gets the receipt mark of the
// client that showed the message. (The three clients share one screen, where
// erin's window is the active one while she writes: bob clicks back into his
// input after each of her messages, as he never had to on his own screen.)
TEST_F(ClientProsodyThreeE2E, TypedWordsStayInTheirChatWhileAnotherClientWrites)
{
    // erin's chat with bob, opened before bob takes the keyboard.
    HWND erinChat = OpenThreeChat(s_erin, kThreeBobName, kThreeBobChat);
    ASSERT_NE(nullptr, erinChat);
    HWND erinInput = ChatRichEdit(erinChat, kChatInput);
    ASSERT_NE(nullptr, erinInput);

    HWND bobChat = OpenThreeChat(s_bob, kThreeAliceName, kThreeAliceChat);
    ASSERT_NE(nullptr, bobChat);
    HWND input = ChatRichEdit(bobChat, kChatInput);
    ASSERT_NE(nullptr, input);
    POINT inside = ChildCentre(bobChat, input);
    RECT box;
    GetWindowRect(input, &box);
    POINT lineEnd = {box.right - 12, box.top + 8}; // right of his line's text
    ScreenToClient(bobChat, &lineEnd);
    ASSERT_TRUE(RealClick(bobChat, inside.x, inside.y, [&] { return FocusOfThreadOf(bobChat) == input; }));

    const char* words[] = {"typed ", "while ", "erin ", "wrote ", "to ", "bob"};
    const std::wstring fromErin[] = {L"\u5728\u5417 1", L"\u5728\u5417 2"}; // 在吗 1, 在吗 2
    std::string typed;
    HWND bobErinChat = NULL;
    int sent = 0;
    for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); i++) {
        RealType(words[i]);
        typed += words[i];
        std::wstring wide(typed.begin(), typed.end());
        ASSERT_TRUE(PumpUntil([&] { return TextOf(input) == wide; }))
            << "the keys did not reach bob's input: \"" << typed << "\", its text " << Escaped(TextOf(input));
        if (i % 2 == 1 && sent < 2) {
            // erin writes at her screen, in her window, the active one there:
            // here it is made the active one first (her client puts the
            // keyboard back into her input after a send, which would
            // otherwise activate her window while bob is already clicking
            // back into his).
            ASSERT_TRUE(Activate(erinChat, [&] { return FocusOfThreadOf(erinChat) == erinInput; }));
            TypeText(erinInput, fromErin[sent], true);
            if (bobErinChat == NULL) {
                bobErinChat = s_bob->job.WaitWindowEvenHidden(kThreeErinChat);
                ASSERT_NE(nullptr, bobErinChat) << "a window for erin's message";
            }
            ASSERT_TRUE(WaitView(bobErinChat, fromErin[sent])) << Escaped(ViewText(bobErinChat));
            EXPECT_TRUE(PumpUntil([&] { return IsIconic(bobErinChat) != FALSE; })) << "shown minimised";
            // erin's window is the active one of the screen the three share
            // (on her own screen it is hers anyway). bob's client
            // gave her message no focus: neither the window it made nor its
            // input has it.
            EXPECT_NE(bobErinChat, GetForegroundWindow());
            EXPECT_NE(ChatRichEdit(bobErinChat, kChatInput), FocusOfThreadOf(bobErinChat));
            sent++;
            // bob, at his own screen, still has his chat: here he clicks
            // into it again, and goes on at the end of his line.
            ASSERT_TRUE(RealClick(bobChat, lineEnd.x, lineEnd.y, [&] { return FocusOfThreadOf(bobChat) == input; }));
            RealKey(VK_END);
        }
        EXPECT_EQ(input, FocusOfThreadOf(bobChat)) << "after \"" << typed << "\" the focus left bob's input";
    }
    RealKey(VK_RETURN);

    const std::wstring line(typed.begin(), typed.end());
    HWND aliceChat = s_alice->job.WaitWindowEvenHidden(kThreeBobChat);
    ASSERT_NE(nullptr, aliceChat) << "alice's client shows bob's line";
    EXPECT_TRUE(WaitView(aliceChat, line)) << Escaped(ViewText(aliceChat));
    EXPECT_TRUE(PumpUntil([&] { return TextOf(input).empty(); })) << "sent from bob's input";
    EXPECT_EQ(input, FocusOfThreadOf(bobChat));
    // Nothing of it went to erin, nor into bob's window for her.
    EXPECT_EQ(std::wstring::npos, ViewText(erinChat).find(L"typed")) << Escaped(ViewText(erinChat));
    EXPECT_EQ(L"", TextOf(ChatRichEdit(bobErinChat, kChatInput)));
    EXPECT_EQ(std::wstring::npos, ViewText(bobErinChat).find(L"typed"));

    // The receipts: alice's client for bob's line, bob's for erin's two.
    EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(HeaderBefore(ViewText(bobChat), kThreeBobName, line)); }))
        << Escaped(ViewText(bobChat));
    for (const std::wstring& text : fromErin)
        EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(LineAbove(ViewText(erinChat), text)); }))
            << Escaped(ViewText(erinChat));
    // A shown message has no mark: alice's of bob's line.
    std::wstring incoming = HeaderBefore(ViewText(aliceChat), kThreeBobName, line);
    ASSERT_FALSE(incoming.empty());
    EXPECT_FALSE(EndsWithMark(incoming)) << Escaped(incoming);
}

// bob closes erin's chat; her next message brings it back minimised, waiting
// for him, and the tray's double-click brings it up with that message.
TEST_F(ClientProsodyThreeE2E, AClosedChatComesBackForTheNextMessageAndTheTrayBringsItUp)
{
    HWND erinChat = OpenThreeChat(s_erin, kThreeBobName, kThreeBobChat);
    ASSERT_NE(nullptr, erinChat);
    HWND erinInput = ChatRichEdit(erinChat, kChatInput);
    ASSERT_NE(nullptr, erinInput);
    TypeText(erinInput, L"\u5148\u8bf4\u4e00\u53e5", true); // 先说一句
    HWND bobErinChat = s_bob->job.WaitWindowEvenHidden(kThreeErinChat);
    ASSERT_NE(nullptr, bobErinChat);
    ASSERT_TRUE(WaitView(bobErinChat, L"\u5148\u8bf4\u4e00\u53e5"));

    ShowWindow(bobErinChat, SW_RESTORE);
    Click(bobErinChat, kCloseElement);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(bobErinChat) || !IsWindowVisible(bobErinChat); }))
        << "bob closed erin's chat";

    const std::wstring again = L"\u5173\u4e86\u4e5f\u8981\u770b\u5230"; // 关了也要看到
    TypeText(erinInput, again, true);
    HWND back = NULL;
    ASSERT_TRUE(PumpUntil([&] {
        back = s_bob->job.WaitWindow(kThreeErinChat, 0);
        return back != NULL && IsIconic(back) && ViewText(back).find(again) != std::wstring::npos;
    })) << "erin's chat back minimised with her message";

    PostMessageW(s_bob->main, WM_IM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(back) && !IsIconic(back); }))
        << "the tray's double-click brings the chat up";
    EXPECT_NE(std::wstring::npos, ViewText(back).find(again));
    SaveWindowShot(back, "three_chat_from_tray_after_close");
}

// bob's line is reset: his client goes offline and logs in again through
// the relay. Then alice writes five messages at once: his chat (on top of
// his screen) shows them all, as a full repaint of it would.
TEST_F(ClientProsodyThreeE2E, ABurstAfterALineResetIsDrawnWhole)
{
    HWND bobChat = OpenThreeChat(s_bob, kThreeAliceName, kThreeAliceChat);
    ASSERT_NE(nullptr, bobChat);
    HWND aliceChat = OpenThreeChat(s_alice, kThreeBobName, kThreeBobChat);
    ASSERT_NE(nullptr, aliceChat);
    HWND aliceInput = ChatRichEdit(aliceChat, kChatInput);
    ASSERT_NE(nullptr, aliceInput);

    const std::string offline = "app set offline";
    const std::string online = "status caption " + Gbk(L"[\u5728\u7ebf]"); // "[在线]"
    int wentOffline = s_bob->folder.CountLog(offline);
    int cameBack = s_bob->folder.CountLog(online);
    s_bobLine->Refuse(true);
    ASSERT_TRUE(s_bob->folder.WaitLogCount(offline, wentOffline + 1)) << "bob's client gave the line up";
    s_bobLine->Refuse(false);
    ASSERT_TRUE(s_bob->folder.WaitLogCount(online, cameBack + 1)) << "bob's client logged in again";

    // Side by side: alice's window, which her sending activates, leaves
    // bob's uncovered.
    ShowWindow(bobChat, SW_RESTORE);
    SetWindowPos(aliceChat, NULL, 0, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(bobChat, HWND_TOP, 640, 420, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    HWND bobView = ChatRichEdit(bobChat, kChatView);
    ASSERT_NE(nullptr, bobView);
    std::vector<std::wstring> burst;
    for (int n = 1; n <= 5; n++) {
        burst.push_back(L"\u8fde\u53d1 " + std::to_wstring(n)); // 连发 <n>
        TypeText(aliceInput, burst.back(), true);
    }
    ASSERT_TRUE(PumpUntil([&] {
        std::wstring text = ViewText(bobChat);
        for (const std::wstring& line : burst)
            if (text.find(line) == std::wstring::npos)
                return false;
        return true;
    })) << Escaped(ViewText(bobChat));
    RECT view;
    GetWindowRect(bobView, &view);
    POINT middle = {(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    ASSERT_EQ(bobChat, GetAncestor(WindowFromPoint(middle), GA_ROOT)) << "bob's view is in sight";
    std::vector<DWORD> onScreen = SettledScreenOf(bobView);
    ASSERT_FALSE(onScreen.empty());
    RECT client;
    GetClientRect(bobView, &client);
    std::vector<DWORD> repainted = PaintedPixelsOf(bobView, client);
    ASSERT_FALSE(repainted.empty());
    EXPECT_TRUE(onScreen == repainted) << "bob's view shows less than it holds";
    SaveWindowShot(bobChat, "three_burst_after_reset_bob");
}

} // namespace
