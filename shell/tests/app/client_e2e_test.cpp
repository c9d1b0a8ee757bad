// The real VantriClient.exe under Wine and Xvfb against the scripted
// organisation server, driven from this process as another program would:
// the logon (success, wrong password and the Enter that closes its box,
// an account without "@", the tray icon's clicks, servers that cannot log it
// in), a dropped and a silent line, the main window's own command line and
// its WM_COPYDATA (good and bad blocks), and the launcher VTRActive.exe with
// the real client (main window up, empty command line, only the logon up, no
// client running).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "engine/tests/login/line_proxy.h"
#include "engine/tests/login/orgserver_link.h"
#include "engine/tests/login/peer_process.h"
#include "shell/tests/app/client_e2e_support.h"
#include "tests/support/wait.h"

namespace {

const wchar_t kLogonTitle[] = L"\u767b\u5f55"; // "登录"
const wchar_t kMainTitle[] = L"Vantri";
const char kChatCommand[] = "\"vantri://chat/?jid=bob@vantri.test\"";
const char kBobChatLogLine[] = "open chat bob@vantri.test (";

class ClientE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ASSERT_TRUE(server_.Open()) << server_.why();
        mark_ = server_.Reset();
    }

    // A client folder for this test, configured for the server.
    void MakeFolder()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_.reset(new ClientFolder(std::string(info->test_suite_name()) + "_" + info->name()));
        ASSERT_TRUE(folder_->Ready());
        ASSERT_TRUE(folder_->WriteConfig(server_.xmppPort()));
    }

    // Logs in as alice in the logon window; the main window, or NULL.
    HWND LogInAlice(HWND logon)
    {
        if (!TypeLogon(logon, L"alice@vantri.test", L"alice-pw"))
            return NULL;
        return job_.WaitWindow(kMainTitle);
    }

    // A fresh folder and the client started in it: its logon window, or NULL.
    HWND StartAtLogon()
    {
        MakeFolder();
        if (HasFatalFailure() || !job_.StartClient(*folder_, ""))
            return NULL;
        return job_.WaitWindow(kLogonTitle);
    }

    // Starts the client and logs in; the main window, or NULL.
    HWND StartLoggedIn(const std::string& arguments = "")
    {
        if (!job_.StartClient(*folder_, arguments))
            return NULL;
        HWND logon = job_.WaitWindow(kLogonTitle);
        return logon != NULL ? LogInAlice(logon) : NULL;
    }

    OrgServerLink server_;
    int mark_ = 0;
    std::unique_ptr<ClientFolder> folder_;
    ClientJob job_;
};

