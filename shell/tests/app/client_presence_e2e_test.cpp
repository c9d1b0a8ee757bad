// The real VantriClient.exe, started once for the suite and logged in as
// alice against the scripted organisation server: the status menu's states as
// the server receives them and as the status button shows them, a message
// from a peer while no chat window exists (kept in the pending list, then
// shown in a chat window that opens minimised), the automatic replies of busy
// and away, going offline and coming back (also straight into invisible),
// the online notice of a contact coming back, a shake's line in the message
// log and a new bulletin in the bulletin pane. The commands reach the main
// window as the menu would send them: WM_COMMAND with the item's id.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/suite_clients.h"
#include "tests/support/wait.h"

namespace {

const wchar_t kOnline[] = L"[\u5728\u7ebf]";    // "[在线]"
const wchar_t kBusy[] = L"[\u5fd9\u788c]";      // "[忙碌]"
const wchar_t kAway[] = L"[\u79bb\u5f00]";      // "[离开]"
const wchar_t kInvisible[] = L"[\u9690\u8eab]"; // "[隐身]"
const wchar_t kOffline[] = L"[\u79bb\u7ebf]";   // "[离线]"

SuiteClients g_presenceClients;

class ClientPresenceE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_alice = g_presenceClients.Add("alice", "ClientPresenceE2E", L"alice@vantri.test", L"alice-pw");
        g_presenceClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_presenceClients.End();
        s_alice = NULL;
    }

    void SetUp() override { ASSERT_TRUE(g_presenceClients.LoggedIn()); }

    // Chooses a status-menu item.
    static void Choose(int command) { PostMessageW(s_alice->main, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // Alice's presences from since whose text matches regex.
    static int CountPresences(const char* regex, int since)
    {
        Json::Value match(Json::objectValue);
        match["dir"] = "in";
        match["user"] = kAlice;
        match["regex"] = regex;
        return (int)s_alice->server.Transcript(match, since).size();
    }

    static bool WaitPresence(const char* regex, int since)
    {
        Json::Value match(Json::objectValue);
        match["dir"] = "in";
        match["user"] = kAlice;
        match["regex"] = regex;
        return !s_alice->server.Wait(match, since, kServerWaitS).isNull();
    }

    // Bob's chat message to alice, as the server delivers it.
    static bool SendFromBob(const std::string& body)
    {
        Json::Value send;
        send["op"] = "send";
        send["user"] = kAlice;
        send["text"] = "<message from=\"bob@vantri.test/VantriClient\" to=\"alice@vantri.test/VantriClient\" "
                       "type=\"chat\" id=\"peer" +
                       std::to_string(++s_messages) + "\"><body>" + body + "</body></message>";
        return s_alice->server.Ok(send);
    }

    // A headline to alice from the server (with a subject when one is given).
    static bool SendHeadline(const char* subtype, const char* msgid, const char* body, const char* subject = NULL)
    {
        Json::Value headline;
        headline["op"] = "headline";
        headline["to"] = kAlice;
        if (subtype != NULL)
            headline["subtype"] = subtype;
        headline["mbtype"] = "inbox";
        headline["msgid"] = msgid;
        headline["body"] = body;
        if (subject != NULL)
            headline["subject"] = subject;
        return s_alice->server.Ok(headline);
    }

    static ClientSession* s_alice;

    // Bob's messages the main window has handled: kept in the pending list
    // or (once the first one opened bob's chat window) shown there.
    static int Handled()
    {
        return s_alice->folder.CountLog("message from bob@vantri.test kept for later") +
               s_alice->folder.CountLog("message from bob@vantri.test shown in its chat window");
    }
    static bool WaitHandled(int count)
    {
        return PumpUntil([&] { return Handled() >= count; }, CLIENT_E2E_WAIT_MS);
    }

    // The status button is an element of the skin: its caption is read
    // from the client's log, which notes every caption it shows.
    static std::string LastCaption()
    {
        std::string logs = s_alice->folder.Logs();
        size_t at = logs.rfind("status caption ");
        if (at == std::string::npos)
            return "";
        at += strlen("status caption ");
        return logs.substr(at, logs.find_first_of("\r\n", at) - at);
    }
    static bool WaitCaption(const wchar_t* caption)
    {
        std::string want = Gbk(caption);
        return PumpUntil([&] { return LastCaption() == want; }, CLIENT_E2E_WAIT_MS);
    }
    static int s_messages;
};

ClientSession* ClientPresenceE2E::s_alice = NULL;
int ClientPresenceE2E::s_messages = 0;

const char kDnd[] = "^<presence><show>dnd</show>(<status>[^<]*</status>)?</presence>$";
const char kAwayShow[] = "^<presence><show>away</show>(<status>[^<]*</status>)?</presence>$";
const char kInvisibleType[] = "^<presence type=\"invisible\">(<status>[^<]*</status>)?</presence>$";
const char kPlain[] = "^<presence>(<status>[^<]*</status>)?</presence>$";
const char kUnavailable[] = "^<presence type=\"unavailable\">(<status>[^<]*</status>)?</presence>$";

// Each state's stanza reaches the server; busy and invisible are not sent
// twice, away is (a new reply is announced); the button follows.
TEST_F(ClientPresenceE2E, StatusMenuStatesReachTheServer)
{
    ASSERT_TRUE(WaitCaption(kOnline));
    int since = s_alice->server.Mark();
    Choose(CMD_BUSY);
    ASSERT_TRUE(WaitPresence(kDnd, since));
    EXPECT_TRUE(WaitCaption(kBusy));
    Choose(CMD_BUSY);
    Choose(CMD_AWAY_NOT_HERE);
    ASSERT_TRUE(WaitPresence(kAwayShow, since));
    EXPECT_TRUE(WaitCaption(kAway));
    int afterFirstAway = s_alice->server.Mark();
    Choose(CMD_AWAY_WORKING);
    ASSERT_TRUE(WaitPresence(kAwayShow, afterFirstAway));
    Choose(CMD_INVISIBLE);
    ASSERT_TRUE(WaitPresence(kInvisibleType, since));
    EXPECT_TRUE(WaitCaption(kInvisible));
    int afterInvisible = s_alice->server.Mark();
    Choose(CMD_INVISIBLE);
    Choose(CMD_ONLINE);
    ASSERT_TRUE(WaitPresence(kPlain, afterInvisible));
    EXPECT_TRUE(WaitCaption(kOnline));
    // In order, once each, and away twice; the commands are handled one
    // after the other, so the last presence came after the repeated ones.
    EXPECT_EQ(1, CountPresences(kDnd, since));
    EXPECT_EQ(2, CountPresences(kAwayShow, since));
    EXPECT_EQ(1, CountPresences(kInvisibleType, since));
    EXPECT_EQ(1, CountPresences(kPlain, since));
    // Online again while online sends nothing.
    int before = s_alice->server.Mark();
    Choose(CMD_ONLINE);
    Choose(CMD_BUSY);
    ASSERT_TRUE(WaitPresence(kDnd, before));
    EXPECT_EQ(0, CountPresences(kPlain, before));
    Choose(CMD_ONLINE);
    EXPECT_TRUE(WaitCaption(kOnline));
}

// No chat window exists: the message is stored and kept for later, and the
// tray icon alternates while it waits.
TEST_F(ClientPresenceE2E, AMessageWithoutChatWindowOpensOneMinimised)
{
    int kept = s_alice->folder.CountLog("message from bob@vantri.test kept for later");
    ASSERT_TRUE(SendFromBob("hello alice"));
    // It waits in bob's pending list first, then a chat window is opened
    // hidden for it, takes it and presents itself minimised.
    ASSERT_TRUE(s_alice->folder.WaitLog("message from bob@vantri.test kept for later (" + std::to_string(kept + 1)));
    EXPECT_TRUE(s_alice->folder.WaitLog("open chat bob@vantri.test ("));
    HWND chat = WaitTopWindowEndingWith(L"(bob@vantri.test)");
    ASSERT_NE(nullptr, chat);
    EXPECT_TRUE(IsIconic(chat));
    EXPECT_TRUE(WaitChildTextContains(chat, kChatView, L"hello alice"));
}

// Busy answers every chat message; away with a reply answers with it; away
// without a reply and online do not answer.
TEST_F(ClientPresenceE2E, BusyAndAwayAnswerWithTheirReply)
{
    const struct {
        const char* name;
        int command;
        const wchar_t* caption;
        const char* reply; // NULL: no answer
    } cases[] = {
        {"busy", CMD_BUSY, kBusy, "我现忙,一会再聊"},
        {"away, not here", CMD_AWAY_NOT_HERE, kAway, "您好,我现在有事不在"},
        {"away, no reply", CMD_AWAY_NO_REPLY, kAway, NULL},
        {"online", CMD_ONLINE, kOnline, NULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int changed = s_alice->server.Mark();
        Choose(c.command);
        ASSERT_TRUE(WaitCaption(c.caption));
        // The state is on the server before the message comes.
        ASSERT_TRUE(WaitPresence("^<presence", changed));
        int since = s_alice->server.Mark();
        int handled = Handled();
        ASSERT_TRUE(SendFromBob(c.name));
        ASSERT_TRUE(WaitHandled(handled + 1));
        Json::Value replies = OrgServerLink::Match("in", "<message", kAlice);
        if (c.reply != NULL) {
            Json::Value reply = s_alice->server.Wait(OrgServerLink::Match("in", c.reply, kAlice), since, kServerWaitS);
            ASSERT_FALSE(reply.isNull());
            EXPECT_NE(std::string::npos, reply["text"].asString().find("to=\"bob@vantri.test/VantriClient\""))
                << reply["text"].asString();
        } else {
            // A negative check: a reply would be queued before the message
            // is kept (logged above) and cross the line within this window.
            EXPECT_TRUE(s_alice->server.Wait(replies, since, 2).isNull());
        }
        EXPECT_EQ(c.reply != NULL ? 1 : 0, (int)s_alice->server.Transcript(replies, since).size());
    }
}

// Received chat messages go into the message log with their body type; mail
// headlines share one notifier and are stored with the other headlines.
TEST_F(ClientPresenceE2E, MessagesAndHeadlinesAreStored)
{
    int handled = Handled();
    ASSERT_TRUE(SendFromBob("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 rtf hello\\par}"));
    ASSERT_TRUE(SendFromBob("plain hello"));
    ASSERT_TRUE(WaitHandled(handled + 2));
    std::string db = s_alice->folder.Path() + "users\\alice@vantri.test\\data\\messagelog.db";
    std::vector<std::string> rows = QueryRows(
        db, "select tbodytype, txml, substr(tbody, 1, 22), instr(tbody, '\\green128'), instr(tbody, 'i250') > 0 "
            "from messagelog where tfrom = 'bob@vantri.test' and "
            "(txml like '%rtf hello%' or txml like '%plain hello%') order by rowid");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(0u, rows[0].find("1|")) << rows[0];
    EXPECT_NE(std::string::npos, rows[0].find("rtf hello")) << rows[0];
    // RTF as it came, indented; plain text in the green wrapper, indented.
    EXPECT_EQ("|0|1", rows[0].substr(rows[0].size() - 4)) << rows[0];
    EXPECT_EQ(0u, rows[1].find("0|plain hello|{\\rtf1\\ansi\\ansicpg936|")) << rows[1];
    EXPECT_EQ(std::string::npos, rows[1].find("|0|")) << rows[1];
    EXPECT_EQ("|1", rows[1].substr(rows[1].size() - 2)) << rows[1];

    ASSERT_EQ(0u, NotifierWindows().size());
    ASSERT_TRUE(SendHeadline("mail", "m1", "mail one"));
    ASSERT_TRUE(SendHeadline("mail", "m2", "mail two"));
    ASSERT_TRUE(SendHeadline(NULL, "n1", "notice one"));
    ASSERT_TRUE(s_alice->folder.WaitLog("headline  from"));
    // Two mails in one notifier, the plain notice in its own.
    PumpUntil([] { return NotifierWindows().size() >= 2; }, CLIENT_E2E_WAIT_MS);
    EXPECT_EQ(2u, NotifierWindows().size());
    EXPECT_EQ(2, s_alice->folder.CountLog("headline mail from"));
    std::vector<std::string> stored;
    PumpUntil([&] {
        stored = QueryRows(db, "select tsubtype, tmsgid, tcontent from headline order by rowid");
        return stored.size() >= 3;
    }, CLIENT_E2E_WAIT_MS);
    ASSERT_EQ(3u, stored.size());
    EXPECT_EQ("mail|m1|mail one", stored[0]);
    EXPECT_EQ("mail|m2|mail two", stored[1]);
    EXPECT_EQ("headline|n1|notice one", stored[2]);
}

// A department's users reach the tree view when it is first opened: before
// that its row counts them and follows their presence (carol in 市场部);
// a click fills it once, and presence keeps changing it afterwards. The
// search finds a user whose department was never opened (dave in 其他部门)
// and opens the chat.
TEST_F(ClientPresenceE2E, DepartmentsFillTheirUsersOnTheFirstOpening)
{
    HWND tree = MainContactTree(s_alice->main);
    ASSERT_NE(nullptr, tree);
    RemoteTreeReader reader(tree);
    ASSERT_TRUE(reader.Ready());
    auto rawChild = [&](HTREEITEM item) {
        return (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
    };
    auto rootStartingWith = [&](const std::wstring& text) -> HTREEITEM {
        for (HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); item != NULL;
             item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item))
            if (reader.Text(item).compare(0, text.size(), text) == 0)
                return item;
        return NULL;
    };
    HTREEITEM market = rootStartingWith(L"\u5e02\u573a\u90e8"); // 市场部
    HTREEITEM other = rootStartingWith(L"\u5176\u4ed6\u90e8\u95e8"); // 其他部门
    ASSERT_NE(nullptr, market);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(L"\u5e02\u573a\u90e8[0/1]", reader.Text(market));
    EXPECT_EQ(nullptr, rawChild(market)) << "no user item before the first opening";
    EXPECT_EQ(nullptr, rawChild(other));

    auto carolPresence = [&](const char* type) {
        Json::Value send;
        send["op"] = "send";
        send["user"] = kAlice;
        send["text"] = std::string("<presence from=\"carol@vantri.test/VantriClient\" to=\"alice@vantri.test/"
                                   "VantriClient\"") +
                       (type != NULL ? std::string(" type=\"") + type + "\"" : std::string()) +
                       "><priority>8</priority></presence>";
        return s_alice->server.Ok(send);
    };
    // Presence before the opening: the row counts her.
    ASSERT_TRUE(carolPresence(NULL));
    EXPECT_TRUE(PumpUntil([&] { return reader.Text(market) == L"\u5e02\u573a\u90e8[1/1]"; })) << reader.Text(market);
    EXPECT_EQ(nullptr, rawChild(market));

    // The first click opens and fills it; closing and opening again adds nothing.
    ASSERT_TRUE(ClickContact(tree, market));
    ASSERT_TRUE(PumpUntil([&] { return Expanded(tree, market); }));
    HTREEITEM carol = rawChild(market);
    ASSERT_NE(nullptr, carol);
    EXPECT_EQ(L"\u674e\u5a1c", reader.Text(carol)); // 李娜
    EXPECT_EQ(nullptr, TreeNext(tree, TVGN_NEXT, carol));
    for (bool open : {false, true}) {
        ASSERT_TRUE(ClickContact(tree, market));
        ASSERT_TRUE(PumpUntil([&] { return Expanded(tree, market) == open; }));
    }
    EXPECT_EQ(carol, rawChild(market));
    EXPECT_EQ(nullptr, TreeNext(tree, TVGN_NEXT, carol));

    // Presence after the opening.
    ASSERT_TRUE(carolPresence("unavailable"));
    EXPECT_TRUE(PumpUntil([&] { return reader.Text(market) == L"\u5e02\u573a\u90e8[0/1]"; })) << reader.Text(market);
    EXPECT_TRUE(s_alice->folder.WaitLog("contact carol@vantri.test status 1"));

    // The search reaches dave, whose department was never opened.
    HWND edit = NULL;
    ASSERT_TRUE(PumpUntil([&] { return (edit = GetDlgItem(s_alice->main, 51)) != NULL; }));
    SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"\u8d75"); // 赵
    Click(s_alice->main, 29011);
    HWND popup = s_alice->job.WaitWindowWithChild(IDC_SEARCH_LIST);
    ASSERT_NE(nullptr, popup);
    HWND list = GetDlgItem(popup, IDC_SEARCH_LIST);
    ASSERT_TRUE(PumpUntil([&] { return ListRows(list) == 1; })) << ListRows(list);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(popup) != FALSE; }));
    MouseClick(list, 40, 10);
    EXPECT_TRUE(s_alice->folder.WaitLog("open chat dave@vantri.test ("));
    EXPECT_EQ(nullptr, rawChild(other)) << "the search does not need the tree's items";
}

