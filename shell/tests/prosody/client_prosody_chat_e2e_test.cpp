// Two real VantriClient.exe under Wine and Xvfb against Prosody, alice's and
// bob's, each in its own program folder, started and logged in once for the
// suite and driven from this process as a person would: a chat each way with
// Chinese text and a smiley code, the receipt mark on the sender's echo; a
// face picked with the face button and a screen capture, which bob's view
// shows (the capture pixel for pixel) and his message log keeps; a
// discussion group made in alice's client (from her chat with bob) that
// comes up under "讨论组" in bob's, and a group message that reaches him; a
// department's group made from alice's contact menu; profile cards with and
// without a vCard on the server; a file offered from the contact menu; a
// friend deleted and added again in bob's client, which changes the friends
// Prosody keeps for him (read in its data folder); bob going busy and
// offline and coming back, and the online notice alice's client shows.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/prosody/prosody_link.h"
#include "res/resource.h"
#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/prosody/prosody_clients.h"

namespace {

const wchar_t kAliceName[] = L"\u5f20\u4e3d"; // 张丽
const wchar_t kBobName[] = L"\u738b\u535a";   // 王博
const wchar_t kCarolName[] = L"\u674e\u5a1c"; // 李娜
const wchar_t kDaveName[] = L"\u8d75\u4f1f";  // 赵伟
ProsodyClients g_chatClients;

// alice's chat window with bob, opened with a double click on him under her
// friends (我的好友 / 王博); NULL when it does not come.
HWND OpenChatWithBob(ClientSession* alice)
{
    HWND tree = MainContactTree(alice->main);
    HTREEITEM friendBob = TreeNext(tree, TVGN_CHILD, TreeNext(tree, TVGN_ROOT));
    if (!ClickContact(tree, friendBob, true))
        return NULL;
    return WaitTopWindowEndingWith(L"(bob@vantri.test)");
}

// Prosody's record of bob's friends ("" while it keeps none of its own and
// the directory's list stands).
std::string BobsStoredFriends()
{
    return FileBytes(g_chatClients.server().StoreFile("vantri_friends", "bob@vantri.test"));
}

class ClientProsodyChatE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_chatClients.ReadServer())
            return;
        // bob starts from the directory's friends (alice and carol), whatever
        // an earlier run left.
        DeleteFileA(g_chatClients.server().StoreFile("vantri_friends", "bob@vantri.test").c_str());
        // Both programs start at once; then each logs in, one after the
        // other: at its login a client opens a window for every group
        // Prosody kept from earlier runs.
        s_alice = g_chatClients.Add("alice", "ProsodyChat_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_chatClients.Add("bob", "ProsodyChat_bob", L"bob@vantri.test", L"bob-pw");
        g_chatClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_chatClients.End();
        s_bob = s_alice = NULL;
    }

    void SetUp() override
    {
        if (!g_chatClients.Running())
            GTEST_SKIP() << g_chatClients.NotRunning();
        ASSERT_TRUE(g_chatClients.LoggedIn());
    }

    static ClientSession* s_alice;
    static ClientSession* s_bob;
};

