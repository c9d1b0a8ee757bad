// The real VantriClient.exe under Wine and Xvfb against Prosody set up as the
// organisation's server (tests/servers/prosody), driven from this process as
// a person would: type account and password, press Enter. One suite, in
// order: refusals (wrong password, a resource already logged in) show their
// boxes and the logon again; the typed login with "remember password" and
// "auto login" ticked shows the directory's departments and users, the
// friends and the discussion group; a peer comes online and goes away; the
// status menu's states reach other users as Prosody passes them on, with the
// away and busy replies; a second start logs in by itself with the password
// kept only in its protected form.
// This process is also dave's engine client: it holds the resource the
// conflict needs, made the discussion group with alice before she logged in,
// and sees alice's presences and replies as any other user would.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/prosody/prosody_link.h"
#include "foundation/foundation.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_support.h"
#include "tests/support/wait.h"

namespace {

const wchar_t kLogonTitle[] = L"\u767b\u5f55"; // "登录"
const wchar_t kMainTitle[] = L"Vantri";
const char kDave[] = "dave@vantri.test";
// The discussion group dave makes with alice: a fixed jid, so that runs
// against the same server data find the one room again.
const char kRoomJid[] = "5eed0001@vantri.test"; // as Prosody writes it back
const DWORD kWaitMs = CLIENT_E2E_WAIT_MS;

ProsodyServer g_server;

class ClientProsodyE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        if (!g_server.Read())
            return;
        s_folder = new ClientFolder("ClientProsodyE2E");
        if (!s_folder->Ready() || !s_folder->WriteConfig(g_server.port))
            return;
        // dave first: his engine client in this process (after the client's
        // configuration is written, which borrows the process's record).
        s_daveOnline = HeadlessClient::Start(g_server.port) && HeadlessClient::Login(kDave, "dave-pw") == 0 &&
                       HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, kWaitMs);
        if (s_daveOnline) {
            // The discussion group alice finds at her login.
            ListNode* members = ListAppend(NULL, RoomNewMemberItem(kDave, "owner", "moderator"));
            ListAppend(members, RoomNewMemberItem(kAlice, "member", "participant"));
            std::string name = HeadlessClient::Gbk("\xe9\xa1\xb9\xe7\x9b\xae\xe7\xbb\x84"); // "项目组"
            XMPPSendRoomInvite(members, kRoomJid, name.c_str(), kDave);
            ListFree(members, RoomFreeMemberItem);
        }
        s_job = new ClientJob;
        if (s_job->StartClient(*s_folder, ""))
            s_logon = s_job->WaitWindow(kLogonTitle);
    }

    static void TearDownTestSuite()
    {
        delete s_job;
        delete s_folder;
        s_job = NULL;
        s_folder = NULL;
    }

    void SetUp() override
    {
        if (g_server.port == 0)
            GTEST_SKIP() << "Prosody is not running, its tests skip: " << g_server.why;
        ASSERT_NE(nullptr, s_folder);
        ASSERT_TRUE(s_folder->Ready());
        ASSERT_TRUE(s_daveOnline) << "dave's engine client did not log in to Prosody";
    }

    // The main window's contact tree and discussion-group tree.
    static HWND ContactTree() { return MainContactTree(s_main); }
    static HWND GroupTree() { return MainGroupTree(s_main); }

    // Waits until the contact tree holds the item text group (as the tree
    // reader indents it) followed by count ("[online/total]").
    static bool WaitGroupCount(const wchar_t* group, const wchar_t* count)
    {
        std::wstring want = std::wstring(group) + count;
        return PumpUntil(
            [&] {
                std::vector<std::wstring> texts = TreeItemTexts(ContactTree());
                return std::find(texts.begin(), texts.end(), want) != texts.end();
            },
            kWaitMs);
    }

    // Waits for a presence of alice as Prosody passed it on to dave, from
    // record position since on, for which test holds; *found gets it.
    static bool WaitAlicePresence(size_t since, const std::function<bool(const PostedRecord&)>& test,
                                  PostedRecord* found = NULL)
    {
        return HeadlessClient::WaitRecord(
            [&](const PostedRecord& r) {
                return r.message == WM_IM_PRESENCE && r.Get("from").rfind(std::string(kAlice) + "/", 0) == 0 &&
                       test(r);
            },
            kWaitMs, found, since);
    }

    // dave writes to alice and waits for her automatic reply; its body, or ""
    // when none came.
    static std::string AutoReplyTo(const char* body)
    {
        size_t since = HeadlessClient::RecordCount();
        char id[128] = {0};
        XMPPSendChatMessage(id, kAlice, kDave, body, 0, 0);
        PostedRecord reply;
        if (!HeadlessClient::WaitRecord(
                [](const PostedRecord& r) { return r.message == WM_IM_MESSAGE && r.Get("from") == kAlice; },
                kWaitMs, &reply, since))
            return std::string();
        return reply.Get("body");
    }

    static ClientFolder* s_folder;
    static ClientJob* s_job;
    static HWND s_logon;
    static HWND s_main;
    static bool s_daveOnline;
};

