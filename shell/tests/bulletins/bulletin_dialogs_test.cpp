/*
 * bulletin_dialogs_test.cpp - the bulletin list and viewer on real windows
 * over a real message database: rows newest first, ticked rows deleted and
 * nothing else, a double click opening a viewer, a bulletin with no body,
 * the viewer's fields and layout, and the one list the application keeps.
 */
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "shell/bulletin_list.h"
#include "shell/bulletin_view.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "shell/vantri_client_app.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Each test starts from a fresh database. The same application object is kept across all of them,
// so every test closes whatever bulletin windows it opened.
class BulletinDialogs : public ::testing::Test {
protected:
    void SetUp() override { BulletinsTestReset(); }
    // The list is closed through the application's slot, then every visible viewer of this
    // process. The loop ends only because each close leaves the window no longer findable by
    // FindOwnWindow.
    void TearDown() override
    {
        CVantriClientApp* app = VantriApp();
        if (app->m_bulletinListDialog != NULL)
            app->m_bulletinListDialog->SendMessage(SKIN_ID_CLOSE, 0, 0);
        for (HWND w; (w = FindOwnWindow(L"公告")) != NULL;)
            ::SendMessageW(w, SKIN_ID_CLOSE, 0, 0);
    }
    CBulletinList* OpenList()
    {
        // With no owner passed, the list must still appear centred and land in the application's
        // single slot, which is where the pointer is read from.
        OpenBulletinList(NULL);
        CBulletinList* list = static_cast<CBulletinList*>(VantriApp()->m_bulletinListDialog);
        EXPECT_TRUE(list != NULL && StandsInTheMiddle(list->m_hWnd));
        return list;
    }
    // Builds the notification a list view sends on a double click. iItem is left zero, so which
    // bulletin opens comes from the list's selection, as the cases below show.
    static void DoubleClick(CDialog* dialog, int id)
    {
        NMITEMACTIVATE note = {};
        note.hdr.hwndFrom = ::GetDlgItem(dialog->m_hWnd, id);
        note.hdr.idFrom = id;
        note.hdr.code = NM_DBLCLK;
        dialog->SendMessage(WM_NOTIFY, id, (LPARAM)&note);
    }
};

} // namespace

