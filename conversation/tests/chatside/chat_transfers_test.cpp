// The chat window's side of file transfer in real windows: a chat stand-in
// with a real conversation view and panel host, fed with the peer's signals
// and with the transfer code's reports as they arrive by message; the
// user's dialogs, message boxes and the shell are replaced by recorders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <memory>
#include <string>
#include <vector>

#include "conversation/chat_transfers.h"
#include "conversation/ole_rich_edit.h"
#include "conversation/tests/chatside/chatside_test_support.h"
#include "conversation/tests/chatside/transfer_rig.h"
#include "conversation/transfer_panels.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/tests/loopback_peer.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/transfer_channels.h"
#include "engine/transfer_internal.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"

namespace {

// GBK bytes of a UTF-8 text (this file's literals).
std::string Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

// What the hooks saw.
struct Recorded {
    std::vector<std::wstring> boxes;
    std::vector<std::wstring> defaultNames;
    std::vector<std::wstring> opened; // verb + " " + path
    CString choose;                   // the path a dialog answers (empty: cancelled)
};
Recorded* g_recorded;

BOOL RecordChoose(HWND, BOOL, LPCWSTR defaultName, CString* path)
{
    g_recorded->defaultNames.push_back(defaultName ? defaultName : L"");
    *path = g_recorded->choose;
    return !path->IsEmpty();
}
INT_PTR RecordOpen(LPCWSTR verb, LPCWSTR path)
{
    g_recorded->opened.push_back(std::wstring(verb) + L" " + path);
    return 42;
}
void RecordBox(HWND, LPCWSTR text)
{
    g_recorded->boxes.push_back(text);
}

class ChatTransfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        OleInitialize(NULL);
        StanzaTestContext();
        g_recorded = &recorded;
        ChatTransferHooks hooks = {RecordChoose, RecordOpen, RecordBox};
        ChatSetTransferHooks(&hooks);
        rig.reset(new Rig("bob@vantri.test/Vantri", "bob", 40));
        ASSERT_TRUE(rig->ok);
    }
    void TearDown() override
    {
        rig.reset();
        ChatSetTransferHooks(NULL);
        g_recorded = NULL;
    }

    // A peer's offer of fileName (GBK) as the main window hands it on.
    static int Offer(Rig* to, const char* transferId, const std::string& fileName, int size)
    {
        return to->Signal(SEND_DATA_START, transferId, fileName, size);
    }
    int Offer(const char* transferId, const std::string& fileName, int size)
    {
        return Offer(rig.get(), transferId, fileName, size);
    }
    std::wstring ViewText() { return rig->ViewText(); }

    std::unique_ptr<Rig> rig;
    Recorded recorded;
};

