// The transfer panels in real windows: a host control inside a chat window
// stand-in, driven with the operations the chat window calls for the
// transfer threads, with scroll requests and with the panels' button
// commands; places, buttons, messages, texts and the card's pixels are read
// back.
#include <gtest/gtest.h>

#include <windows.h>

#include "conversation/tests/chatside/chatside_test_support.h"
#include "conversation/transfer_panels.h"

namespace {

// Each case gives started, bytes done and file size. Sizes under 1024*1024 show in KB as whole
// kilobytes plus one (1000 bytes is 0 whole kilobytes, so 1.00KB; 1023*1024 shows 1024.00KB).
// Larger sizes show in MB to two decimals with nothing added. Once started, the text is done/size,
// and done gets no +1.
TEST(TransferPanelTexts, BytesAndSpeedTable)
{
    struct Case {
        bool started;
        long long done;
        int size;
        const wchar_t* text;
    } cases[] = {
        {false, 0, 1000, L"1.00KB"},                       // 0 whole kilobytes + 1
        {true, 512, 1000, L"0.00KB/1.00KB"},
        {false, 0, 1, L"1.00KB"},
        {true, 4096, 1536 * 1024, L"0.00MB/1.50MB"},       // 1536 KB shows in MB, no + 1
        {false, 0, 1536 * 1024, L"1.50MB"},
        {true, 1023 * 1024, 1023 * 1024, L"1023.00KB/1024.00KB"},
        {false, 0, 1024 * 1024, L"1.00MB"},
        {true, 100 * 1048576LL, 100 * 1048576, L"100.00MB/100.00MB"},
        {true, 0x7FFFFFFF, 0x7FFFFFFF, L"2048.00MB/2048.00MB"},
    };
    // The last case, 2147483647 bytes, is just under 2048 MB and rounds to 2048.00MB at two
    // decimals.
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, (LPCWSTR)TransferBytesText(c.started, c.done, c.size)) << c.size << " " << c.done;

    // Speed shows whole kilobytes below 1024*1024 bytes, so 1023 gives 0.00KB/S and 1536 gives
    // 1.00KB/S. From 1024*1024 on it shows two-decimal MB, so 1536*1024 gives 1.50MB/S.
    struct Speed {
        long long bytes;
        const wchar_t* text;
    } speeds[] = {
        {0, L"速度:0.00KB/S"},
        {1023, L"速度:0.00KB/S"},
        {1536, L"速度:1.00KB/S"}, // whole kilobytes
        {1023 * 1024, L"速度:1023.00KB/S"},
        {1024 * 1024, L"速度:1.00MB/S"},
        {1536 * 1024, L"速度:1.50MB/S"},
    };
    for (const Speed& s : speeds)
        EXPECT_STREQ(s.text, (LPCWSTR)TransferSpeedText(s.bytes)) << s.bytes;
}

// A host of 280 x 250 inside the stand-in.
class TransferPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.Attach(chat.window);
        ASSERT_TRUE(host.CStatic::Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 250), &parent,
                                         IDC_CHAT_TRANSFER_HOST));
        ASSERT_TRUE(host.Create(&parent, chat.chat()));
        list = host.m_list;
        ASSERT_NE(nullptr, list);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        parent.Detach();
    }

    // The panel's place in the list's client area.
    CRect PlaceOf(CChildWindow* panel)
    {
        // Screen coordinates are mapped into the list's client area, so the tops below follow
        // scrolling.
        CRect r;
        panel->GetWindowRect(&r);
        list->ScreenToClient(&r);
        return r;
    }
    // A window counts as shown when it exists and has WS_VISIBLE set, whatever the state of its
    // parents.
    static bool Shown(CWnd& w) { return w.m_hWnd != NULL && (w.GetStyle() & WS_VISIBLE) != 0; }

    ChatStandIn chat;
    CWnd parent;
    CSendFileCtrl host;
    CCSendFile* list = nullptr;
};