TEST_F(BulletinDialogs, ListShowsStoredBulletinsNewestFirst)
{
    // ttime orders the rows: b2 (300), b4 (250), b3 (200), b1 (100). b3 has no subject and is
    // dropped, leaving b2, b4, b1.
    PutBulletin("b1", "年度总结大会通知", "2026-12-01 09:00", "<p>会议</p>", 100);
    PutBulletin("b2", "网络维护", NULL, "<p>维护</p>", 300);
    PutBulletin("b3", NULL, "2026-12-02", "没有主题", 200);
    PutBulletin("b4", "食堂菜单更新", "2026-12-03 12:30", NULL, 250);
    CBulletinList* list = OpenList();
    ASSERT_NE(nullptr, list);
    RECT r;
    list->GetWindowRect(&r);
    EXPECT_EQ(597, r.right - r.left);
    EXPECT_EQ(399, r.bottom - r.top);
    EXPECT_EQ(CString(L"公告列表"), list->GetWindowText());
    EXPECT_EQ(500, list->m_skin.m_minTrackWidth);
    EXPECT_EQ(300, list->m_skin.m_minTrackHeight);
    HWND rows = list->m_list.m_hWnd;
    // The list shows in its scroll frame between the top band and the bottom band.
    EXPECT_TRUE(::IsWindowVisible(rows));
    HWND frame = ::GetDlgItem(list->m_hWnd, IDC_BULLETIN_LIST);
    ASSERT_NE(nullptr, frame);
    RECT f, c;
    ::GetWindowRect(frame, &f);
    list->ScreenToClient(&f);
    list->GetClientRect(&c);
    // The frame fills the client area except for one pixel on each side, a top band of 50 pixels
    // and a bottom band of 39.
    EXPECT_EQ(1, f.left);
    EXPECT_EQ(50, f.top);
    EXPECT_EQ(c.right - 1, f.right);
    EXPECT_EQ(c.bottom - 39, f.bottom);
    // The three columns take 28 + 399 + 152 = 579 pixels. The narrow first column carries the tick
    // boxes that LVS_EX_CHECKBOXES adds.
    EXPECT_EQ(28, ListView_GetColumnWidth(rows, 0));
    EXPECT_EQ(399, ListView_GetColumnWidth(rows, 1));
    EXPECT_EQ(152, ListView_GetColumnWidth(rows, 2));
    DWORD ex = ListView_GetExtendedListViewStyle(rows);
    EXPECT_TRUE(ex & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);

    // The row without a subject is left out; a missing time shows empty.
    ASSERT_EQ(3, ListView_GetItemCount(rows));
    EXPECT_EQ(CString(L"网络维护"), Cell(rows, 0, 1));
    EXPECT_EQ(CString(L""), Cell(rows, 0, 2));
    EXPECT_EQ(CString(L"食堂菜单更新"), Cell(rows, 1, 1));
    EXPECT_EQ(CString(L"2026-12-03 12:30"), Cell(rows, 1, 2));
    EXPECT_EQ(CString(L"年度总结大会通知"), Cell(rows, 2, 1));
    // Each row's item data is the sno as a char string, so row 2 holding "b1" confirms both the
    // order and the key later lookups use.
    EXPECT_STREQ("b1", (const char*)list->m_list.GetItemData(2));
    EXPECT_EQ(3, list->m_rowCount);

    // A second click on the list button refills the same list.
    PutBulletin("b5", "新公告", "2026-12-04", "x", 400);
    // b5's ttime of 400 is the highest, so after the refill it leads the rows, while the dialog
    // stays the same object.
    OpenBulletinList(NULL);
    EXPECT_EQ(list, VantriApp()->m_bulletinListDialog);
    ASSERT_EQ(4, ListView_GetItemCount(rows));
    EXPECT_EQ(CString(L"新公告"), Cell(rows, 0, 1));

    // Its close element deletes it and frees the application's slot.
    list->SendMessage(SKIN_ID_CLOSE, 0, 0);
    // Once closed the slot is NULL, so the next OpenBulletinList makes a new list rather than
    // reusing the deleted one.
    EXPECT_EQ(nullptr, VantriApp()->m_bulletinListDialog);
}

TEST_F(BulletinDialogs, DeleteRemovesExactlyTheTickedRows)
{
    PutBulletin("b1", "一", "t", "c", 10);
    PutBulletin("b2", "二", "t", "c", 20);
    // This sno holds single quotes and an always-true condition. Only a delete that treats it as
    // one literal value leaves the other rows in place.
    PutBulletin("x' or '1'='1", "三", "t", "c", 30);
    PutBulletin("b4", "四", "t", "c", 40);
    PutBulletin("b5", "五", "t", "c", 50);
    CBulletinList* list = OpenList();
    HWND rows = list->m_list.m_hWnd;
    ASSERT_EQ(5, ListView_GetItemCount(rows));

    // Nothing ticked: the list is only refilled (a row stored since shows).
    PutBulletin("b6", "六", "t", "c", 60);
    // The delete command arrives as a message. With nothing ticked it only reloads, which is why
    // b6 now shows and the table still holds six snos.
    list->SendMessage(IDC_BULLETIN_DELETE, 1, 1);
    EXPECT_EQ(6, ListView_GetItemCount(rows));
    EXPECT_EQ(6u, Snos("bulletin").size());

    // Rows are newest first: b6 b5 b4 x' b2 b1. Tick b5 and the quoted sno.
    ListView_SetCheckState(rows, 1, TRUE);
    ListView_SetCheckState(rows, 3, TRUE);
    list->SendMessage(IDC_BULLETIN_DELETE, 1, 1);
    std::vector<std::string> left = {"b1", "b2", "b4", "b6"};
    // Snos sorts its result, so the comparison does not depend on the order rows are stored in.
    EXPECT_EQ(left, Snos("bulletin"));
    ASSERT_EQ(4, ListView_GetItemCount(rows));
    EXPECT_EQ(CString(L"六"), Cell(rows, 0, 1));
    EXPECT_EQ(CString(L"四"), Cell(rows, 1, 1));
    // The rows are rebuilt after the delete, and no tick remains on the first of them.
    EXPECT_FALSE(ListView_GetCheckState(rows, 0));
}