TEST_F(ChatTransfers, OfferShowsAPanelAndAHostileNameStaysInItsFolder)
{
    ASSERT_EQ(0, Offer("OF1", Gbk("..\\..\\Windows\\系统.ini"), 2048));
    ASSERT_TRUE(PumpUntil([&] { return rig->transfers->PanelKey(true, "OF1") > 0; }));
    CChildWindow* panel = rig->stand.host.m_list->FindPanel(rig->transfers->PanelKey(true, "OF1"));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(TRANSFER_KIND_RECEIVE, panel->m_kind);
    EXPECT_EQ(2048, panel->m_fileSize);
    EXPECT_EQ(rig->transfers->PanelKey(true, "OF1"), TransferFindOffer(rig->chat.chat(), "OF1")->panelKey);
    EXPECT_TRUE(rig->stand.Called("peer header"));
    EXPECT_TRUE(rig->stand.Called("transfer tab"));
    EXPECT_NE(std::wstring::npos, ViewText().find(L"接收文件：..\\..\\Windows\\系统.ini"));

    // Save as: the dialog suggests only the name; cancelling starts nothing.
    PressPanelButton(panel, IDC_TRANSFER_SAVE_AS);
    ASSERT_TRUE(PumpUntil([&] { return recorded.defaultNames.size() == 1; }));
    EXPECT_EQ(L"系统.ini", recorded.defaultNames[0]);
    EXPECT_EQ(nullptr, TransferFindOffer(rig->chat.chat(), "OF1")->targetPath);

    // Receive into a file that exists: the box says so, the offer stays.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string existing = std::string(temp) + "chatside_exists.txt";
    FILE* f = fopen(existing.c_str(), "w");
    fclose(f);
    recorded.choose = CString::FromGbk(existing.c_str());
    PressPanelButton(panel, IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(PumpUntil([&] { return recorded.boxes.size() == 1; }));
    EXPECT_EQ(L"文件已存在，请选择输入文件名", recorded.boxes[0]);
    EXPECT_NE(nullptr, TransferFindOffer(rig->chat.chat(), "OF1"));
    DeleteFileA(existing.c_str());

    // Device and dot names get a prefix.
    ASSERT_EQ(0, Offer("OF2", "CON.txt", 5));
    ASSERT_TRUE(PumpUntil([&] { return rig->transfers->PanelKey(true, "OF2") > 0; }));
    recorded.choose = L"";
    rig->transfers->OnReceive(0, (LPARAM) "OF2");
    EXPECT_EQ(L"_CON.txt", recorded.defaultNames.back());

    // Refuse: notice, panel gone; the last panel gone takes the side back
    // to the history tab.
    PressPanelButton(rig->stand.host.m_list->FindPanel(rig->transfers->PanelKey(true, "OF2")), IDC_TRANSFER_REFUSE);
    PressPanelButton(panel, IDC_TRANSFER_REFUSE);
    EXPECT_TRUE(rig->stand.Called("history tab")); // at once, from the panel
    EXPECT_EQ(0, rig->stand.host.m_list->Count());
    ASSERT_TRUE(PumpUntil([&] { return TransferFindOffer(rig->chat.chat(), "OF1") == nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return rig->stand.Called("notice:" + Gbk("拒绝接收文件(发送者:bob 文件:CON.txt)")); }));
}

// An empty file's offer has a panel, so it can be received or refused.
TEST_F(ChatTransfers, ZeroByteOfferGetsAPanel)
{
    ASSERT_EQ(0, Offer("Z0", "empty.txt", 0));
    ASSERT_TRUE(PumpUntil([&] { return rig->transfers->PanelKey(true, "Z0") > 0; }));
    EXPECT_EQ(1, rig->stand.host.m_list->Count());
    EXPECT_TRUE(rig->stand.Called("transfer tab"));
}

TEST_F(ChatTransfers, ReportsBecomePanelStateAndResultLines)
{
    // A send panel from the send thread's message.
    OutgoingTransfer* outgoing = rig->chat.AddOutgoing("SD1");
    outgoing->fileSize = 1536 * 1024;
    rig->transfers->OnSendPanel(0, (LPARAM)outgoing);
    int key = rig->transfers->PanelKey(false, "SD1");
    ASSERT_GT(key, 0);
    EXPECT_EQ(key, outgoing->panelKey);
    CChildWindow* panel = rig->stand.host.m_list->FindPanel(key);
    EXPECT_EQ(TRANSFER_KIND_SEND, panel->m_kind);
    EXPECT_STREQ(L"report.doc", (LPCWSTR)panel->m_fileName); // after the last backslash

    TransferPostProgress(rig->chat.chat(), false, "SD1", 4096, outgoing->fileSize);
    ASSERT_TRUE(PumpUntil([&] { return panel->m_started != 0; }));
    EXPECT_EQ(4096, panel->m_bytesDone);

    TransferPostf(rig->chat.chat(), TRANSFER_REPORT_SEND_RESULT, false, "SD1", "%s", Gbk("成功发送文件：report.doc").c_str());
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, false, "SD1", NULL);
    ASSERT_TRUE(PumpUntil([&] { return rig->transfers->PanelKey(false, "SD1") == 0; }));
    EXPECT_TRUE(rig->stand.Called("own header"));
    EXPECT_TRUE(rig->stand.Called("body:" + Gbk("成功发送文件：report.doc")));
    EXPECT_TRUE(panel->m_removed);

    // A finished receive: its line and the two links to the file.
    TransferReport* done = (TransferReport*)calloc(1, sizeof(TransferReport));
    done->kind = TRANSFER_REPORT_RECEIVE_RESULT;
    done->incoming = true;
    done->transferId = StrDup("RC1");
    done->text = StrDup(Gbk("成功接收文件：合影.jpg(5)").c_str());
    done->targetPath = StrDup(Gbk("C:\\下载\\合影.jpg").c_str());
    TransferPostReport(rig->chat.chat(), done);
    ASSERT_TRUE(PumpUntil([&] { return ViewText().find(L"打开目录") != std::wstring::npos; }));
    std::wstring text = ViewText();
    EXPECT_NE(std::wstring::npos, text.find(L"成功接收文件：合影.jpg(5)打开文件  打开目录"));

    // The links carry the path; clicking them opens the file and its folder.
    int start = (int)text.find(L"打开文件");
    char linkKey[32];
    wsprintfA(linkKey, "%d-%d", start, start + 4);
    const LinkRecord* fileLink = rig->stand.view.FindLink(linkKey);
    ASSERT_NE(nullptr, fileLink);
    EXPECT_EQ(2, fileLink->type);
    rig->transfers->OnOpenFileLink(0, (LPARAM)fileLink);
    rig->transfers->OnOpenFolderLink(0, (LPARAM)fileLink);
    ASSERT_EQ(2u, recorded.opened.size());
    EXPECT_EQ(L"open C:\\下载\\合影.jpg", recorded.opened[0]);
    EXPECT_EQ(L"explore C:\\下载", recorded.opened[1]);
    LinkRecord bare = {};
    bare.payload = (char*)"nofolder.txt";
    rig->transfers->OnOpenFolderLink(0, (LPARAM)&bare); // no folder part: nothing opens
    EXPECT_EQ(2u, recorded.opened.size());

    // Texts, notices and boxes.
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_PLAIN_TEXT, true, "RC2", Gbk("不能建立传输链接\r\n").c_str());
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_NOTICE, false, "SD2", "n1");
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_MESSAGE_BOX, false, NULL, Gbk("打开文件错误").c_str());
    ASSERT_TRUE(PumpUntil([&] { return recorded.boxes.size() == 1; }));
    EXPECT_EQ(L"打开文件错误", recorded.boxes[0]);
    EXPECT_TRUE(rig->stand.Called("notice:n1"));
    EXPECT_NE(std::wstring::npos, ViewText().find(L"不能建立传输链接"));

    // Reports of transfers without a panel change nothing.
    TransferPostProgress(rig->chat.chat(), true, "NOPE", 10, 20);
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_HIDE_ACCEPT, true, "NOPE", NULL);
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, true, "NOPE", NULL);
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_NOTICE, false, NULL, "end");
    ASSERT_TRUE(PumpUntil([&] { return rig->stand.Called("notice:end"); }));
    EXPECT_EQ(0, rig->stand.host.m_list->Count());
}

