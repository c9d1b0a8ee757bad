/*
 * notices_list_test.cpp - the notices list on a real window over a real
 * message database: row texts, types, times and item data, select all,
 * deleting ticked rows, and what a double click opens.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <winsock2.h>

#include <string>

#include "classlib/tests/test_windows.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/tests/webmail_stand_in.h"
#include "foundation/foundation.h"
#include "shell/notice_rows.h"
#include "shell/notices_list.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "shell/vantri_client_app.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "shell/webmail_key_task.h"

namespace {

// A loopback port nobody listens on.
int ClosedPort()
{
    // Binding a zeroed loopback address with port 0 lets the system pick a free port, and
    // getsockname reads back which one it was; closing the socket afterwards leaves that port with
    // no listener, so a webmail request sent there fails.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr*)&address, sizeof(address));
    int size = sizeof(address);
    getsockname(s, (sockaddr*)&address, &size);
    closesocket(s);
    return ntohs(address.sin_port);
}

// Seconds since 1970 of a local time.
long long LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // Fields follow struct tm's rules: the year counts from 1900 and the month from 0, so 2012-2-3
    // becomes tm_year 112 and tm_mon 1; tm_isdst -1 lets mktime decide daylight saving itself.
    struct tm when = {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    when.tm_isdst = -1;
    return (long long)mktime(&when);
}

class NoticesList : public ::testing::Test {
protected:
    void SetUp() override { BulletinsTestReset(); }
    // Closes the notices dialog and then every 消息提示 browser window left by a double click; each
    // close removes one window, so the loop ends when none is found.
    void TearDown() override
    {
        CVantriClientApp* app = VantriApp();
        if (app->m_noticesDialog != NULL)
            app->m_noticesDialog->SendMessage(SKIN_ID_CLOSE, 0, 0);
        for (HWND w; (w = FindOwnWindow(L"消息提示")) != NULL;)
            ::SendMessageW(w, SKIN_ID_CLOSE, 0, 0);
    }
    // Returned even when the dialog pointer is null, because EXPECT_TRUE does not stop the test;
    // callers that go on to use the list assert on it themselves.
    CGDispalyMessage* Open()
    {
        OpenNoticesList(NULL);
        CGDispalyMessage* list = static_cast<CGDispalyMessage*>(VantriApp()->m_noticesDialog);
        EXPECT_TRUE(list != NULL && StandsInTheMiddle(list->m_hWnd));
        return list;
    }
    // Leaves only the given row selected (-1 selects none) and then sends the NM_DBLCLK
    // notification as the list control would; the note's other fields stay zero, so the selection
    // is what picks the row.
    static void OpenRow(CGDispalyMessage* list, int row)
    {
        int count = list->m_list.GetItemCount();
        for (int i = 0; i < count; i++)
            list->m_list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        NMITEMACTIVATE note = {};
        note.hdr.idFrom = IDC_NOTICES_LIST;
        note.hdr.code = NM_DBLCLK;
        list->SendMessage(WM_NOTIFY, IDC_NOTICES_LIST, (LPARAM)&note);
        // A mail's sign-on key comes from a worker: its page opens once the
        // key is back on this thread.
        ASSERT_TRUE(WaitFor([] { return WebmailKeyFetchesPending() == 0; }));
    }
};

} // namespace

TEST_F(NoticesList, RowsShowContentTimeAndType)
{
    // One local time with one-second steps, so the expected time texts below can be computed by
    // hand.
    int t = (int)LocalSeconds(2012, 2, 3, 9, 5, 7);
    PutHeadline("h1", "mail", "您有一封新邮件", t);
    PutHeadline("h2", "approve", "一封邮件等待审核", t + 1);
    PutHeadline("h3", "HtmlHeadline", "<b>系统</b>通知<br/>", t + 2, "p3");
    PutHeadline("h4", "Mail", "大写的邮件", t + 3);
    PutHeadline("h5", "headline", NULL, t + 4);
    PutHeadline("h6", "headline", "普通提示", t + 5, "");
    CGDispalyMessage* list = Open();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(CString(L"提示消息"), list->GetWindowText());
    HWND rows = list->m_list.m_hWnd;
    int widths[] = {28, 320, 150, 80};
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(widths[c], ListView_GetColumnWidth(rows, c));

    // The rows come newest first, from h6 down to h1, and h5 is missing because it has no content;
    // the expected data shows that "Mail" in upper case counts as a plain headline, while
    // HtmlHeadline is lowercased and has its markup stripped from the content.
    ASSERT_EQ(5, ListView_GetItemCount(rows)); // h5 has no content
    struct Row {
        const wchar_t* content;
        const wchar_t* type;
        const char* data;
    } expected[] = {
        {L"普通提示", L"提示", "headline|h6|"},
        {L"大写的邮件", L"提示", "headline|h4|p"},
        {L"系统通知", L"提示", "htmlheadline|h3|p3"},
        {L"一封邮件等待审核", L"待审核邮件", "approve|h2|1|m1"},
        {L"您有一封新邮件", L"邮件", "mail|h1|1|m1"},
    };
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CString(expected[i].content), Cell(rows, i, 1));
        EXPECT_EQ(CString(expected[i].type), Cell(rows, i, 3));
        EXPECT_STREQ(expected[i].data, (const char*)list->m_list.GetItemData(i));
    }
    // Row 4 is h1 at t, 9:05:07, and row 0 is h6 at t+5, 9:05:12, both written without leading
    // zeros.
    EXPECT_EQ(CString(L"2012-2-3 9:5:7"), Cell(rows, 4, 2));
    EXPECT_EQ(CString(L"2012-2-3 9:5:12"), Cell(rows, 0, 2));
}

TEST_F(NoticesList, DeleteRemovesTheTickedRowsThatCarryAnSno)
{
    PutHeadline("h1", "headline", "一", 10);
    PutHeadline("h2", "headline", "二", 20);
    PutHeadline("h3", "mail", "三", 30);
    PutHeadline("h4", "headline", "四（无链接）", 40, "");
    // A sno holding a quote and "--" must still be deleted as exactly itself when its row is
    // ticked.
    PutHeadline("h5'--", "headline", "五", 50);
    CGDispalyMessage* list = Open();
    HWND rows = list->m_list.m_hWnd;
    ASSERT_EQ(5, ListView_GetItemCount(rows));
    // Newest first: h5'-- h4 h3 h2 h1. Tick h5'-- and h3.
    ListView_SetCheckState(rows, 0, TRUE);
    ListView_SetCheckState(rows, 2, TRUE);
    list->SendMessage(IDC_NOTICES_DELETE, 1, 1);
    // The first delete removes rows 0 and 2, which are h5'-- and h3, and leaves h1, h2 and h4 in
    // the store.
    std::vector<std::string> left = {"h1", "h2", "h4"};
    EXPECT_EQ(left, Snos("headline"));
    ASSERT_EQ(3, ListView_GetItemCount(rows));

    // Select all ticks every row; the row without a link splits into two
    // fields and stays.
    list->SendMessage(IDC_NOTICES_SELECT_ALL, 1, 1);
    EXPECT_TRUE(list->m_selectAll);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(ListView_GetCheckState(rows, i));
    list->SendMessage(IDC_NOTICES_DELETE, 1, 1);
    EXPECT_EQ(std::vector<std::string>{"h4"}, Snos("headline"));
    // Deleting does not reset the select-all flag, so the next select-all turns it off and clears
    // the ticks.
    EXPECT_TRUE(list->m_selectAll) << "the flag keeps its state";
    list->SendMessage(IDC_NOTICES_SELECT_ALL, 1, 1);
    EXPECT_FALSE(list->m_selectAll);
    EXPECT_FALSE(ListView_GetCheckState(rows, 0));
}

TEST_F(NoticesList, DoubleClickOpensLinksAndHtmlHeadlines)
{
    PutHeadline("h1", "headline", "链接", 10, "http://intra.vantri.test/notice?u=^useraccount");
    PutHeadline("h2", "headline", "程序", 20, "C:\\windows\\system32\\calc.exe");
    PutHeadline("h3", "htmlheadline", "<p>年终<b>奖</b>发放</p>", 30, "x");
    PutHeadline("h4", "mail", "缺少编号", 40, "p", "1", "");
    CGDispalyMessage* list = Open();
    ASSERT_EQ(4, list->m_list.GetItemCount());

    // The rows are h4, h3, h2 and h1 from the top, so row 3 is the plain link, row 2 is the
    // program, row 1 is the HTML headline and row 0 is the mail notice with an empty msgid.
    OpenRow(list, -1); // no selection: nothing
    OpenRow(list, 0);  // a mail notice without msgid: fewer than four fields
    EXPECT_TRUE(OpenedAddresses().empty());

    OpenRow(list, 3);
    ASSERT_EQ(1u, OpenedAddresses().size());
    // ^useraccount in the link is replaced by the account's jid before the address opens.
    EXPECT_EQ(std::wstring(L"http://intra.vantri.test/notice?u=zhangsan@vantri.test"), OpenedAddresses()[0]);

    // A link that is a program is not run.
    OpenRow(list, 2);
    EXPECT_EQ(1u, OpenedAddresses().size());

    // An HTML headline opens in a browser window titled 消息提示.
    OpenRow(list, 1);
    HWND web = FindOwnWindow(L"消息提示");
    ASSERT_NE(nullptr, web);
    ::SendMessageW(web, SKIN_ID_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(web));
}

// Only mail and approve, matched in lower case, give four fields: kind, sno, mbtype and msgid;
// htmlheadline is matched in any case, and every other subtype, including empty and NULL, becomes
// a headline with kind, sno and link.
TEST(BulletinTexts, TypesAndItemData)
{
    struct Case {
        const char* subtype;
        const wchar_t* type;
        const char* data;
    } cases[] = {
        {"mail", L"邮件", "mail|s|mb|id"},
        {"approve", L"待审核邮件", "approve|s|mb|id"},
        {"Mail", L"提示", "headline|s|p"},
        {"HTMLHEADLINE", L"提示", "htmlheadline|s|p"},
        {"htmlheadline", L"提示", "htmlheadline|s|p"},
        {"", L"提示", "headline|s|p"},
        {NULL, L"提示", "headline|s|p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_STREQ(c.type, NoticeTypeText(c.subtype));
        char* data = NoticeItemData("s", c.subtype, "mb", "id", "p");
        EXPECT_STREQ(c.data, data);
        free(data);
    }
}

TEST(BulletinTexts, WebmailAddressOfAMail)
{
    struct Case {
        const char* host;
        const char* prefix;
        const char* start;
    } cases[] = {
        {"mail.vantri.test", NULL, "http://mail.vantri.test:8080/mailmain?"},
        {"mail.vantri.test", "/wm", "http://mail.vantri.test:8080/wm/mailmain?"},
        {"HTTPS://mail.vantri.test", "", "HTTPS://mail.vantri.test:8080/mailmain?"},
        {"https://mail.vantri.test", "/wm", "https://mail.vantri.test:8080/wm/mailmain?"},
    };
    for (const Case& c : cases) {
        char* url = BuildWebmailMailUrl(c.host, "8080", c.prefix, "KEY", "zhangsan", "vantri.test", "2", "77");
        ASSERT_NE(nullptr, url);
        std::string expected = std::string(c.start) +
                               "type=login&md5sid=KEY&uid=zhangsan&domain=vantri.test&mbtype=2&msgid=77"
                               "&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise";
        EXPECT_EQ(expected, url);
        free(url);
    }
    // With no host there is no address at all.
    EXPECT_EQ(nullptr, BuildWebmailMailUrl(NULL, "1", NULL, "k", "u", "d", "m", "i"));
}

TEST(BulletinTexts, TimesWithoutLeadingZeros)
{
    wchar_t text[64];
    FormatNoticeTime(LocalSeconds(2026, 12, 15, 0, 0, 9), text, 64);
    EXPECT_STREQ(L"2026-12-15 0:0:9", text);
    // About five million years before 1970 is beyond what the formatter converts, so the text
    // comes back empty rather than holding a wrong date.
    FormatNoticeTime(-5LL * 365 * 86400 * 1000000, text, 64);
    EXPECT_STREQ(L"", text);
}

TEST_F(NoticesList, MailNoticeOpensItsWebmailPageAfterTheSignOn)
{
    int port = WebmailStandInPort();
    ASSERT_GT(port, 0) << "the webmail stand-in is not running (ctest fixture \"webmail\")";
    PutHeadline("h1", "mail", "新邮件", 10, "p", "INBOX", "77");
    Account* account = g_clientContext->account;
    JidParts* own = account->jidParts;
    account->jidParts = JidParse("alice@vantri.test");
    account->webmailServer = StrDup("127.0.0.1");
    // A port with no listener makes the sign-on key fetch fail, so the first double click must
    // open nothing.
    account->webmailPort = ClosedPort();
    CGDispalyMessage* list = Open();

    // The key cannot be had: nothing opens, nothing is shown.
    OpenRow(list, 0);
    EXPECT_TRUE(OpenedAddresses().empty());

    account->webmailPort = port;
    OpenRow(list, 0);
    ASSERT_EQ(1u, OpenedAddresses().size());
    std::wstring url = OpenedAddresses()[0];
    std::wstring head = L"http://127.0.0.1:" + std::to_wstring(port) + L"/mailmain?type=login&md5sid=";
    std::wstring tail = L"&uid=alice&domain=vantri.test&mbtype=INBOX&msgid=77"
                        L"&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise";
    ASSERT_EQ(head.size() + 32 + tail.size(), url.size()) << CString(url.c_str()).GetString();
    EXPECT_EQ(head, url.substr(0, head.size()));
    EXPECT_EQ(tail, url.substr(head.size() + 32));

    // Restores the account's own jid and clears the webmail server, so later tests do not inherit
    // them.
    JidPartsFree(account->jidParts);
    account->jidParts = own;
    free(account->webmailServer);
    account->webmailServer = NULL;
}