// Offline sends "unavailable" and closes the line; online comes back through
// the reconnection and sends the plain presence; invisible chosen while
// offline comes back invisible.
TEST_F(ClientPresenceE2E, OfflineAndBackAgain)
{
    const struct {
        const char* name;
        int command;
        const char* presence;
        const wchar_t* caption;
    } comebacks[] = {
        {"online", CMD_ONLINE, kPlain, kOnline},
        {"invisible", CMD_INVISIBLE, kInvisibleType, kInvisible},
    };
    for (const auto& c : comebacks) {
        SCOPED_TRACE(c.name);
        int since = s_alice->server.Mark();
        Choose(CMD_OFFLINE);
        ASSERT_TRUE(WaitPresence(kUnavailable, since));
        EXPECT_TRUE(WaitCaption(kOffline));
        // The line ends: the server sees the stream's end.
        EXPECT_FALSE(
            s_alice->server.Wait(OrgServerLink::Match("in", "</stream:stream>", kAlice), since, kServerWaitS).isNull());
        int back = s_alice->server.Mark();
        Choose(c.command);
        EXPECT_TRUE(WaitCaption(c.caption));
        ASSERT_TRUE(WaitPresence(c.presence, back));
        EXPECT_TRUE(WaitCaption(c.caption));
    }
    Choose(CMD_ONLINE);
    EXPECT_TRUE(WaitCaption(kOnline));
}