ClientSession* ClientProsodyChatE2E::s_alice = NULL;
ClientSession* ClientProsodyChatE2E::s_bob = NULL;
// alice opens the chat with bob from her friends and writes; bob's client
// opens his chat window by itself and shows the text with the smiley; bob
// answers there. Each sender's echo gets the receipt mark at its header.
TEST_F(ClientProsodyChatE2E, MessagesGoBothWaysWithSmileysAndReceiptMarks)
{
    HWND aliceChat = OpenChatWithBob(s_alice);
    ASSERT_NE(nullptr, aliceChat);
    HWND aliceInput = ChatRichEdit(aliceChat, kChatInput);
    ASSERT_NE(nullptr, aliceInput);

    // ";wx" turns into a smiley as it is typed; the views show a smiley as
    // a space between the typed ones.
    TypeText(aliceInput, L"\u4f60\u597d\uff0c\u738b\u535a ;wx \u665a\u4e0a\u89c1", true); // 你好，王博 ;wx 晚上见
    const std::wstring aliceStart = L"\u4f60\u597d\uff0c\u738b\u535a ";                         // 你好，王博
    const std::wstring aliceShown = aliceStart + L"  \u665a\u4e0a\u89c1";                         // 你好，王博 ☺ 晚上见
    HWND bobChat = WaitTopWindowEndingWith(L"(alice@vantri.test)");
    ASSERT_NE(nullptr, bobChat) << "bob's client opens the chat window for alice's message";
    // bob's client got the code (in its log of what came in) and shows the text.
    EXPECT_TRUE(s_bob->folder.WaitLog(" ;wx "));
    EXPECT_TRUE(WaitView(bobChat, aliceShown)) << Escaped(ViewText(bobChat));
    EXPECT_EQ(std::wstring::npos, ViewText(bobChat).find(L";wx")) << "the code is no text in the view";
    // alice's echo with her smiley; bob's receipt puts the mark at the end
    // of her header.
    EXPECT_TRUE(WaitView(aliceChat, aliceShown)) << Escaped(ViewText(aliceChat));
    EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(HeaderBefore(ViewText(aliceChat), kAliceName, aliceShown)); }))
        << Escaped(ViewText(aliceChat));
    // A header without a receipt has nothing at its end: bob's of alice.
    std::wstring incoming = HeaderBefore(ViewText(bobChat), kAliceName, aliceStart);
    ASSERT_FALSE(incoming.empty());
    EXPECT_FALSE(EndsWithMark(incoming)) << Escaped(incoming);

    // bob answers in his window.
    HWND bobInput = ChatRichEdit(bobChat, kChatInput);
    ASSERT_NE(nullptr, bobInput);
    TypeText(bobInput, L"\u6536\u5230 ;ka \u597d\u7684", true); // 收到 ;ka 好的
    const std::wstring bobStart = L"\u6536\u5230 ";                // 收到
    const std::wstring bobShown = bobStart + L"  \u597d\u7684";    // 收到 ☺ 好的
    EXPECT_TRUE(s_alice->folder.WaitLog(" ;ka "));
    EXPECT_TRUE(WaitView(aliceChat, bobShown)) << Escaped(ViewText(aliceChat));
    EXPECT_EQ(std::wstring::npos, ViewText(aliceChat).find(L";ka"));
    EXPECT_TRUE(WaitView(bobChat, bobShown)) << Escaped(ViewText(bobChat));
    EXPECT_TRUE(PumpUntil([&] { return EndsWithMark(HeaderBefore(ViewText(bobChat), kBobName, bobShown)); }))
        << Escaped(ViewText(bobChat));
    incoming = HeaderBefore(ViewText(aliceChat), kBobName, bobStart);
    ASSERT_FALSE(incoming.empty());
    EXPECT_FALSE(EndsWithMark(incoming)) << Escaped(incoming);
    SaveWindowShot(aliceChat, "prosody_chat_alice");
    // bob's chat came up minimised for alice's message: he opens it.
    ShowWindow(bobChat, SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(bobChat); }));
    SaveWindowShot(bobChat, "prosody_chat_bob");
}

// The message log of a client, logged in as jid.
std::string MessageDbOf(const ClientSession* client, const char* jid)
{
    return client->folder.Path() + "users\\" + jid + "\\data\\messagelog.db";
}

// The newest row of a message log: its text and its RTF, joined by "|".
std::string NewestRow(const std::string& db)
{
    std::vector<std::string> rows = QueryRows(db, "select txml, tbody from messagelog order by rowid desc limit 1");
    return rows.empty() ? std::string() : rows[0];
}

