// Two real VantriClient.exe under Wine and Xvfb, alice (张丽) and bob (王博),
// each in its own program folder and logged in to the scripted organisation
// server once for the suite, chatting through it. This process drives them as
// a user's input would reach them (tree clicks, typed characters, Enter, skin
// element clicks, menu commands, the face picker, the capture dialog) and
// checks what the other client shows (a sent capture pixel for pixel), what
// the server carried, and what both message logs hold after the exit.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/login/orgserver_link.h"
#include "res/resource.h"
#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/app/suite_clients.h"

namespace {

// The chat windows' titles: the peer's name and jid.
const wchar_t kAliceToBob[] = L"王博(bob@vantri.test)";
const wchar_t kBobToAlice[] = L"张丽(alice@vantri.test)";
const wchar_t kRoomName[] = L"客户端讨论组";
const wchar_t kRoomTitle[] = L"讨论组(客户端讨论组)";

// Ids of the windows (a skin element's id is also the message its click sends).
const int kSendElement = 12700;
const int kShakeElement = 15900;

// What the test types: Chinese text, markup characters of XML and RTF, and
// the three ways of writing the smiling face.
const wchar_t kTyped[] = L"你好 <b>&amp; {x} a\\b ;wx 中;微笑 文;:O 尾";
// What the input shows once typed: each face one character (an object,
// which the edit's text shows as a space).
const wchar_t kTypedShown[] = L"你好 <b>&amp; {x} a\\b   中  文  尾";
// What the peer's view shows of it: the text, each face a smiley object.
const wchar_t kTypedHead[] = L"你好 <b>&amp; {x} a\\b ";
const wchar_t kButtonText[] = L"按钮发送 second";
const wchar_t kQuickFirst[] = L"快一";
const wchar_t kQuickSecond[] = L"快二";
const wchar_t kRoomText[] = L"讨论组消息 <&> room";

// One long line of 12,000 characters, numbered every 12 (over 10,240 bytes
// of RTF and of text).
std::wstring LongText()
{
    std::wstring text;
    for (int i = 0; text.size() < 12000; i++) {
        wchar_t piece[16];
        swprintf(piece, 16, L"[%04d]长文本", i);
        text += piece;
    }
    return text;
}

// Embedded objects (smileys, receipt marks) of a rich edit of the client.
// Its text shows each as a space: each space is selected alone and the edit
// asked whether the selection is an object (messages without pointers, so
// they reach the other process). The caret goes back where it was.
int ObjectsIn(HWND edit)
{
    std::wstring text = TextOf(edit);
    DWORD_PTR selection = 0, answer = 0;
    SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_NORMAL, 2000, &selection);
    int count = 0;
    long position = 0; // in the edit's own count: a line break is one character
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == L'\n' && i > 0 && text[i - 1] == L'\r')
            continue;
        if (text[i] == L' ' &&
            SendMessageTimeoutW(edit, EM_SETSEL, position, position + 1, SMTO_NORMAL, 2000, &answer) &&
            SendMessageTimeoutW(edit, EM_SELECTIONTYPE, 0, 0, SMTO_NORMAL, 2000, &answer) && (answer & SEL_OBJECT))
            count++;
        position++;
    }
    SendMessageTimeoutW(edit, EM_SETSEL, LOWORD(selection), HIWORD(selection), SMTO_NORMAL, 2000, &answer);
    return count;
}

bool ViewContains(HWND chat, const std::wstring& text)
{
    return WaitChildTextContains(chat, kChatView, text.c_str());
}

std::string MessageDb(const ClientFolder& folder, const char* jid)
{
    return folder.Path() + "users\\" + jid + "\\data\\messagelog.db";
}

SuiteClients g_chatClients;