// Two peers' offers under one id: each window shows its own, and each
// panel's buttons act on its own window's offer.
TEST_F(ChatTransfers, OffersOfTwoPeersWithOneIdEachKeepTheirPanel)
{
    Rig carol("carol@vantri.test/Home", "carol", 360);
    ASSERT_TRUE(carol.ok);
    ASSERT_EQ(0, Offer("SAME1", "bob.txt", 10));
    ASSERT_EQ(0, Offer(&carol, "SAME1", "carol.txt", 20));
    ASSERT_TRUE(
        PumpUntil([&] { return rig->stand.host.m_list->Count() == 1 && carol.stand.host.m_list->Count() == 1; }));
    CChildWindow* bobPanel = rig->stand.host.m_list->FindPanel(1);
    CChildWindow* carolPanel = carol.stand.host.m_list->FindPanel(1);
    ASSERT_TRUE(bobPanel != nullptr && carolPanel != nullptr);
    EXPECT_STREQ(L"carol.txt", (LPCWSTR)carolPanel->m_fileName);

    // Carol's panel asks for her file's name; Bob's for his.
    recorded.choose = L"";
    PressPanelButton(carolPanel, IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(PumpUntil([&] { return recorded.defaultNames.size() == 1; }));
    EXPECT_EQ(L"carol.txt", recorded.defaultNames[0]);
    PressPanelButton(bobPanel, IDC_TRANSFER_SAVE_AS);
    ASSERT_TRUE(PumpUntil([&] { return recorded.defaultNames.size() == 2; }));
    EXPECT_EQ(L"bob.txt", recorded.defaultNames[1]);

    // Refusing Carol's offer tells her window; Bob's offer and panel stay.
    PressPanelButton(carolPanel, IDC_TRANSFER_REFUSE);
    ASSERT_TRUE(
        PumpUntil([&] { return carol.stand.Called("notice:" + Gbk("拒绝接收文件(发送者:carol 文件:carol.txt)")); }));
    EXPECT_EQ(0, carol.stand.host.m_list->Count());
    EXPECT_EQ(1, rig->stand.host.m_list->Count());
    for (const std::string& call : rig->stand.calls)
        EXPECT_NE(0u, call.find("notice:")) << call;
    PressPanelButton(bobPanel, IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(PumpUntil([&] { return recorded.defaultNames.size() == 3; }));
    EXPECT_EQ(L"bob.txt", recorded.defaultNames[2]);
    EXPECT_TRUE(recorded.boxes.empty());
}

// One window may show a sending of ours and the peer's offer under the same
// id: each report reaches its own panel.
TEST_F(ChatTransfers, SendingAndOfferWithOneIdKeepTheirPanels)
{
    OutgoingTransfer* outgoing = rig->chat.AddOutgoing("BOTH1");
    outgoing->fileSize = 100000;
    rig->transfers->OnSendPanel(0, (LPARAM)outgoing);
    ASSERT_EQ(0, Offer("BOTH1", "offer.txt", 50));
    ASSERT_TRUE(PumpUntil([&] { return rig->stand.host.m_list->Count() == 2; }));
    CChildWindow* sendPanel = rig->stand.host.m_list->FindPanel(1);
    CChildWindow* receivePanel = rig->stand.host.m_list->FindPanel(2);
    ASSERT_TRUE(sendPanel != nullptr && receivePanel != nullptr);
    EXPECT_EQ(TRANSFER_KIND_SEND, sendPanel->m_kind);
    EXPECT_EQ(TRANSFER_KIND_RECEIVE, receivePanel->m_kind);
    EXPECT_EQ(1, rig->transfers->PanelKey(false, "BOTH1"));
    EXPECT_EQ(2, rig->transfers->PanelKey(true, "BOTH1"));

    TransferPostProgress(rig->chat.chat(), false, "BOTH1", 4096, outgoing->fileSize);
    TransferPostProgress(rig->chat.chat(), true, "BOTH1", 10, 50);
    ASSERT_TRUE(PumpUntil([&] { return sendPanel->m_started && receivePanel->m_started; }));
    EXPECT_EQ(4096, sendPanel->m_bytesDone);
    EXPECT_EQ(10, receivePanel->m_bytesDone);

    // The offer's panel goes; the sending's stays and goes on moving.
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, true, "BOTH1", NULL);
    ASSERT_TRUE(PumpUntil([&] { return receivePanel->m_removed != 0; }));
    EXPECT_FALSE(sendPanel->m_removed);
    TransferPostProgress(rig->chat.chat(), false, "BOTH1", 8192, outgoing->fileSize);
    ASSERT_TRUE(PumpUntil([&] { return sendPanel->m_bytesDone == 8192; }));
    TransferPost(rig->chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, false, "BOTH1", NULL);
    ASSERT_TRUE(PumpUntil([&] { return sendPanel->m_removed != 0; }));
    EXPECT_EQ(0, rig->stand.host.m_list->Count());
}

TEST_F(ChatTransfers, SendCommandFollowsTheAccountsLimit)
{
    Account* account = g_clientContext->account;
    UserSettings* saved = account->settings;
    UserSettings barred = {};
    barred.maxFileMb = 0;
    account->settings = &barred;
    rig->transfers->OnSendFile();
    ASSERT_EQ(1u, recorded.boxes.size());
    EXPECT_EQ(L"您被禁止发送文件", recorded.boxes[0]);
    EXPECT_TRUE(recorded.defaultNames.empty()); // no dialog

    barred.maxFileMb = 10;
    recorded.choose = L""; // the user cancels the dialog
    rig->transfers->OnSendFile();
    EXPECT_EQ(1u, recorded.defaultNames.size());
    EXPECT_EQ(1u, recorded.boxes.size());
    account->settings = saved;
}

TEST_F(ChatTransfers, CancellingASendTellsThePeerAndTheWindow)
{
    OutgoingTransfer* outgoing = rig->chat.AddOutgoing("SC1");
    outgoing->fileSize = 100;
    outgoing->acceptEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    rig->transfers->OnSendPanel(0, (LPARAM)outgoing);
    CChildWindow* panel = rig->stand.host.m_list->FindPanel(rig->transfers->PanelKey(false, "SC1"));
    ASSERT_NE(nullptr, panel);
    PressPanelButton(panel, IDC_TRANSFER_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return rig->transfers->PanelKey(false, "SC1") == 0; }));
    EXPECT_TRUE(outgoing->cancelled);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(outgoing->acceptEvent, 0)); // a waiting sender wakes
    ASSERT_TRUE(PumpUntil([&] { return rig->stand.Called("notice:" + Gbk("您已取消发送文件(C:\\files\\report.doc)")); }));
}

