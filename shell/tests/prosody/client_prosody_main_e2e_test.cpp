// Two real VantriClient.exe under Wine and Xvfb, alice's and bob's, against
// Prosody with the webmail stand-in beside it (the fixture starts both; the
// login result names the stand-in's port), as a new user meets the main
// window's mail parts and tray: the mailbox button's count (alice 3, bob
// 12), the folders under "我的邮箱" on the "邮件" tab, and the webmail
// addresses handed to the browser for a double-clicked folder and for the
// mailbox button, each with the sign-on key the stand-in expects (the
// browser is record_browser.sh, named to Wine's winebrowser for the suite);
// a message that waits in a minimised chat window, which the tray's
// double-click brings up.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "engine/tests/prosody/prosody_link.h"
#include "engine/window_messages.h"
#include "uikit/uikit_messages.h"
#include "engine/tests/webmail_stand_in.h"
#include "res/resource.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/prosody/prosody_clients.h"

namespace {

ProsodyClients g_mainClients;
// The main window's tab strip: select an item (lparam: its index).
const UINT kSelectTab = WM_USER + 100;
const int kMailTab = 2;
const int kMailboxElement = 12610;
const wchar_t kBrowserKey[] = L"Software\\Wine\\WineBrowser";

// Names record_browser.sh as the only browser of the prefix for its life,
// and gives back the prefix's earlier choice afterwards.
class BrowserRecorder {
public:
    BrowserRecorder()
    {
        DeleteFileA(VANTRI_BROWSER_OPENED);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserKey, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key_, NULL) !=
            ERROR_SUCCESS) {
            key_ = NULL;
            return;
        }
        wchar_t old[1024];
        DWORD size = sizeof(old) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key_, L"Browsers", NULL, &type, (BYTE*)old, &size) == ERROR_SUCCESS && type == REG_SZ) {
            old[size / sizeof(wchar_t)] = 0;
            old_ = old;
            hadOld_ = true;
        }
        std::wstring recorder(VANTRI_BROWSER_RECORDER, VANTRI_BROWSER_RECORDER + strlen(VANTRI_BROWSER_RECORDER));
        ready_ = RegSetValueExW(key_, L"Browsers", 0, REG_SZ, (const BYTE*)recorder.c_str(),
                                (DWORD)((recorder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~BrowserRecorder()
    {
        if (key_ == NULL)
            return;
        if (hadOld_)
            RegSetValueExW(key_, L"Browsers", 0, REG_SZ, (const BYTE*)old_.c_str(),
                           (DWORD)((old_.size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_, L"Browsers");
        RegCloseKey(key_);
    }
    bool Ready() const { return ready_; }
    // The addresses opened so far, one a line.
    std::string Opened() const { return FileBytes(VANTRI_BROWSER_OPENED); }
    // Waits until address was opened; false at the bound.
    bool WaitOpened(const std::string& address) const
    {
        return PumpUntil([&] { return Opened().find(address + "\n") != std::string::npos; });
    }

private:
    HKEY key_ = NULL;
    bool ready_ = false;
    bool hadOld_ = false;
    std::wstring old_;
};

// The start of every webmail page address of account node: the stand-in's
// host, the login result's path prefix, the sign-on key the stand-in expects
// of the demo account, the account.
std::string SignOnAddress(const char* node)
{
    std::string key = WebmailStandInGet(g_mainClients.server().webmailPort, std::string("/_expect?user=demo:") + node);
    char start[128];
    snprintf(start, sizeof(start),
             "http://127.0.0.1:%d/webmail/mailmain?type=login&md5sid=", g_mainClients.server().webmailPort);
    return start + key + "&uid=" + node + "&domain=vantri.test";
}

class ClientProsodyMainE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_mainClients.ReadServer() || g_mainClients.server().webmailPort == 0)
            return;
        s_browser = new BrowserRecorder();
        s_alice = g_mainClients.Add("alice", "ProsodyMain_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_mainClients.Add("bob", "ProsodyMain_bob", L"bob@vantri.test", L"bob-pw");
        g_mainClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_mainClients.End();
        delete s_browser;
        s_bob = s_alice = NULL;
        s_browser = NULL;
    }

    void SetUp() override
    {
        if (!g_mainClients.Running())
            GTEST_SKIP() << g_mainClients.NotRunning();
        ASSERT_NE(0, g_mainClients.server().webmailPort) << "Prosody was started without the webmail stand-in";
        ASSERT_TRUE(s_browser != NULL && s_browser->Ready()) << "the browser could not be named to Wine";
        ASSERT_TRUE(g_mainClients.LoggedIn());
    }

    static BrowserRecorder* s_browser;
    static ClientSession* s_alice;
    static ClientSession* s_bob;
};

BrowserRecorder* ClientProsodyMainE2E::s_browser = NULL;
ClientSession* ClientProsodyMainE2E::s_alice = NULL;
ClientSession* ClientProsodyMainE2E::s_bob = NULL;

// Each client asks the stand-in once its main window is up: the count goes
// onto the mailbox button (the log says what the button shows) and the
// folders under "我的邮箱", each by its description, in the stand-in's order.
TEST_F(ClientProsodyMainE2E, CountAndFoldersComeAfterTheLogin)
{
    const std::vector<std::wstring> folders = {
        L"\u6211\u7684\u90ae\u7bb1",                    // 我的邮箱
        L"  \u6536\u4ef6\u7bb1",                        //   收件箱
        L"  \u5df2\u53d1\u9001",                        //   已发送
        L"  \u9879\u76ee & <\u8d44\u6599>",             //   项目 & <资料>
    };
    struct Case {
        ClientSession** session;
        const char* count;
        const char* shot;
    } cases[] = {
        {&s_alice, "new mail count 3", "prosody_mail_alice"},
        {&s_bob, "new mail count 12", "prosody_mail_bob"}, // two digits: the buttons after it move
    };
    for (const Case& c : cases) {
        ClientSession* client = *c.session;
        EXPECT_TRUE(client->folder.WaitLog(c.count)) << c.shot;
        HWND tree = MainMailTree(client->main);
        ASSERT_NE(nullptr, tree);
        EXPECT_TRUE(PumpUntil([&] { return TreeItemTexts(tree) == folders; })) << c.shot;
        PostMessageW(client->main, kSelectTab, 0, kMailTab);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tree) != FALSE; })) << c.shot;
        SaveWindowShot(client->main, c.shot);
    }
}