class ClientChatE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_start = GetTickCount();
        // Both start at once; each logs in when its logon dialog shows.
        s_alice = g_chatClients.Add("alice", "ClientChatE2E_alice", L"alice@vantri.test", L"alice-pw");
        s_bob = g_chatClients.Add("bob", "ClientChatE2E_bob", L"bob@vantri.test", L"bob-pw");
        g_chatClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_chatClients.End();
        s_bob = s_alice = NULL;
        printf("ClientChatE2E ran %lu ms\n", (unsigned long)(GetTickCount() - s_start));
    }

    void SetUp() override { ASSERT_TRUE(g_chatClients.LoggedIn()); }

    static ClientSession *s_alice, *s_bob;
    static DWORD s_start;
    // Set by the tests for the later ones.
    static HWND s_aliceChat, s_bobChat;
    static ClientPicture s_capture; // the screen capture alice sent
};

ClientSession* ClientChatE2E::s_alice = NULL;
ClientSession* ClientChatE2E::s_bob = NULL;
DWORD ClientChatE2E::s_start = 0;
HWND ClientChatE2E::s_aliceChat = NULL;
HWND ClientChatE2E::s_bobChat = NULL;
ClientPicture ClientChatE2E::s_capture;

// alice opens bob's chat with a double click in her tree, types and presses
// Enter: bob's client, without a window for her yet, opens one minimised and
// shows the text with three smileys; its receipt gives alice's echo its mark.
// The send button sends as Enter does.
TEST_F(ClientChatE2E, AChatFromTheTreeCarriesTextSmileysAndReceipts)
{
    HWND tree = MainContactTree(s_alice->main);
    ASSERT_NE(nullptr, tree);
    HTREEITEM bob = FindTreeItem(tree, L"王博");
    ASSERT_NE(nullptr, bob);
    ASSERT_TRUE(ClickContact(tree, bob, true));
    s_aliceChat = s_alice->job.WaitWindow(kAliceToBob);
    ASSERT_NE(nullptr, s_aliceChat);
    HWND input = ChatRichEdit(s_aliceChat, kChatInput);
    ASSERT_NE(nullptr, input);

    // Typed: each shortcut turns into a smiley as its last character comes.
    int since = s_alice->server.Mark();
    TypeText(input, kTyped, false);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(input) == kTypedShown; })) << "input: " << Gbk(TextOf(input).c_str());
    EXPECT_EQ(3, ObjectsIn(input));
    PressEnter(input);
    Json::Value sent =
        s_alice->server.Wait(OrgServerLink::Match("in", "<message", "alice@vantri.test"), since, kServerWaitS);
    ASSERT_FALSE(sent.isNull());
    std::string stanza = sent["text"].asString();
    // RTF with GBK text, every face as its code, markup escaped for RTF and
    // then for XML.
    EXPECT_NE(std::string::npos, stanza.find("{\\rtf1")) << stanza;
    EXPECT_NE(std::string::npos, stanza.find("\\'c4\\'e3\\'ba\\'c3")) << stanza; // 你好
    EXPECT_NE(std::string::npos, stanza.find("&lt;b&gt;&amp;amp;")) << stanza;
    EXPECT_NE(std::string::npos, stanza.find("\\{x\\}")) << stanza;
    EXPECT_NE(std::string::npos, stanza.find("a\\\\b")) << stanza;
    size_t codes = 0;
    for (size_t at = stanza.find(";wx"); at != std::string::npos; at = stanza.find(";wx", at + 1))
        codes++;
    EXPECT_EQ(3u, codes) << stanza;
    std::string id = sent["text"].asString();
    size_t idAt = id.find("id=\"");
    ASSERT_NE(std::string::npos, idAt);
    id = id.substr(idAt + 4, id.find('"', idAt + 4) - idAt - 4);

    // bob's client had no window for alice: it opens one, minimised, that
    // shows the text under her name with the three smileys.
    s_bobChat = s_bob->job.WaitWindow(kBobToAlice);
    ASSERT_NE(nullptr, s_bobChat);
    EXPECT_TRUE(IsIconic(s_bobChat));
    ASSERT_TRUE(ViewContains(s_bobChat, kTypedHead));
    HWND bobView = ChatRichEdit(s_bobChat, kChatView);
    std::wstring shown = TextOf(bobView);
    EXPECT_NE(std::wstring::npos, shown.find(L"张丽")) << Gbk(shown.c_str());
    EXPECT_NE(std::wstring::npos, shown.find(L" 中")) << Gbk(shown.c_str());
    EXPECT_NE(std::wstring::npos, shown.find(L" 尾")) << Gbk(shown.c_str());
    EXPECT_EQ(std::wstring::npos, shown.find(L";wx")) << "no face code left as text: " << Gbk(shown.c_str());
    EXPECT_EQ(3, ObjectsIn(bobView)) << Gbk(shown.c_str());

    // The receipt goes back for the message's id, and alice's echo gets its
    // mark (one more object in her view than the echo's three smileys).
    Json::Value receipt = s_alice->server.Wait(
        OrgServerLink::Match("in", ("sendid=\"" + id + "\"").c_str(), "bob@vantri.test"), since, kServerWaitS);
    EXPECT_FALSE(receipt.isNull()) << id;
    HWND aliceView = ChatRichEdit(s_aliceChat, kChatView);
    EXPECT_TRUE(PumpUntil([&] { return ObjectsIn(aliceView) == 4; })) << Gbk(TextOf(aliceView).c_str());
    EXPECT_NE(std::wstring::npos, TextOf(aliceView).find(kTypedHead));
    EXPECT_EQ(L"", TextOf(input)) << "the input is emptied";

    // The send button: bob's window exists now and shows it at once.
    TypeText(input, kButtonText, false);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(input) == kButtonText; }));
    Click(s_aliceChat, kSendElement);
    EXPECT_TRUE(ViewContains(s_bobChat, kButtonText));
    EXPECT_TRUE(PumpUntil([&] { return ObjectsIn(aliceView) == 5; })) << "the second echo's mark";

    // Two messages sent at once (each waits a moment for the log): both
    // arrive, and both are logged (see BothLogsHoldTheRows).
    TypeText(input, kQuickFirst, false);
    PressEnter(input);
    TypeText(input, kQuickSecond, false);
    PressEnter(input);
    EXPECT_TRUE(ViewContains(s_bobChat, kQuickFirst));
    EXPECT_TRUE(ViewContains(s_bobChat, kQuickSecond));
}