TEST_F(TransferPanels, KeysPlacesAndRemoval)
{
    // Keys start at 1 and rise with each add. Panels are 109 high, stacked below a top margin of
    // 10 and spanning x 48..268, so three panels make a content height of 3*109+10 = 337.
    int k1 = list->AddItem("A1", TRANSFER_KIND_SEND, L"a.txt", 10);
    int k2 = list->AddItem("A2", TRANSFER_KIND_RECEIVE, L"b.txt", 20);
    int k3 = list->AddItem("A3", TRANSFER_KIND_RECEIVE, L"c.txt", 30);
    EXPECT_EQ(1, k1);
    EXPECT_EQ(2, k2);
    EXPECT_EQ(3, k3);
    EXPECT_EQ(3 * 109 + 10, host.m_contentHeight);
    CChildWindow* p2 = list->FindPanel(2);
    CChildWindow* p3 = list->FindPanel(3);
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(CRect(48, 10, 268, 119), PlaceOf(list->FindPanel(1)));
    EXPECT_EQ(CRect(48, 119, 268, 228), PlaceOf(p2));
    EXPECT_EQ(CRect(48, 228, 268, 337), PlaceOf(p3));

    // Removing key 2 hides its panel but does not destroy it, and each panel below moves up one
    // slot: key 3 goes from 228 to 119.
    list->RemoveItem(2);
    EXPECT_EQ(nullptr, list->FindPanel(2));
    EXPECT_TRUE(p2->m_removed);
    EXPECT_FALSE(Shown(*p2)); // hidden, still a window
    EXPECT_TRUE(IsWindow(p2->m_hWnd));
    EXPECT_EQ(119, PlaceOf(p3).top);
    EXPECT_EQ(2 * 109 + 10, host.m_contentHeight);

    // Keys are not reused while panels remain, so the next add gets 4, and it lands in the third
    // slot at 228.
    EXPECT_EQ(4, list->AddItem("A4", TRANSFER_KIND_SEND, L"d.txt", 40));
    EXPECT_EQ(228, PlaceOf(list->FindPanel(4)).top);

    // With panels still in the list, no list-empty notice reaches the chat.
    list->RemoveItem(99); // unknown key: nothing
    EXPECT_EQ(3, list->Count());
    EXPECT_TRUE(chat.Seen(WM_TRANSFER_LIST_EMPTY).empty());
}

TEST_F(TransferPanels, NegativeSizeAddsNothing)
{
    // Negative sizes, down to INT_MIN, answer -1 and add no panel, so the height stays at the
    // empty list's 10.
    for (int size : {-1, (int)0x80000000}) {
        EXPECT_EQ(-1, list->AddItem("Z", TRANSFER_KIND_RECEIVE, L"minus.txt", size)) << size;
    }
    EXPECT_EQ(0, list->Count());
    EXPECT_EQ(10, host.m_contentHeight);
}

// An empty file's offer gets a panel with its buttons, so that it can be
// received or refused.
TEST_F(TransferPanels, EmptyFileGetsAPanel)
{
    CChildWindow* panel = list->FindPanel(list->AddItem("Z0", TRANSFER_KIND_RECEIVE, L"empty.txt", 0));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(1, list->Count());
    // Size 0 is accepted, unlike the negatives: 10 + 109 = 119.
    EXPECT_EQ(119, host.m_contentHeight);
    for (int id : {IDC_TRANSFER_ACCEPT, IDC_TRANSFER_SAVE_AS, IDC_TRANSFER_REFUSE})
        EXPECT_NE(nullptr, panel->GetDlgItem(id)) << id;
    // By the plus-one rule, 0 bytes shows as 1.00KB.
    EXPECT_STREQ(L"1.00KB", (LPCWSTR)TransferBytesText(false, 0, 0));
}

TEST_F(TransferPanels, LastRemovalReachesTheChatWindow)
{
    int key = list->AddItem("E1", TRANSFER_KIND_SEND, L"e.txt", 5);
    list->RemoveItem(key);
    // Only the removal that empties the list notifies the chat window.
    auto empty = chat.Seen(WM_TRANSFER_LIST_EMPTY);
    ASSERT_EQ(1u, empty.size());
    EXPECT_EQ(10u, empty[0].wParam); // the content height of an empty list
    // A new panel after the list ran empty starts at key 1 again.
    EXPECT_EQ(1, list->AddItem("E2", TRANSFER_KIND_SEND, L"f.txt", 5));
}

