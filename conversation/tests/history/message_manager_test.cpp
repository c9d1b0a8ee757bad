// The chat-history viewer on a real window under Xvfb over a real message log
// of a million rows: the pages that each button and the page box show, the
// literal text search, the date separators, the tree of departments, users
// and other contacts, the splitter, the commands, and opening and closing
// the one viewer. The dialog is driven with the messages its skin elements
// send when clicked.
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>
#include <richole.h>

#include <sqlite3.h>

#include <climits>
#include <string>
#include <vector>

#include "classlib/cmd_ui.h"
#include "classlib/tests/test_windows.h"
#include "conversation/history_viewer.h"
#include "conversation/message_manager.h"
#include "conversation/tests/history/history_log_fixture.h"
#include "conversation/tests/history/received_row.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "shell/inbound_message.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "smiley/tests/smiley_test_support.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_scroll_wnd.h"

namespace {

std::string Gbk(const wchar_t* text)
{
    char* gbk = CString(text).DupGbk();
    std::string bytes = gbk != NULL ? gbk : "";
    free(gbk);
    return bytes;
}

std::vector<int> Range(int first, int last, int step = 1)
{
    std::vector<int> rows;
    for (int n = first; n <= last; n += step)
        rows.push_back(n);
    return rows;
}

class HistoryViewerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OleInitialize(NULL);
        EnsureBlinkfaceRegistered();
        std::string why;
        s_ready = HistoryFixtureSetUp(TestFolder() + L"\\history_user", &why);
        s_why = why;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_why;
        if (HistoryViewerWindow == NULL) {
            ASSERT_TRUE(ShowMessageManager(HISTORY_BIG_PEER, FALSE));
        }
        viewer = HistoryViewerWindow;
        ASSERT_NE(nullptr, viewer);
    }

    // Sends what the skin sends when the element is clicked.
    void Click(int id) { viewer->SendMessage(id, 1, 1); }

    std::wstring ViewText()
    {
        int length = viewer->m_view.GetWindowTextLength();
        std::wstring text(length + 1, L'\0');
        ::GetWindowTextW(viewer->m_view.m_hWnd, &text[0], length + 1);
        text.resize(wcslen(text.c_str()));
        return text;
    }

    std::vector<int> Rows() { return HistoryRowNumbers(ViewText()); }

    // Embedded objects of the view: the separators' pictures and the smileys.
    int Objects()
    {
        IRichEditOle* ole = NULL;
        viewer->m_view.SendMessage(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
        if (ole == NULL)
            return -1;
        int count = (int)ole->GetObjectCount();
        ole->Release();
        return count;
    }

    // The view shows the end of its text, and its skinned bar says so.
    testing::AssertionResult ShowsTheEnd()
    {
        SCROLLINFO native = {sizeof native, SIF_ALL};
        GetScrollInfo(viewer->m_view.m_hWnd, SB_VERT, &native);
        CSkinScrollWnd* frame = SkinScrollFrameOf(viewer->m_view.m_hWnd);
        int barPos = frame != NULL ? frame->m_vBar.State().nPos : -1;
        if (native.nMax >= (int)native.nPage && native.nPos + (int)native.nPage >= native.nMax && barPos == native.nPos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "range " << native.nMin << "-" << native.nMax << " page "
                                           << native.nPage << " at " << native.nPos << ", the bar at " << barPos;
    }

    SkinTextLabel* Label(int id)
    {
        for (SkinTextLabel* label : viewer->m_skin.m_labels)
            if (label->id == id)
                return label;
        return nullptr;
    }

    // The right edge given to the page box's frame, or INT_MIN when the
    // skin has no such frame.
    int PageFrameRight()
    {
        for (CControlBase* frame : viewer->m_skin.EditFrames())
            if (frame->m_id == HISTORY_ID_PAGE_FRAME)
                return frame->m_given.right;
        return INT_MIN;
    }

    std::wstring LabelText(int id)
    {
        SkinTextLabel* label = Label(id);
        return label != nullptr ? std::wstring((LPCWSTR)label->text) : L"<none>";
    }

    bool Disabled(int id)
    {
        CControlBase* button = viewer->m_skin.FindButton(id);
        return button != nullptr && button->m_disabled;
    }

    void SetPageBox(const wchar_t* text) { viewer->m_pageEdit.SetWindowText(text); }

    // Types text into the search box and presses Return there.
    void SearchWithReturn(const wchar_t* text)
    {
        viewer->m_searchEdit.SetWindowText(text);
        MSG msg = {viewer->m_searchEdit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    }

    static int Count(const std::wstring& text, const std::wstring& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
            n++;
        return n;
    }

    // True when each date separator line of the view is followed at once by
    // an embedded object (its picture).
    testing::AssertionResult SeparatorsHavePictures()
    {
        int found = 0;
        for (LONG from = 0;;) {
            FINDTEXTEXW find = {};
            find.chrg.cpMin = from;
            find.chrg.cpMax = -1;
            find.lpstrText = L"\u65e5\u671f:"; // "日期:"
            LONG at = (LONG)viewer->m_view.SendMessage(EM_FINDTEXTEXW, FR_DOWN, (LPARAM)&find);
            if (at < 0)
                break;
            // "日期:YYYY-MM-DD" and its paragraph end, then the picture.
            LONG picture = at + 14;
            viewer->m_view.SetSel(picture, picture + 1);
            if ((viewer->m_view.SendMessage(EM_SELECTIONTYPE, 0, 0) & SEL_OBJECT) == 0)
                return testing::AssertionFailure() << "no picture after the separator at " << at;
            found++;
            from = picture;
        }
        viewer->m_view.SetSel(0, 0);
        return testing::AssertionSuccess() << found << " separators";
    }

    CMessageManager* viewer = nullptr;
    static bool s_ready;
    static std::string s_why;
};

bool HistoryViewerTest::s_ready = false;
std::string HistoryViewerTest::s_why;

TEST_F(HistoryViewerTest, OpensALongConversationOnItsNewestPage)
{
    viewer->ShowHistory(HISTORY_BIG_PEER);
    EXPECT_EQ(HISTORY_BIG_ROWS, viewer->m_totalRows);
    EXPECT_EQ(200, viewer->ShownPage());
    EXPECT_EQ(L"/200页", LabelText(HISTORY_ID_PAGES_LABEL));
    EXPECT_EQ(Range(9951, 10000), Rows());
    EXPECT_EQ(L"与大会话(big@vantri.test)的聊天记录", LabelText(HISTORY_ID_TITLE));
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_UP));
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_FIRST));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_DOWN));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_LAST));
    // Ten pages and more: the labels and the box's frame sit 5 px further left.
    EXPECT_EQ(-88, Label(HISTORY_ID_PAGES_LABEL)->left);
    EXPECT_EQ(-106, Label(HISTORY_ID_PAGE_SUFFIX)->left);
    EXPECT_EQ(-96, Label(HISTORY_ID_PAGE_SUFFIX)->right);
    EXPECT_EQ(-106, PageFrameRight());
    CRect client, box;
    viewer->GetClientRect(&client);
    viewer->m_pageEdit.GetWindowRect(&box);
    viewer->ScreenToClient(&box);
    EXPECT_EQ(client.right - 106, box.right);
    EXPECT_EQ(client.right - 130, box.left) << "as wide as with fewer pages";
    EXPECT_EQ(L"200", std::wstring(viewer->m_pageEdit.GetWindowText()));
    EXPECT_TRUE(ShowsItsTextWhole(viewer->m_pageEdit.m_hWnd));
}