// A message of 12,000 characters travels compressed and arrives whole; a
// window shake restores bob's window and shakes it.
TEST_F(ClientChatE2E, ALongMessageArrivesWholeAndAShakeReachesThePeer)
{
    ASSERT_NE(nullptr, s_aliceChat);
    ASSERT_NE(nullptr, s_bobChat);
    HWND input = ChatRichEdit(s_aliceChat, kChatInput);
    std::wstring text = LongText();
    int since = s_alice->server.Mark();
    SendMessageW(input, WM_SETTEXT, 0, (LPARAM)text.c_str());
    ASSERT_EQ(text, TextOf(input));
    PressEnter(input);
    Json::Value sent =
        s_alice->server.Wait(OrgServerLink::Match("in", "compress=\"zip\"", "alice@vantri.test"), since, kServerWaitS);
    EXPECT_FALSE(sent.isNull()) << "sent packed";
    EXPECT_TRUE(ViewContains(s_bobChat, text));

    // The shake: bob's window comes back from its minimised state and moves
    // (by a few pixels, for under a second).
    Click(s_aliceChat, kShakeElement);
    std::set<LONG> lefts;
    EXPECT_TRUE(PumpUntil([&] {
        RECT r;
        if (!IsIconic(s_bobChat) && GetWindowRect(s_bobChat, &r))
            lefts.insert(r.left);
        return lefts.size() >= 2;
    })) << "the window moves while it shakes";
    EXPECT_TRUE(ViewContains(s_bobChat, L"给您发送一个窗口振动"));
    EXPECT_FALSE(IsIconic(s_bobChat));
    EXPECT_TRUE(ViewContains(s_aliceChat, L"您发送了一个窗口抖动。"));

    // Both chat windows for a look (bob's once it has stopped). They stand
    // at the same place, and Wine does not move a window of another process
    // for this one: bob's is hidden while alice's is taken.
    if (getenv("VANTRI_SHOT_DIR") != NULL) {
        // The shake's end shows from here only as a window that no longer
        // moves: two readings a few ticks of the shake's clock apart agree.
        PumpUntil([&] {
            RECT r, again;
            GetWindowRect(s_bobChat, &r);
            Sleep(100);
            GetWindowRect(s_bobChat, &again);
            return EqualRect(&r, &again) != FALSE;
        });
        SendMessageW(ChatRichEdit(s_aliceChat, kChatView), WM_VSCROLL, SB_TOP, 0);
        SendMessageW(ChatRichEdit(s_bobChat, kChatView), WM_VSCROLL, SB_TOP, 0);
        SaveWindowShot(s_bobChat, "chat_e2e_bob");
        ShowWindow(s_bobChat, SW_HIDE);
        PumpUntil([&] { return !IsWindowVisible(s_bobChat); });
        SaveWindowShot(s_aliceChat, "chat_e2e_alice");
        ShowWindow(s_bobChat, SW_SHOWNA);
        EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(s_bobChat) != FALSE; }));
    }
}

