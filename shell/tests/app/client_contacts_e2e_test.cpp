// The contact dialogs through the real VantriClient.exe under Wine and Xvfb
// against the scripted organisation server, driven from this process as a
// user's clicks would reach them (element ids, menu commands, mouse
// messages): one client run checks the search pop-up, deleting and adding a
// friend (seen in the server's roster), the profile card with the vCard the
// server holds and its photo, the own status text committed with Enter, a
// new avatar published as the vCard photo and shown on the own entry, and
// the settings; a second run of the same client folder shows the settings
// read back from the configuration file and sends the saved status text.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/login/orgserver_link.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"

namespace {

// Ids the main window answers (its elements send their id with (1, 1)).
const int kSearchElement = 29011;
const int kSearchEdit = 51;
const int kSettingsCommand = 32778;
const int kStatusElement = 29001;                    // the status element's editor
const wchar_t kOwnEntry[] = L"\u5f20\u4e3d(\u6211)"; // "张丽(我)"

// The own status text typed in the status element: as typed, as the presence
// carries it (UTF-8, escaped), as user.xml keeps it, as the log notes the own
// entry's text (GBK).
const wchar_t kStatusText[] = L"\u5f00\u4f1a\u4e2d <3"; // "开会中 <3"
std::string StatusStanza() { return "<status>" + Utf8(L"\u5f00\u4f1a\u4e2d") + " &lt;3</status>"; }
std::string StatusSaved() { return "<STATUS>" + Utf8(L"\u5f00\u4f1a\u4e2d") + " &lt;3</STATUS>"; }
std::string StatusShown() { return Gbk(L"own status text \"\u5f00\u4f1a\u4e2d <3\""); }

// bob's photo in the server's scenario (a 1 x 1 PNG).
const char kBobPhoto[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

std::string Base64Of(const std::string& bytes)
{
    std::string text((size_t)Base64EncodeRoom((int)bytes.size(), false) + 1, '\0');
    int length = Base64Encode(bytes.data(), (int)bytes.size(), &text[0], false);
    text.resize(length > 0 ? (size_t)length : 0);
    return text;
}

BOOL CALLBACK FindCell(HWND child, LPARAM lParam)
{
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    RECT r;
    GetWindowRect(child, &r);
    if (_wcsicmp(name, L"Static") == 0 && r.right - r.left == 59 && r.bottom - r.top == 59) {
        *(HWND*)lParam = child;
        return FALSE;
    }
    return TRUE;
}

// The first of the avatar dialog's built-in picture cells (59 x 59 statics).
HWND FirstAvatarCell(HWND dialog)
{
    HWND cell = NULL;
    EnumChildWindows(dialog, FindCell, (LPARAM)&cell);
    return cell;
}

class ClientContactsE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_.reset(new ClientSession("ClientContactsE2E", true));
        ASSERT_TRUE(session_->ready) << session_->server.why();
        ASSERT_TRUE(session_->EndSessionsAtExit());
    }

    // Starts the client and logs in as alice; the main window with its
    // contact tree built, or NULL.
    HWND StartLoggedIn()
    {
        return LogInTogether({{session_.get(), L"alice@vantri.test", L"alice-pw"}}) ? session_->main : NULL;
    }

    static Json::Value FriendsCommand()
    {
        Json::Value ask;
        ask["op"] = "friends";
        ask["user"] = "alice@vantri.test";
        return ask;
    }

    // alice's friends on the server.
    std::vector<std::string> ServerFriends()
    {
        std::vector<std::string> friends;
        Json::Value reply = server().Command(FriendsCommand());
        for (const Json::Value& f : reply["friends"])
            friends.push_back(f.asString());
        return friends;
    }

    bool ServerHasFriend(const char* jid)
    {
        std::vector<std::string> friends = ServerFriends();
        return std::find(friends.begin(), friends.end(), jid) != friends.end();
    }

    // The path the client logged for a card's picture ("" before it did).
    std::string LoggedCardPicture(const std::string& jid, int occurrence)
    {
        std::string logs = folder().Logs();
        std::string key = "profile card " + jid + " picture ";
        size_t at = std::string::npos, from = 0;
        for (int i = 0; i <= occurrence; i++) {
            at = logs.find(key, from);
            if (at == std::string::npos)
                return "";
            from = at + key.size();
        }
        size_t end = logs.find_first_of("\r\n", from);
        return logs.substr(from, end - from);
    }

