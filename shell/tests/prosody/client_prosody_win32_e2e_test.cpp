// The shipped 32-bit build beside the 64-bit one, against Prosody: alice's
// client is the i686 build's VantriClient.exe, Blinkface.dll and
// VTRActive.exe (from the folder VT_I686_PROGRAMS), run by the
// emulated 32-bit Wine in this 64-bit prefix; bob's is this build's own.
// alice's 32-bit launcher hands a vantri:// command to her running client,
// which opens her chat with bob; then bob's client logs in (the launcher
// hands a command to the first window titled like a main window, which
// could be his), they chat both ways with a typed smiley and the receipt
// mark on each sender's echo, and send a small file each way, which arrives
// with the same digest.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <stdlib.h>

#include <string>

#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/app/client_e2e_transfer.h"
#include "shell/tests/prosody/prosody_clients.h"

namespace {

const wchar_t kWin32AliceName[] = L"\u5f20\u4e3d"; // 张丽
const wchar_t kWin32BobName[] = L"\u738b\u535a";   // 王博
const wchar_t kWin32AliceChat[] = L"\u5f20\u4e3d(alice@vantri.test)";
const wchar_t kWin32BobChat[] = L"\u738b\u535a(bob@vantri.test)";
ProsodyClients g_win32Clients; // alice's, for the suite
ProsodyClients g_win32Peer;    // bob's, from the chat on

// The folder of the i686 build's programs (ending with a backslash), or ""
// when it does not hold the client.
std::string I686Programs()
{
    std::string programs = VT_I686_PROGRAMS;
    for (char& c : programs)
        if (c == '/')
            c = '\\';
    programs += '\\';
    return GetFileAttributesA((programs + "VantriClient.exe").c_str()) != INVALID_FILE_ATTRIBUTES ? programs
                                                                                                   : std::string();
}

// Whether window belongs to a 32-bit process running on the 64-bit system.
bool OfA32BitProcess(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    BOOL wow64 = FALSE;
    bool known = process != NULL && IsWow64Process(process, &wow64);
    if (process != NULL)
        CloseHandle(process);
    return known && wow64;
}

class ClientProsodyWin32E2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_win32Clients.ReadServer())
            return;
        s_programs = I686Programs();
        if (s_programs.empty())
            return;
        s_alice = g_win32Clients.Add("alice", "ProsodyWin32_alice", L"alice@vantri.test", L"alice-pw", 0, s_programs);
        if (g_win32Clients.LogIn())
            CreateDirectoryA((s_alice->folder.Path() + "received").c_str(), NULL);
    }

    static void TearDownTestSuite()
    {
        g_win32Peer.End();
        g_win32Clients.End();
        s_bob = s_alice = NULL;
    }

    // bob's client, logged in the first time it is asked for; the result
    // says whether it is.
    static ::testing::AssertionResult BobLoggedIn()
    {
        if (s_bob == NULL && g_win32Peer.ReadServer()) {
            s_bob = g_win32Peer.Add("bob", "ProsodyWin32_bob", L"bob@vantri.test", L"bob-pw");
            if (g_win32Peer.LogIn())
                CreateDirectoryA((s_bob->folder.Path() + "received").c_str(), NULL);
        }
        return g_win32Peer.LoggedIn();
    }

    void SetUp() override
    {
        if (!g_win32Clients.Running())
            GTEST_SKIP() << g_win32Clients.NotRunning();
        ASSERT_FALSE(s_programs.empty())
            << VT_I686_PROGRAMS " holds no 32-bit client: bash scripts/build.sh i686 vantri_programs builds it";
        ASSERT_TRUE(g_win32Clients.LoggedIn());
    }

    static std::string s_programs;
    static ClientSession* s_alice;
    static ClientSession* s_bob;
};

std::string ClientProsodyWin32E2E::s_programs;
ClientSession* ClientProsodyWin32E2E::s_alice = NULL;
ClientSession* ClientProsodyWin32E2E::s_bob = NULL;

// alice's client is the 32-bit program.
TEST_F(ClientProsodyWin32E2E, AlicesClientIsThe32BitBuild)
{
    EXPECT_TRUE(OfA32BitProcess(s_alice->main));
    SaveWindowShot(s_alice->main, "prosody_win32_main_alice");
}

// The 32-bit launcher hands "vantri://chat/?jid=bob@vantri.test" to alice's
// running client, which opens her chat with bob; no second client starts.
TEST_F(ClientProsodyWin32E2E, TheLauncherHandsAVantriCommandToTheRunningClient)
{
    DWORD before = s_alice->job.TotalProcesses();
    DWORD code = 99;
    ASSERT_TRUE(s_alice->job.RunLauncher(s_alice->folder, "\"vantri://chat/?jid=bob@vantri.test\"", &code));
    EXPECT_EQ(0u, code);
    HWND chat = s_alice->job.WaitWindow(kWin32BobChat);
    ASSERT_NE(nullptr, chat);
    EXPECT_TRUE(OfA32BitProcess(chat));
    EXPECT_EQ(before + 1, s_alice->job.TotalProcesses()) << "the launcher only";
}