// alice picks a face with her face button and sends it alone: it travels as
// its code and bob's view shows the smiley. Then she takes a screen capture
// with the capture button and sends it with a word: bob's view shows the
// picture pixel for pixel.
TEST_F(ClientChatE2E, APickedFaceAndAScreenCaptureReachThePeer)
{
    ASSERT_NE(nullptr, s_aliceChat);
    ASSERT_NE(nullptr, s_bobChat);
    HWND input = ChatRichEdit(s_aliceChat, kChatInput);
    HWND bobView = ChatRichEdit(s_bobChat, kChatView);
    int bobObjects = ObjectsIn(bobView);

    // Face 9 (得意), whose code is ";dy".
    ASSERT_TRUE(PickFace(s_alice->job, s_aliceChat, 9));
    ASSERT_TRUE(PumpUntil([&] { return ObjectsIn(input) == 1; }));
    int since = s_alice->server.Mark();
    PressEnter(input);
    Json::Value sent =
        s_alice->server.Wait(OrgServerLink::Match("in", "<message", "alice@vantri.test"), since, kServerWaitS);
    ASSERT_FALSE(sent.isNull());
    EXPECT_NE(std::string::npos, sent["text"].asString().find(";dy")) << sent["text"].asString();
    EXPECT_TRUE(PumpUntil([&] { return ObjectsIn(bobView) == bobObjects + 1; })) << Gbk(TextOf(bobView).c_str());
    EXPECT_EQ(std::wstring::npos, TextOf(bobView).find(L"dy")) << "a smiley, no letters";

    // A capture of part of alice's main window, then a word after it.
    RECT main;
    ASSERT_TRUE(GetWindowRect(s_alice->main, &main));
    RECT area = {main.left + 20, main.top + 20, main.left + 140, main.top + 100};
    ASSERT_TRUE(CaptureIntoInput(s_alice->job, s_aliceChat, area));
    ASSERT_TRUE(ReadCaptureFile(s_alice->folder, &s_capture));
    ASSERT_TRUE(PumpUntil([&] { return ObjectsIn(input) == 1; })) << "the capture is in the input";
    TypeText(input, L"截图", false);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(input).find(L"截图") != std::wstring::npos; }));
    since = s_alice->server.Mark();
    PressEnter(input);
    sent =
        s_alice->server.Wait(OrgServerLink::Match("in", "compress=\"zip\"", "alice@vantri.test"), since, kServerWaitS);
    EXPECT_FALSE(sent.isNull()) << "the picture makes it a packed message";
    EXPECT_TRUE(ViewContains(s_bobChat, L"截图"));
    EXPECT_TRUE(PumpUntil([&] { return ObjectsIn(bobView) == bobObjects + 2; })) << Gbk(TextOf(bobView).c_str());
    // On bob's screen: his window alone at its place (alice's stands there too).
    ShowWindow(s_aliceChat, SW_HIDE);
    ShowWindow(s_bobChat, SW_SHOWNORMAL);
    SendMessageW(bobView, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(PumpUntil([&] { return ScreenShowsPicture(bobView, s_capture); }))
        << s_capture.width << " x " << s_capture.height;
    SaveWindowShot(s_bobChat, "chat_e2e_bob_face_capture");
    ShowWindow(s_aliceChat, SW_SHOWNA);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(s_aliceChat) != FALSE; }));
}