TEST_F(TransferPanels, ScrollingMovesPanelsWithinRange)
{
    for (int i = 0; i < 4; i++)
        list->AddItem("S", TRANSFER_KIND_SEND, L"s.bin", 100);
    // Four panels make 446 of content against a host 250 high, so the scroll bar shows and takes
    // 14 pixels of the list's width.
    const int content = 4 * 109 + 10, page = 250;
    EXPECT_TRUE(Shown(host.m_scrollBar)); // 446 > 250
    CRect listRect;
    list->GetClientRect(&listRect);
    EXPECT_EQ(280 - 14, listRect.Width());

    // One line down scrolls 25, and every panel's top moves up by the scroll position.
    host.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)host.m_scrollBar.m_hWnd);
    EXPECT_EQ(25, host.m_scrollPosition);
    for (int key = 1; key <= 4; key++)
        EXPECT_EQ((key - 1) * 109 + 10 - 25, PlaceOf(list->FindPanel(key)).top) << key;

    host.SendMessage(WM_VSCROLL, SB_BOTTOM, (LPARAM)host.m_scrollBar.m_hWnd);
    // The bottom is content minus page, 446 - 250 = 196, and further line-downs stay there.
    EXPECT_EQ(content - page, host.m_scrollPosition);
    host.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)host.m_scrollBar.m_hWnd);
    EXPECT_EQ(content - page, host.m_scrollPosition); // never beyond
    host.SendMessage(WM_VSCROLL, SB_PAGEUP, (LPARAM)host.m_scrollBar.m_hWnd);
    // Page up from 196 would give 196 - 250 = -54, so the expected position is clamped to 0.
    EXPECT_EQ(content - 2 * page < 0 ? 0 : content - 2 * page, host.m_scrollPosition);
    // Thumb tracking takes the position straight from the high word, 100, so panel 1 sits at 10 -
    // 100 = -90.
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), (LPARAM)host.m_scrollBar.m_hWnd);
    EXPECT_EQ(100, host.m_scrollPosition);
    EXPECT_EQ(10 - 100, PlaceOf(list->FindPanel(1)).top);

    // The wheel: 25 up while the host shows.
    ShowWindow(chat.window, SW_SHOWNOACTIVATE);
    // While the chat window shows, wParam 1 scrolls 25 up (100 to 75), and one notch of
    // WM_MOUSEWHEEL toward the user scrolls 25 back down.
    host.SendMessage(WM_TRANSFER_WHEEL, 1, 0);
    EXPECT_EQ(75, host.m_scrollPosition);
    list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(-WHEEL_DELTA)), 0);
    EXPECT_EQ(100, host.m_scrollPosition);
    ShowWindow(chat.window, SW_HIDE);
    host.SendMessage(WM_TRANSFER_WHEEL, 1, 0);
    EXPECT_EQ(100, host.m_scrollPosition); // hidden: the wheel does nothing

    // Down to two panels: 228 fits, the bar goes and the list is back at 0.
    list->RemoveItem(1);
    list->RemoveItem(2);
    EXPECT_FALSE(Shown(host.m_scrollBar));
    EXPECT_EQ(0, host.m_scrollPosition);
    EXPECT_EQ(10, PlaceOf(list->FindPanel(3)).top);
    list->GetClientRect(&listRect);
    // With the bar gone, its 14 pixels return to the list.
    EXPECT_EQ(280, listRect.Width());
}