// A double-click on a folder opens that folder's webmail page; the mailbox
// button opens the mailbox's. Both carry a fresh sign-on key.
TEST_F(ClientProsodyMainE2E, FolderAndMailboxOpenTheirWebmailPages)
{
    HWND tree = MainMailTree(s_alice->main);
    ASSERT_NE(nullptr, tree);
    ASSERT_TRUE(PumpUntil([&] { return FindTreeItem(tree, L"\u5df2\u53d1\u9001") != NULL; })); // 已发送
    PostMessageW(s_alice->main, kSelectTab, 0, kMailTab);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tree) != FALSE; }));
    ASSERT_TRUE(OpenGroupEntry(tree, FindTreeItem(tree, L"\u5df2\u53d1\u9001")));
    const std::string sign = SignOnAddress("alice");
    EXPECT_TRUE(s_browser->WaitOpened(sign +
                                      "&loginclass=corvel.customer.viewmsg.Login_MainPage&style=enterprise"
                                      "&tagsymbol=msglist&mbtype=Sent"))
        << s_browser->Opened();

    Click(s_alice->main, kMailboxElement);
    EXPECT_TRUE(s_browser->WaitOpened(sign + "&style=enterprise")) << s_browser->Opened();
}

// alice writes to bob while he has no chat with her open: bob's client
// makes the window for it hidden and it presents itself minimised, so the
// message waits there. The tray's double-click (the notification the shell
// posts to the main window) brings that window up with the message.
TEST_F(ClientProsodyMainE2E, TrayDoubleClickBringsUpTheWaitingMessage)
{
    HWND tree = MainContactTree(s_alice->main);
    HTREEITEM friendBob = TreeNext(tree, TVGN_CHILD, TreeNext(tree, TVGN_ROOT)); // 我的好友 / 王博
    ASSERT_TRUE(ClickContact(tree, friendBob, true));
    HWND aliceChat = WaitTopWindowEndingWith(L"(bob@vantri.test)");
    ASSERT_NE(nullptr, aliceChat);
    HWND aliceInput = ChatRichEdit(aliceChat, kChatInput);
    ASSERT_NE(nullptr, aliceInput);
    const std::wstring text = L"\u6258\u76d8\u91cc\u7684\u6d88\u606f"; // 托盘里的消息
    TypeText(aliceInput, text, true);

    HWND bobChat = WaitTopWindowEndingWith(L"(alice@vantri.test)");
    ASSERT_NE(nullptr, bobChat);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(bobChat) != FALSE; })) << "the window presents itself minimised";
    HWND bobView = ChatRichEdit(bobChat, kChatView);
    ASSERT_NE(nullptr, bobView);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(bobView).find(text) != std::wstring::npos; }));

    PostMessageW(s_bob->main, WM_IM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(bobChat) && !IsIconic(bobChat); }))
        << "the double-click brings the chat up";
    EXPECT_NE(std::wstring::npos, TextOf(bobView).find(text));
    SaveWindowShot(bobChat, "prosody_tray_chat_bob");
}

}  // namespace