// alice makes a discussion group with bob and 李娜 from her chat with bob: it
// appears under 讨论组 in bob's tree, and her message in it reaches him.
TEST_F(ClientChatE2E, ADiscussionGroupReachesEveryMember)
{
    int since = s_alice->server.Mark();
    std::string why;
    ASSERT_TRUE(
        CreateDiscussionGroup(s_alice->job, s_alice->main, L"王博", L"bob@vantri.test", L"李娜", kRoomName, &why))
        << why;
    Json::Value invitation =
        s_alice->server.Wait(OrgServerLink::Match("in", "roomname=", "alice@vantri.test"), since, kServerWaitS);
    ASSERT_FALSE(invitation.isNull());
    EXPECT_NE(std::string::npos, invitation["text"].asString().find("bob@vantri.test"))
        << invitation["text"].asString();

    // bob's tree shows the group under 讨论组 (a group's text ends with its
    // count).
    HWND bobGroups = MainGroupTree(s_bob->main);
    ASSERT_NE(nullptr, bobGroups);
    std::vector<std::wstring> items;
    const std::wstring entry = std::wstring(L"  ") + kRoomName;
    EXPECT_TRUE(PumpUntil([&] {
        items = TreeItemTexts(bobGroups);
        for (size_t i = 0; i + 1 < items.size(); i++)
            if (items[i].compare(0, 3, L"讨论组") == 0 && items[i + 1].compare(0, entry.size(), entry) == 0)
                return true;
        return false;
    })) << (items.empty() ? "" : Gbk(items.back().c_str()));

    // The group's window opens on alice's side; her message reaches bob's.
    HWND aliceRoom = s_alice->job.WaitWindow(kRoomTitle);
    ASSERT_NE(nullptr, aliceRoom);
    HWND input = ChatRichEdit(aliceRoom, kChatInput);
    ASSERT_NE(nullptr, input);
    since = s_alice->server.Mark();
    TypeText(input, kRoomText, false);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(input) == kRoomText; }));
    PressEnter(input);
    EXPECT_FALSE(
        s_alice->server
            .Wait(OrgServerLink::Match("out", "orgfrom=\"alice@vantri.test\"", "bob@vantri.test"), since, kServerWaitS)
            .isNull());
    HWND bobRoom = s_bob->job.WaitWindow(kRoomTitle);
    ASSERT_NE(nullptr, bobRoom);
    EXPECT_TRUE(ViewContains(bobRoom, kRoomText));
    EXPECT_TRUE(ViewContains(aliceRoom, kRoomText)) << "alice's echo";
    SaveWindowShot(bobRoom, "chat_e2e_room_bob");
}