TEST_F(ClientE2E, LogonOpensTheMainWindow)
{
    HWND logon = StartAtLogon();
    ASSERT_NE(nullptr, logon);
    EXPECT_TRUE(folder_->WaitLog("VantriClient(2.0.0:201202021021) start..."));
    // The two check boxes (at (142, 175) and (217, 175), 70 x 17) stand on
    // the dialog's body: their background above the box and the text is the
    // body's colour, not a patch of another one.
    auto pixel = [&](int x, int y) {
        POINT p = {x, y};
        ClientToScreen(logon, &p);
        HDC screen = GetDC(NULL);
        COLORREF colour = GetPixel(screen, p.x, p.y);
        ReleaseDC(NULL, screen);
        return colour;
    };
    auto boxesOnTheBody = [&] {
        COLORREF body = pixel(20, 175);
        return body != RGB(0, 0, 0) && pixel(180, 175) == body && pixel(250, 175) == body && pixel(140, 175) == body;
    };
    EXPECT_TRUE(PumpUntil(boxesOnTheBody, 10000))
        << std::hex << pixel(20, 175) << " " << pixel(180, 175) << " " << pixel(250, 175);
    SaveWindowShot(logon, "logon");
    HWND main = LogInAlice(logon);
    ASSERT_NE(nullptr, main);
    SaveWindowShot(main, "main");
    EXPECT_TRUE(job_.WaitNoWindow(kLogonTitle));
    // The server saw the login and the first presence.
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "<priority>8</priority>", "alice@vantri.test"), mark_, 30).isNull());
    // The logon saved the account and, with "remember" off, no password.
    std::string config = folder_->ConfigText();
    EXPECT_NE(std::string::npos, config.find("alice@vantri.test")) << config;
    EXPECT_EQ(std::string::npos, config.find("alice-pw")) << config;
    // The main window is placed as the layout says: 265 x 600.
    RECT window;
    GetWindowRect(main, &window);
    EXPECT_EQ(265, window.right - window.left);
    EXPECT_EQ(600, window.bottom - window.top);
    // The notices button opens the notices list (the new user's database has
    // none) and its close button ends it; the bulletin pane's read command
    // without a bulletin says so.
    PostMessageW(main, 19600, 1, 1); // a click on the skin element sends its id
    HWND notices = job_.WaitWindow(L"\x63d0\x793a\x6d88\x606f");
    ASSERT_NE(nullptr, notices);
    PostMessageW(notices, 32908, 1, 1);
    EXPECT_TRUE(job_.WaitNoWindow(L"\x63d0\x793a\x6d88\x606f"));
    PostMessageW(main, 5027, 1, 1);
    HWND box = job_.WaitMessageBox(L"\x6ca1\x6709\x6700\x65b0\x516c\x544a");
    ASSERT_NE(nullptr, box);
    CloseMessageBox(box);

    // The contact tree holds the directory: the three departments below
    // "研发部" and "市场部" (4 group items) with alice (the own entry), bob
    // and carol, "其他部门" with dave, "我的好友" with bob again.
    HWND panel = GetDlgItem(main, 10040);
    ASSERT_NE(nullptr, panel);
    HWND tree = GetDlgItem(panel, 6000);
    ASSERT_NE(nullptr, tree);
    EXPECT_TRUE(folder_->WaitLog("contact tree built: 11 items"));
    // Read whole, as a user opening each department sees it.
    EXPECT_EQ(11u, TreeItemTexts(tree).size());
    EXPECT_EQ(11, (int)SendMessageW(tree, TVM_GETCOUNT, 0, 0));
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, 1014)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, 1023)));

    // A peer comes online and goes away: the presence reaches the tree (the
    // server ends a dropped session at once).
    Json::Value noGrace;
    noGrace["op"] = "config";
    noGrace["grace"] = 0;
    ASSERT_TRUE(server_.Ok(noGrace));
    {
        PeerProcess bob;
        ASSERT_TRUE(bob.Start(server_, "bob@vantri.test", "bob-pw"));
        EXPECT_TRUE(folder_->WaitLog("contact bob@vantri.test status 2"));
        bob.Stop();
    }
    EXPECT_TRUE(folder_->WaitLog("contact bob@vantri.test status 1"));
    SaveWindowShot(main, "main_after_peer");

    // The history button opens the one history viewer; its close button closes it.
    // (a skin element: its click arrives as its id with (1, 1))
    DWORD_PTR answer = 0;
    auto clickHistory = [&] {
        return SendMessageTimeoutW(main, 12600, 1, 1, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer) != 0;
    };
    ASSERT_TRUE(clickHistory());
    HWND history = job_.WaitWindow(L"沟通记录");
    ASSERT_NE(nullptr, history);
    // A second click shows the same viewer.
    ASSERT_TRUE(clickHistory());
    EXPECT_EQ(1, job_.CountWindows(L"沟通记录"));
    RECT historyRect;
    GetWindowRect(history, &historyRect);
    EXPECT_EQ(792, historyRect.right - historyRect.left);
    EXPECT_EQ(477, historyRect.bottom - historyRect.top);
    PostMessageW(history, 32908, 0, 0);
    EXPECT_TRUE(job_.WaitNoWindow(L"沟通记录"));

    // Two seconds after the window came up it asked for the vCards of whoever
    // was online then: the own entry.
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "to=\"alice@vantri.test\"><vCard", "alice@vantri.test"),
                              mark_, 30)
                     .isNull());

    // The server's two modules became tabs after the trees, each a hidden view
    // (ids 10119 and 10120). Choosing the first module's item (a click on the
    // strip posts its index) shows that view in place of the trees; "讨论组"
    // afterwards shows its tree again and hides the view.
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "vt:iq:module", "alice@vantri.test"), mark_, 30).isNull());
    HWND firstModule = NULL;
    PumpUntil([&] { return (firstModule = GetDlgItem(main, 10119)) != NULL; }, CLIENT_E2E_WAIT_MS);
    ASSERT_NE(nullptr, firstModule);
    HWND secondModule = GetDlgItem(main, 10120);
    ASSERT_NE(nullptr, secondModule);
    EXPECT_EQ(nullptr, GetDlgItem(main, 10121));
    EXPECT_FALSE(IsWindowVisible(firstModule));
    const UINT selectTab = WM_USER + 100;
    SendMessageTimeoutW(main, selectTab, 0, 3, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer);
    EXPECT_TRUE(IsWindowVisible(firstModule));
    EXPECT_FALSE(IsWindowVisible(secondModule));
    EXPECT_FALSE(IsWindowVisible(panel));
    SendMessageTimeoutW(main, selectTab, 0, 1, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer);
    EXPECT_FALSE(IsWindowVisible(firstModule));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, 1014)));
    SendMessageTimeoutW(main, selectTab, 0, 0, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer);
    EXPECT_TRUE(IsWindowVisible(panel));

    // The exit command ends the stream and the program.
    int beforeExit = server_.Mark();
    PostMessageW(main, WM_COMMAND, 32797, 0);
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("in", "</stream:stream>", "alice@vantri.test"), beforeExit, 30)
                     .isNull());
    PumpUntil([&] { return job_.ActiveProcesses() == 0; }, CLIENT_E2E_WAIT_MS);
    EXPECT_EQ(0u, job_.ActiveProcesses());
}

