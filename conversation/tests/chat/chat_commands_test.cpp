// The chat window's commands in a real window: the format toggles with
// font.dat, the history pages over a real message log, and the transfer
// list of the side area (offers, the tabs, a peer going offline).
#include "conversation/tests/chat/chat_test_support.h"

#include <stdio.h>
#include <string>

#include <shlobj.h>
#include <sqlite3.h>

#include "classlib/tests/test_windows.h"
#include "conversation/chat_transfers.h"
#include "conversation/face_aliases.h"
#include "conversation/face_picker.h"
#include "conversation/tests/history/received_row.h"
#include "conversation/transfer_panels.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/transfer.h"
#include "foundation/foundation.h"
#include "shell/font_settings.h"
#include "shell/inbound_message.h"
#include "smiley/tests/smiley_test_support.h"
#include "tests/support/font_glyphs.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_scroll_wnd.h"

namespace {

// The first window below parent (at any depth) with the control id id.
HWND DescendantWithId(HWND parent, int id)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != NULL; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            return child;
        HWND below = DescendantWithId(child, id);
        if (below != NULL)
            return below;
    }
    return NULL;
}

class ChatCommandsTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        ASSERT_EQ(0, InitTransferRegistry());
        ChatWindowsInit(); // the transfer code finds chat windows
        bob_ = AddTestContact("bob@example.com", "Bob", ACCOUNT_STATUS_ONLINE, "VantriClient");
        Account* account = g_clientContext->account;
        char* conf = AccountUserDir(account->jid, "conf");
        fontPath_ = Take(conf) + "\\font.dat";
        SHCreateDirectoryExA(NULL, fontPath_.substr(0, fontPath_.rfind('\\')).c_str(), NULL);
        DeleteFileA(fontPath_.c_str());
        *ChatFontRecord() = ChatFont(); // a fresh profile
        chat_ = OpenTestChat("bob@example.com", "Bob", FALSE);
        ASSERT_NE(nullptr, chat_);
    }
    void TearDown() override
    {
        delete chat_;
        *ChatFontRecord() = ChatFont();
        ChatTest::TearDown();
    }
    std::string FontFile() { return Take(ReadWholeFile(fontPath_.c_str())); }
    // Inserts rows of the conversation with peer, alternately from each side.
    void LogRows(int rows, const char* peer = "bob@example.com")
    {
        Account* account = g_clientContext->account;
        for (int i = 0; i < rows; i++) {
            std::string text = "row " + std::to_string(i + 1);
            MessageLogEntry entry = {};
            entry.tfrom = i % 2 ? peer : account->jidParts->bareJid;
            entry.tto = i % 2 ? account->jidParts->bareJid : peer;
            entry.plainText = text.c_str();
            entry.tbody = text.c_str();
            entry.tbodytype = 0;
            ASSERT_EQ(MESSAGE_DB_OK, MessageLogInsert(&entry, &account->messageDb));
        }
    }
    // bob's offer of plan.txt (300 bytes) as the transfer signals bring it.
    void OfferFromBob(const char* id)
    {
        SendDataRecord offer = {};
        offer.from = (char*)"bob@example.com/VantriClient";
        offer.fileName = (char*)"plan.txt";
        offer.result = SEND_DATA_START;
        offer.size = 300;
        offer.sendId = (char*)id;
        chat_->OnTransferSignal(&offer);
    }
    bool Disabled(int id) { return chat_->Skin().FindButton(id)->m_disabled != 0; }
    int Rows(const std::wstring& text)
    {
        int n = 0;
        for (size_t at = text.find(L"row "); at != std::wstring::npos; at = text.find(L"row ", at + 1))
            n++;
        return n;
    }

    RosterContact* bob_ = NULL;
    CChat* chat_ = NULL;
    std::string fontPath_;
};

