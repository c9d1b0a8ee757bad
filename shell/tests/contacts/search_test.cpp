// The contact search pop-up against the directory the scripted server sent
// at login (alice's view: 王博, 李娜, 赵伟 and herself, 张丽), plus users with
// awkward names added to the same store; and the shell's bitmap helpers.
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "engine/roster_store.h"
#include "foundation/strings.h"
#include "shell/bitmap_file.h"
#include "shell/contact_search.h"
#include "shell/search_dlg.h"
#include "shell/tests/contacts/contacts_test_support.h"
#include "uikit/tests/controls/controls_test_util.h"

// A user added to the all-users list the way the login chain adds them.
static void AddDirectoryUser(const char* jid, const wchar_t* name)
{
    // A jid already known is left alone, so repeated suite set-ups add no duplicates.
    if (RosterFindByJid(jid) != NULL)
        return;
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = name != NULL ? StrDup(Gbk(name).c_str()) : NULL;
    // A nonzero result means the store did not take the contact, so it is freed here.
    if (RosterAddUser(contact) != 0)
        RosterFreeContact(contact);
}

class ContactSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        if (!ContactsSessionReady(&why))
            return;
        // Names with a quote, markup, % and _ show that search text is matched literally.
        AddDirectoryUser("obrien@vantri.test", L"O'Brien <b>100%_x</b>");
        AddDirectoryUser("noname@vantri.test", NULL);
        AddDirectoryUser("mixed@vantri.test", L"ZhangWei");
        // Created first, so while the suite runs the engine posts a row's chat request to this
        // window and the tests can read it.
        main_ = new MainStandIn();
        owner_ = new CWnd();
        CreateTestWindow(owner_, L"search owner", 265, 600);
        // The owner sits at (40,30), 265 wide; the expected pop-up rectangle (45,148)-(300,348)
        // lies 5 px right of its left edge, 118 px below its top and is 10 px narrower.
        owner_->SetWindowPos((HWND)NULL, 40, 30, 265, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        search_ = new CSearch();
    }
    static void TearDownTestSuite()
    {
        delete search_;
        delete owner_;
        delete main_;
        search_ = NULL;
    }
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(ContactsSessionReady(&why)) << why;
        // Each test reads only the chat requests made during it.
        main_->opened.clear();
    }

    // The texts of the rows as the list shows them.
    static std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < search_->m_list.GetItemCount(); row++)
            rows.push_back((LPCWSTR)search_->m_list.GetItemText(row, 0));
        return rows;
    }
    static std::vector<std::wstring> Search(const wchar_t* text)
    {
        // Refills the list for the text without showing or moving the pop-up.
        search_->FillMatches(text);
        return Rows();
    }

    static MainStandIn* main_;
    static CWnd* owner_;
    static CSearch* search_;
};
MainStandIn* ContactSearch::main_ = NULL;
CWnd* ContactSearch::owner_ = NULL;
CSearch* ContactSearch::search_ = NULL;

TEST_F(ContactSearch, ShowsUnderTheSearchBoxAndListsTheMatches)
{
    ASSERT_TRUE(search_->ShowFor(owner_, L"王"));
    search_->UpdateWindow();
    PumpPostedMessages();
    EXPECT_TRUE(search_->IsWindowVisible());
    CRect place;
    search_->GetWindowRect(&place);
    EXPECT_EQ(CRect(45, 148, 45 + 255, 148 + 200), place);
    EXPECT_EQ(0, search_->GetStyle() & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
    CRect list;
    search_->m_list.GetWindowRect(&list);
    search_->ScreenToClient(&list);
    // The client area is 255 by 200; a 1-pixel inset on each side gives (1,1)-(254,199).
    EXPECT_EQ(CRect(1, 1, 254, 199), list) << "the list fills the frame but its 1-pixel border";
    EXPECT_EQ(std::vector<std::wstring>{L"王博"}, Rows());
    ASSERT_NE(nullptr, search_->MatchAt(0));
    EXPECT_STREQ("bob@vantri.test", search_->MatchAt(0)->jid);
}

TEST_F(ContactSearch, MatchesByNameOrJidIgnoringAsciiCaseOnly)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> rows;
    } cases[] = {
        {L"李", {L"李娜"}},
        {L"BOB", {L"王博"}},                        // jid, ASCII case ignored
        {L"dave@", {L"赵伟"}},                      // jid only: listed under the name
        {L"zhangwei", {L"ZhangWei"}},
        {L"张丽", {}},                              // the own user, by name
        {L"ALICE", {}},                             // and by jid
        {L"noname", {L"noname@vantri.test"}},       // no name: its jid shows
        {L"'", {L"O'Brien <b>100%_x</b>"}},         // SQL and markup characters are literal
        {L"%", {L"O'Brien <b>100%_x</b>"}},
        {L"_", {L"O'Brien <b>100%_x</b>"}},
        {L"<b>", {L"O'Brien <b>100%_x</b>"}},
        {L"' OR '1'='1", {}},
        {L"nobody-here", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows, Search(c.text)) << Gbk(c.text);
}