// Refusals one after the other in one client: each shows its box and brings
// the input view back; then the right password logs in.
TEST_F(ClientE2E, RefusedLoginsShowTheirBoxAndTheInputAgain)
{
    const struct {
        const char* name;
        const wchar_t* password;
        const char* fault; // on the authentication set, or NULL
        const wchar_t* box;
    } cases[] = {
        {"wrong password", L"wrong-password", NULL, L"\u7528\u6237\u540d\u6216\u5bc6\u7801\u9519\u8bef"},
        {"conflict", L"alice-pw", "conflict", L"\u670d\u52a1\u5668\u6b63\u5728\u6e05\u7406"},
        // Not a wrong password: "无法登录：服务器拒绝了本次登录"
        {"server error", L"alice-pw", "error", L"\u65e0\u6cd5\u767b\u5f55\uff1a\u670d\u52a1\u5668\u62d2\u7edd\u4e86\u672c\u6b21\u767b\u5f55"},
    };
    HWND logon = StartAtLogon();
    ASSERT_NE(nullptr, logon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault != NULL) {
            Json::Value match;
            match["ns"] = "jabber:iq:auth";
            match["type"] = "set";
            ASSERT_TRUE(server_.Fault(match, c.fault));
        }
        ASSERT_TRUE(TypeLogon(logon, L"alice@vantri.test", c.password));
        HWND box = job_.WaitMessageBox(c.box);
        ASSERT_NE(nullptr, box);
        CloseMessageBox(box);
        EXPECT_TRUE(WaitInputView(logon));
        EXPECT_EQ(0, job_.CountWindows(kMainTitle));
    }
    // And the user may try again.
    EXPECT_NE(nullptr, LogInAlice(logon));
}

// The Enter that closes the "用户名或密码错误" box goes down in the box and
// comes up in the logon dialog, which acts on a released Enter: it must not
// start the login again (a loop of refusals only the mouse could end).
TEST_F(ClientE2E, EnterThatClosesTheRefusalDoesNotLogInAgain)
{
    const wchar_t kRefused[] = L"\u7528\u6237\u540d\u6216\u5bc6\u7801\u9519\u8bef"; // "用户名或密码错误"
    // The authentication sets the server received (before it, the line has
    // no user yet).
    Json::Value authSet(Json::objectValue);
    authSet["dir"] = "in";
    authSet["regex"] = "<iq type=\"set\"[^>]*><query xmlns=\"jabber:iq:auth\">";
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_TRUE(job_.StartClient(*folder_, ""));
    HWND logon = job_.WaitWindow(kLogonTitle);
    ASSERT_NE(nullptr, logon);
    ASSERT_TRUE(TypeLogon(logon, L"alice@vantri.test", L"wrong-password"));
    HWND box = job_.WaitMessageBox(kRefused);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1u, server_.Transcript(authSet, mark_).size());

    // As a user does it: a click into the box (beside its text) gives it the
    // keyboard, then Enter.
    POINT inside = {8, 8};
    ClientToScreen(box, &inside);
    RealClick(inside.x, inside.y);
    RealKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); })) << "Enter did not reach the box";
    EXPECT_TRUE(WaitInputView(logon));
    // A second login would send its authentication and bring the box back.
    EXPECT_EQ(nullptr, job_.WaitMessageBox(kRefused, 5000));
    EXPECT_EQ(1u, server_.Transcript(authSet, mark_).size());
    EXPECT_TRUE(InputViewShown(logon));
    RealMouseMove(1200, 1000);
}