    OrgServerLink& server() { return session_->server; }
    ClientFolder& folder() { return session_->folder; }
    ClientJob& job() { return session_->job; }

    std::unique_ptr<ClientSession> session_;
};

TEST_F(ClientContactsE2E, TheContactDialogsReachTheServerAndTheSettingsOutliveARestart)
{
    HWND main = StartLoggedIn();
    ASSERT_NE(nullptr, main);
    HWND tree = MainContactTree(main);
    ASSERT_NE(nullptr, tree);
    SaveWindowShot(main, "e2e_main");

    // --- Search: the pop-up lists the matching users (never alice herself)
    // and a click on a row opens that user's chat.
    {
        SCOPED_TRACE("search");
        // The search box (a rich edit made at the window's first paint).
        HWND edit = NULL;
        ASSERT_TRUE(PumpUntil([&] { return (edit = GetDlgItem(main, kSearchEdit)) != NULL; }));
        SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"vantri");
        Click(main, kSearchElement);
        HWND popup = job().WaitWindowWithChild(IDC_SEARCH_LIST);
        ASSERT_NE(nullptr, popup);
        HWND list = GetDlgItem(popup, IDC_SEARCH_LIST);
        EXPECT_TRUE(PumpUntil([&] { return ListRows(list) == 3; })) << ListRows(list) << " rows for bob, carol, dave";
        SaveWindowShot(popup, "e2e_search");
        // A one-character search of a name: only 王博.
        SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"王");
        Click(main, kSearchElement);
        EXPECT_TRUE(PumpUntil([&] { return ListRows(list) == 1; })) << ListRows(list);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(popup) != FALSE; }));
        MouseClick(list, 40, 10);
        EXPECT_TRUE(folder().WaitLog("open chat bob@vantri.test ("));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(popup); })) << "a click hides the pop-up";
    }

    // The contact tree's top-level items: 我的好友, then the departments 研发部
    // and 市场部, then 其他部门.
    // --- Delete friend: bob under "我的好友", confirmed; the server's roster
    // loses him.
    int built = folder().CountLog("contact tree built:");
    {
        SCOPED_TRACE("delete friend");
        ASSERT_TRUE(ServerHasFriend("bob@vantri.test"));
        HTREEITEM friends = TreeNext(tree, TVGN_ROOT);
        HWND confirm = OpenDeleteFriend(job(), main, TreeNext(tree, TVGN_CHILD, friends));
        ASSERT_NE(nullptr, confirm);
        SaveWindowShot(confirm, "e2e_delete_friend");
        Click(confirm, kOkElement);
        EXPECT_TRUE(job().WaitNoWindow(L"删除好友"));
        EXPECT_TRUE(PumpUntil([&] { return !ServerHasFriend("bob@vantri.test"); }));
        EXPECT_FALSE(
            server()
                .Wait(OrgServerLink::Match("in", "vt:iq:deluserroster", "alice@vantri.test"), session_->mark, 30)
                .isNull());
        // The refreshed roster rebuilds the trees.
        EXPECT_TRUE(folder().WaitLogCount("contact tree built:", built + 1));
    }

    // --- Add friend: the department tree, "市场部" chosen, its users fetched
    // from the server, 李娜 ticked and added to the server's roster.
    {
        SCOPED_TRACE("add friend");
        ASSERT_FALSE(ServerHasFriend("carol@vantri.test"));
        // The department tree comes a few seconds after the login (the
        // timer's request); until it is stored the button says so.
        ASSERT_TRUE(folder().WaitLog("<query xmlns=\"vt:iq:allgroup\"><group>"));
        HWND find = OpenAddFriend(job(), main);
        ASSERT_NE(nullptr, find);
        HWND departments = FindDescendant(find, IDC_FIND_TREE, L"SysTreeView32");
        ASSERT_NE(nullptr, departments);
        // 研发部 (with 客户端组 and 服务器组) and 市场部.
        EXPECT_EQ(4, (int)SendMessageW(departments, TVM_GETCOUNT, 0, 0));
        SaveWindowShot(find, "e2e_find");
        ASSERT_TRUE(SelectTreeItem(departments, Nth(departments, TreeNext(departments, TVGN_ROOT), 1)));
        int since = server().Mark();
        Click(find, kFindElement);
        HWND results = job().WaitWindow(L"用户列表");
        ASSERT_NE(nullptr, results);
        Json::Value asked =
            server().Wait(OrgServerLink::Match("in", "vt:iq:groupusers", "alice@vantri.test"), since, 30);
        ASSERT_FALSE(asked.isNull());
        EXPECT_NE(std::string::npos, asked["text"].asString().find("/市场部")) << asked["text"].asString();
        EXPECT_TRUE(job().WaitNoWindow(L"添加好友")) << "the department dialog closes";
        HWND users = FindDescendant(results, IDC_GET_FIND_LIST, L"SysListView32");
        ASSERT_NE(nullptr, users);
        EXPECT_TRUE(PumpUntil([&] { return ListRows(users) == 1; })) << ListRows(users);
        SaveWindowShot(results, "e2e_get_find");
        // Tick the row: select it with a click on its jid, then Space.
        EXPECT_TRUE(TickFirstRow(users)) << "the row is ticked";
        since = server().Mark();
        Click(results, kAddElement);
        Json::Value added =
            server().Wait(OrgServerLink::Match("in", "vt:iq:setuserroster", "alice@vantri.test"), since, 30);
        ASSERT_FALSE(added.isNull());
        EXPECT_NE(std::string::npos, added["text"].asString().find("carol@vantri.test")) << added["text"].asString();
        EXPECT_TRUE(PumpUntil([&] { return ServerHasFriend("carol@vantri.test"); }));
        EXPECT_TRUE(job().WaitNoWindow(L"用户列表"));
        // The trees are built again from the refreshed roster (before the
        // next steps look items up).
        EXPECT_TRUE(folder().WaitLogCount("contact tree built:", built + 2));
    }

    // --- Profile card: 王博 in 研发部 / 服务器组 shows the vCard the server
    // holds; its photo is stored, and the next card shows it.
    {
        SCOPED_TRACE("profile card");
        HTREEITEM research = Nth(tree, TreeNext(tree, TVGN_ROOT), 1);
        HTREEITEM serverGroup = Nth(tree, TreeNext(tree, TVGN_CHILD, research), 1);
        HTREEITEM bob = TreeNext(tree, TVGN_CHILD, serverGroup);
        for (int open = 0; open < 2; open++) {
            ASSERT_TRUE(ClickContact(tree, bob));
            Command(main, ID_CONTACT_PROFILE);
            HWND card = job().WaitWindow(L"王博的资料");
            ASSERT_NE(nullptr, card);
            HWND name = FindDescendant(card, IDC_FACESHEET_NAME, L"Edit");
            ASSERT_NE(nullptr, name);
            // The name may stand before the answer (the directory knows it);
            // the telephone comes with the vCard only.
            EXPECT_TRUE(PumpUntil([&] {
                return TextOf(FindDescendant(card, IDC_FACESHEET_TELEPHONE, L"Edit")) == L"010-5678";
            })) << "the vCard answer fills the card";
            EXPECT_EQ(L"王博", TextOf(name));
            EXPECT_EQ(L"13800000002", TextOf(FindDescendant(card, IDC_FACESHEET_MOBILE, L"Edit")));
            EXPECT_NE(std::wstring::npos, TextOf(FindDescendant(card, IDC_FACESHEET_DEPARTMENT, L"Edit")).find(L"服务器组"));
            EXPECT_EQ(L"bob@vantri.test", TextOf(FindDescendant(card, IDC_FACESHEET_MAIL, L"Edit")));
            std::string picture;
            ASSERT_TRUE(PumpUntil([&] { return !(picture = LoggedCardPicture("bob@vantri.test", open)).empty(); }));
            // The photo is stored by the first vCard answer (the chat opened
            // above asked for it too); a card shows what is stored when it opens.
            if (open == 1) {
                EXPECT_EQ(kBobPhoto, Base64Of(FileBytes(picture))) << picture;
                SaveWindowShot(card, "e2e_card");
            }
            Click(card, kCloseElement);
            EXPECT_TRUE(job().WaitNoWindow(L"王博的资料"));
        }
    }

    // --- Discussion groups. "添加讨论组" on 服务器组, whose only person is
    // 王博, makes none (a department's group needs two people of its own) and
    // opens no dialog. The creation dialog of bob's chat window (opened by
    // the search above): the picker tree holds the directory (the
    // departments with their people, 其他部门 with 赵伟).
    {
        SCOPED_TRACE("discussion group");
        HTREEITEM research = Nth(tree, TreeNext(tree, TVGN_ROOT), 1);
        HTREEITEM serverGroup = Nth(tree, TreeNext(tree, TVGN_CHILD, research), 1);
        ASSERT_TRUE(ClickContact(tree, serverGroup));
        Command(main, ID_NEW_DISCUSSION_GROUP);
        HWND chat = WaitTopWindowEndingWith(L"(bob@vantri.test)");
        ASSERT_NE(nullptr, chat);
        Click(chat, kChatGroupElement);
        HWND groups = job().WaitWindow(L"创建讨论组");
        ASSERT_NE(nullptr, groups);
        // The main window handled its command before the chat's click.
        EXPECT_EQ(1, job().CountWindows(L"创建讨论组"));
        EXPECT_EQ(0, folder().CountLog("discussion group ")) << "no group for one person";
        HWND picker = FindDescendant(groups, IDC_GD_TREE, L"SysTreeView32");
        ASSERT_NE(nullptr, picker);
        // 其他部门 + dave, 研发部, 客户端组 + alice, 服务器组 + bob, 市场部 + carol.
        EXPECT_EQ(9, (int)SendMessageW(picker, TVM_GETCOUNT, 0, 0));
        SaveWindowShot(groups, "e2e_groups");
        Click(groups, kCloseElement);
        EXPECT_TRUE(job().WaitNoWindow(L"创建讨论组"));
    }

    // --- The status editor as a hand uses it: after one click it has the
    // keyboard; Esc drops what was typed (nothing is sent, the old text
    // comes back); a click elsewhere (the contact tree) commits the text.
    {
        SCOPED_TRACE("status editor keys");
        HWND editor = GetDlgItem(main, kStatusElement);
        ASSERT_NE(nullptr, editor);
        std::wstring before = TextOf(editor);
        auto focused = [&] { return FocusOfThreadOf(main) == editor; };
        ASSERT_TRUE(RealClick(main, 150, 63, [&] { return IsWindowVisible(editor) != FALSE; })) << "the editor opens";
        ASSERT_TRUE(PumpUntil(focused)) << "the keyboard is in the editor after one click";
        int since = server().Mark();
        for (WORD key : {'X', 'Y', 'Z'})
            RealKey(key);
        EXPECT_TRUE(PumpUntil([&] { return TextOf(editor) == L"xyz"; })) << "typed keys reach it";
        RealKey(VK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(editor); })) << "Esc ends the editing";
        EXPECT_EQ(before, TextOf(editor)) << "the old text is back";
        EXPECT_TRUE(IsWindowVisible(main)) << "Esc went to the editor, not to the main window";

        ASSERT_TRUE(RealClick(main, 150, 63, [&] { return IsWindowVisible(editor) != FALSE; }));
        ASSERT_TRUE(PumpUntil(focused));
        RealKey('Q');
        EXPECT_TRUE(PumpUntil([&] { return TextOf(editor) == L"q"; })) << "the old text was selected";
        // The account's presence coming back (the server's echo of the last
        // commit, another resource) shows the committed text and leaves what
        // is being typed alone.
        std::string shown = "own status text \"" + Gbk(before.c_str()) + "\"";
        int shownBefore = folder().CountLog(shown);
        Json::Value echo; // every available presence again, alice's own too
        echo["op"] = "state";
        echo["user"] = "alice@vantri.test";
        ASSERT_TRUE(server().Ok(echo));
        EXPECT_TRUE(folder().WaitLogCount(shown, shownBefore + 1)) << "the own presence was shown";
        EXPECT_EQ(L"q", TextOf(editor)) << "what is being typed stays";
        RealKey('R');
        EXPECT_TRUE(PumpUntil([&] { return TextOf(editor) == L"qr"; })) << "and the caret after it";
        RECT treeArea;
        GetClientRect(tree, &treeArea);
        POINT inTree = {10, treeArea.bottom - 6};
        MapWindowPoints(tree, main, &inTree, 1);
        ASSERT_TRUE(RealClick(main, inTree.x, inTree.y, [&] { return !IsWindowVisible(editor); }))
            << "a click on the tree ends the editing";
        EXPECT_FALSE(server().Wait(OrgServerLink::Match("in", "<status>qr</status>", "alice@vantri.test"), since, 30).isNull())
            << "and commits the text";
        EXPECT_EQ(0, (int)server().Transcript(OrgServerLink::Match("in", "<status>xyz</status>", "alice@vantri.test"), since).size())
            << "what Esc dropped was never sent";
    }

    // --- Status text: a click on the status element opens its editor, the
    // typed text and Enter commit it (not a search): user.xml keeps it, the
    // server gets it in a presence, the own entry of the tree shows it.
    {
        SCOPED_TRACE("status text");
        HWND editor = GetDlgItem(main, kStatusElement);
        ASSERT_NE(nullptr, editor);
        EXPECT_FALSE(IsWindowVisible(editor));
        // The element spans (110, 53) to 18 pixels before the right edge, 74.
        // The pressed element shows the editor before the release starts the
        // editing (focus, old text selected): keys posted on sight would go
        // in beside the old text.
        ASSERT_TRUE(RealClick(main, 150, 63, [&] { return FocusOfThreadOf(main) == editor; }))
            << "the editor opens with the keyboard (it shows: " << (IsWindowVisible(editor) != FALSE) << ")";
        int since = server().Mark();
        // As keys: posted characters would be taken before the release that
        // selects the old text, and go in beside it.
        RealTypeText(kStatusText);
        RealKey(VK_RETURN);
        Json::Value presence =
            server().Wait(OrgServerLink::Match("in", StatusStanza().c_str(), "alice@vantri.test"), since, 30);
        EXPECT_FALSE(presence.isNull()) << "the presence with the status text";
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(editor); })) << "Enter ends the editing";
        EXPECT_TRUE(folder().WaitLog(StatusShown())) << "the own entry shows it";
        std::string settings = FileBytes(folder().Path() + "users\\alice@vantri.test\\conf\\user.xml");
        EXPECT_NE(std::string::npos, settings.find(StatusSaved())) << settings;
        SaveWindowShot(main, "e2e_main_status");
    }

    // --- Avatar: the first built-in picture is copied into alice's folder,
    // written to avatar.xml and published as her vCard photo; the own entry
    // of the tree shows it at once.
    {
        SCOPED_TRACE("avatar");
        HTREEITEM ownEntry = FindTreeItem(tree, kOwnEntry);
        ASSERT_NE(nullptr, ownEntry);
        ASSERT_TRUE(ClickContact(tree, ownEntry));
        RECT ownPicture;
        ASSERT_TRUE(ContactPictureRect(tree, ownEntry, &ownPicture));
        std::vector<DWORD> pictureBefore = PaintedPixelsOf(tree, ownPicture);
        ASSERT_FALSE(pictureBefore.empty());
        HWND own = GetDlgItem(main, IDC_MAIN_AVATAR);
        ASSERT_NE(nullptr, own);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_AVATAR, STN_CLICKED), (LPARAM)own);
        HWND avatar = job().WaitWindow(L"头像设置");
        ASSERT_NE(nullptr, avatar);
        HWND cell = FirstAvatarCell(avatar);
        ASSERT_NE(nullptr, cell);
        PostMessageW(cell, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        // The choice reaches the preview on the dialog's timer; OK counts it
        // only after that.
        ASSERT_TRUE(folder().WaitLog("avatar preview "));
        SaveWindowShot(avatar, "e2e_avatar");
        int since = server().Mark();
        std::string builtIn = folder().Path() + "themes\\blue\\zh-cn\\Avatar\\1.jpg";
        Click(avatar, kOkElement);
        EXPECT_TRUE(job().WaitNoWindow(L"头像设置"));
        std::string conf = folder().Path() + "users\\alice@vantri.test\\conf\\";
        EXPECT_TRUE(PumpUntil([&] { return FileBytes(conf + "avatar.jpeg") == FileBytes(builtIn); }));
        std::string xml = FileBytes(conf + "avatar.xml");
        EXPECT_NE(std::string::npos, xml.find("<photo>avatar.jpeg</photo>")) << xml;
        Json::Value published = server().Wait(OrgServerLink::Match("in", "<BINVAL>", "alice@vantri.test"), since, 30);
        ASSERT_FALSE(published.isNull());
        EXPECT_NE(std::string::npos, published["text"].asString().find("<BINVAL>" + Base64Of(FileBytes(builtIn))))
            << "the server gets the copied picture";
        EXPECT_TRUE(PumpUntil([&] { return PaintedPixelsOf(tree, ownPicture) != pictureBefore; }))
            << "the own entry shows the new picture";
        EXPECT_TRUE(folder().WaitLog("own tree avatar " + conf + "avatar.jpeg"));
        SaveWindowShot(main, "e2e_main_avatar");
    }

    // --- Settings: two boxes changed and the server page's texts typed;
    // OK writes them into the configuration file.
    {
        SCOPED_TRACE("settings");
        Command(main, kSettingsCommand);
        HWND settings = job().WaitWindow(L"系统设置");
        ASSERT_NE(nullptr, settings);
        HWND notify = FindDescendant(settings, IDC_SETTINGS_ONLINE_NOTIFY, L"Button");
        HWND clean = FindDescendant(settings, IDC_SETTINGS_CLEAN_SESSION, L"Button");
        HWND serverEdit = FindDescendant(settings, IDC_SETTINGS_SERVER, L"Edit");
        HWND port = FindDescendant(settings, IDC_SETTINGS_PORT, L"Edit");
        ASSERT_TRUE(notify && clean && serverEdit && port);
        EXPECT_EQ(BST_CHECKED, SendMessageW(notify, BM_GETCHECK, 0, 0));
        EXPECT_EQ(BST_UNCHECKED, SendMessageW(clean, BM_GETCHECK, 0, 0));
        SendMessageW(notify, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(clean, BM_SETCHECK, BST_CHECKED, 0);
        // "localhost" for the server, the port followed by letters (the
        // digits count).
        SendMessageW(serverEdit, WM_SETTEXT, 0, (LPARAM)L"localhost");
        std::wstring portText = std::to_wstring(server().xmppPort()) + L"xyz";
        SendMessageW(port, WM_SETTEXT, 0, (LPARAM)portText.c_str());
        Click(settings, kOkElement);
        EXPECT_TRUE(job().WaitNoWindow(L"系统设置"));
    }
    std::string written = folder().ConfigText();
    ClientConfig saved = g_clientConfig;
    SetConfigDefaults();
    ASSERT_TRUE(LoadClientConfig(written.c_str())) << written;
    EXPECT_FALSE(g_clientConfig.popupOnlineNotify);
    EXPECT_TRUE(g_clientConfig.cleanSession);
    EXPECT_TRUE(g_clientConfig.enterSends);
    EXPECT_STREQ("localhost", g_clientConfig.defaultServer);
    EXPECT_EQ(server().xmppPort(), g_clientConfig.defaultPort);
    g_clientConfig = saved;

    // --- A second run of the same folder: it connects with what the file
    // holds and the settings dialog shows it again; the saved status text
    // goes out with the state at once and stands in the status element and
    // on the own entry without a click.
    Command(main, kExitCommand);
    ASSERT_TRUE(job().WaitNoProcesses());
    int shownBeforeRestart = folder().CountLog(StatusShown());
    int restart = server().Mark();
    main = StartLoggedIn();
    ASSERT_NE(nullptr, main) << "the client logs in with the server and port of the file";
    EXPECT_FALSE(
        server().Wait(OrgServerLink::Match("in", StatusStanza().c_str(), "alice@vantri.test"), restart, 30).isNull())
        << "the saved status text is sent";
    EXPECT_TRUE(folder().WaitLogCount(StatusShown(), shownBeforeRestart + 1)) << "the own entry shows it";
    EXPECT_EQ(kStatusText, TextOf(GetDlgItem(main, kStatusElement)));
    SaveWindowShot(main, "e2e_main_status_restored");
    Command(main, kSettingsCommand);
    HWND settings = job().WaitWindow(L"系统设置");
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(FindDescendant(settings, IDC_SETTINGS_ONLINE_NOTIFY, L"Button"),
                                          BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageW(FindDescendant(settings, IDC_SETTINGS_CLEAN_SESSION, L"Button"), BM_GETCHECK,
                                        0, 0));
    EXPECT_EQ(L"localhost", TextOf(FindDescendant(settings, IDC_SETTINGS_SERVER, L"Edit")));
    EXPECT_EQ(std::to_wstring(server().xmppPort()), TextOf(FindDescendant(settings, IDC_SETTINGS_PORT, L"Edit")));
    SaveWindowShot(settings, "e2e_settings");
    Click(settings, kCloseElement);
    EXPECT_TRUE(job().WaitNoWindow(L"系统设置"));
    // The logon's own save kept the dialog's values.
    written = folder().ConfigText();
    SetConfigDefaults();
    ASSERT_TRUE(LoadClientConfig(written.c_str()));
    EXPECT_FALSE(g_clientConfig.popupOnlineNotify);
    EXPECT_TRUE(g_clientConfig.cleanSession);
    EXPECT_STREQ("localhost", g_clientConfig.defaultServer);
    g_clientConfig = saved;
}

}  // namespace