TEST_F(HistoryViewerTest, EveryPageButtonAndThePageBoxShowTheirRows)
{
    viewer->ShowHistory(HISTORY_BIG_PEER);
    struct Step {
        const wchar_t* pageBox; // typed into the page box first (NULL: untouched)
        int click;
        int page;
        int firstRow, lastRow;
        bool backEnabled, forwardEnabled;
    };
    const Step steps[] = {
        {NULL, HISTORY_ID_PAGE_FIRST, 1, 1, 50, false, true},
        {NULL, HISTORY_ID_PAGE_DOWN, 2, 51, 100, true, true},
        {NULL, HISTORY_ID_PAGE_DOWN, 3, 101, 150, true, true},
        {NULL, HISTORY_ID_PAGE_UP, 2, 51, 100, true, true},
        {NULL, HISTORY_ID_PAGE_UP, 1, 1, 50, false, true},
        {NULL, HISTORY_ID_PAGE_UP, 1, 1, 50, false, true},
        {NULL, HISTORY_ID_PAGE_LAST, 200, 9951, 10000, true, false},
        {NULL, HISTORY_ID_PAGE_DOWN, 200, 9951, 10000, true, false},
        {NULL, HISTORY_ID_PAGE_UP, 199, 9901, 9950, true, true},
        {L"57", HISTORY_ID_PAGE_DOWN, 58, 2851, 2900, true, true},
        {L"57", HISTORY_ID_PAGE_UP, 56, 2751, 2800, true, true},
        {L"999", HISTORY_ID_PAGE_DOWN, 200, 9951, 10000, true, false},
        {L"", HISTORY_ID_PAGE_UP, 1, 1, 50, false, true},
        {L"0", HISTORY_ID_PAGE_DOWN, 1, 1, 50, true, true},
        {L"2", HISTORY_ID_PAGE_UP, 1, 1, 50, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "click " << step.click << " -> page " << step.page);
        if (step.pageBox != NULL)
            SetPageBox(step.pageBox);
        Click(step.click);
        EXPECT_EQ(step.page, viewer->ShownPage());
        EXPECT_EQ(Range(step.firstRow, step.lastRow), Rows());
        EXPECT_EQ(step.lastRow - step.firstRow + 1, viewer->m_rowsShown);
        EXPECT_EQ(!step.backEnabled, Disabled(HISTORY_ID_PAGE_UP));
        EXPECT_EQ(!step.backEnabled, Disabled(HISTORY_ID_PAGE_FIRST));
        EXPECT_EQ(!step.forwardEnabled, Disabled(HISTORY_ID_PAGE_DOWN));
        EXPECT_EQ(!step.forwardEnabled, Disabled(HISTORY_ID_PAGE_LAST));
        EXPECT_EQ(L"/200页", LabelText(HISTORY_ID_PAGES_LABEL));
    }
}