// The tray icon while the logon dialog is up: a right click opens the
// dialog's tray menu, whose "登    录" logs in; a double click shows a
// minimised dialog again; once the main window has taken the icon, no click
// from that time opens a menu by itself.
TEST_F(ClientE2E, TrayClicksReachTheLogonDialog)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_TRUE(job_.StartClient(*folder_, ""));
    HWND logon = job_.WaitWindow(kLogonTitle);
    ASSERT_NE(nullptr, logon);
    ASSERT_TRUE(WaitInputView(logon));
    POINT icon = {};
    ASSERT_TRUE(PumpUntil([&] { return TrayIconCentre(&icon); })) << "Wine's tray window shows";

    // Minimised, then shown again by a double click on the icon.
    PostMessageW(logon, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(logon) != FALSE; }));
    RealClick(icon.x, icon.y, false, true);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(logon); }, 20000)) << "the double click did not reach the dialog";

    // The right click's menu: "登    录" (the first item) logs in with what
    // the edits hold.
    SendMessageW(GetDlgItem(logon, 1015), WM_SETTEXT, 0, (LPARAM)L"alice@vantri.test");
    SendMessageW(GetDlgItem(logon, 1016), WM_SETTEXT, 0, (LPARAM)L"alice-pw");
    RealClick(icon.x, icon.y, true);
    HWND menu = WaitPopupMenu(20000);
    ASSERT_NE(nullptr, menu) << "the right click did not reach the dialog";
    RECT place;
    GetWindowRect(menu, &place);
    RealClick(place.left + 20, place.top + 10);
    HWND main = job_.WaitWindow(kMainTitle);
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(job_.WaitNoWindow(kLogonTitle));
    // Nothing opens a menu unasked (a click still going round in the tray's
    // window would reach the main window now and open its status menu).
    EXPECT_EQ(nullptr, WaitPopupMenu(3000));
    RealMouseMove(1200, 1000);
}

// Servers that cannot log this client in: the box names what the server
// lacks (never the wrong-password box, never nothing), the log has what the
// server said, the input view comes back; then the right server logs in.
TEST_F(ClientE2E, AServerThatCannotLogInSaysWhatIsMissing)
{
    const struct {
        const char* name;
        const char* ns;       // of the refused request, or NULL for a server offering a plain password only
        const char* type;
        const wchar_t* box;   // what the box names
        const char* logged;   // what the log has of the server's answer
    } cases[] = {
        {"a plain password only", NULL, NULL, L"\u4e0d\u652f\u6301\u6458\u8981\u8ba4\u8bc1",   // "不支持摘要认证"
         "no digest authentication offered (server: offered: username password resource)"},
        {"the authentication query refused", "jabber:iq:auth", "get",
         L"\u62d2\u7edd\u4e86\u767b\u5f55\u65b9\u5f0f\u7684\u67e5\u8be2",   // "拒绝了登录方式的查询"
         "authentication fields refused (server: service-unavailable (503))"},
        {"no directory", "vt:iq:group", NULL,
         L"\u7ec4\u7ec7\u67b6\u6784\u548c\u901a\u8baf\u5f55",   // "组织架构和通讯录"
         "directory query refused (server: service-unavailable (503))"},
    };
    HWND logon = StartAtLogon();
    ASSERT_NE(nullptr, logon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value config;
        config["op"] = "config";
        if (c.ns == NULL) {
            for (const char* field : {"username", "password", "resource"})
                config["auth_fields"].append(field);
        } else {
            config["auth_fields"].append("username");
            config["auth_fields"].append("resource");
            config["auth_fields"].append("digest");
            Json::Value match;
            match["ns"] = c.ns;
            if (c.type != NULL)
                match["type"] = c.type;
            ASSERT_TRUE(server_.Fault(match, "unavailable"));
        }
        ASSERT_TRUE(server_.Ok(config));
        ASSERT_TRUE(TypeLogon(logon, L"alice@vantri.test", L"alice-pw"));
        HWND box = job_.WaitMessageBox(c.box);
        ASSERT_NE(nullptr, box);
        SaveWindowShot(box, (std::string("login_impossible_") + std::to_string(&c - cases)).c_str());
        CloseMessageBox(box);
        EXPECT_TRUE(WaitInputView(logon));
        EXPECT_TRUE(folder_->WaitLog(std::string("login cannot succeed: ") + c.logged));
        EXPECT_EQ(0, job_.CountWindows(kMainTitle));
    }
    // With a server that has it all, the same logon goes through.
    Json::Value config;
    config["op"] = "config";
    for (const char* field : {"username", "resource", "digest"})
        config["auth_fields"].append(field);
    ASSERT_TRUE(server_.Ok(config));
    EXPECT_NE(nullptr, LogInAlice(logon));
}