// dave's presence as the server passes it on: none (available), "unavailable",
// and a status text.
bool DavePresence(OrgServerLink* server, const char* type, const char* status)
{
    Json::Value send;
    send["op"] = "send";
    send["user"] = kAlice;
    send["text"] = std::string("<presence from=\"dave@vantri.test/VantriClient\" to=\"alice@vantri.test/"
                               "VantriClient\"") +
                   (type != NULL ? std::string(" type=\"") + type + "\"" : std::string()) + "><priority>8</priority>" +
                   (status != NULL ? std::string("<status>") + status + "</status>" : std::string()) + "</presence>";
    return server->Ok(send);
}

// The online notice: not for the first presence after the login, not for
// a contact already online that changes its status text, and for one that
// comes back from offline, reading "dave@vantri.test 上线了" (GBK, as the
// notifier draws it).
TEST_F(ClientPresenceE2E, TheOnlineNoticeComesOnlyForAContactComingBackOnline)
{
    // Notices of earlier cases (mail, hints) may still be up.
    const std::set<HWND> before = NotifierWindows();
    const std::string handled = "contact dave@vantri.test status 2";
    int seen = s_alice->folder.CountLog(handled);
    ASSERT_TRUE(DavePresence(&s_alice->server, NULL, NULL));
    ASSERT_TRUE(s_alice->folder.WaitLogCount(handled, seen + 1));
    // The presence is handled to its end: a notice would be up by now.
    EXPECT_EQ(nullptr, NewNotifierWindow(before)) << "first presence after the login";

    ASSERT_TRUE(DavePresence(&s_alice->server, NULL, "in a meeting"));
    ASSERT_TRUE(s_alice->folder.WaitLogCount(handled, seen + 2));
    EXPECT_EQ(nullptr, NewNotifierWindow(before)) << "only the status text changed";
    EXPECT_EQ(0, s_alice->folder.CountLog("online notice:"));

    ASSERT_TRUE(DavePresence(&s_alice->server, "unavailable", NULL));
    ASSERT_TRUE(s_alice->folder.WaitLog("contact dave@vantri.test status 1"));
    ASSERT_TRUE(DavePresence(&s_alice->server, NULL, NULL));
    EXPECT_TRUE(s_alice->folder.WaitLog("online notice: " + Gbk(L"dave@vantri.test \u4e0a\u7ebf\u4e86")));
    HWND notice = NULL;
    ASSERT_TRUE(PumpUntil([&] { return (notice = NewNotifierWindow(before)) != NULL; }));
    EXPECT_EQ(1, s_alice->folder.CountLog("online notice:"));
    // Slid fully in (a picture of it), then out by itself.
    EXPECT_TRUE(WaitNotifierInThenOut(notice, "online_notice"));
}