TEST_F(HistoryViewerTest, PagesShowTheirEndAndTheirFaceCodesAsSmileys)
{
    struct Step {
        const char* jid;    // shown first (NULL: a click)
        int click;
        std::vector<int> rows;
        int smileys;        // rows with ";wx" on the page
        int separators;
    };
    const Step steps[] = {
        // The Chinese rows n % 4 == 1 end their first words with ";wx", as
        // plain text and as RTF; all on one day.
        {HISTORY_CHINESE_PEER, 0, Range(31, 80), 12, 1},
        {NULL, HISTORY_ID_PAGE_FIRST, Range(1, 30), 8, 1},
        // The big one: rows n % 10 == 5.
        {HISTORY_BIG_PEER, 0, Range(9951, 10000), 5, 1},
        {NULL, HISTORY_ID_PAGE_FIRST, Range(1, 50), 5, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.jid != NULL ? step.jid : "click") << " " << step.click);
        if (step.jid != NULL)
            viewer->ShowHistory(step.jid);
        else
            Click(step.click);
        std::wstring text = ViewText();
        EXPECT_EQ(step.rows, Rows());
        EXPECT_EQ(std::wstring::npos, text.find(L";wx"));
        EXPECT_EQ(step.smileys + step.separators, Objects());
        EXPECT_EQ(step.separators, Count(text, L"日期:"));
        EXPECT_TRUE(ShowsTheEnd());
    }
}

TEST_F(HistoryViewerTest, APageOfLongRowsIsShownWhole)
{
    viewer->ShowHistory(HISTORY_LONG_PEER);
    std::wstring text = ViewText();
    EXPECT_EQ(Range(1, HISTORY_LONG_ROWS), Rows());
    EXPECT_GT(text.size(), (size_t)HISTORY_LONG_ROWS * HISTORY_LONG_CHARS);
}