// A send panel has only the cancel button. A receive panel has accept, save as and refuse, and
// refuse sits where cancel sits, at 193..219.
TEST_F(TransferPanels, ButtonsFollowTheKind)
{
    CChildWindow* send = list->FindPanel(list->AddItem("B1", TRANSFER_KIND_SEND, L"a.txt", 10));
    CChildWindow* recv = list->FindPanel(list->AddItem("B2", TRANSFER_KIND_RECEIVE, L"b.txt", 10));
    ASSERT_NE(nullptr, send);
    ASSERT_NE(nullptr, recv);
    struct Expect {
        CChildWindow* panel;
        int id;
        bool present;
        const wchar_t* caption;
        RECT place;
    } table[] = {
        {send, IDC_TRANSFER_CANCEL, true, L"取消", {193, 72, 219, 88}},
        {send, IDC_TRANSFER_ACCEPT, false, L"", {}},
        {send, IDC_TRANSFER_REFUSE, false, L"", {}},
        {recv, IDC_TRANSFER_CANCEL, false, L"", {}},
        {recv, IDC_TRANSFER_ACCEPT, true, L"接收", {15, 72, 39, 88}},
        {recv, IDC_TRANSFER_SAVE_AS, true, L"另存为", {68, 72, 104, 88}},
        {recv, IDC_TRANSFER_REFUSE, true, L"拒绝", {193, 72, 219, 88}},
    };
    for (const Expect& e : table) {
        // An absent button must not exist at all, so its caption and place are not checked.
        HWND button = GetDlgItem(e.panel->m_hWnd, e.id);
        EXPECT_EQ(e.present, button != NULL) << e.id;
        if (button == NULL)
            continue;
        wchar_t caption[32] = {};
        GetWindowTextW(button, caption, 32);
        EXPECT_STREQ(e.caption, caption);
        CRect r;
        GetWindowRect(button, &r);
        e.panel->ScreenToClient(&r);
        EXPECT_EQ(CRect(e.place), r) << e.id;
        EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
    }
    HWND progress = GetDlgItem(recv->m_hWnd, IDC_TRANSFER_PROGRESS);
    ASSERT_NE((HWND)NULL, progress);
    CRect r;
    GetWindowRect(progress, &r);
    recv->ScreenToClient(&r);
    // In panel coordinates the progress bar spans x 5..216 and y 41..49.
    EXPECT_EQ(CRect(5, 41, 216, 49), r);

    // For key 2, accept and save as are hidden, while refuse stays visible.
    list->HideAcceptButtons(2);
    EXPECT_FALSE(GetWindowLongW(GetDlgItem(recv->m_hWnd, IDC_TRANSFER_ACCEPT), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongW(GetDlgItem(recv->m_hWnd, IDC_TRANSFER_SAVE_AS), GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(recv->m_hWnd, IDC_TRANSFER_REFUSE), GWL_STYLE) & WS_VISIBLE);
}

// Presses a panel's button as a click would.
void Press(CChildWindow* panel, int id)
{
    // The click is sent, not posted, so the panel handles it before Press returns; anything the
    // panel posts on to the chat needs PumpPending.
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(panel->m_hWnd, id));
}

TEST_F(TransferPanels, ButtonsPostToTheChatOfTheTransfer)
{
    // Records registered under OUT1 and IN1 give those panels a chat to post to; the NONE panel
    // has no record.
    chat.AddOutgoing("OUT1");
    IncomingTransfer* offer = chat.AddIncoming("IN1", "b.txt", 10);
    int sendKey = list->AddItem("OUT1", TRANSFER_KIND_SEND, L"a.txt", 10);
    int recvKey = list->AddItem("IN1", TRANSFER_KIND_RECEIVE, L"b.txt", 10);
    int strayKey = list->AddItem("NONE", TRANSFER_KIND_RECEIVE, L"c.txt", 10); // no record
    CChildWindow* recv = list->FindPanel(recvKey);

    Press(recv, IDC_TRANSFER_ACCEPT);
    Press(recv, IDC_TRANSFER_SAVE_AS);
    // Accept and refuse on the stray panel post nothing to the chat; refuse still removes it from
    // the list.
    Press(list->FindPanel(strayKey), IDC_TRANSFER_ACCEPT);
    Press(list->FindPanel(strayKey), IDC_TRANSFER_REFUSE);
    Press(list->FindPanel(sendKey), IDC_TRANSFER_CANCEL);
    // The panels post to the chat window, so the queue is drained before reading what arrived.
    PumpPending();

    auto receive = chat.Seen(WM_TRANSFER_RECEIVE);
    ASSERT_EQ(1u, receive.size());
    EXPECT_EQ("IN1", receive[0].text);
    // Receive carries the panel's own id pointer, while save as carries the pointer of the
    // registered offer, as the two pointer comparisons show.
    EXPECT_EQ((LPARAM)recv->m_transferId, receive[0].lParam); // the panel's own copy
    auto saveAs = chat.Seen(WM_TRANSFER_SAVE_AS);
    ASSERT_EQ(1u, saveAs.size());
    EXPECT_EQ((LPARAM)offer->offer->transferId, saveAs[0].lParam); // the offer's copy
    auto cancel = chat.Seen(WM_TRANSFER_CANCEL_SEND);
    ASSERT_EQ(1u, cancel.size());
    EXPECT_EQ("OUT1", cancel[0].text);
    EXPECT_TRUE(chat.Seen(WM_TRANSFER_REFUSE).empty()); // the stray panel only left the list
    EXPECT_EQ(nullptr, list->FindPanel(strayKey));

    // A cancelled panel answers progress with 1.
    EXPECT_EQ(1, list->SetProgress(sendKey, 4096));
    // The receive panel was not cancelled, so it still answers 0.
    EXPECT_EQ(0, list->SetProgress(recvKey, 4096));

    // Refuse: the panel leaves the list first, then the chat hears of it.
    Press(recv, IDC_TRANSFER_REFUSE);
    PumpPending();
    EXPECT_EQ(nullptr, list->FindPanel(recvKey));
    auto refuse = chat.Seen(WM_TRANSFER_REFUSE);
    ASSERT_EQ(1u, refuse.size());
    EXPECT_EQ("IN1", refuse[0].text);

    // Cancel everything: the send panel posts again, receive panels post 3042.
    chat.AddIncoming("IN2", "x.bin", 99);
    list->AddItem("IN2", TRANSFER_KIND_RECEIVE, L"x.bin", 99);
    // CancelAll reaches each remaining panel: the send panel posts a second cancel-send, and the
    // IN2 panel posts cancel-receive with its id.
    list->CancelAll();
    PumpPending();
    EXPECT_EQ(2u, chat.Seen(WM_TRANSFER_CANCEL_SEND).size());
    auto cancelReceive = chat.Seen(WM_TRANSFER_CANCEL_RECEIVE);
    ASSERT_EQ(1u, cancelReceive.size());
    EXPECT_EQ("IN2", cancelReceive[0].text);
}