TEST_F(ChatCommandsTest, BoldGoesIntoFontDatAndTheInput)
{
    chat_->SendMessage(CHAT_ID_BOLD, 1, 1);
    std::string line = FontFile();
    // Field 3 "TRUE", a tab after every field and no line break.
    EXPECT_EQ(Gbk(L"宋体") + "\t90\tTRUE\tFALSE\tFALSE\t0\t0\t0\t", line);
    EXPECT_EQ(1, chat_->Skin().FindButton(CHAT_ID_BOLD)->m_latched);
    CHARFORMAT2W format = {};
    format.cbSize = sizeof(format);
    chat_->Input().SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);

    chat_->SendMessage(CHAT_ID_ITALIC, 1, 1);
    chat_->SendMessage(CHAT_ID_BOLD, 1, 1);
    EXPECT_EQ(Gbk(L"宋体") + "\t90\tFALSE\tTRUE\tFALSE\t0\t0\t0\t", FontFile());
    EXPECT_EQ(0, chat_->Skin().FindButton(CHAT_ID_BOLD)->m_latched);

    // A new window applies the record: italic pressed, nothing written anew
    // beyond the same line.
    CChat* second = OpenTestChat("carol@example.com", "Carol", FALSE);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->Skin().FindButton(CHAT_ID_ITALIC)->m_latched);
    EXPECT_EQ(0, second->Skin().FindButton(CHAT_ID_BOLD)->m_latched);
    EXPECT_EQ(Gbk(L"宋体") + "\t90\tFALSE\tTRUE\tFALSE\t0\t0\t0\t", FontFile());
    delete second;
}

// Run once more under a Western code page (conversation_chat_tests.cp1252):
// the caption of a contact with a Chinese name, the dialog's own font and
// the history pager's labels show Chinese there too, not the boxes of a
// face without it.
TEST_F(ChatCommandsTest, CaptionDialogFontAndPagerDrawChinese)
{
    ASSERT_NE(nullptr, AddTestContact("wang@example.com", Gbk(L"王博").c_str(), ACCOUNT_STATUS_ONLINE, "VantriClient"));
    CChat* wang = OpenTestChat("wang@example.com", Gbk(L"王博").c_str(), FALSE);
    ASSERT_NE(nullptr, wang);
    LogRows(3, "wang@example.com");
    wang->SendMessage(CHAT_ID_HISTORY, 1, 1);

    wchar_t text[128] = L"";
    ::SendMessageW(wang->m_hWnd, WM_GETTEXT, 128, (LPARAM)text);
    EXPECT_EQ(std::wstring(L"王博(wang@example.com)"), text);
    EXPECT_EQ(CString(text), wang->Skin().m_title) << "the caption drawn is the window's text";
    int charset = 0;
    std::wstring face = SelectedFace(wang->Skin().m_captionFont.m_hObject, &charset);
    EXPECT_TRUE(FontDrawsApart(wang->Skin().m_captionFont.m_hObject, L'王', L'博'))
        << "caption font " << Gbk(face.c_str()) << ", character set " << charset;
    HFONT dialogFont = (HFONT)wang->SendMessage(WM_GETFONT); // the resource's, which its controls take
    face = SelectedFace(dialogFont, &charset);
    EXPECT_TRUE(FontDrawsApart(dialogFont, L'王', L'博'))
        << "dialog font " << Gbk(face.c_str()) << ", character set " << charset;

    int pagerLabels = 0;
    for (SkinTextLabel* label : wang->Skin().m_labels) {
        if (label->id != 109 && label->id != 20) // "页" and "/1页"
            continue;
        pagerLabels++;
        EXPECT_NE(-1, label->text.Find(L'页'));
        face = SelectedFace(label->font.m_hObject, &charset);
        EXPECT_TRUE(FontDrawsApart(label->font.m_hObject, L'页', L'王'))
            << "label " << label->id << " font " << Gbk(face.c_str()) << ", character set " << charset;
    }
    EXPECT_EQ(2, pagerLabels);
    delete wang;
}