TEST_F(HistoryViewerTest, AShortConversationHasAPartialFirstPage)
{
    viewer->ShowHistory(HISTORY_SMALL_PEER);
    EXPECT_EQ(3, viewer->ShownPage());
    EXPECT_EQ(L"/3页", LabelText(HISTORY_ID_PAGES_LABEL));
    EXPECT_EQ(Range(71, 120), Rows());
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_DOWN));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_LAST));
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_UP));
    // Under ten pages the labels stand at their first places.
    EXPECT_EQ(-83, Label(HISTORY_ID_PAGES_LABEL)->left);
    EXPECT_EQ(-96, Label(HISTORY_ID_PAGE_SUFFIX)->left);
    EXPECT_EQ(-101, PageFrameRight());
    Click(HISTORY_ID_PAGE_FIRST);
    EXPECT_EQ(Range(1, 20), Rows());
    Click(HISTORY_ID_PAGE_DOWN);
    EXPECT_EQ(Range(21, 70), Rows());
}

TEST_F(HistoryViewerTest, RowsGetDateSeparatorsAndNamedHeaders)
{
    viewer->ShowHistory(HISTORY_SMALL_PEER);
    std::wstring page3 = ViewText();
    // Rows 71-120 all lie on the second day: one separator, before the first.
    EXPECT_EQ(1, Count(page3, L"日期:"));
    EXPECT_EQ(0u, page3.find(L"日期:2026-04-02"));
    Click(HISTORY_ID_PAGE_UP);
    std::wstring page2 = ViewText();
    // Rows 21-70: the first day up to row 60, then the second.
    EXPECT_EQ(2, Count(page2, L"日期:"));
    size_t first = page2.find(L"日期:2026-04-01"), second = page2.find(L"日期:2026-04-02");
    ASSERT_NE(std::wstring::npos, first);
    ASSERT_NE(std::wstring::npos, second);
    EXPECT_LT(first, page2.find(L"#00021#"));
    EXPECT_LT(page2.find(L"#00060#"), second);
    EXPECT_LT(second, page2.find(L"#00061#"));
    // Headers: the peer's name from the store, the user's own name, the time.
    struct tm t = {};
    __time64_t when = (__time64_t)HistorySmallRowTime(22);
    _localtime64_s(&t, &when);
    wchar_t header[64];
    swprintf(header, 64, L"小会话  %02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    EXPECT_NE(std::wstring::npos, page2.find(header)) << "row 22 is the peer's";
    when = (__time64_t)HistorySmallRowTime(21);
    _localtime64_s(&t, &when);
    swprintf(header, 64, L"我自己  %02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    EXPECT_NE(std::wstring::npos, page2.find(header)) << "row 21 is the user's";
    // Header colours: the user's green, the peer's blue (the first header of
    // each on the page: rows 21 and 22).
    struct {
        const wchar_t* text;
        COLORREF colour;
    } headers[] = {{L"我自己  ", RGB(0, 128, 0)}, {L"小会话  ", RGB(0, 0, 255)}};
    for (const auto& h : headers) {
        FINDTEXTEXW find = {};
        find.chrg.cpMin = 0;
        find.chrg.cpMax = -1;
        find.lpstrText = h.text;
        LONG at = (LONG)viewer->m_view.SendMessage(EM_FINDTEXTEXW, FR_DOWN, (LPARAM)&find);
        ASSERT_GE(at, 0);
        viewer->m_view.SetSel(at, at + 1);
        CHARFORMAT2W format = {};
        format.cbSize = sizeof format;
        viewer->m_view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
        EXPECT_EQ(h.colour, format.crTextColor);
    }
    viewer->m_view.SetSel(0, 0);
}

// Separator pictures take the places the page marked for them; a row whose
// own text holds the mark character still shows it, and the pictures stand
// where they belong.
TEST_F(HistoryViewerTest, SeparatorPicturesFollowTheirLinesWhateverTheRowsHold)
{
    viewer->ShowHistory(HISTORY_SMALL_PEER);
    Click(HISTORY_ID_PAGE_UP); // rows 21-70 over two days
    std::wstring text = ViewText();
    EXPECT_EQ(2, Count(text, L"日期:"));
    EXPECT_EQ(std::wstring::npos, text.find(L'\xE000'));
    EXPECT_TRUE(SeparatorsHavePictures());

    // Three rows over two days, the second holding the mark character in
    // its RTF body.
    const char* peer = "marks@vantri.test";
    sqlite3* db = g_clientContext->account->messageDb.db;
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "DELETE FROM messagelog WHERE tfrom='marks@vantri.test'", NULL, NULL, NULL));
    struct Row {
        long long time;
        const char* body;
        int type;
    } rows[] = {{HistorySmallRowTime(1), "#00001# first", 0},
                {HistorySmallRowTime(61), "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                                          "\\uc1\\pard\\f0\\fs18 #00002# \\u-8192? marked\\par}",
                 1},
                {HistorySmallRowTime(62), "#00003# third", 0}};
    sqlite3_stmt* insert = NULL;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                            "INSERT INTO messagelog(tfrom,tfrom_resource,tto,tto_resource,tsessionid,"
                                            "ttime,txml,tbody,tbodytype,ttype) VALUES(?,'',?,'','',?,'',?,?,'chat')",
                                            -1, &insert, NULL));
    for (const Row& row : rows) {
        sqlite3_bind_text(insert, 1, peer, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, HISTORY_OWN_JID, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, row.time);
        sqlite3_bind_text(insert, 4, row.body, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, row.type);
        EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    viewer->ShowHistory(peer);
    text = ViewText();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Rows());
    EXPECT_EQ(2, Count(text, L"日期:"));
    EXPECT_EQ(1, Count(text, L"\xE000")) << "the row's own character stays";
    EXPECT_EQ(2, Objects());
    EXPECT_TRUE(SeparatorsHavePictures());
    sqlite3_exec(db, "DELETE FROM messagelog WHERE tfrom='marks@vantri.test'", NULL, NULL, NULL);
}

