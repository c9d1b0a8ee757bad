// Two real VantriClient.exe, alice (张丽) and bob (王博), under Wine's Western
// code page (1252, what a Western Windows runs with), logged in to the
// scripted organisation server once for the suite: the engine's text is GBK
// whatever the system's code page, so Chinese names, messages both ways, the
// chat window's history, a file with a Chinese name sent from one to the
// other and the notices arrive whole and readable, and both message logs keep
// the text. Only the Western run of the tests runs it (test
// "shell_app_tests.cp1252"); under the Chinese code page it skips.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <set>
#include <string>

#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/app/suite_clients.h"
#include "tests/support/test_files.h"

namespace western_e2e {

const UINT kWesternCodePage = 1252;
const wchar_t kAliceName[] = L"\u5f20\u4e3d";                       // 张丽
const wchar_t kBobName[] = L"\u738b\u535a";                         // 王博
const wchar_t kAliceToBob[] = L"\u738b\u535a(bob@vantri.test)";     // 王博(bob@vantri.test)
const wchar_t kBobToAlice[] = L"\u5f20\u4e3d(alice@vantri.test)";   // 张丽(alice@vantri.test)
const wchar_t kAliceSays[] = L"\u4f60\u597d\uff0c\u738b\u535a \u665a\u4e0a\u89c1"; // 你好，王博 晚上见
const wchar_t kBobSays[] = L"\u6536\u5230\uff0c\u597d\u7684";       // 收到，好的
const wchar_t kFileName[] = L"\u5468\u62a5 \u7b2c\u4e00\u671f.txt";  // 周报 第一期.txt
const int kChatHistoryElement = 12400; // the chat window's history tab
const int kChatHistoryView = 14400;    // the history pane's view

bool WriteWide(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::wstring WidePath(const ClientFolder& folder)
{
    return std::wstring(folder.Path().begin(), folder.Path().end()); // the test folders are ASCII
}

// A visible descendant of window with id, waiting up to the bound; NULL then.
HWND WaitVisibleChild(HWND window, int id)
{
    HWND found = NULL;
    PumpUntil([&] {
        found = FindDescendant(window, id);
        return found != NULL && IsWindowVisible(found);
    });
    return found;
}

SuiteClients g_westernClients;

class ClientWesternE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (GetACP() != kWesternCodePage)
            return;
        s_alice = g_westernClients.Add("alice", "ClientWesternE2E_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_westernClients.Add("bob", "ClientWesternE2E_bob", L"bob@vantri.test", L"bob-pw");
        g_westernClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_westernClients.End();
        s_bob = s_alice = NULL;
    }

    void SetUp() override
    {
        if (GetACP() != kWesternCodePage)
            GTEST_SKIP() << "runs under the Western code page only (test shell_app_tests.cp1252)";
        ASSERT_TRUE(g_westernClients.LoggedIn());
    }

    static ClientSession *s_alice, *s_bob;
    static HWND s_aliceChat, s_bobChat; // set by the chat, for the later tests
};

ClientSession* ClientWesternE2E::s_alice = NULL;
ClientSession* ClientWesternE2E::s_bob = NULL;
HWND ClientWesternE2E::s_aliceChat = NULL;
HWND ClientWesternE2E::s_bobChat = NULL;

// alice finds bob by his Chinese name in her tree and writes to him; bob's
// window, titled with her name, shows her text; his answer reaches her.
TEST_F(ClientWesternE2E, ChineseNamesAndMessagesGoBothWays)
{
    HWND tree = MainContactTree(s_alice->main);
    HTREEITEM bob = FindTreeItem(tree, kBobName);
    ASSERT_NE(nullptr, bob) << "bob's name in alice's tree";
    ASSERT_NE(nullptr, FindTreeItem(MainContactTree(s_bob->main), kAliceName)) << "alice's name in bob's tree";
    SaveWindowShot(s_alice->main, "western_main_alice");
    ASSERT_TRUE(ClickContact(tree, bob, true));
    s_aliceChat = s_alice->job.WaitWindow(kAliceToBob);
    ASSERT_NE(nullptr, s_aliceChat);
    HWND input = ChatRichEdit(s_aliceChat, kChatInput);
    ASSERT_NE(nullptr, input);
    TypeText(input, kAliceSays, true);

    s_bobChat = s_bob->job.WaitWindowEvenHidden(kBobToAlice);
    ASSERT_NE(nullptr, s_bobChat);
    EXPECT_TRUE(WaitChildTextContains(s_bobChat, kChatView, kAliceSays));
    EXPECT_TRUE(WaitChildTextContains(s_bobChat, kChatView, kAliceName)) << "her name above her text";
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatView, kAliceSays)) << "alice's echo";

    if (IsIconic(s_bobChat))
        ShowWindow(s_bobChat, SW_RESTORE);
    HWND bobInput = ChatRichEdit(s_bobChat, kChatInput);
    ASSERT_NE(nullptr, bobInput);
    TypeText(bobInput, kBobSays, true);
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatView, kBobSays));
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatView, kBobName));
    SaveWindowShot(s_aliceChat, "western_chat_alice");
    SaveWindowShot(s_bobChat, "western_chat_bob");
}