// alice writes with a typed smiley code; bob's client opens his chat and
// shows it; bob answers with another. Each sender's echo gets the receipt
// mark at its header, the incoming header none.
TEST_F(ClientProsodyWin32E2E, MessagesGoBothWaysWithSmileysAndReceiptMarks)
{
    HWND aliceChat = s_alice->job.WaitWindow(kWin32BobChat);
    ASSERT_NE(nullptr, aliceChat) << "opened by the launcher's command";
    ASSERT_TRUE(BobLoggedIn());
    EXPECT_FALSE(OfA32BitProcess(s_bob->main)) << "bob's client is the 64-bit one";
    HWND aliceInput = ChatRichEdit(aliceChat, kChatInput);
    ASSERT_NE(nullptr, aliceInput);
    TypeText(aliceInput, L"\u4f60\u597d ;wx \u4e09\u5341\u4e8c\u4f4d", true); // 你好 ;wx 三十二位
    const std::wstring aliceStart = L"\u4f60\u597d ";                         // 你好
    const std::wstring aliceShown = aliceStart + L"  \u4e09\u5341\u4e8c\u4f4d";  // 你好 ☺ 三十二位
    HWND bobChat = s_bob->job.WaitWindowEvenHidden(kWin32AliceChat);
    ASSERT_NE(nullptr, bobChat) << "bob's client opens the chat window for alice's message";
    EXPECT_TRUE(s_bob->folder.WaitLog(" ;wx "));
    EXPECT_TRUE(WaitView(bobChat, aliceShown)) << Escaped(ViewText(bobChat));
    EXPECT_EQ(std::wstring::npos, ViewText(bobChat).find(L";wx")) << "the code is no text in the view";
    EXPECT_TRUE(WaitView(aliceChat, aliceShown)) << Escaped(ViewText(aliceChat));
    EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(HeaderBefore(ViewText(aliceChat), kWin32AliceName, aliceShown)); }))
        << Escaped(ViewText(aliceChat));
    std::wstring incoming = HeaderBefore(ViewText(bobChat), kWin32AliceName, aliceStart);
    ASSERT_FALSE(incoming.empty());
    EXPECT_FALSE(EndsWithMark(incoming)) << Escaped(incoming);

    if (IsIconic(bobChat)) // opened minimised by alice's message
        ShowWindow(bobChat, SW_RESTORE);
    HWND bobInput = ChatRichEdit(bobChat, kChatInput);
    ASSERT_NE(nullptr, bobInput);
    TypeText(bobInput, L"\u6536\u5230 ;ka \u516d\u5341\u56db\u4f4d", true); // 收到 ;ka 六十四位
    const std::wstring bobStart = L"\u6536\u5230 ";                         // 收到
    const std::wstring bobShown = bobStart + L"  \u516d\u5341\u56db\u4f4d";  // 收到 ☺ 六十四位
    EXPECT_TRUE(s_alice->folder.WaitLog(" ;ka "));
    EXPECT_TRUE(WaitView(aliceChat, bobShown)) << Escaped(ViewText(aliceChat));
    EXPECT_EQ(std::wstring::npos, ViewText(aliceChat).find(L";ka"));
    EXPECT_TRUE(WaitView(bobChat, bobShown)) << Escaped(ViewText(bobChat));
    EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(HeaderBefore(ViewText(bobChat), kWin32BobName, bobShown)); }))
        << Escaped(ViewText(bobChat));
    incoming = HeaderBefore(ViewText(aliceChat), kWin32BobName, bobStart);
    ASSERT_FALSE(incoming.empty());
    EXPECT_FALSE(EndsWithMark(incoming)) << Escaped(incoming);
    SaveWindowShot(aliceChat, "prosody_win32_chat_alice");
    SaveWindowShot(bobChat, "prosody_win32_chat_bob");
}

// A small file from alice to bob and another back, each saved where the
// receiver chose, with the sender's digest.
TEST_F(ClientProsodyWin32E2E, ASmallFileGoesEachWayWhole)
{
    HWND aliceChat = s_alice->job.WaitWindow(kWin32BobChat);
    ASSERT_NE(nullptr, aliceChat);
    ASSERT_TRUE(BobLoggedIn());
    HWND bobChat = s_bob->job.WaitWindowEvenHidden(kWin32AliceChat);
    ASSERT_NE(nullptr, bobChat);
    struct Case {
        bool toBob;
        const char* name;
        size_t size;
        unsigned seed;
    } cases[] = {{true, "from32.bin", 20000, 61}, {false, "from64.bin", 30001, 67}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientSession& from = c.toBob ? *s_alice : *s_bob;
        const ClientSession& to = c.toBob ? *s_bob : *s_alice;
        std::string source = from.folder.Path() + c.name;
        std::string bytes = WriteFileOf(source, c.size, c.seed);
        ASSERT_EQ(c.size, bytes.size());
        SendBetweenClients(from.folder, c.toBob ? aliceChat : bobChat, source, bytes, to,
                           c.toBob ? kWin32AliceChat : kWin32BobChat, to.folder.Path() + "received\\" + c.name, false,
                           nullptr);
        if (HasFatalFailure())
            break;
    }
}

} // namespace