TEST_F(ChatCommandsTest, HistoryPagesOverTheLog)
{
    // The page view is made when the history is first shown, not with the
    // window.
    CChat* fresh = OpenTestChat("dave@example.com", "Dave", FALSE);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(NULL, fresh->HistoryView().m_hWnd);
    delete fresh;

    LogRows(120);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1); // wide: the history tab fills
    ASSERT_NE(nullptr, chat_->HistoryView().m_hWnd);
    EXPECT_NE(nullptr, SkinScrollFrameOf(chat_->HistoryView().m_hWnd)) << "with its scroll bars";
    EXPECT_EQ(120, chat_->HistoryRowCount());
    EXPECT_EQ(L"3", chat_->PageEdit().GetWindowText());
    std::wstring last = Text(chat_->HistoryView());
    EXPECT_EQ(50, Rows(last));
    EXPECT_NE(std::wstring::npos, last.find(L"row 120"));
    EXPECT_TRUE(Disabled(CHAT_ID_PAGE_DOWN));
    EXPECT_TRUE(Disabled(CHAT_ID_PAGE_LAST));
    EXPECT_FALSE(Disabled(CHAT_ID_PAGE_UP));

    chat_->SendMessage(CHAT_ID_PAGE_UP, 1, 1);
    EXPECT_EQ(L"2", chat_->PageEdit().GetWindowText());
    EXPECT_EQ(50, Rows(Text(chat_->HistoryView())));
    EXPECT_FALSE(Disabled(CHAT_ID_PAGE_DOWN));

    chat_->SendMessage(CHAT_ID_PAGE_FIRST, 1, 1);
    std::wstring first = Text(chat_->HistoryView());
    EXPECT_EQ(L"1", chat_->PageEdit().GetWindowText());
    EXPECT_EQ(20, Rows(first)); // the 20 oldest
    EXPECT_NE(std::wstring::npos, first.find(L"row 20"));
    EXPECT_EQ(std::wstring::npos, first.find(L"row 21"));
    EXPECT_NE(std::wstring::npos, first.find(L"Bob"));
    EXPECT_TRUE(Disabled(CHAT_ID_PAGE_FIRST));
    EXPECT_TRUE(Disabled(CHAT_ID_PAGE_UP));

    // A typed page number far beyond the pages shows the last page.
    chat_->PageEdit().SetWindowText(L"99999999999");
    chat_->SendMessage(CHAT_ID_PAGE_DOWN, 1, 1);
    EXPECT_EQ(L"3", chat_->PageEdit().GetWindowText());
    chat_->SendMessage(CHAT_ID_PAGE_LAST, 1, 1);
    EXPECT_EQ(L"3", chat_->PageEdit().GetWindowText());
}

// A long history: a page number of three digits shows whole in the page
// box, which stays clear of the labels beside it.
TEST_F(ChatCommandsTest, ALongHistorysPageNumberShowsWhole)
{
    Account* account = g_clientContext->account;
    sqlite3* db = account->messageDb.db;
    const struct {
        int rows;
        const wchar_t* page;
    } cases[] = {{4950, L"99"}, {10000, L"200"}};
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // As the log stores them, in one transaction (thousands of rows).
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN", NULL, NULL, NULL));
        sqlite3_stmt* insert = NULL;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                                "INSERT INTO messagelog(tfrom,tto,ttime,txml,tbody,tbodytype,ttype)"
                                                " VALUES(?,?,?,?,?,0,'message')",
                                                -1, &insert, NULL));
        for (int i = logged; i < c.rows; i++) {
            std::string text = "row " + std::to_string(i + 1);
            sqlite3_bind_text(insert, 1, i % 2 ? "bob@example.com" : account->jidParts->bareJid, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, i % 2 ? account->jidParts->bareJid : "bob@example.com", -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, 1700000000 + i);
            sqlite3_bind_text(insert, 4, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, text.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(SQLITE_DONE, sqlite3_step(insert));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", NULL, NULL, NULL));
        if (logged > 0)
            chat_->SendMessage(CHAT_ID_HISTORY, 1, 1); // narrow again: the next wide form reloads
        logged = c.rows;
        chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
        CEdit& box = chat_->PageEdit();
        EXPECT_EQ(c.page, std::wstring(box.GetWindowText()));
        EXPECT_TRUE(ShowsItsTextWhole(box.m_hWnd));
        // Clear of "第" before the box and "页" after it.
        CRect client, place;
        chat_->GetClientRect(&client);
        box.GetWindowRect(&place);
        chat_->ScreenToClient(&place);
        auto x = [&](int given) { return given <= 0 ? client.right + given : given; };
        for (SkinTextLabel* label : chat_->Skin().m_labels) {
            if (label->id == 108) {
                EXPECT_GE(place.left, x(label->right)) << "第";
            }
            if (label->id == 109) {
                EXPECT_LE(place.right, x(label->left)) << "页";
            }
        }
    }
}