// The texts of a chat's history view (and of the frame around it), "|" between.
std::wstring HistoryText(HWND chat)
{
    struct Texts {
        std::wstring all;
        static BOOL CALLBACK Add(HWND child, LPARAM data)
        {
            if (GetDlgCtrlID(child) == kChatHistoryView)
                ((Texts*)data)->all += TextOf(child) + L"|";
            return TRUE;
        }
    } texts;
    EnumChildWindows(chat, Texts::Add, (LPARAM)&texts);
    return texts.all;
}

// alice's history tab shows both messages as they were written.
TEST_F(ClientWesternE2E, TheHistoryShowsTheChat)
{
    ASSERT_NE(nullptr, s_aliceChat);
    PostMessageW(s_aliceChat, kChatHistoryElement, 1, 1);
    HWND history = WaitVisibleChild(s_aliceChat, kChatHistoryView);
    ASSERT_NE(nullptr, history);
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatHistoryView, kAliceSays)) << Escaped(HistoryText(s_aliceChat));
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatHistoryView, kBobSays)) << Escaped(HistoryText(s_aliceChat));
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatHistoryView, kBobName));
    SaveWindowShot(s_aliceChat, "western_history_alice");
}

// alice sends a file with a Chinese name; bob's save dialog suggests that
// name, and the file lands under it with its bytes; both views say so.
TEST_F(ClientWesternE2E, AFileWithAChineseNameArrivesUnderItsName)
{
    ASSERT_NE(nullptr, s_aliceChat);
    ASSERT_NE(nullptr, s_bobChat);
    const std::wstring source = WidePath(s_alice->folder) + kFileName;
    const std::string bytes = "weekly report \xD6\xDC\xB1\xA8 1\r\n"; // 周报 in GBK
    ASSERT_TRUE(WriteWide(source, bytes));
    const std::wstring folder = WidePath(s_bob->folder) + L"received";
    CreateDirectoryW(folder.c_str(), NULL);
    const std::wstring target = folder + L"\\" + kFileName;

    PostMessageW(s_aliceChat, kSendFileCommand, 0, 0);
    HWND open = WaitFileDialog(s_aliceChat);
    ASSERT_NE(nullptr, open);
    ASSERT_TRUE(ChooseInFileDialog(open, source));
    HWND receive = WaitVisibleChild(s_bobChat, kReceiveButton);
    ASSERT_NE(nullptr, receive);
    EXPECT_TRUE(WaitChildTextContains(s_bobChat, kChatView, kFileName)) << "the offer names the file";
    SaveWindowShot(s_bobChat, "western_offer_bob");
    PostMessageW(GetParent(receive), WM_COMMAND, MAKEWPARAM(kReceiveButton, BN_CLICKED), (LPARAM)receive);
    HWND save = WaitFileDialog(s_bobChat);
    ASSERT_NE(nullptr, save);
    EXPECT_EQ(kFileName, FileDialogName(save)) << "the suggested name";
    ASSERT_TRUE(ChooseInFileDialog(save, target));

    std::string got;
    EXPECT_TRUE(PumpUntil([&] { return (got = ReadTestFile(target)) == bytes; })) << got;
    EXPECT_TRUE(WaitChildTextContains(s_bobChat, kChatView,
                                      (L"\u6210\u529f\u63a5\u6536\u6587\u4ef6\uff1a" + std::wstring(kFileName)).c_str()))
        << "成功接收文件：";
    EXPECT_TRUE(WaitChildTextContains(s_aliceChat, kChatView,
                                      (L"\u6210\u529f\u53d1\u9001\u6587\u4ef6\uff1a" + std::wstring(kFileName)).c_str()))
        << "成功发送文件：";
    SaveWindowShot(s_bobChat, "western_received_bob");
}

// bob goes offline and comes back: alice's client shows the online notice
// ("bob@vantri.test 上线了"), whose text it logs.
TEST_F(ClientWesternE2E, TheOnlineNoticeComesUp)
{
    EXPECT_TRUE(
        OfflineAndBackWithNotice(s_bob, s_alice, "bob@vantri.test", NotifierWindows(), "western_online_notice"));
}

// After both exit, each message log holds both texts whole (stored as UTF-8).
TEST_F(ClientWesternE2E, BothLogsKeepTheText)
{
    for (ClientSession* c : {s_alice, s_bob}) {
        Command(c->main, kExitCommand);
        ASSERT_TRUE(c->job.WaitNoProcesses());
    }
    const char* sql = "select tfrom, tto, txml from messagelog order by rowid";
    const std::string said[] = {"alice@vantri.test|bob@vantri.test|" + Utf8(kAliceSays),
                                "bob@vantri.test|alice@vantri.test|" + Utf8(kBobSays)};
    for (ClientSession* c : {s_alice, s_bob}) {
        const char* jid = c == s_alice ? "alice@vantri.test" : "bob@vantri.test";
        std::string rows;
        for (const std::string& row : QueryRows(c->folder.Path() + "users\\" + jid + "\\data\\messagelog.db", sql))
            rows += row + "\n";
        for (const std::string& text : said)
            EXPECT_NE(std::string::npos, rows.find(text + "\n")) << jid << ": " << rows;
    }
}

} // namespace western_e2e
