// The chat window's side of file transfer in real windows: a chat stand-in
// with a real conversation view and panel host, fed with the peer's signals
// and with the transfer code's reports as they arrive by message; the
// user's dialogs, message boxes and the shell are replaced by recorders.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

#include "conversation/chat_transfers.h"
#include "conversation/ole_rich_edit.h"
#include "conversation/tests/chatside/chatside_test_support.h"
#include "conversation/transfer_internal.h"
#include "conversation/transfer_panels.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/stanza_records.h"
#include "engine/tests/stanza_test_support.h"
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

// A chat window's parts: the view, the host, and the calls the transfer side
// makes of its window.
class ViewStandIn : public ChatTransferView {
public:
    HWND TransferWindow() override { return window; }
    CSendFileCtrl* TransferList() override { return &host; }
    COleRichEditCtrl* ConversationView() override { return &view; }
    void AppendTransferNotice(const char* text) override { calls.push_back("notice:" + std::string(text)); }
    void AppendOwnHeader() override { calls.push_back("own header"); }
    void AppendPeerHeader() override { calls.push_back("peer header"); }
    void AppendOwnBody(const char* text) override { calls.push_back("body:" + std::string(text)); }
    void ShowTransferTab() override { calls.push_back("transfer tab"); }
    void ShowHistoryTab() override { calls.push_back("history tab"); }
    HWND window = NULL;
    CSendFileCtrl host;
    COleRichEditCtrl view;
    std::vector<std::string> calls;
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

// Presses a panel's button as a click would.
void Press(CChildWindow* panel, int id)
{
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(panel->m_hWnd, id));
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
        stand.window = chat.window;
        parent.Attach(chat.window);
        ASSERT_TRUE(stand.view.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 290, 100), &parent, 13400));
        ASSERT_TRUE(stand.host.CStatic::Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 100, 290, 250), &parent,
                                               IDC_CHAT_TRANSFER_HOST));
        ASSERT_TRUE(stand.host.Create(&parent));
        transfers = new CChatTransfers(chat.chat(), &stand);
        chat.route = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            switch (message) {
            case WM_TRANSFER_REPORT: transfers->OnReport(wParam, lParam); return true;
            case WM_TRANSFER_SENDPANEL: transfers->OnSendPanel(wParam, lParam); return true;
            case WM_TRANSFER_CANCEL_SEND: transfers->OnCancelSend(wParam, lParam); return true;
            case WM_TRANSFER_CANCEL_RECEIVE: transfers->OnCancelReceive(wParam, lParam); return true;
            case WM_TRANSFER_REFUSE: transfers->OnRefuse(wParam, lParam); return true;
            case WM_TRANSFER_SAVE_AS:
            case WM_TRANSFER_RECEIVE: transfers->OnReceive(wParam, lParam); return true;
            case WM_LINK_TYPE2: transfers->OnOpenFileLink(wParam, lParam); return true;
            case WM_LINK_TYPE3: transfers->OnOpenFolderLink(wParam, lParam); return true;
            case WM_TRANSFER_LIST_EMPTY: transfers->OnListEmpty(wParam, lParam); return true;
            default: return false;
            }
        };
    }
    void TearDown() override
    {
        chat.route = nullptr;
        delete transfers;
        stand.host.DestroyWindow();
        stand.view.DestroyWindow();
        parent.Detach();
        ChatSetTransferHooks(NULL);
        g_recorded = NULL;
    }

    // A peer's offer of fileName (GBK) as the main window hands it on.
    int Offer(const char* transferId, const std::string& fileName, int size)
    {
        SendDataRecord record = {};
        record.from = (char*)"bob@vantri.test/Vantri";
        record.fileName = (char*)fileName.c_str();
        record.result = SEND_DATA_START;
        record.size = size;
        record.sendId = (char*)transferId;
        return transfers->OnTransferSignal(&record);
    }
    std::wstring ViewText()
    {
        return std::wstring((LPCWSTR)stand.view.GetWindowText());
    }

    ChatStandIn chat;
    CWnd parent;
    ViewStandIn stand;
    CChatTransfers* transfers = nullptr;
    Recorded recorded;
};