ClientFolder* ClientProsodyE2E::s_folder = NULL;
ClientJob* ClientProsodyE2E::s_job = NULL;
HWND ClientProsodyE2E::s_logon = NULL;
HWND ClientProsodyE2E::s_main = NULL;
bool ClientProsodyE2E::s_daveOnline = false;

// Prosody refuses a wrong password, and a login as dave, whose resource is
// in use: each shows its box and brings the input view back.
TEST_F(ClientProsodyE2E, RefusedLoginsShowTheirBoxAndTheLogonAgain)
{
    const struct {
        const char* name;
        const wchar_t* account;
        const wchar_t* password;
        const wchar_t* box;
    } cases[] = {
        {"wrong password", L"alice@vantri.test", L"wrong-password", L"\u7528\u6237\u540d\u6216\u5bc6\u7801\u9519\u8bef"},
        {"conflict", L"dave@vantri.test", L"dave-pw", L"\u670d\u52a1\u5668\u6b63\u5728\u6e05\u7406"},
    };
    ASSERT_NE(nullptr, s_logon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TypeLogon(s_logon, c.account, c.password));
        HWND box = s_job->WaitMessageBox(c.box);
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(CloseMessageBox(box));
        EXPECT_TRUE(WaitInputView(s_logon));
        EXPECT_EQ(0, s_job->CountWindows(kMainTitle));
    }
    // dave's own session was left alone.
    EXPECT_TRUE(g_clientContext->online);
    EXPECT_EQ(0, HeadlessClient::EventCount(XMPP_EV_CONNECTION_END));
}

// The typed login opens the main window with the directory from Prosody:
// departments with their users, "其他部门" with dave, "我的好友" with bob, and
// the discussion group dave made.
TEST_F(ClientProsodyE2E, TypedLoginShowsTheDirectoryFriendsAndGroups)
{
    ASSERT_NE(nullptr, s_logon);
    ASSERT_TRUE(WaitInputView(s_logon));
    // Ticked as a click would tick them.
    for (int id : {1014, 1000}) {
        HWND box = GetDlgItem(s_logon, id);
        ASSERT_NE(nullptr, box);
        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_EQ(BST_CHECKED, (int)SendMessageW(box, BM_GETCHECK, 0, 0)) << id;
    }
    ASSERT_TRUE(TypeLogon(s_logon, L"alice@vantri.test", L"alice-pw"));
    s_main = s_job->WaitWindow(kMainTitle);
    ASSERT_NE(nullptr, s_main);
    EXPECT_TRUE(s_job->WaitNoWindow(kLogonTitle));
    ASSERT_TRUE(s_folder->WaitLog("contact tree built: 12 items"));

    std::vector<std::wstring> tree = WithoutCounts(TreeItemTexts(ContactTree()));
    const std::vector<std::wstring> expected = {
        L"\u6211\u7684\u597d\u53cb",   // 我的好友
        L"  \u738b\u535a",             //   王博
        L"\u7814\u53d1\u90e8",         // 研发部
        L"  \u5ba2\u6237\u7aef\u7ec4", //   客户端组
        L"    \u5f20\u4e3d(\u6211)",   //     张丽(我)
        L"  \u670d\u52a1\u5668\u7ec4", //   服务器组
        L"    \u738b\u535a",           //     王博
        L"    \u9648\u9759",           //     陈静
        L"\u5e02\u573a\u90e8",         // 市场部
        L"  \u674e\u5a1c",             //   李娜
        L"\u5176\u4ed6\u90e8\u95e8",   // 其他部门
        L"  \u8d75\u4f1f",             //   赵伟
    };
    EXPECT_EQ(expected, tree);
    // dave is online from the start: "其他部门" counts him.
    EXPECT_TRUE(WaitGroupCount(L"\u5176\u4ed6\u90e8\u95e8", L"[1/1]"));
    EXPECT_TRUE(s_folder->WaitLog("contact dave@vantri.test status 2"));

    // The discussion group arrives with alice's first presence: its entry
    // goes under "讨论组"; its window waits until it is needed.
    // (the server may hold other groups of alice's from other tests.)
    const std::wstring ourGroup = L"  \u9879\u76ee\u7ec4"; // "  项目组"
    std::vector<std::wstring> groups = WithoutCounts(TreeItemTexts(GroupTree()));
    PumpUntil([&] {
        groups = WithoutCounts(TreeItemTexts(GroupTree()));
        return std::count(groups.begin(), groups.end(), ourGroup) != 0;
    }, kWaitMs);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(L"\u8ba8\u8bba\u7ec4", groups[0]); // 讨论组
    EXPECT_EQ(1, std::count(groups.begin(), groups.end(), ourGroup));
    EXPECT_EQ(0, s_folder->CountLog(std::string("open chat ") + kRoomJid));
    SaveWindowShot(s_main, "prosody_main");
}