TEST_F(BulletinDialogs, DoubleClickOpensTheBulletinInAViewer)
{
    PutBulletin("b1", "系统升级公告", "2026-12-05 08:00", "<p>今晚升级</p>", 10);
    // b2's ttime of 20 puts it at row 0, above b1 at row 1.
    PutBulletin("b2", "无正文公告", "2026-12-06", NULL, 20);
    CBulletinList* list = OpenList();
    HWND rows = list->m_list.m_hWnd;

    // No selection: nothing opens.
    DoubleClick(list, IDC_BULLETIN_LIST);
    EXPECT_EQ(nullptr, FindOwnWindow(L"公告"));

    // The bulletin without a body opens with empty content, no crash.
    list->m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    DoubleClick(list, IDC_BULLETIN_LIST);
    HWND view = FindOwnWindow(L"公告");
    ASSERT_NE(nullptr, view);
    CBulletinView* viewer = static_cast<CBulletinView*>(CWnd::FromHandlePermanent(view));
    ASSERT_NE(nullptr, viewer);
    EXPECT_EQ(CString(L"无正文公告"), viewer->m_subject.GetWindowText());
    EXPECT_EQ(CString(L"2026-12-06"), viewer->m_time.GetWindowText());
    // No from was given, so PutBulletin stored its default publisher, and the viewer shows that.
    EXPECT_EQ(CString(L"管理员"), viewer->m_publisher.GetWindowText());
    EXPECT_STREQ("", viewer->m_pendingHtml) << "no body: an empty page";
    ::SendMessageW(view, SKIN_ID_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(view));

    // A bulletin deleted behind the list's back opens nothing.
    list->m_list.SetItemState(0, 0, LVIS_SELECTED);
    list->m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(0, BulletinDeleteBySno(TestDatabase(), "b1"));
    DoubleClick(list, IDC_BULLETIN_LIST);
    EXPECT_EQ(nullptr, FindOwnWindow(L"公告"));
    (void)rows;
}

TEST_F(BulletinDialogs, WithoutADatabaseTheListStaysEmpty)
{
    PutBulletin("b1", "一", "t", "c", 10);
    // Closing the account's database leaves the list nothing to read. Both opening and deleting
    // must cope and leave zero rows.
    MessageLogClose(TestDatabase());
    CBulletinList* list = OpenList();
    EXPECT_EQ(0, list->m_list.GetItemCount());
    list->SendMessage(IDC_BULLETIN_DELETE, 1, 1);
    EXPECT_EQ(0, list->m_list.GetItemCount());
}