TEST_F(TransferPanels, ProgressStartsTheSpeedTimer)
{
    const int size = 1536 * 1024;
    int key = list->AddItem("P1", TRANSFER_KIND_RECEIVE, L"movie.avi", size);
    CChildWindow* panel = list->FindPanel(key);
    ASSERT_NE(nullptr, panel);
    // The bar's upper bound is the file size in bytes, here 1572864.
    EXPECT_EQ(size, panel->m_progress.m_nUpper);
    EXPECT_EQ(0, list->SetProgress(key, 0)); // nothing yet
    EXPECT_FALSE(panel->m_started);
    // An unknown key answers 0.
    EXPECT_EQ(0, list->SetProgress(99, 4096)); // unknown key

    // The first nonzero report starts the transfer and moves the bar at once.
    EXPECT_EQ(0, list->SetProgress(key, 4096));
    EXPECT_TRUE(panel->m_started);
    EXPECT_EQ(4096, panel->m_progress.m_nPos);
    EXPECT_STREQ(L"0.00MB/1.50MB", (LPCWSTR)TransferBytesText(true, panel->m_bytesDone, size));

    // Later reports only store the bytes; the speed timer's tick moves the bar and sets the speed,
    // so the test pumps, with a limit of 5000, until the bar catches up.
    EXPECT_EQ(0, list->SetProgress(key, 500 * 1024));
    EXPECT_EQ(4096, panel->m_progress.m_nPos); // later reports wait for the timer
    ASSERT_TRUE(PumpUntil([&] { return panel->m_progress.m_nPos == 500 * 1024; }, 5000));
    EXPECT_EQ(500 * 1024, panel->m_bytesPerSecond);
    EXPECT_EQ(500 * 1024, panel->m_bytesAtTick);

    // Once removed, the next tick stops the timer without touching the bar.
    list->SetProgress(key, 600 * 1024);
    // The 600 KB report is stored before the removal, and the tick after the removal must not
    // apply it.
    list->RemoveItem(key);
    panel->SendMessage(WM_TIMER, TRANSFER_SPEED_TIMER, 0);
    EXPECT_EQ(500 * 1024, panel->m_progress.m_nPos);
    EXPECT_EQ(500 * 1024, panel->m_bytesAtTick);
    // KillTimer fails, which shows the tick already killed the timer.
    EXPECT_FALSE(KillTimer(panel->m_hWnd, TRANSFER_SPEED_TIMER)); // already gone
}