TEST_F(ChatTransfers, OfferShowsAPanelAndAHostileNameStaysInItsFolder)
{
    ASSERT_EQ(0, Offer("OF1", Gbk("..\\..\\Windows\\系统.ini"), 2048));
    ASSERT_TRUE(PumpUntil([&] { return transfers->PanelKey("OF1") > 0; }));
    CChildWindow* panel = stand.host.m_list->FindPanel(transfers->PanelKey("OF1"));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(TRANSFER_KIND_RECEIVE, panel->m_kind);
    EXPECT_EQ(2048, panel->m_fileSize);
    EXPECT_EQ(transfers->PanelKey("OF1"), FindIncomingTransfer("OF1")->panelKey);
    EXPECT_TRUE(stand.Called("peer header"));
    EXPECT_TRUE(stand.Called("transfer tab"));
    EXPECT_NE(std::wstring::npos, ViewText().find(L"接收文件：..\\..\\Windows\\系统.ini"));

    // Save as: the dialog suggests only the name; cancelling starts nothing.
    Press(panel, IDC_TRANSFER_SAVE_AS);
    ASSERT_TRUE(PumpUntil([&] { return recorded.defaultNames.size() == 1; }));
    EXPECT_EQ(L"系统.ini", recorded.defaultNames[0]);
    EXPECT_EQ(nullptr, FindIncomingTransfer("OF1")->targetPath);

    // Receive into a file that exists: the box says so, the offer stays.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string existing = std::string(temp) + "chatside_exists.txt";
    FILE* f = fopen(existing.c_str(), "w");
    fclose(f);
    recorded.choose = CString::FromGbk(existing.c_str());
    Press(panel, IDC_TRANSFER_ACCEPT);
    ASSERT_TRUE(PumpUntil([&] { return recorded.boxes.size() == 1; }));
    EXPECT_EQ(L"文件已存在，请选择输入文件名", recorded.boxes[0]);
    EXPECT_NE(nullptr, FindIncomingTransfer("OF1"));
    DeleteFileA(existing.c_str());

    // Device and dot names get a prefix.
    ASSERT_EQ(0, Offer("OF2", "CON.txt", 5));
    ASSERT_TRUE(PumpUntil([&] { return transfers->PanelKey("OF2") > 0; }));
    recorded.choose = L"";
    transfers->OnReceive(0, (LPARAM) "OF2");
    EXPECT_EQ(L"_CON.txt", recorded.defaultNames.back());

    // Refuse: notice, panel gone; the last panel gone takes the side back
    // to the history tab.
    Press(stand.host.m_list->FindPanel(transfers->PanelKey("OF2")), IDC_TRANSFER_REFUSE);
    Press(panel, IDC_TRANSFER_REFUSE);
    EXPECT_TRUE(stand.Called("history tab")); // at once, from the panel
    EXPECT_EQ(0, stand.host.m_list->Count());
    ASSERT_TRUE(PumpUntil([&] { return FindIncomingTransfer("OF1") == nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return stand.Called("notice:" + Gbk("拒绝接收文件(发送者:bob 文件:CON.txt)")); }));
}

TEST_F(ChatTransfers, ZeroByteOfferGetsNoPanel)
{
    ASSERT_EQ(0, Offer("Z0", "empty.txt", 0));
    ASSERT_TRUE(PumpUntil([&] { return stand.Called("transfer tab"); }));
    PumpPending();
    EXPECT_EQ(0, transfers->PanelKey("Z0"));
    EXPECT_EQ(0, stand.host.m_list->Count());
}