// alice picks a face with her face button and sends it alone, then takes a
// screen capture with the capture button and sends it with a word: bob's
// view shows the smiley and the picture (pixel for pixel), and his message
// log keeps the face's code and the picture.
TEST_F(ClientProsodyChatE2E, APickedFaceAndAScreenCaptureReachThePeer)
{
    HWND aliceChat = OpenChatWithBob(s_alice);
    ASSERT_NE(nullptr, aliceChat);
    HWND input = ChatRichEdit(aliceChat, kChatInput);
    ASSERT_NE(nullptr, input);
    const std::string bobLog = MessageDbOf(s_bob, "bob@vantri.test");

    // Face 9 (得意), whose code is ";dy".
    ASSERT_TRUE(PickFace(s_alice->job, aliceChat, 9));
    PressEnter(input);
    EXPECT_TRUE(PumpUntil([&] { return NewestRow(bobLog).compare(0, 4, ";dy|") == 0; })) << NewestRow(bobLog);
    HWND bobChat = WaitTopWindowEndingWith(L"(alice@vantri.test)");
    ASSERT_NE(nullptr, bobChat);
    EXPECT_EQ(std::wstring::npos, ViewText(bobChat).find(L"dy")) << Escaped(ViewText(bobChat));

    // A capture of part of alice's main window, then a word after it.
    RECT main;
    ASSERT_TRUE(GetWindowRect(s_alice->main, &main));
    RECT area = {main.left + 20, main.top + 20, main.left + 140, main.top + 100};
    ASSERT_TRUE(CaptureIntoInput(s_alice->job, aliceChat, area));
    ClientPicture capture;
    ASSERT_TRUE(ReadCaptureFile(s_alice->folder, &capture));
    const std::wstring word = L"\u622a\u56fe"; // 截图
    TypeText(input, word, true);
    EXPECT_TRUE(WaitView(bobChat, word)) << Escaped(ViewText(bobChat));
    const std::string group = PictureGroupOf(capture);
    EXPECT_TRUE(PumpUntil([&] { return NewestRow(bobLog).find(group) != std::string::npos; }))
        << NewestRow(bobLog).substr(0, 300);
    // On bob's screen: his window alone at its place (alice's stands there too).
    ShowWindow(aliceChat, SW_HIDE);
    ShowWindow(bobChat, SW_SHOWNORMAL);
    HWND bobView = ChatRichEdit(bobChat, kChatView);
    SendMessageW(bobView, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(PumpUntil([&] { return ScreenShowsPicture(bobView, capture); }))
        << capture.width << " x " << capture.height;
    SaveWindowShot(bobChat, "prosody_chat_bob_face_capture");
    ShowWindow(aliceChat, SW_SHOWNA);
}

// alice makes a discussion group with bob and carol from her chat with bob:
// it comes up under "讨论组" in bob's tree, and her message in it reaches him.
TEST_F(ClientProsodyChatE2E, ADiscussionGroupReachesTheMemberAndItsMessagesToo)
{
    // A new name each run: Prosody keeps the groups of earlier runs.
    const std::wstring name = L"\u8ba8\u8bba" + std::to_wstring(GetTickCount() % 100000); // 讨论<n>
    std::string why;
    ASSERT_TRUE(
        CreateDiscussionGroup(s_alice->job, s_alice->main, kBobName, L"bob@vantri.test", kCarolName, name, &why))
        << why;

    // Both trees list it under 讨论组.
    for (ClientSession* client : {s_bob, s_alice}) {
        HWND groups = MainGroupTree(client->main);
        EXPECT_TRUE(PumpUntil([&] {
            std::vector<std::wstring> texts = WithoutCounts(TreeItemTexts(groups));
            return std::count(texts.begin(), texts.end(), L"  " + name) == 1;
        })) << (client == s_bob ? "bob" : "alice");
    }
    std::vector<std::wstring> bobGroups = WithoutCounts(TreeItemTexts(MainGroupTree(s_bob->main)));
    ASSERT_FALSE(bobGroups.empty());
    EXPECT_EQ(L"\u8ba8\u8bba\u7ec4", bobGroups[0]); // 讨论组
    SaveWindowShot(s_bob->main, "prosody_chat_bob_main");

    // alice opens the group from her tree and writes to it.
    HWND aliceGroups = MainGroupTree(s_alice->main);
    HTREEITEM entry = FindTreeItem(aliceGroups, name.c_str());
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(OpenGroupEntry(aliceGroups, entry));
    const std::wstring title = L"\u8ba8\u8bba\u7ec4(" + name + L")"; // 讨论组(<name>)
    HWND aliceRoom = s_alice->job.WaitWindow(title.c_str());
    ASSERT_NE(nullptr, aliceRoom);
    HWND input = ChatRichEdit(aliceRoom, kChatInput);
    ASSERT_NE(nullptr, input);
    const std::wstring text = L"\u5927\u5bb6\u597d " + name; // 大家好 <name>
    TypeText(input, text, true);
    // bob's window of the group (made when her message came) shows it.
    HWND bobRoom = s_bob->job.WaitWindowEvenHidden(title.c_str());
    ASSERT_NE(nullptr, bobRoom);
    EXPECT_TRUE(PumpUntil([&] { return ViewText(bobRoom).find(text) != std::wstring::npos; }))
        << Escaped(ViewText(bobRoom));
}

// "添加讨论组" on 服务器组 in alice's tree: its two people, bob and erin,
// and alice make a group named by the department's path, which comes up
// under "讨论组" in bob's tree and in hers.
TEST_F(ClientProsodyChatE2E, ADepartmentsPeopleMakeItsDiscussionGroup)
{
    const std::wstring entry = L"  /\u7814\u53d1\u90e8/\u670d\u52a1\u5668\u7ec4"; // "  /研发部/服务器组"
    auto entries = [&](ClientSession* client) {
        std::vector<std::wstring> texts = WithoutCounts(TreeItemTexts(MainGroupTree(client->main)));
        return std::count(texts.begin(), texts.end(), entry);
    };
    // Prosody keeps the groups of earlier runs: one more than before.
    long bobBefore = entries(s_bob), aliceBefore = entries(s_alice);
    int made = s_alice->folder.CountLog("discussion group ");
    int ofThree = s_alice->folder.CountLog(" made with 3 members");
    HWND tree = MainContactTree(s_alice->main);
    HTREEITEM research = Nth(tree, TreeNext(tree, TVGN_ROOT), 1); // 研发部, after 我的好友
    ASSERT_NE(nullptr, research);
    HTREEITEM serverGroup = Nth(tree, TreeNext(tree, TVGN_CHILD, research), 1);
    ASSERT_NE(nullptr, serverGroup);
    ASSERT_TRUE(ClickContact(tree, serverGroup));
    Command(s_alice->main, ID_NEW_DISCUSSION_GROUP);
    EXPECT_TRUE(s_alice->folder.WaitLogCount("discussion group ", made + 1));
    EXPECT_EQ(ofThree + 1, s_alice->folder.CountLog(" made with 3 members")) << "alice, bob and erin";
    EXPECT_TRUE(PumpUntil([&] { return entries(s_bob) == bobBefore + 1; })) << "bob's tree";
    EXPECT_TRUE(PumpUntil([&] { return entries(s_alice) == aliceBefore + 1; })) << "alice's tree";
    if (getenv("VANTRI_SHOT_DIR") != NULL) {
        // The picture shows bob's "讨论组" tab (the strip's second item).
        const UINT selectTab = WM_USER + 100;
        PostMessageW(s_bob->main, selectTab, 0, 1);
        PumpUntil([&] { return IsWindowVisible(MainGroupTree(s_bob->main)) != FALSE; });
        SaveWindowShot(s_bob->main, "prosody_department_group_bob");
        PostMessageW(s_bob->main, selectTab, 0, 0);
        PumpUntil([&] { return IsWindowVisible(MainContactTree(s_bob->main)) != FALSE; });
    }
}

// alice's profile cards: dave's (Prosody holds no vCard of his: it answers
// with an error) shows what the directory told her client; bob's shows his
// vCard of the directory with telephone, mobile and photo.
TEST_F(ClientProsodyChatE2E, ProfileCardsShowTheDirectoryAndTheVCards)
{
    HWND tree = MainContactTree(s_alice->main);
    HTREEITEM dave = FindTreeItem(tree, kDaveName);
    ASSERT_NE(nullptr, dave);
    ASSERT_TRUE(ClickContact(tree, dave));
    Command(s_alice->main, ID_CONTACT_PROFILE);
    const std::wstring daveTitle = std::wstring(kDaveName) + L"\u7684\u8d44\u6599"; // "赵伟的资料"
    HWND card = s_alice->job.WaitWindow(daveTitle.c_str());
    ASSERT_NE(nullptr, card);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(FindDescendant(card, IDC_FACESHEET_NAME, L"Edit")) == kDaveName; }));
    EXPECT_EQ(L"dave@vantri.test", TextOf(FindDescendant(card, IDC_FACESHEET_MAIL, L"Edit")));
    EXPECT_EQ(L"", TextOf(FindDescendant(card, IDC_FACESHEET_TELEPHONE, L"Edit")));
    Click(card, kCloseElement);
    EXPECT_TRUE(s_alice->job.WaitNoWindow(daveTitle.c_str()));

    // bob's card asks for his vCard and stores his photo from the answer
    // (avatar.xml names it once it is written), then shows it; the card may
    // find it stored already when bob was online at the login's own round of
    // vCards.
    std::string folder = s_alice->folder.Path() + "users\\alice@vantri.test\\roster\\bob@vantri.test\\";
    std::string photo = folder + "avatar.png";
    HTREEITEM bob = FindTreeItem(tree, kBobName); // under 我的好友
    ASSERT_NE(nullptr, bob);
    ASSERT_TRUE(ClickContact(tree, bob));
    Command(s_alice->main, ID_FRIEND_PROFILE);
    const std::wstring bobTitle = std::wstring(kBobName) + L"\u7684\u8d44\u6599"; // "王博的资料"
    card = s_alice->job.WaitWindow(bobTitle.c_str());
    ASSERT_NE(nullptr, card);
    EXPECT_TRUE(
        PumpUntil([&] { return TextOf(FindDescendant(card, IDC_FACESHEET_TELEPHONE, L"Edit")) == L"010-6201-1002"; }));
    EXPECT_EQ(L"13800000002", TextOf(FindDescendant(card, IDC_FACESHEET_MOBILE, L"Edit")));
    EXPECT_EQ(kBobName, TextOf(FindDescendant(card, IDC_FACESHEET_NAME, L"Edit")));
    EXPECT_EQ(L"/\u7814\u53d1\u90e8/\u670d\u52a1\u5668\u7ec4",
              TextOf(FindDescendant(card, IDC_FACESHEET_DEPARTMENT, L"Edit"))); // "/研发部/服务器组"
    EXPECT_TRUE(PumpUntil([&] { return FileBytes(folder + "avatar.xml").find("avatar.png") != std::string::npos; }));
    EXPECT_EQ(0, FileBytes(photo).compare(0, 8, "\x89PNG\r\n\x1a\n", 8)) << "the directory's PNG";
    EXPECT_TRUE(PumpUntil([&] {
        return s_alice->folder.CountLog("profile card bob@vantri.test picture " + photo) +
                   s_alice->folder.CountLog("profile card bob@vantri.test shows " + photo) >
               0;
    })) << "the card shows the photo";
    SaveWindowShot(card, "prosody_card_bob");
    Click(card, kCloseElement);
    EXPECT_TRUE(s_alice->job.WaitNoWindow(bobTitle.c_str()));
}