// A row of a message log ("from|to|text") against the expected one; a long
// row is shown only in part when it differs.
::testing::AssertionResult RowIs(const std::string& expected, const std::string& row)
{
    if (row == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row.substr(0, 200) << " (" << row.size() << " bytes), expected "
                                         << expected.substr(0, 200) << " (" << expected.size() << " bytes)";
}

// After both clients exit, each message log holds every message it sent or
// received with its plain text; the stored RTF of a received message is
// whole (text after a smiley too) and not bold.
TEST_F(ClientChatE2E, BothLogsHoldTheRows)
{
    for (ClientSession* c : {s_alice, s_bob}) {
        Command(c->main, kExitCommand);
        ASSERT_TRUE(c->job.WaitNoProcesses());
    }
    const char* sql = "select tfrom, tto, txml from messagelog order by rowid";
    std::vector<std::string> alice = QueryRows(MessageDb(s_alice->folder, "alice@vantri.test"), sql);
    std::vector<std::string> bob = QueryRows(MessageDb(s_bob->folder, "bob@vantri.test"), sql);
    const std::string toBob = "alice@vantri.test|bob@vantri.test|";
    const std::string sent[] = {
        toBob + Utf8(L"你好 <b>&amp; {x} a\\b ;wx 中;wx 文;wx 尾"),
        toBob + Utf8(kButtonText),
        toBob + Utf8(kQuickFirst),
        toBob + Utf8(kQuickSecond),
        toBob + Utf8(LongText().c_str()),
    };
    // alice: the five messages, the shake, the picked face (its code), the
    // capture (its text: the picture is in the RTF), the group message.
    ASSERT_EQ(9u, alice.size());
    for (size_t i = 0; i < 5; i++)
        EXPECT_TRUE(RowIs(sent[i], alice[i])) << i;
    EXPECT_TRUE(RowIs(toBob + Utf8(L"发送一个窗口振动"), alice[5]));
    EXPECT_TRUE(RowIs(toBob + ";dy", alice[6]));
    EXPECT_TRUE(RowIs(toBob + Utf8(L"截图"), alice[7]));
    EXPECT_NE(std::string::npos, alice[8].find(Utf8(kRoomText))) << alice[8];
    // bob: the same five with the same text (no line break of the closing
    // paragraph), then the shake, the face, the capture and the group message.
    ASSERT_EQ(9u, bob.size());
    for (size_t i = 0; i < 5; i++)
        EXPECT_TRUE(RowIs(sent[i], bob[i])) << i;
    EXPECT_TRUE(RowIs(toBob + ";dy", bob[6]));
    EXPECT_TRUE(RowIs(toBob + Utf8(L"截图"), bob[7]));
    EXPECT_NE(std::string::npos, bob[8].find(Utf8(kRoomText))) << bob[8];
    // Both logs keep the capture in the message's RTF, pixel for pixel.
    ASSERT_GT(s_capture.width, 0);
    const std::string group = PictureGroupOf(s_capture);
    const char* bodies = "select tbody from messagelog order by rowid limit 1 offset 7";
    for (const std::string& db : {MessageDb(s_alice->folder, "alice@vantri.test"), MessageDb(s_bob->folder, "bob@vantri.test")}) {
        std::vector<std::string> capture = QueryRows(db, bodies);
        ASSERT_EQ(1u, capture.size()) << db;
        EXPECT_NE(std::string::npos, capture[0].find(group)) << db << ": " << capture[0].substr(0, 300);
    }
    std::vector<std::string> body =
        QueryRows(MessageDb(s_bob->folder, "bob@vantri.test"), "select tbody from messagelog order by rowid limit 1");
    ASSERT_EQ(1u, body.size());
    EXPECT_NE(std::string::npos, body[0].find("\\'ce\\'b2")) << "尾 is kept: " << body[0];
    EXPECT_EQ(std::string::npos, body[0].find("\\b\\")) << body[0];
    EXPECT_EQ(std::string::npos, body[0].find("\\fs-")) << "no negative font size: " << body[0];
}

}  // namespace