// A line that dies without a word (everything through the relay swallowed,
// new lines too): within the bound the client notices it and, its new lines
// silent too, shows itself and its contacts offline; once the line carries
// again the reconnect loop logs in, and the own state and the contact's come
// back.
TEST_F(ClientE2E, ASilentLineShowsOfflineAndComesBack)
{
    PeerProcess bob;
    ASSERT_TRUE(bob.Start(server_, "bob@vantri.test", "bob-pw"));
    LineProxy proxy;
    ASSERT_TRUE(proxy.Start(server_.xmppPort()));
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_.reset(new ClientFolder(std::string(info->test_suite_name()) + "_" + info->name()));
    ASSERT_TRUE(folder_->Ready());
    ASSERT_TRUE(folder_->WriteConfig(proxy.port()));
    // A ping after 1 s of quiet, a silent line given up 1 s later.
    SetEnvironmentVariableA("VANTRI_QUIET_WAIT_MS", "500");
    SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", "300");
    HWND main = StartLoggedIn();
    SetEnvironmentVariableA("VANTRI_QUIET_WAIT_MS", NULL);
    SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", NULL);
    ASSERT_NE(nullptr, main);
    const std::string online = "status caption " + Gbk(L"[\u5728\u7ebf]");  // "[在线]"
    const std::string offline = "status caption " + Gbk(L"[\u79bb\u7ebf]"); // "[离线]"
    const std::string bobOnline = "contact bob@vantri.test status 2";
    ASSERT_TRUE(folder_->WaitLog(online));
    ASSERT_TRUE(folder_->WaitLog(bobOnline));
    SaveWindowShot(main, "silent_line_before");
    int onlineBefore = folder_->CountLog(online);
    int bobBefore = folder_->CountLog(bobOnline);

    proxy.Silence(true);
    EXPECT_TRUE(folder_->WaitLog("line silent: nothing heard"));
    EXPECT_TRUE(folder_->WaitLog(offline));
    EXPECT_TRUE(folder_->WaitLog("app set offline"));
    SaveWindowShot(main, "silent_line_offline");

    int since = server_.Mark();
    proxy.Heal();
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("event", "auth ok alice"), since, 60).isNull());
    EXPECT_TRUE(folder_->WaitLogCount(online, onlineBefore + 1));
    EXPECT_TRUE(folder_->WaitLogCount(bobOnline, bobBefore + 1));
    SaveWindowShot(main, "silent_line_back");
}