// Received plain messages (auto-replies among them) and shake notices are
// logged as RTF with body type 0: the history tab shows their text, not RTF
// source.
TEST_F(ChatCommandsTest, HistoryShowsStoredNoticesAsText)
{
    LogRows(2);
    Account* account = g_clientContext->account;
    struct Received {
        std::string body;
        const char* action;
        const wchar_t* shown;
    } received[] = {
        {Gbk(L"我现忙,一会再聊"), NULL, L"我现忙,一会再聊"},
        {"", "shake", L"给您发送一个窗口振动"},
    };
    for (const Received& r : received)
        ASSERT_TRUE(LogReceivedRow(account, "bob@example.com/VantriClient", r.body, r.action)) << Gbk(r.shown);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    std::wstring text = Text(chat_->HistoryView());
    EXPECT_EQ(std::wstring::npos, text.find(L"\\rtf")) << Gbk(text.c_str());
    EXPECT_EQ(std::wstring::npos, text.find(L"fonttbl"));
    for (const Received& r : received)
        EXPECT_NE(std::wstring::npos, text.find(r.shown)) << Gbk(r.shown);
    EXPECT_EQ(2, Rows(text)) << "the plain rows stay plain";
}

TEST_F(ChatCommandsTest, HistoryPageShowsItsSeparatorLineAndEveryRowsText)
{
    // A page goes into the view in one go: the date separator's picture
    // takes the place held for it, also when a row's own text holds the
    // character that holds that place, and a stored RTF body reads as sent.
    Account* account = g_clientContext->account;
    const char* marked = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                         "\\uc1\\pard\\f0\\fs18 rich \\u-8192? marked\\par}";
    const char* bodies[] = {"row 1", marked, "row 3"};
    for (int i = 0; i < 3; i++) {
        MessageLogEntry entry = {};
        entry.tfrom = i == 1 ? "bob@example.com" : account->jidParts->bareJid;
        entry.tto = i == 1 ? account->jidParts->bareJid : "bob@example.com";
        entry.plainText = bodies[i];
        entry.tbody = bodies[i];
        entry.tbodytype = i == 1 ? 1 : 0;
        ASSERT_EQ(MESSAGE_DB_OK, MessageLogInsert(&entry, &account->messageDb));
    }
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    std::wstring text = Text(chat_->HistoryView());
    EXPECT_NE(std::wstring::npos, text.find(L"row 1"));
    EXPECT_NE(std::wstring::npos, text.find(L"rich \xE000 marked")) << "the row's own character stays";
    EXPECT_NE(std::wstring::npos, text.find(L"row 3"));
    EXPECT_NE(std::wstring::npos, text.find(L"Bob  "));
    size_t date = text.find(L"日期:");
    ASSERT_NE(std::wstring::npos, date);
    EXPECT_EQ(std::wstring::npos, text.find(L"日期:", date + 1));
    ASSERT_EQ(1, ObjectCount(chat_->HistoryView())) << "the separator's line";
    FINDTEXTEXW find = {{0, -1}, L"日期:", {0, 0}};
    LRESULT dateAt = chat_->HistoryView().SendMessage(EM_FINDTEXTEXW, FR_DOWN, (LPARAM)&find);
    ASSERT_GE(dateAt, 0);
    LRESULT dateLine = chat_->HistoryView().SendMessage(EM_EXLINEFROMCHAR, 0, dateAt);
    LRESULT pictureLine = chat_->HistoryView().SendMessage(EM_EXLINEFROMCHAR, 0, ObjectPositionAt(chat_->HistoryView(), 0));
    EXPECT_EQ(dateLine + 1, pictureLine) << "on the line below the date";

    chat_->SendMessage(CHAT_ID_PAGE_LAST, 1, 1); // the same page again, in place of itself
    EXPECT_EQ(text, Text(chat_->HistoryView()));
    EXPECT_EQ(1, ObjectCount(chat_->HistoryView()));
}