// bob logs in from his own process and ends: the tree counts him online,
// then offline again.
TEST_F(ClientProsodyE2E, APeerComesOnlineAndGoesAway)
{
    ASSERT_NE(nullptr, s_main);
    const wchar_t kServerGroup[] = L"  \u670d\u52a1\u5668\u7ec4"; // "  服务器组"
    ASSERT_TRUE(WaitGroupCount(kServerGroup, L"[0/2]"));
    int offlineBefore = s_folder->CountLog("contact bob@vantri.test status 1");
    {
        ProsodyPeer bob;
        ASSERT_TRUE(bob.Start(g_server, VANTRI_LOGIN_PEER_EXE, "bob@vantri.test", "bob-pw"));
        EXPECT_TRUE(s_folder->WaitLog("contact bob@vantri.test status 2"));
        EXPECT_TRUE(WaitGroupCount(kServerGroup, L"[1/2]"));
        SaveWindowShot(s_main, "prosody_main_bob_online");
    }
    EXPECT_TRUE(s_folder->WaitLogCount("contact bob@vantri.test status 1", offlineBefore + 1));
    EXPECT_TRUE(WaitGroupCount(kServerGroup, L"[0/2]"));
}

// The status menu's states as Prosody passes them on to the other users
// (dave here): busy with show "dnd", away with show "away", invisible with
// type "invisible", online with neither; the status button follows, and busy
// and away answer dave's message with their fixed reply.
TEST_F(ClientProsodyE2E, StatusMenuStatesReachOthersAsProsodyPassesThemOn)
{
    ASSERT_NE(nullptr, s_main);
    const struct {
        const char* name;
        int command;
        const char* type; // "" for none
        const char* show; // "" for none
        const wchar_t* caption;
        const wchar_t* reply; // NULL: not asked
    } states[] = {
        {"busy", 32782, "", "dnd", L"[\u5fd9\u788c]", L"\u6211\u73b0\u5fd9,\u4e00\u4f1a\u518d\u804a"},
        {"away, not here", 32784, "", "away", L"[\u79bb\u5f00]", L"\u60a8\u597d,\u6211\u73b0\u5728\u6709\u4e8b\u4e0d\u5728"},
        {"invisible", 32780, "invisible", "", L"[\u9690\u8eab]", NULL},
        {"online", 32783, "", "", L"[\u5728\u7ebf]", NULL},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        std::string caption = "status caption " + Gbk(s.caption);
        int captions = s_folder->CountLog(caption);
        size_t since = HeadlessClient::RecordCount();
        // As the status menu sends its choice.
        PostMessageW(s_main, WM_COMMAND, MAKEWPARAM(s.command, 0), 0);
        PostedRecord presence;
        EXPECT_TRUE(WaitAlicePresence(
            since, [&](const PostedRecord& r) { return r.Get("type") == s.type && r.Get("show") == s.show; },
            &presence));
        EXPECT_EQ("127.0.0.1", presence.Get("clientaddr")); // stamped by Prosody, so it went through it
        EXPECT_TRUE(s_folder->WaitLogCount(caption, captions + 1));
        if (s.reply != NULL) {
            EXPECT_EQ(HeadlessClient::Utf8(Gbk(s.reply).c_str()), AutoReplyTo("\xe5\x9c\xa8\xe5\x90\x97")); // "在吗"
        }
    }
}

// A second start logs in by itself: the password was kept only in its
// protected form, and no log or setting holds it in the clear.
TEST_F(ClientProsodyE2E, RememberedPasswordLogsInByItself)
{
    ASSERT_NE(nullptr, s_main);
    std::string config = s_folder->ConfigText();
    EXPECT_EQ("TRUE", ElementValue(config, "SYS_REMEMBER_PASSWORD")) << config;
    EXPECT_EQ("TRUE", ElementValue(config, "SYS_AUTO_LOGIN")) << config;
    EXPECT_EQ(0u, ElementValue(config, "SYS_DEFAULT_PASSWORD").find("DPAPI:")) << config;

    // The first client ends; dave sees alice go before she comes back.
    size_t since = HeadlessClient::RecordCount();
    delete s_job;
    s_job = new ClientJob;
    s_main = NULL;
    ASSERT_TRUE(WaitAlicePresence(since, [](const PostedRecord& r) { return r.Get("type") == "unavailable"; }));
    int built = s_folder->CountLog("contact tree built: 12 items");
    ASSERT_TRUE(s_job->StartClient(*s_folder, ""));
    // Nobody types: the main window comes by itself.
    s_main = s_job->WaitWindow(kMainTitle);
    ASSERT_NE(nullptr, s_main);
    EXPECT_TRUE(s_folder->WaitLogCount("contact tree built: 12 items", built + 1));
    EXPECT_TRUE(WaitAlicePresence(since, [](const PostedRecord& r) { return r.Get("type") != "unavailable"; }));

    std::string logs = s_folder->Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(std::string::npos, logs.find("alice-pw"));
    EXPECT_EQ(std::string::npos, s_folder->ConfigText().find("alice-pw"));
}

}  // namespace