// Received plain messages (auto-replies among them) and shake notices are
// logged as RTF with body type 0, and logs already hold such rows: they show
// as their text, not as RTF source.
TEST_F(HistoryViewerTest, StoredNoticesAndAutoRepliesShowAsText)
{
    const char* peer = "notices@vantri.test";
    Account* account = g_clientContext->account;
    sqlite3* db = account->messageDb.db;
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "DELETE FROM messagelog WHERE tfrom='notices@vantri.test'", NULL, NULL, NULL));
    struct Received {
        std::string body;      // as it came (GBK)
        const char* action;    // the vtraction type or NULL
        const wchar_t* shown;  // what the row must show
    } received[] = {
        {Gbk(L"您好,我现在有事不在"), NULL, L"您好,我现在有事不在"},
        {"", "shake", L"给您发送一个窗口振动"},
        {"plain words", NULL, L"plain words"},
    };
    for (const Received& r : received)
        ASSERT_TRUE(LogReceivedRow(account, "notices@vantri.test/VantriClient", r.body, r.action)) << Gbk(r.shown);
    viewer->ShowHistory(peer);
    std::wstring text = ViewText();
    EXPECT_EQ(std::wstring::npos, text.find(L"\\rtf")) << CString(text.c_str()).DupGbk();
    EXPECT_EQ(std::wstring::npos, text.find(L"fonttbl"));
    size_t at = 0;
    for (const Received& r : received) {
        size_t found = text.find(r.shown, at);
        EXPECT_NE(std::wstring::npos, found) << CString(r.shown).DupGbk();
        if (found != std::wstring::npos)
            at = found;
    }
    // Every row keeps its header line with the sender at its start.
    EXPECT_EQ(3, Count(text, L"notices@vantri.test  "));
    sqlite3_exec(db, "DELETE FROM messagelog WHERE tfrom='notices@vantri.test'", NULL, NULL, NULL);
}