// The card's pixels as OnPaint shows them.
struct Card {
    DWORD* bits = nullptr;
    HBITMAP dib = NULL;
    CDC dc;
    explicit Card(CChildWindow* panel)
    {
        // The panel is drawn into a 32-bit DIB the size of one card, so its pixels can be read
        // straight from bits; GdiFlush makes any pending drawing land in bits before the reads.
        dib = CreateDib32(TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT, (void**)&bits);
        dc.CreateCompatibleDC(NULL);
        SelectObject(dc.m_hDC, dib);
        panel->Draw(&dc);
        GdiFlush();
    }
    ~Card() { DeleteObject(dib); }
    // The top byte is masked off so that only colour bytes are compared.
    DWORD At(int x, int y) const { return bits[y * TRANSFER_PANEL_WIDTH + x] & 0xFFFFFF; }
    // Pixels in [l, r) x [t, b) for which test holds.
    int Count(int l, int t, int r, int b, bool (*test)(DWORD)) const
    {
        int n = 0;
        for (int y = t; y < b; y++)
            for (int x = l; x < r; x++)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool IsBlack(DWORD p) { return p == 0; }
bool IsGrey(DWORD p) { return p == 0x808080; }
bool NotWhite(DWORD p) { return p != 0xFFFFFF; }

TEST_F(TransferPanels, CardPixels)
{
    CChildWindow* recv = list->FindPanel(list->AddItem("C1", TRANSFER_KIND_RECEIVE, L"报告.doc", 1000));
    ASSERT_NE(nullptr, recv);
    Card before(recv);
    EXPECT_EQ(0xFFFFFFu, before.At(0, 108));
    EXPECT_EQ(0xFFFFFFu, before.At(219, 40));
    EXPECT_GT(before.Count(50, 0, 156, 16, IsGrey), 10);    // "收到文件请求："
    EXPECT_GT(before.Count(50, 18, 215, 34, IsBlack), 10);  // the name
    EXPECT_EQ(0, before.Count(5, 55, 100, 71, NotWhite));   // no speed before the start
    EXPECT_GT(before.Count(150, 55, 217, 71, IsBlack), 5);  // "1.00KB", right-aligned
    EXPECT_EQ(0, before.Count(100, 55, 150, 71, NotWhite)); // short text: nothing left of it
    EXPECT_GT(before.Count(7, 2, 39, 34, NotWhite), 20);    // the file type's icon

    // 512 bytes start the transfer: the speed text appears at the left, and the size text becomes
    // done/size, which is wider, so 100..217 gains black pixels.
    recv->SetProgress(512);
    Card after(recv);
    EXPECT_GT(after.Count(5, 55, 100, 71, IsBlack), 10);    // "速度:0.00KB/S"
    EXPECT_GT(after.Count(100, 55, 217, 71, IsBlack), before.Count(100, 55, 217, 71, IsBlack));
}

// Around its narrow face a button shows the card under it (white), also
// when the screen there was black as the panel came up.
TEST_F(TransferPanels, ButtonsShowTheCardAroundTheirFace)
{
    CChildWindow* recv = list->FindPanel(list->AddItem("W1", TRANSFER_KIND_RECEIVE, L"w.txt", 10));
    CChildWindow* send = list->FindPanel(list->AddItem("W2", TRANSFER_KIND_SEND, L"w.txt", 10));
    ASSERT_NE(nullptr, recv);
    ASSERT_NE(nullptr, send);
    // Queued messages are handled before the buttons' saved backgrounds are read.
    PumpPending();
    // Each listed button must have a saved background DC in which every pixel of the client area
    // is white.
    for (CSkinBtn* button : {&recv->m_buttons[1], &recv->m_buttons[2], &recv->m_buttons[3], &send->m_buttons[0]}) {
        ASSERT_NE(nullptr, button->m_hWnd);
        ASSERT_NE(nullptr, button->m_backgroundDC.m_hDC) << button->GetDlgCtrlID();
        CRect client;
        button->GetClientRect(&client);
        int notWhite = 0;
        for (int y = 0; y < client.Height(); y++)
            for (int x = 0; x < client.Width(); x++)
                notWhite += (GetPixel(button->m_backgroundDC.m_hDC, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        EXPECT_EQ(0, notWhite) << button->GetDlgCtrlID();
    }
}

} // namespace