TEST_F(ChatCommandsTest, ExactlyOnePageKeepsThePagerStill)
{
    LogRows(50);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    EXPECT_EQ(L"1", chat_->PageEdit().GetWindowText());
    for (int id : {CHAT_ID_PAGE_FIRST, CHAT_ID_PAGE_UP, CHAT_ID_PAGE_DOWN, CHAT_ID_PAGE_LAST})
        EXPECT_TRUE(Disabled(id)) << id;
    chat_->SendMessage(CHAT_ID_PAGE_UP, 1, 1);
    EXPECT_EQ(L"1", chat_->PageEdit().GetWindowText());
}

TEST_F(ChatCommandsTest, TransferListFollowsOffersAndThePeersState)
{
    ASSERT_NE(nullptr, chat_->TransferList());
    EXPECT_EQ(IDC_CHAT_TRANSFERS, ::GetDlgCtrlID(chat_->TransferList()->m_hWnd));
    CSendFileCtrl* host = (CSendFileCtrl*)chat_->TransferList();

    // An offer: the side goes wide on the transfer tab with the panel.
    OfferFromBob("CMD1");
    ASSERT_TRUE(PumpUntil([&] { return host->m_list->Count() == 1; }, 10000));
    EXPECT_TRUE(chat_->Session().SideWide());
    EXPECT_EQ(1, chat_->SideTabs().m_selected); // tab 2
    EXPECT_TRUE(host->GetStyle() & WS_VISIBLE);

    // An own sending, then bob goes offline: every panel is cancelled, the
    // sending with the offline notice.
    OutgoingTransfer* sending = new OutgoingTransfer();
    sending->chatWindow = ChatTransferOwner(chat_);
    sending->transferId = StrDup("CMD2");
    sending->filePath = StrDup("C:\\docs\\a.txt");
    sending->fileSize = 10;
    sending->acceptEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    ASSERT_NE(nullptr, HashPut(g_transferRegistry.outgoing, "CMD2", sending, g_transferRegistry.outgoing->flags));
    chat_->SendMessage(WM_TRANSFER_SENDPANEL, 0, (LPARAM)sending);
    EXPECT_EQ(2, host->m_list->Count());
    g_clientContext->online = true; // the peer's state counts while the line is up
    bob_->state = ACCOUNT_STATUS_OFFLINE;
    chat_->UpdateCaption();
    ASSERT_TRUE(PumpUntil([&] { return sending->cancelled.load() != 0; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return Text(chat_->View()).find(L"对方已下线，终止接收文件(C:\\docs\\a.txt)") !=
                                       std::wstring::npos; },
                          10000));
    // Both panels leave; the emptied list takes the side back to narrow.
    ASSERT_TRUE(PumpUntil([&] { return host->m_list->Count() == 0; }, 10000));
    EXPECT_FALSE(chat_->Session().SideWide());
    EXPECT_EQ(nullptr, FindIncomingTransfer("bob@example.com", "CMD1"));
    HashRemove(g_transferRegistry.outgoing, "CMD2", g_transferRegistry.outgoing->flags);
    CloseHandle(sending->acceptEvent);
    free(sending->transferId);
    free(sending->filePath);
    delete sending;
}