TEST_F(HistoryViewerTest, SearchMatchesTypedTextLiterally)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {L"100%", {100}},    {L"%", {100, 600}},         {L"_", {200, 600}},    {L"a_b", {200}},
        {L"'", {300}},       {L"it's", {300}},           {L"\"", {410}},        {L"say \"hi\"", {410}},
        {L"\\", {500}},      {L"50%_", {600}},           {L"%_", {600}},        {L"nothing like this", {}},
    };
    bool withReturn = true;
    for (const Case& c : cases) {
        viewer->ShowHistory(HISTORY_BIG_PEER);
        SCOPED_TRACE(testing::Message() << "search " << CString(c.text).DupGbk());
        if (withReturn) {
            SearchWithReturn(c.text);
        } else {
            viewer->m_searchEdit.SetWindowText(c.text);
            Click(HISTORY_ID_SEARCH);
        }
        withReturn = !withReturn;
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ(1, viewer->ShownPage());
        // The page counter is that of what was found: one page here (shown
        // even when nothing was), with nowhere to go from it.
        EXPECT_EQ(L"/1页", LabelText(HISTORY_ID_PAGES_LABEL));
        EXPECT_EQ(-83, Label(HISTORY_ID_PAGES_LABEL)->left);
        EXPECT_EQ(-101, PageFrameRight());
        EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_UP));
        EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_DOWN));
        EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_LAST));
    }
    // An empty search is the whole conversation, from its first page, and
    // counts its pages again.
    viewer->m_searchEdit.SetWindowText(L"");
    Click(HISTORY_ID_SEARCH);
    EXPECT_EQ(Range(1, 50), Rows());
    EXPECT_EQ(L"/200页", LabelText(HISTORY_ID_PAGES_LABEL));
    EXPECT_EQ(-88, Label(HISTORY_ID_PAGES_LABEL)->left);
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_UP));
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_DOWN));
}

TEST_F(HistoryViewerTest, PagesOfASearchReachItsNewestMatches)
{
    viewer->ShowHistory(HISTORY_BIG_PEER);
    SearchWithReturn(L"周报");
    // 125 matching rows: 25 on page 1, then two pages of 50.
    std::vector<int> all = Range(HISTORY_WEEKLY_EVERY, HISTORY_BIG_ROWS, HISTORY_WEEKLY_EVERY);
    ASSERT_EQ(125u, all.size());
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 25), Rows());
    EXPECT_EQ(L"/3页", LabelText(HISTORY_ID_PAGES_LABEL));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_FIRST));
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_LAST));
    Click(HISTORY_ID_PAGE_DOWN);
    EXPECT_EQ(2, viewer->ShownPage());
    EXPECT_EQ(std::vector<int>(all.begin() + 25, all.begin() + 75), Rows());
    EXPECT_FALSE(Disabled(HISTORY_ID_PAGE_DOWN));
    Click(HISTORY_ID_PAGE_LAST);
    EXPECT_EQ(3, viewer->ShownPage());
    EXPECT_EQ(std::vector<int>(all.begin() + 75, all.end()), Rows());
    Click(HISTORY_ID_PAGE_DOWN);
    EXPECT_EQ(3, viewer->ShownPage());
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_DOWN));
    Click(HISTORY_ID_PAGE_FIRST);
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 25), Rows());
}

// The tree's items under parent as their texts.
std::vector<std::wstring> Children(CTreeCtrlBT& tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    HTREEITEM item = parent == NULL ? tree.GetRootItem() : tree.GetChildItem(parent);
    for (; item != NULL; item = tree.GetNextSiblingItem(item))
        texts.push_back((LPCWSTR)tree.GetItemText(item));
    return texts;
}

HTREEITEM ChildNamed(CTreeCtrlBT& tree, HTREEITEM parent, const wchar_t* text)
{
    HTREEITEM item = parent == NULL ? tree.GetRootItem() : tree.GetChildItem(parent);
    for (; item != NULL; item = tree.GetNextSiblingItem(item))
        if (tree.GetItemText(item) == text)
            return item;
    return NULL;
}