TEST_F(ContactSearch, ASecondSearchShowsOnlyItsOwnMatches)
{
    // Every user's jid contains the domain; six rows are bob, carol, dave and the three added
    // users, with the own user left out.
    EXPECT_EQ(6u, Search(L"@vantri.test").size()) << "bob, carol, dave and the three added users, not alice";
    EXPECT_EQ(std::vector<std::wstring>{L"李娜"}, Search(L"carol"));
    // The count follows only the latest search, not the sum of both.
    EXPECT_EQ(1, search_->MatchCount());
}

TEST_F(ContactSearch, AClickOnARowAsksForTheChatAndHides)
{
    ASSERT_TRUE(search_->ShowFor(owner_, L"赵"));
    PumpPostedMessages();
    ASSERT_EQ(1, search_->MatchCount());

    // Below the rows: nothing selected, nothing asked, the pop-up stays.
    ClickAtClient(search_->m_list.m_hWnd, 40, 150);
    EXPECT_TRUE(main_->opened.empty());
    EXPECT_TRUE(search_->IsWindowVisible());

    ClickAtClient(search_->m_list.m_hWnd, 40, 10);
    ASSERT_TRUE(WaitFor([&] { return !main_->opened.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"dave@vantri.test"}, main_->opened);
    EXPECT_FALSE(search_->IsWindowVisible());
}

TEST_F(ContactSearch, AnActivationChangeHidesIt)
{
    ASSERT_TRUE(search_->ShowFor(owner_, L"李"));
    PumpPostedMessages();
    ASSERT_TRUE(search_->IsWindowVisible()) << "its own activation while shown does not hide it";
    owner_->ShowWindow(SW_SHOW);
    ::SetActiveWindow(owner_->m_hWnd);
    ::SetForegroundWindow(owner_->m_hWnd);
    // Activation reaches the pop-up through messages, so hiding is polled; the owner is hidden
    // again afterwards for later tests.
    EXPECT_TRUE(WaitFor([&] { return !search_->IsWindowVisible(); }));
    owner_->ShowWindow(SW_HIDE);
}

TEST_F(ContactSearch, FramePaintedFromTheSkinBitmaps)
{
    ASSERT_TRUE(search_->ShowFor(owner_, L"王"));
    search_->UpdateWindow();
    PumpPostedMessages();
    ASSERT_NE(nullptr, search_->m_frame[SEARCH_TOP_LEFT].m_hObject) << "frame bitmaps loaded from the skin";
    for (int part = 0; part < SEARCH_FRAME_PARTS; part++)
        EXPECT_GT(search_->m_frameSize[part].cx, 0) << part;
    // The 1-pixel frame: each corner and edge shows its bitmap's colour.
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    auto colourOf = [&](int part) {
        // Reads the bitmap's top-left pixel through a memory DC and puts the old object back,
        // since a GDI bitmap can be selected into only one DC at a time.
        HGDIOBJ old = ::SelectObject(mem, search_->m_frame[part].m_hObject);
        COLORREF c = ::GetPixel(mem, 0, 0);
        ::SelectObject(mem, old);
        return c;
    };
    CRect client;
    search_->GetClientRect(&client);
    // The probes sit on the four corners and the edge midpoints of the client area, where the
    // 1-pixel frame is drawn.
    int W = client.Width(), H = client.Height();
    struct Probe {
        int part, x, y;
    } probes[] = {{SEARCH_TOP_LEFT, 0, 0},         {SEARCH_TOP_MID, W / 2, 0},
                  {SEARCH_TOP_RIGHT, W - 1, 0},    {SEARCH_CENTER_LEFT, 0, H / 2},
                  {SEARCH_CENTER_RIGHT, W - 1, H / 2}, {SEARCH_BOTTOM_LEFT, 0, H - 1},
                  {SEARCH_BOTTOM_MID, W / 2, H - 1}, {SEARCH_BOTTOM_RIGHT, W - 1, H - 1}};
    for (const Probe& p : probes)
        EXPECT_TRUE(NearColour(colourOf(p.part), ClientPixel(search_->m_hWnd, p.x, p.y), 2))
            << "part " << p.part << " at " << p.x << "," << p.y;
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    // Hidden so the next test's ShowFor starts from a hidden pop-up.
    search_->ShowWindow(SW_HIDE);
}

TEST_F(ContactSearch, TheWalkAloneSkipsTheOwnUserAndEmptyTexts)
{
    std::vector<RosterContact*> found;
    // Empty and NULL texts match nobody.
    EXPECT_EQ(0, ContactSearchCollect("", NULL, &found));
    EXPECT_EQ(0, ContactSearchCollect(NULL, NULL, &found));
    // The results accumulate in found: this call adds the own user, the next adds nothing because
    // the own jid is compared ignoring case, so one entry remains.
    EXPECT_EQ(1, ContactSearchCollect("alice", NULL, &found)) << "without an own jid nobody is skipped";
    EXPECT_EQ(0, ContactSearchCollect("alice", "ALICE@vantri.test", &found));
    ASSERT_EQ(1u, found.size());
    EXPECT_STREQ("alice@vantri.test", found[0]->jid);
}

// The bitmap helpers on a memory picture.
class BitmapHelpers : public ::testing::Test {};

TEST_F(BitmapHelpers, TileCoversTheRectangleWithWholeTiles)
{
    std::wstring file = WriteSolidBmp(L"contacts_tile.bmp", 3, 2, RGB(200, 10, 10), 2, 1, RGB(10, 200, 10));
    CBitmap tile;
    ASSERT_TRUE(LoadBitmapFile(tile, file.c_str()));
    EXPECT_EQ(CSize(3, 2), tile.GetSize());
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, 20, 10);
    HGDIOBJ old = ::SelectObject(mem, canvas);
    RECT all = {0, 0, 20, 10};
    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // The rectangle runs from (1,1) to (8,4), and only whole 3 by 2 tiles are drawn: they start at
    // x 1, 4, 7 and y 1, 3. The pixel (3,2) is tile-local (2,1), the green patch, and (9,4) is
    // local (2,1) of the last tile.
    TileBitmap(tile, mem, 1, 1, 8, 4);
    struct Pixel {
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {0, 0, RGB(255, 255, 255)}, {1, 1, RGB(200, 10, 10)}, {3, 2, RGB(10, 200, 10)},
        {9, 4, RGB(10, 200, 10)},   // the last tiles reach past right and bottom (to 10, 5)
        {10, 1, RGB(255, 255, 255)}, {1, 5, RGB(255, 255, 255)},
    };
    for (const Pixel& p : pixels)
        EXPECT_TRUE(NearColour(p.colour, ::GetPixel(mem, p.x, p.y), 2)) << p.x << "," << p.y;
    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // Right equals left, so nothing is drawn; the NULL-bitmap blit draws nothing either, and (5,5)
    // stays white.
    TileBitmap(tile, mem, 5, 5, 5, 9);   // empty rectangle
    BlitBitmap(mem, NULL, 0, 0);         // no bitmap
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(mem, 5, 5));
    // Drawn once at (10,5): (12,6) is tile-local (2,1), green, while (13,6) lies past the 3-pixel
    // width and stays white.
    BlitBitmap(mem, tile, 10, 5);
    EXPECT_TRUE(NearColour(RGB(10, 200, 10), ::GetPixel(mem, 12, 6), 2));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(mem, 13, 6));
    ::SelectObject(mem, old);
    ::DeleteObject(canvas);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

TEST_F(BitmapHelpers, AMissingFileEmptiesTheBitmapShowsABoxAndAsksToQuit)
{
    std::wstring file = WriteSolidBmp(L"contacts_keep.bmp", 2, 2, RGB(1, 2, 3));
    CBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFile(bitmap, file.c_str()));
    WindowAnswer box(L"");   // the box's text is the (absent) string 1: any box of this process
    EXPECT_FALSE(LoadBitmapFile(bitmap, L"C:\\no\\such\\frame.bmp"));
    EXPECT_TRUE(box.Done());
    // A failed load leaves the CBitmap empty instead of keeping the earlier picture.
    EXPECT_EQ(nullptr, bitmap.m_hObject) << "the old bitmap is dropped";
    MSG quit;
    // PM_REMOVE takes the quit message out of the queue, so it cannot end a later message loop of
    // the test process.
    EXPECT_TRUE(::PeekMessageW(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program is asked to quit";
}