TEST_F(ChatTransfers, ReportsBecomePanelStateAndResultLines)
{
    // A send panel from the send thread's message.
    OutgoingTransfer* outgoing = chat.AddOutgoing("SD1");
    outgoing->fileSize = 1536 * 1024;
    transfers->OnSendPanel(0, (LPARAM)outgoing);
    int key = transfers->PanelKey("SD1");
    ASSERT_GT(key, 0);
    EXPECT_EQ(key, outgoing->panelKey);
    CChildWindow* panel = stand.host.m_list->FindPanel(key);
    EXPECT_EQ(TRANSFER_KIND_SEND, panel->m_kind);
    EXPECT_STREQ(L"report.doc", (LPCWSTR)panel->m_fileName); // after the last backslash

    TransferPostProgress(chat.chat(), false, "SD1", 4096, outgoing->fileSize);
    ASSERT_TRUE(PumpUntil([&] { return panel->m_started != 0; }));
    EXPECT_EQ(4096, panel->m_bytesDone);

    TransferPostf(chat.chat(), TRANSFER_REPORT_SEND_RESULT, false, "SD1", "%s", Gbk("成功发送文件：report.doc").c_str());
    TransferPost(chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, false, "SD1", NULL);
    ASSERT_TRUE(PumpUntil([&] { return transfers->PanelKey("SD1") == 0; }));
    EXPECT_TRUE(stand.Called("own header"));
    EXPECT_TRUE(stand.Called("body:" + Gbk("成功发送文件：report.doc")));
    EXPECT_TRUE(panel->m_removed);

    // A finished receive: its line and the two links to the file.
    TransferReport* done = (TransferReport*)calloc(1, sizeof(TransferReport));
    done->kind = TRANSFER_REPORT_RECEIVE_RESULT;
    done->incoming = true;
    done->transferId = StrDup("RC1");
    done->text = StrDup(Gbk("成功接收文件：合影.jpg(5)").c_str());
    done->targetPath = StrDup(Gbk("C:\\下载\\合影.jpg").c_str());
    TransferPostReport(chat.chat(), done);
    ASSERT_TRUE(PumpUntil([&] { return ViewText().find(L"打开目录") != std::wstring::npos; }));
    std::wstring text = ViewText();
    EXPECT_NE(std::wstring::npos, text.find(L"成功接收文件：合影.jpg(5)打开文件  打开目录"));

    // The links carry the path; clicking them opens the file and its folder.
    int start = (int)text.find(L"打开文件");
    char linkKey[32];
    wsprintfA(linkKey, "%d-%d", start, start + 4);
    const LinkRecord* fileLink = stand.view.FindLink(linkKey);
    ASSERT_NE(nullptr, fileLink);
    EXPECT_EQ(2, fileLink->type);
    transfers->OnOpenFileLink(0, (LPARAM)fileLink);
    transfers->OnOpenFolderLink(0, (LPARAM)fileLink);
    ASSERT_EQ(2u, recorded.opened.size());
    EXPECT_EQ(L"open C:\\下载\\合影.jpg", recorded.opened[0]);
    EXPECT_EQ(L"explore C:\\下载", recorded.opened[1]);
    LinkRecord bare = {};
    bare.payload = (char*)"nofolder.txt";
    transfers->OnOpenFolderLink(0, (LPARAM)&bare); // no folder part: nothing opens
    EXPECT_EQ(2u, recorded.opened.size());

    // Texts, notices and boxes.
    TransferPost(chat.chat(), TRANSFER_REPORT_PLAIN_TEXT, true, "RC2", Gbk("不能建立传输链接\r\n").c_str());
    TransferPost(chat.chat(), TRANSFER_REPORT_NOTICE, false, "SD2", "n1");
    TransferPost(chat.chat(), TRANSFER_REPORT_MESSAGE_BOX, false, NULL, Gbk("打开文件错误").c_str());
    ASSERT_TRUE(PumpUntil([&] { return recorded.boxes.size() == 1; }));
    EXPECT_EQ(L"打开文件错误", recorded.boxes[0]);
    EXPECT_TRUE(stand.Called("notice:n1"));
    EXPECT_NE(std::wstring::npos, ViewText().find(L"不能建立传输链接"));

    // Reports of transfers without a panel change nothing.
    TransferPostProgress(chat.chat(), true, "NOPE", 10, 20);
    TransferPost(chat.chat(), TRANSFER_REPORT_HIDE_ACCEPT, true, "NOPE", NULL);
    TransferPost(chat.chat(), TRANSFER_REPORT_REMOVE_PANEL, true, "NOPE", NULL);
    TransferPost(chat.chat(), TRANSFER_REPORT_NOTICE, false, NULL, "end");
    ASSERT_TRUE(PumpUntil([&] { return stand.Called("notice:end"); }));
    EXPECT_EQ(0, stand.host.m_list->Count());
}

TEST_F(ChatTransfers, SendCommandFollowsTheAccountsLimit)
{
    Account* account = g_clientContext->account;
    UserSettings* saved = account->settings;
    UserSettings barred = {};
    barred.maxFileMb = 0;
    account->settings = &barred;
    transfers->OnSendFile();
    ASSERT_EQ(1u, recorded.boxes.size());
    EXPECT_EQ(L"您被禁止发送文件", recorded.boxes[0]);
    EXPECT_TRUE(recorded.defaultNames.empty()); // no dialog

    barred.maxFileMb = 10;
    recorded.choose = L""; // the user cancels the dialog
    transfers->OnSendFile();
    EXPECT_EQ(1u, recorded.defaultNames.size());
    EXPECT_EQ(1u, recorded.boxes.size());
    account->settings = saved;
}

TEST_F(ChatTransfers, CancellingASendTellsThePeerAndTheWindow)
{
    OutgoingTransfer* outgoing = chat.AddOutgoing("SC1");
    outgoing->fileSize = 100;
    outgoing->acceptEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    transfers->OnSendPanel(0, (LPARAM)outgoing);
    CChildWindow* panel = stand.host.m_list->FindPanel(transfers->PanelKey("SC1"));
    ASSERT_NE(nullptr, panel);
    Press(panel, IDC_TRANSFER_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return transfers->PanelKey("SC1") == 0; }));
    EXPECT_TRUE(outgoing->cancelled);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(outgoing->acceptEvent, 0)); // a waiting sender wakes
    ASSERT_TRUE(PumpUntil([&] { return stand.Called("notice:" + Gbk("您已取消发送文件(C:\\files\\report.doc)")); }));
}

} // namespace