// A file offer widens the window for the transfer list: at the screen's
// right edge the window moves left so that the list and its buttons stay
// on the screen; the window keeps its new width.
TEST_F(ChatCommandsTest, AnOfferAtTheRightEdgeKeepsTheWindowInTheWorkArea)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    CRect before;
    chat_->GetWindowRect(&before);
    chat_->SetWindowPos((HWND)NULL, work.right - before.Width(), 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    chat_->ShowWindow(SW_SHOWNOACTIVATE);
    chat_->GetWindowRect(&before);
    ASSERT_EQ(work.right, before.right);

    CSendFileCtrl* host = (CSendFileCtrl*)chat_->TransferList();
    OfferFromBob("EDGE1");
    ASSERT_TRUE(PumpUntil([&] { return host->m_list->Count() == 1; }, 10000));
    ASSERT_TRUE(chat_->Session().SideWide());
    CRect after;
    chat_->GetWindowRect(&after);
    EXPECT_EQ(before.Width() + 210, after.Width()) << "moved, not shrunk";
    EXPECT_EQ(work.right, after.right);
    EXPECT_EQ(before.top, after.top);
    // The offer's 另存为 and 拒绝, once laid out in the window, are on the screen.
    for (int id : {IDC_TRANSFER_SAVE_AS, IDC_TRANSFER_REFUSE}) {
        HWND button = DescendantWithId(chat_->m_hWnd, id);
        ASSERT_NE(nullptr, button) << id;
        CRect place;
        EXPECT_TRUE(PumpUntil(
            [&] {
                ::GetWindowRect(button, &place);
                return ::IsWindowVisible(button) && place.left >= after.left && place.right <= after.right;
            },
            10000))
            << id << " in the window";
        EXPECT_LE(place.right, work.right) << id << " at " << place.left << "-" << place.right;
        EXPECT_GE(place.left, work.left) << id;
    }

    // Taking the side back narrows the window from the right, where it stands.
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    CRect narrow;
    chat_->GetWindowRect(&narrow);
    EXPECT_EQ(after.left, narrow.left);
    EXPECT_EQ(before.Width(), narrow.Width());
    // bob going offline (the line up) cancels the offer.
    g_clientContext->online = true;
    bob_->state = ACCOUNT_STATUS_OFFLINE;
    chat_->UpdateCaption();
    ASSERT_TRUE(PumpUntil([&] { return host->m_list->Count() == 0; }, 10000));
    EXPECT_EQ(nullptr, FindIncomingTransfer("bob@example.com", "EDGE1"));
}

// The face pictures are read when the picker first opens, not with the
// window: the button still shows every face and puts the picked one in.
TEST_F(ChatCommandsTest, TheFaceButtonOpensThePickerWithEveryFace)
{
    chat_->ShowWindow(SW_SHOW);
    // Face 13 is the cell at (100, 70).
    PlayIntoFacePicker({{WM_MOUSEMOVE, 100, 70}, {WM_LBUTTONDOWN, 100, 70}, {WM_LBUTTONUP, 100, 70}}, chat_->m_hWnd);
    chat_->SendMessage(CHAT_ID_FACE, 0, 0);
    EXPECT_EQ(36, g_faceImages.count);
    ASSERT_EQ(36u, g_faceImages.images.size());
    EXPECT_EQ(24, g_faceImages.images[35]->GetWidth());
    ASSERT_EQ(1u, chat_->PickedFaces().size());
    EXPECT_EQ(CString(L";sj"), chat_->PickedFaces()[0].first) << "the face code, as typed codes are";
    EXPECT_EQ(chat_->FaceFolder() + L"\\013.gif", chat_->PickedFaces()[0].second);
}

// A face picked with the button travels as its code (";sj" for face 13)
// alone, before text and after it; the echo shows the smiley again and the
// log keeps the code.
TEST_F(ChatCommandsTest, APickedFaceTravelsAsItsCode)
{
    g_clientContext->online = true;
    chat_->ShowWindow(SW_SHOW);
    struct Case {
        const wchar_t* before; // typed before the face
        const wchar_t* after;  // typed after it
        const wchar_t* logged; // the log row's text
    } cases[] = {
        {L"", L"", L";sj"},
        {L"", L"好", L";sj好"},
        {L"早", L"", L"早;sj"},
    };
    for (const Case& c : cases) {
        chat_->View().SetWindowText(L"");
        TypeInto(chat_->Input(), c.before);
        PlayIntoFacePicker({{WM_MOUSEMOVE, 100, 70}, {WM_LBUTTONUP, 100, 70}}, chat_->m_hWnd);
        chat_->SendMessage(CHAT_ID_FACE, 0, 0);
        ASSERT_EQ(1, ObjectCount(chat_->Input())) << Gbk(c.logged);
        TypeInto(chat_->Input(), c.after);
        std::string sent = wire_->Sent([&] { chat_->SendMessage(CHAT_ID_SEND, 1, 1); });
        EXPECT_NE(std::string::npos, sent.find(";sj")) << sent;
        EXPECT_EQ(1, ObjectCount(chat_->View())) << "the echo's smiley: " << Gbk(c.logged);
        EXPECT_EQ(std::wstring::npos, Text(chat_->View()).find(L"sj")) << Gbk(c.logged);
        ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 5000));
        EXPECT_EQ(Gbk(c.logged), LastLogText());
    }
}

} // namespace