TEST_F(HistoryViewerTest, TreeHoldsDepartmentsUsersAndOtherContacts)
{
    CTreeCtrlBT& tree = viewer->m_tree;
    EXPECT_EQ((std::vector<std::wstring>{L"其他部门", L"研发部", L"市场部"}), Children(tree, NULL));
    HTREEITEM rd = ChildNamed(tree, NULL, L"研发部");
    ASSERT_NE(nullptr, rd);
    EXPECT_EQ((std::vector<std::wstring>{L"张三", L"李四", L"测试组", L"空组"}), Children(tree, rd));
    EXPECT_EQ((std::vector<std::wstring>{L"王芳"}), Children(tree, ChildNamed(tree, rd, L"测试组")));
    EXPECT_EQ((std::vector<std::wstring>{TREE_PLACEHOLDER_TEXT}), Children(tree, ChildNamed(tree, rd, L"空组")));
    HTREEITEM market = ChildNamed(tree, NULL, L"市场部");
    EXPECT_EQ((std::vector<std::wstring>{L"大会话", L"小会话"}), Children(tree, market));
    // The last department is open; the others are not.
    EXPECT_TRUE(tree.GetItemState(market, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(tree.GetItemState(rd, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Other contacts: friends outside the departments, the user marked "(我)".
    EXPECT_EQ((std::vector<std::wstring>{L"我自己(我)", L"赵六"}), Children(tree, viewer->m_otherContactsItem));
    TreeBtItem* zhang = tree.FindItemByJid(HISTORY_CHINESE_PEER);
    ASSERT_NE(nullptr, zhang);
    EXPECT_TRUE(zhang->leaf);
    EXPECT_EQ(rd, tree.GetParentItem(zhang->item));
    EXPECT_EQ((UINT)IDB_GD_ONLINE, zhang->iconId);
    TreeBtItem* me = tree.FindItemByJid(HISTORY_OWN_JID);
    ASSERT_NE(nullptr, me);
    EXPECT_EQ((UINT)IDB_PERSON_OFFLINE, me->iconId);
    EXPECT_EQ(TREE_MODE_HISTORY, tree.m_doubleClickMode);
}

TEST_F(HistoryViewerTest, ADoubleClickOnAPersonShowsThatHistory)
{
    viewer->ShowHistory(HISTORY_BIG_PEER);
    CTreeCtrlBT& tree = viewer->m_tree;
    TreeBtItem* small = tree.FindItemByJid(HISTORY_SMALL_PEER);
    ASSERT_NE(nullptr, small);
    tree.SelectItem(small->item);
    MSG msg = {tree.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 5), 0, {0, 0}};
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    EXPECT_EQ(L"与小会话(small@vantri.test)的聊天记录", LabelText(HISTORY_ID_TITLE));
    EXPECT_EQ(Range(71, 120), Rows());
    // A group row does nothing.
    tree.SelectItem(ChildNamed(tree, NULL, L"研发部"));
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    EXPECT_EQ(Range(71, 120), Rows());
}

TEST_F(HistoryViewerTest, UnknownAndEmptyConversations)
{
    viewer->ShowHistory(HISTORY_UNKNOWN_PEER);
    EXPECT_EQ(L"与stranger@elsewhere.test(stranger@elsewhere.test)的聊天记录", LabelText(HISTORY_ID_TITLE));
    std::wstring text = ViewText();
    EXPECT_NE(std::wstring::npos, text.find(L"stranger@elsewhere.test  ")) << "headed by the jid";
    EXPECT_EQ(Range(1, 3), Rows());
    EXPECT_EQ(L"/1页", LabelText(HISTORY_ID_PAGES_LABEL));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_UP));
    EXPECT_TRUE(Disabled(HISTORY_ID_PAGE_DOWN));
    // No rows: the view is cleared, title and labels stay.
    viewer->ShowHistory("nobody@vantri.test");
    EXPECT_EQ(L"", ViewText());
    EXPECT_EQ(L"与stranger@elsewhere.test(stranger@elsewhere.test)的聊天记录", LabelText(HISTORY_ID_TITLE));
    EXPECT_EQ(L"/1页", LabelText(HISTORY_ID_PAGES_LABEL));
    Click(HISTORY_ID_PAGE_FIRST);
    EXPECT_EQ(L"", ViewText());
}

TEST_F(HistoryViewerTest, TheSplitterMovesThePanesAndKeepsTheRightOneWide)
{
    CRect client;
    viewer->GetClientRect(&client);
    auto rectOf = [&](int id) {
        CRect r;
        viewer->GetDlgItem(id)->GetWindowRect(&r);
        viewer->ScreenToClient(&r);
        return r;
    };
    viewer->SendMessage(WM_XSPLITTER_MOVED, 250, 257);
    EXPECT_EQ(250, viewer->m_splitterX);
    EXPECT_EQ(250, rectOf(IDC_HISTORY_TREE).right);
    EXPECT_EQ(257, rectOf(IDC_HISTORY_VIEW).left);
    EXPECT_EQ(client.right - 3, rectOf(IDC_HISTORY_VIEW).right);
    EXPECT_EQ(262, Label(HISTORY_ID_TITLE)->left);
    // Too far right: the right pane keeps 430 pixels.
    viewer->SendMessage(WM_XSPLITTER_MOVED, 500, 507);
    int left = client.Width() - 430 - 7;
    EXPECT_EQ(left, viewer->m_splitterX);
    EXPECT_EQ(left + 7, rectOf(IDC_HISTORY_VIEW).left);
    CRect bar = rectOf(IDC_HISTORY_SPLITTER);
    EXPECT_EQ(left, bar.left);
    EXPECT_EQ(430, client.Width() - bar.right);
    viewer->SendMessage(WM_XSPLITTER_MOVED, 190, 197);
    EXPECT_EQ(197, rectOf(IDC_HISTORY_VIEW).left);
}

TEST_F(HistoryViewerTest, CopyAndSelectAllFollowTheView)
{
    viewer->ShowHistory(HISTORY_SMALL_PEER);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, HISTORY_CMD_COPY, L"复制");
    AppendMenuW(menu, MF_STRING, HISTORY_CMD_SELECT_ALL, L"全选");
    viewer->m_view.SetSel(0, 0);
    viewer->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu, 0);
    EXPECT_TRUE(GetMenuState(menu, HISTORY_CMD_COPY, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, HISTORY_CMD_SELECT_ALL, MF_BYCOMMAND) & MF_GRAYED);
    viewer->SendMessage(WM_COMMAND, HISTORY_CMD_SELECT_ALL, 0);
    CHARRANGE range = {};
    viewer->m_view.SendMessage(EM_EXGETSEL, 0, (LPARAM)&range);
    EXPECT_EQ(0, range.cpMin);
    EXPECT_GT(range.cpMax, 1000);
    viewer->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu, 0);
    EXPECT_FALSE(GetMenuState(menu, HISTORY_CMD_COPY, MF_BYCOMMAND) & MF_GRAYED);
    viewer->ShowHistory("nobody@vantri.test");
    viewer->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu, 0);
    EXPECT_TRUE(GetMenuState(menu, HISTORY_CMD_SELECT_ALL, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);
}