TEST_F(BulletinDialogs, ViewerFieldsAndLayoutFollowTheSubject)
{
    // The viewer is made on its own here, without a list or owner, to check its fields and layout
    // alone.
    CBulletinView* viewer = new CBulletinView(NULL);
    ASSERT_TRUE(viewer->CreateOnDesktop());
    viewer->ShowWindow(SW_SHOW);
    HWND view = viewer->m_hWnd;
    RECT r;
    viewer->GetWindowRect(&r);
    EXPECT_EQ(597, r.right - r.left);
    EXPECT_TRUE(StandsInTheMiddle(view));
    EXPECT_EQ(CString(L"公告"), viewer->GetWindowText());
    EXPECT_EQ(350, viewer->m_skin.m_minTrackWidth);
    EXPECT_TRUE(viewer->m_skin.m_layoutNotify);
    EXPECT_TRUE(viewer->m_subject.GetStyle() & ES_READONLY);
    EXPECT_EQ(viewer->m_view.m_hWnd, ::GetDlgItem(view, IDC_BULLETIN_BODY));

    BulletinRecord record = {};
    std::string from = G("行政部"), when = G("2026-12-07 10:00"), body = G("<b>正文</b>");
    // 300 ASCII bytes stay 300 bytes after conversion to GBK, matching the byte count given to
    // BulletinViewLayoutFor below.
    std::string subject = G(std::string(300, 'A').c_str());
    // The record holds non-const pointers into these strings, so the strings must outlive every
    // ShowBulletin call made with it.
    record.tfrom = (char*)from.c_str();
    record.tsendtime = (char*)when.c_str();
    record.tsubject = (char*)subject.c_str();
    record.tcontent = (char*)body.c_str();
    viewer->ShowBulletin(&record);
    // The body is checked through m_pendingHtml, the text ShowBulletin keeps for the body view,
    // rather than through a rendered page.
    EXPECT_STREQ(body.c_str(), viewer->m_pendingHtml);
    EXPECT_EQ(CString(L"行政部"), viewer->m_publisher.GetWindowText());

    // 300 bytes at client width W: lines = 300 / ((W - 103) / 6 + 1).
    RECT client;
    viewer->GetClientRect(&client);
    BulletinViewLayout l = BulletinViewLayoutFor(client.right, 300);
    ASSERT_GT(l.lines, 0);
    // The rows may settle only after ShowBulletin returns. The test therefore polls until the
    // publisher reaches the computed top, then checks the others.
    ASSERT_TRUE(WaitFor([&] {
        RECT e;
        ::GetWindowRect(viewer->m_publisher.m_hWnd, &e);
        viewer->ScreenToClient(&e);
        return e.top == l.publisherTop;
    }));
    RECT s;
    ::GetWindowRect(viewer->m_subject.m_hWnd, &s);
    viewer->ScreenToClient(&s);
    // The subject's top stays at 35 whatever its length; only its bottom grows with the extra
    // lines.
    EXPECT_EQ(35, s.top);
    EXPECT_EQ(l.subjectBottom, s.bottom);
    RECT b;
    ::GetWindowRect(viewer->m_view.m_hWnd, &b);
    viewer->ScreenToClient(&b);
    EXPECT_EQ(l.bodyTop, b.top);

    viewer->ShowBulletin(NULL); // nothing for no record
    EXPECT_STREQ(body.c_str(), viewer->m_pendingHtml);
    ::SendMessageW(view, SKIN_ID_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(view));
}

TEST(BulletinTexts, LinesMoveTheRowsBelowTheSubject)
{
    struct Case {
        // Each case gives a width, a subject length in bytes and the expected extra lines. At
        // width 595 a line holds (595 - 103) / 6 + 1 = 83 bytes, so 82 bytes give 0 lines, 83 give
        // 1 and 166 give 2. At 400 a line holds 50 bytes; at 103 it holds only 1, so 5 bytes give
        // 5.
        int width, bytes, lines;
    } cases[] = {
        {595, 0, 0}, {595, 82, 0}, {595, 83, 1}, {595, 166, 2}, {400, 50, 1}, {103, 5, 5}, {597, 499, 6},
    };
    for (const Case& c : cases) {
        BulletinViewLayout l = BulletinViewLayoutFor(c.width, c.bytes);
        // The trace value packs width and length together, for example 595083 for width 595 with
        // 83 bytes.
        SCOPED_TRACE(c.width * 1000 + c.bytes);
        EXPECT_EQ(c.lines, l.lines);
        // For 2 lines: shift 30, subject bottom 71, time top 87, publisher bottom 121, body top
        // 131. Each line moves the rows below by 15 but the subject's own bottom by only 12.
        EXPECT_EQ(15 * c.lines, l.shift);
        EXPECT_EQ(35, l.subjectTop);
        EXPECT_EQ(12 * c.lines + 47, l.subjectBottom);
        EXPECT_EQ(l.shift + 57, l.timeTop);
        EXPECT_EQ(l.shift + 91, l.publisherBottom);
        EXPECT_EQ(l.shift + 101, l.bodyTop);
    }
}