// A shake's notice goes into the message log in GBK, as the chat window
// shows it ("给您发送一个窗口振动").
TEST_F(ClientPresenceE2E, AShakeIsLoggedInGbk)
{
    Json::Value send;
    send["op"] = "send";
    send["user"] = kAlice;
    send["text"] = "<message from=\"bob@vantri.test/VantriClient\" to=\"alice@vantri.test/VantriClient\" "
                   "id=\"shake1\"><vtraction type=\"shake\"/></message>";
    ASSERT_TRUE(s_alice->server.Ok(send));
    std::string db = s_alice->folder.Path() + "users\\alice@vantri.test\\data\\messagelog.db";
    std::string gbk = Gbk(L"\u7ed9\u60a8\u53d1\u9001\u4e00\u4e2a\u7a97\u53e3\u632f\u52a8");
    std::string escaped;
    for (unsigned char b : gbk) {
        char part[8];
        snprintf(part, sizeof part, "\\'%02x", b);
        escaped += part;
    }
    std::vector<std::string> rows;
    EXPECT_TRUE(PumpUntil([&] {
        rows = QueryRows(db, "select tbody from messagelog where tfrom = 'bob@vantri.test' and "
                             "tbody like '%\\red128\\green128\\blue128%'");
        return !rows.empty();
    }));
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, rows[0].find(escaped)) << rows[0];
}

// A bulletin that arrives is the pane's current one at once: "阅读公告"
// opens it (without it, the pane knew no bulletin until a restart).
TEST_F(ClientPresenceE2E, ANewBulletinShowsAtOnce)
{
    ASSERT_TRUE(SendHeadline("bulletin", "b1", "<p>The server moves.</p>", "Server move on Friday"));
    ASSERT_TRUE(s_alice->folder.WaitLog("headline bulletin from"));
    ASSERT_TRUE(s_alice->folder.WaitLog(" stored"));
    // "阅读公告", then the viewer "公告".
    Click(s_alice->main, 5027);
    HWND view = s_alice->job.WaitWindow(L"\u516c\u544a", 20000);
    ASSERT_NE(nullptr, view) << "no viewer; a box saying there is no bulletin: "
                             << (s_alice->job.WaitMessageBox(L"\u6ca1\u6709\u6700\u65b0\u516c\u544a", 1000) != NULL);
    EXPECT_TRUE(WaitChildTextContains(view, 10018, L"Server move on Friday"));
    PostMessageW(view, 32908, 1, 1);
    EXPECT_TRUE(s_alice->job.WaitNoWindow(L"\u516c\u544a"));
}

}  // namespace