// A server that does not answer: the connect-failure box names the server
// and port, and the input view comes back.
TEST_F(ClientE2E, AServerThatDoesNotAnswerShowsTheConnectFailure)
{
    // A port nobody listens on: bound by the test and held without listening
    // for the whole case, so no server of a test running beside it can take it.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    std::unique_ptr<SOCKET, void (*)(SOCKET*)> holder(&probe, [](SOCKET* s) { closesocket(*s); });
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(probe, (sockaddr*)&address, sizeof(address)));
    int length = sizeof(address);
    getsockname(probe, (sockaddr*)&address, &length);
    int port = ntohs(address.sin_port);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_.reset(new ClientFolder(std::string(info->test_suite_name()) + "_" + info->name()));
    ASSERT_TRUE(folder_->Ready());
    ASSERT_TRUE(folder_->WriteConfig(port));
    ASSERT_TRUE(job_.StartClient(*folder_, ""));
    HWND logon = job_.WaitWindow(kLogonTitle);
    ASSERT_NE(nullptr, logon);
    ASSERT_TRUE(TypeLogon(logon, L"alice@vantri.test", L"alice-pw"));
    std::wstring text = L"\u8fde\u63a5\u670d\u52a1\u5668\u9519\u8bef(\u670d\u52a1\u5668:127.0.0.1  \u7aef\u53e3:" +
                        std::to_wstring(port) + L")";
    HWND box = job_.WaitMessageBox(text.c_str());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(CloseMessageBox(box));
    EXPECT_TRUE(WaitInputView(logon));
    EXPECT_EQ(0, job_.CountWindows(kMainTitle));
}

TEST_F(ClientE2E, AccountWithoutAtIsRefusedBeforeAnythingIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    std::string before = folder_->ConfigText();
    ASSERT_TRUE(job_.StartClient(*folder_, ""));
    HWND logon = job_.WaitWindow(kLogonTitle);
    ASSERT_NE(nullptr, logon);
    ASSERT_TRUE(TypeLogon(logon, L"alice", L"alice-pw"));
    HWND box = job_.WaitMessageBox(L"\u7528\u6237\u540d\u9700\u8981\u8f93\u5165\u90ae\u4ef6\u5730\u5740"); // "用户名需要输入邮件地址"
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(before, folder_->ConfigText());
    EXPECT_TRUE(ControlVisible(logon, 1015));
    CloseMessageBox(box);
}

TEST_F(ClientE2E, OwnCommandLineOpensTheChatAfterLogin)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_NE(nullptr, StartLoggedIn(kChatCommand));
    EXPECT_TRUE(folder_->WaitLog(kBobChatLogLine));
}

// The server drops the line and refuses every resume: the main window shows
// the offline look, and the reconnect loop (20 s later) logs in again.
TEST_F(ClientE2E, ADroppedLineShowsOfflineAndTheLoopLogsInAgain)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    // The client's reconnect pauses, shortened for this run (inherited by the client).
    SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", "500");
    HWND main = StartLoggedIn();
    SetEnvironmentVariableA("VANTRI_RECONNECT_PAUSE_MS", NULL);
    ASSERT_NE(nullptr, main);
    // The status button is a skin element: its caption is logged.
    const std::string online = "status caption " + Gbk(L"[\u5728\u7ebf]");  // "[在线]"
    const std::string offline = "status caption " + Gbk(L"[\u79bb\u7ebf]"); // "[离线]"
    ASSERT_TRUE(folder_->WaitLog(online));
    int onlineBefore = folder_->CountLog(online);
    int since = server_.Mark();
    ASSERT_TRUE(server_.AnswerResumes({"01", "01", "01", "01"}));
    ASSERT_TRUE(server_.Drop("alice@vantri.test"));
    EXPECT_TRUE(folder_->WaitLog(offline));
    EXPECT_TRUE(folder_->WaitLog("app set offline"));
    EXPECT_FALSE(server_.Wait(OrgServerLink::Match("event", "auth ok"), since, 60).isNull());
    EXPECT_TRUE(folder_->WaitLogCount(online, onlineBefore + 1));
    EXPECT_TRUE(folder_->WaitLog("apply requested status 2"));
}