// "发文件" of alice's contact menu on bob: her chat window's open dialog, and
// the offer reaches bob's client, whose chat window shows its panel; bob
// refuses it.
TEST_F(ClientProsodyChatE2E, TheContactMenusSendFileReachesThePeer)
{
    std::string source = s_alice->folder.Path() + "menu_file.txt";
    FILE* out = fopen(source.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    fputs("from the contact menu", out);
    fclose(out);
    HWND tree = MainContactTree(s_alice->main);
    HTREEITEM bob = FindTreeItem(tree, kBobName);
    ASSERT_NE(nullptr, bob);
    ASSERT_TRUE(ClickContact(tree, bob));
    Command(s_alice->main, ID_FRIEND_SEND_FILE);
    HWND aliceChat = s_alice->job.WaitWindow(L"\u738b\u535a(bob@vantri.test)"); // 王博(bob@vantri.test)
    ASSERT_NE(nullptr, aliceChat);
    HWND open = WaitFileDialog(aliceChat);
    ASSERT_NE(nullptr, open) << "the chat window asks for the file";
    ASSERT_TRUE(ChooseInFileDialog(open, source));
    HWND bobChat = s_bob->job.WaitWindow(L"\u5f20\u4e3d(alice@vantri.test)"); // 张丽(alice@vantri.test)
    ASSERT_NE(nullptr, bobChat);
    HWND refuse = NULL;
    EXPECT_TRUE(PumpUntil([&] {
        refuse = FindDescendant(bobChat, kRefuseButton);
        return refuse != NULL && IsWindowVisible(refuse);
    })) << "bob's chat window shows the offer's panel";
    EXPECT_TRUE(WaitView(bobChat, L"menu_file.txt"));
    if (IsIconic(bobChat)) // opened minimised by alice's first message
        ShowWindow(bobChat, SW_RESTORE);
    SaveWindowShot(bobChat, "prosody_menu_file_bob");
    if (refuse != NULL)
        PostMessageW(GetParent(refuse), WM_COMMAND, MAKEWPARAM(kRefuseButton, BN_CLICKED), (LPARAM)refuse);
    EXPECT_TRUE(WaitView(aliceChat, L"\u5bf9\u65b9\u62d2\u7edd\u63a5\u6536\u6587\u4ef6")); // 对方拒绝接收文件
}

// bob deletes carol from his friends and adds her again from her department:
// each time Prosody's record of his friends and his tree follow.
TEST_F(ClientProsodyChatE2E, DeletingAndAddingAFriendChangesProsodysRoster)
{
    HWND tree = MainContactTree(s_bob->main);
    HTREEITEM friends = TreeNext(tree, TVGN_ROOT); // 我的好友
    ASSERT_NE(nullptr, friends);
    auto friendRows = [&] { return WithoutCounts(TreeItemTexts(tree)); };
    auto isFriend = [&](const wchar_t* who) {
        // The rows under 我的好友 come first, up to the next department.
        std::vector<std::wstring> rows = friendRows();
        for (size_t i = 1; i < rows.size() && rows[i].compare(0, 2, L"  ") == 0; i++)
            if (rows[i] == std::wstring(L"  ") + who)
                return true;
        return false;
    };
    ASSERT_TRUE(isFriend(kCarolName)) << "bob starts with the directory's friends";
    EXPECT_TRUE(isFriend(kAliceName));

    // Delete: carol under 我的好友, confirmed.
    int built = s_bob->folder.CountLog("contact tree built:");
    HTREEITEM carol = FindTreeItem(tree, kCarolName); // the first row: under 我的好友
    ASSERT_NE(nullptr, carol);
    ASSERT_EQ(friends, TreeNext(tree, TVGN_PARENT, carol));
    HWND confirm = OpenDeleteFriend(s_bob->job, s_bob->main, carol);
    ASSERT_NE(nullptr, confirm);
    Click(confirm, kOkElement);
    EXPECT_TRUE(PumpUntil([] {
        std::string stored = BobsStoredFriends();
        return stored.find("alice@vantri.test") != std::string::npos &&
               stored.find("carol@vantri.test") == std::string::npos;
    })) << BobsStoredFriends();
    EXPECT_TRUE(s_bob->folder.WaitLogCount("contact tree built:", built + 1));
    EXPECT_TRUE(PumpUntil([&] { return !isFriend(kCarolName) && isFriend(kAliceName); }));

    // Add: 市场部 in the department tree, its users fetched, carol ticked.
    HWND find = OpenAddFriend(s_bob->job, s_bob->main);
    ASSERT_NE(nullptr, find);
    HWND departments = FindDescendant(find, IDC_FIND_TREE, L"SysTreeView32");
    ASSERT_NE(nullptr, departments);
    ASSERT_TRUE(SelectTreeItem(departments, FindTreeItem(departments, L"\u5e02\u573a\u90e8"))); // 市场部
    Click(find, kFindElement);
    HWND results = s_bob->job.WaitWindow(L"\u7528\u6237\u5217\u8868"); // 用户列表
    ASSERT_NE(nullptr, results);
    HWND users = FindDescendant(results, IDC_GET_FIND_LIST, L"SysListView32");
    ASSERT_NE(nullptr, users);
    ASSERT_TRUE(PumpUntil([&] { return ListRows(users) == 1; })) << ListRows(users);
    ASSERT_TRUE(TickFirstRow(users));
    Click(results, kAddElement);
    EXPECT_TRUE(PumpUntil([] {
        std::string stored = BobsStoredFriends();
        return stored.find("alice@vantri.test") != std::string::npos &&
               stored.find("carol@vantri.test") != std::string::npos;
    })) << BobsStoredFriends();
    EXPECT_TRUE(s_bob->folder.WaitLogCount("contact tree built:", built + 2));
    EXPECT_TRUE(PumpUntil([&] { return isFriend(kCarolName) && isFriend(kAliceName); }));
}

// Bob's presence as alice's client sees it through Prosody: back from busy
// brings no online notice; back from offline (his client logs in again)
// brings "bob@vantri.test 上线了" in a notifier on alice's side.
TEST_F(ClientProsodyChatE2E, APeerComingBackFromOfflineShowsTheOnlineNotice)
{
    const std::string busy = "contact bob@vantri.test status 4", online = "contact bob@vantri.test status 2";
    const std::set<HWND> before = NotifierWindows();
    int wasBusy = s_alice->folder.CountLog(busy), wasOnline = s_alice->folder.CountLog(online);
    int notices = s_alice->folder.CountLog("online notice:");
    Command(s_bob->main, CMD_BUSY);
    ASSERT_TRUE(s_alice->folder.WaitLogCount(busy, wasBusy + 1));
    Command(s_bob->main, CMD_ONLINE);
    ASSERT_TRUE(s_alice->folder.WaitLogCount(online, wasOnline + 1));
    // The presence is handled to its end: a notice would be up by now.
    EXPECT_EQ(nullptr, NewNotifierWindow(before)) << "back from busy";
    EXPECT_EQ(notices, s_alice->folder.CountLog("online notice:"));

    // The notice slides fully in (a picture of it), then out by itself.
    EXPECT_TRUE(OfflineAndBackWithNotice(s_bob, s_alice, "bob@vantri.test", before, "online_notice_prosody"));
    // bob is back for what follows.
    EXPECT_TRUE(s_alice->folder.WaitLogCount(online, wasOnline + 2));
}

}  // namespace