// Runs last: closes the suite's viewer.
TEST_F(HistoryViewerTest, ClosingAndOpeningAgainMakesAFreshViewer)
{
    ASSERT_NE(nullptr, g_treeActions.showHistory);
    HWND first = viewer->m_hWnd;
    viewer->SendMessage(SKIN_ID_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(nullptr, HistoryViewerWindow);
    EXPECT_EQ(nullptr, g_treeActions.showHistory);
    // The chat window's way: the peer is loaded only by the call that creates it.
    ASSERT_TRUE(ShowMessageManager(HISTORY_SMALL_PEER, TRUE));
    viewer = HistoryViewerWindow;
    ASSERT_NE(nullptr, viewer);
    EXPECT_TRUE(IsWindowVisible(viewer->m_hWnd));
    EXPECT_TRUE(StandsInTheMiddle(viewer->m_hWnd));
    EXPECT_EQ(Range(71, 120), Rows());
    EXPECT_TRUE(ShowMessageManager(HISTORY_BIG_PEER, TRUE));
    EXPECT_EQ(viewer, HistoryViewerWindow);
    EXPECT_EQ(Range(71, 120), Rows());
    // A contact command's way: always loaded.
    EXPECT_TRUE(ShowMessageManager(HISTORY_BIG_PEER, FALSE));
    EXPECT_EQ(Range(9951, 10000), Rows());
    // The main window's button: shown as it is.
    EXPECT_TRUE(ShowMessageManager(NULL, FALSE));
    EXPECT_EQ(Range(9951, 10000), Rows());
    // The main contact tree's double-click reaches the viewer through the hook.
    TreeRunDoubleClick(TREE_MODE_HISTORY, FALSE, HISTORY_SMALL_PEER, "", CString(L"小会话"), 1);
    EXPECT_EQ(Range(71, 120), Rows());
    CloseMessageManager();
    EXPECT_EQ(nullptr, HistoryViewerWindow);
    // With no viewer the hook is empty: the tree's double-click does nothing.
    TreeRunDoubleClick(TREE_MODE_HISTORY, FALSE, HISTORY_SMALL_PEER, "", CString(L"小会话"), 1);
    EXPECT_EQ(nullptr, HistoryViewerWindow);
}

} // namespace