// A chosen file that cannot be opened says so in a box, whatever its name
// holds; the send never ends without a word.
TEST_F(ChatTransfers, AFileThatCannotBeOpenedSaysSo)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    int index = 0;
    for (const wchar_t* name : {L"missing.bin", L"fehlt-Gr\u00f6\u00dfe.bin", L"\u5b63\u5ea6-missing.bin"}) {
        recorded.boxes.clear();
        recorded.choose = CString(temp) + L"chatside_no_folder_here\\" + name;
        rig->transfers->OnSendFile();
        ASSERT_TRUE(PumpUntil([&] { return !recorded.boxes.empty(); })) << "name " << index++;
        EXPECT_EQ(L"打开文件错误", recorded.boxes[0]);
    }
}

} // namespace

namespace {

// A file goes from one chat window to another over a real 127.0.0.1
// connection: both panels show it moving, the receiver chose where it
// lands, both windows end with their result lines and the same bytes.
TEST_F(ChatTransfers, AFileTravelsBetweenTwoWindows)
{
    Account* account = g_clientContext->account;
    account->localPort = LoopbackPeer::UnusedPort();
    AddRosterPeer(TEST_OWN_JID, NULL);
    AddRosterPeer("bob@example.com", "127.0.0.1");
    ListNode* savedRelays = RelayServerList;
    RelayServerList = NULL; // direct only
    TransferSetEndPauses(20, 20);
    rig.reset();
    Rig sender("bob@example.com/VantriClient", "Bob", 40);
    Rig receiver(std::string(TEST_OWN_JID) + "/VantriClient", "Alice", 360);
    ASSERT_TRUE(sender.ok && receiver.ok);

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "chatside_e2e_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    std::string source = folder + "\\" + Gbk("季度报告.bin"), target = folder + "\\received.bin";
    std::string bytes(12 * 1048576 + 7, '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (char)(i * 131 + (i >> 12));
    FILE* out = fopen(source.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);

    // The sender picks the file; its panel appears with the transfer id.
    recorded.choose = CString::FromGbk(source.c_str());
    sender.transfers->OnSendFile();
    ASSERT_TRUE(PumpUntil([&] { return sender.stand.host.m_list->Count() == 1; }));
    CChildWindow* sendPanel = sender.stand.host.m_list->FindPanel(1);
    std::string id = sendPanel->m_transferId;
    EXPECT_STREQ(L"季度报告.bin", (LPCWSTR)sendPanel->m_fileName);

    // The offer reaches the receiver, who presses receive and chooses where.
    ASSERT_EQ(0, Offer(&receiver, id.c_str(), Gbk("季度报告.bin"), (int)bytes.size()));
    ASSERT_TRUE(PumpUntil([&] { return receiver.stand.host.m_list->Count() == 1; }));
    CChildWindow* receivePanel = receiver.stand.host.m_list->FindPanel(1);
    recorded.choose = CString::FromGbk(target.c_str());
    PressPanelButton(receivePanel, IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(WaitListening(account->localPort));
    ASSERT_EQ(0, sender.Signal(SEND_DATA_ACCEPT, id.c_str(), "", 0, account->localPort));

    // Mid-transfer: both panels started, the receive panel lost its accept
    // buttons, neither has the whole file yet.
    ASSERT_TRUE(PumpUntil([&] { return sendPanel->m_started && receivePanel->m_started; }));
    EXPECT_LT(receivePanel->m_bytesDone, (long long)bytes.size());
    EXPECT_FALSE(GetWindowLongW(GetDlgItem(receivePanel->m_hWnd, IDC_TRANSFER_ACCEPT), GWL_STYLE) & WS_VISIBLE);

    ASSERT_TRUE(PumpUntil([&] {
        return receiver.ViewText().find(L"成功接收文件") != std::wstring::npos &&
               sender.stand.Called("body:" + Gbk("成功发送文件：季度报告.bin"));
    }, 60000));
    EXPECT_NE(std::wstring::npos,
              receiver.ViewText().find(L"成功接收文件：季度报告.bin(12582919)打开文件  打开目录"));
    ASSERT_TRUE(PumpUntil([&] {
        return sender.stand.host.m_list->Count() == 0 && receiver.stand.host.m_list->Count() == 0;
    }));
    EXPECT_TRUE(sender.stand.Called("history tab"));
    EXPECT_TRUE(receiver.stand.Called("history tab"));
    int gotSize = 0;
    char* data = ReadFileData(target.c_str(), &gotSize);
    std::string got = data != NULL ? std::string(data, gotSize) : std::string();
    free(data);
    EXPECT_EQ(bytes.size(), got.size());
    EXPECT_TRUE(bytes == got);

    DeleteFileA(source.c_str());
    DeleteFileA(target.c_str());
    RemoveDirectoryA(folder.c_str());
    RelayServerList = savedRelays;
    TransferSetEndPauses(TRANSFER_END_PAUSE_MS, TRANSFER_CLOSE_PAUSE_MS);
}

// A file whose name GBK cannot hold goes by its own name on both sides: the
// sender opens "Größe.xlsx" itself (not its short form), offers it as
// "Gr__e.xlsx", and the receiver writes the name it chose, "Empfänger.bin".
TEST_F(ChatTransfers, AFileNamedOutsideGbkTravelsByItsOwnName)
{
    Account* account = g_clientContext->account;
    account->localPort = LoopbackPeer::UnusedPort();
    AddRosterPeer(TEST_OWN_JID, NULL);
    AddRosterPeer("bob@example.com", "127.0.0.1");
    ListNode* savedRelays = RelayServerList;
    RelayServerList = NULL; // direct only
    TransferSetEndPauses(20, 20);
    rig.reset();
    Rig sender("bob@example.com/VantriClient", "Bob", 40);
    Rig receiver(std::string(TEST_OWN_JID) + "/VantriClient", "Alice", 360);
    ASSERT_TRUE(sender.ok && receiver.ok);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"chatside_wide_" + std::to_wstring(GetCurrentProcessId()) +
                          L"_\u00c4\u20ac";
    CreateDirectoryW(folder.c_str(), NULL);
    std::wstring source = folder + L"\\Gr\u00f6\u00dfe.xlsx", target = folder + L"\\Empf\u00e4nger.bin";
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (char)(i * 7 + (i >> 9));
    HANDLE out = CreateFileW(source.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    DWORD written = 0;
    WriteFile(out, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(out);

    recorded.choose = source.c_str();
    sender.transfers->OnSendFile();
    ASSERT_TRUE(PumpUntil([&] { return sender.stand.host.m_list->Count() == 1; })) << recorded.boxes.size();
    CChildWindow* sendPanel = sender.stand.host.m_list->FindPanel(1);
    std::string id = sendPanel->m_transferId;
    EXPECT_STREQ(L"Gr__e.xlsx", (LPCWSTR)sendPanel->m_fileName);

    ASSERT_EQ(0, Offer(&receiver, id.c_str(), "Gr__e.xlsx", (int)bytes.size()));
    ASSERT_TRUE(PumpUntil([&] { return receiver.stand.host.m_list->Count() == 1; }));
    recorded.choose = target.c_str();
    PressPanelButton(receiver.stand.host.m_list->FindPanel(1), IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(WaitListening(account->localPort));
    ASSERT_EQ(0, sender.Signal(SEND_DATA_ACCEPT, id.c_str(), "", 0, account->localPort));
    ASSERT_TRUE(PumpUntil([&] {
        return receiver.ViewText().find(L"成功接收文件") != std::wstring::npos &&
               sender.stand.Called("body:" + Gbk("成功发送文件：") + "Gr__e.xlsx");
    }, 60000));
    EXPECT_TRUE(recorded.boxes.empty());

    std::string got;
    HANDLE in = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, in);
    got.resize(bytes.size() + 16);
    DWORD read = 0;
    ReadFile(in, &got[0], (DWORD)got.size(), &read, NULL);
    CloseHandle(in);
    got.resize(read);
    EXPECT_TRUE(bytes == got) << read;

    ASSERT_TRUE(PumpUntil([&] {
        return sender.stand.host.m_list->Count() == 0 && receiver.stand.host.m_list->Count() == 0;
    }));
    DeleteFileW(source.c_str());
    DeleteFileW(target.c_str());
    RemoveDirectoryW(folder.c_str());
    RelayServerList = savedRelays;
    TransferSetEndPauses(TRANSFER_END_PAUSE_MS, TRANSFER_CLOSE_PAUSE_MS);
}

} // namespace