// WM_COPYDATA blocks sent straight to the main window: at most cbData bytes
// are taken, a foreign dwData and empty blocks do nothing, and the window
// keeps answering.
TEST_F(ClientE2E, CopyDataIsBoundedAndBadBlocksDoNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    HWND main = StartLoggedIn();
    ASSERT_NE(nullptr, main);
    std::string bob = "vantri://chat/?jid=bob@vantri.test";
    std::string carol = "vantri://chat/?jid=carol@vantri.test";
    struct Block {
        const char* name;
        ULONG_PTR dwData;
        std::string bytes;
        DWORD cbData;
        const char* opens; // the log line the block must give, NULL for none
    };
    std::string bobNoNul = bob + "XYZ"; // cbData stops before XYZ
    const Block blocks[] = {
        {"no NUL, bounded by cbData", 0, bobNoNul, (DWORD)bob.size(), "open chat bob@vantri.test ("},
        {"cut inside the jid", 0, carol, (DWORD)carol.size() - 5, NULL},
        {"cbData 0", 0, carol, 0, NULL},
        {"foreign dwData", 7, carol + '\0', (DWORD)carol.size() + 1, NULL},
        {"not a command", 0, std::string("hello\0", 6), 6, NULL},
        {"with its NUL", 0, carol + '\0', (DWORD)carol.size() + 1, "open chat carol@vantri.test ("},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        int carolBefore = folder_->CountLog("open chat carol@vantri.test (");
        int bobBefore = folder_->CountLog(kBobChatLogLine);
        COPYDATASTRUCT data = {b.dwData, b.cbData, (void*)b.bytes.data()};
        DWORD_PTR answer = 0;
        ASSERT_NE(0, SendMessageTimeoutW(main, WM_COPYDATA, 0, (LPARAM)&data, SMTO_NORMAL, CLIENT_E2E_WAIT_MS,
                                         &answer));
        // The handler has run when the send returns; the log is written at once.
        int carolAfter = folder_->CountLog("open chat carol@vantri.test (");
        int bobAfter = folder_->CountLog(kBobChatLogLine);
        std::string opens = b.opens != NULL ? b.opens : "";
        EXPECT_EQ(carolBefore + (opens.find("carol") != std::string::npos ? 1 : 0), carolAfter);
        EXPECT_EQ(bobBefore + (opens.find("bob") != std::string::npos ? 1 : 0), bobAfter);
    }
    EXPECT_TRUE(IsWindow(main));
}

// The launcher with the real client.
TEST_F(ClientE2E, LauncherHandsTheCommandToTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_NE(nullptr, StartLoggedIn());
    DWORD before = job_.TotalProcesses();
    DWORD code = 99;
    ASSERT_TRUE(job_.RunLauncher(*folder_, kChatCommand, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(folder_->WaitLog(kBobChatLogLine));
    EXPECT_EQ(before + 1, job_.TotalProcesses()); // the launcher only
}

TEST_F(ClientE2E, LauncherWithEmptyCommandLineSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_NE(nullptr, StartLoggedIn());
    DWORD before = job_.TotalProcesses();
    DWORD code = 99;
    ASSERT_TRUE(job_.RunLauncher(*folder_, "", &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(before + 1, job_.TotalProcesses()); // the launcher only
    EXPECT_EQ(1, job_.CountWindows(kMainTitle));
    EXPECT_EQ(0, job_.CountWindows(kLogonTitle));
    EXPECT_EQ(0, folder_->CountLog("open chat"));
}

TEST_F(ClientE2E, LauncherStartsASecondClientWhileOnlyTheLogonIsUp)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    ASSERT_TRUE(job_.StartClient(*folder_, ""));
    ASSERT_NE(nullptr, job_.WaitWindow(kLogonTitle));
    DWORD before = job_.TotalProcesses();
    DWORD code = 99;
    ASSERT_TRUE(job_.RunLauncher(*folder_, kChatCommand, &code));
    EXPECT_EQ(0u, code);
    // The launcher and a second client (which starts its own helpers).
    EXPECT_LE(before + 2, job_.TotalProcesses());
    PumpUntil([&] { return job_.CountWindows(kLogonTitle) >= 2; }, CLIENT_E2E_WAIT_MS);
    EXPECT_EQ(2, job_.CountWindows(kLogonTitle));
}

TEST_F(ClientE2E, LauncherStartsTheClientWithTheCommandLine)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolder());
    DWORD code = 99;
    ASSERT_TRUE(job_.RunLauncher(*folder_, kChatCommand, &code));
    EXPECT_EQ(0u, code);
    HWND logon = job_.WaitWindow(kLogonTitle);
    ASSERT_NE(nullptr, logon);
    ASSERT_NE(nullptr, LogInAlice(logon));
    EXPECT_TRUE(folder_->WaitLog(kBobChatLogLine));
}

}  // namespace
