/*
 * main_mail_test.cpp - the real main window against the webmail stand-in
 * (ctest fixture "webmail") on 127.0.0.1: the new-mail count on the mailbox
 * button and the folders under "我的邮箱" that its webmail threads bring in,
 * the buttons' shifts for longer counts, a folder's double-click and the
 * mailbox button opening their pages, a "mail" headline's second link and
 * the count asked again after it, and a dead webmail host that never holds
 * the window. With VANTRI_SHOT_DIR set it leaves a picture of the window.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <winsock2.h>

#include <string>
#include <vector>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_request_table.h"
#include "engine/jid.h"
#include "engine/stanza_records.h"
#include "engine/tests/webmail_stand_in.h"
#include "engine/webmail.h"
#include "engine/window_messages.h"
#include "foundation/foundation.h"
#include "shell/main_dlg.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "tests/support/screen_capture.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_tab.h"
#include "uikit/taskbar_notifier.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "shell/webmail_key_task.h"

namespace {

// A headline record as the engine posts it (texts GBK; NULL stays NULL).
MessageRecord* Headline(const char* subtype, const char* body, const char* msgid)
{
    MessageRecord* record = (MessageRecord*)SysAllocZero(sizeof(MessageRecord));
    record->from = StrDup("mail.vantri.test");
    record->type = StrDup("headline");
    record->subtype = StrDup(subtype);
    record->body = StrDup(body);
    record->mbtype = StrDup("INBOX");
    record->msgid = StrDup(msgid);
    return record;
}

bool Fetched()
{
    return WebmailKeyFetchesPending() == 0;
}

class MainMail : public ::testing::Test {
protected:
    void SetUp() override
    {
        BulletinsTestReset();
        InitClientTables();
        XMPPInitRequests();
        port_ = WebmailStandInPort();
        ASSERT_GT(port_, 0) << "the webmail stand-in is not running (ctest fixture \"webmail\")";
        UseAccount("alice", port_);
    }
    void TearDown() override
    {
        WaitFor(Fetched);
        if (main_ != NULL) {
            if (main_->MailNotifier() != NULL)
                main_->MailNotifier()->DestroyWindow();
            main_->DestroyWindow();
            delete main_;
            g_clientContext->mainWindow = NULL;
            SetSkinMainDialog(NULL);
        }
        SetWebmailKeySource(NULL);
        WebmailSetTimeouts(0, 0);
        Account* account = g_clientContext->account;
        JidPartsFree(account->jidParts);
        account->jidParts = JidParse(BULLETIN_TEST_JID);
        free(account->password);
        account->password = StrDup("pw");
        free(account->webmailServer);
        account->webmailServer = NULL;
        account->webmailPort = 0;
    }
    // The account node@vantri.test with the password "pw" and webmail on port.
    static void UseAccount(const char* node, int port)
    {
        Account* account = g_clientContext->account;
        JidPartsFree(account->jidParts);
        std::string jid = std::string(node) + "@vantri.test";
        account->jidParts = JidParse(jid.c_str());
        free(account->webmailServer);
        account->webmailServer = StrDup("127.0.0.1");
        account->webmailPort = port;
    }
    // The main window, made and shown as after a login.
    void OpenMain()
    {
        main_ = new CMAINDlg;
        ASSERT_TRUE(main_->Create(IDD_MAIN, NULL));
        main_->ShowWindow(SW_SHOWNOACTIVATE);
    }
    CControlBase* Button(int id) { return main_->Skin().FindButton(id); }
    CString MailboxText() { return Button(IDC_MAIN_MAILBOX)->m_caption; }
    // The texts of the items under "我的邮箱".
    std::vector<CString> Folders()
    {
        std::vector<CString> texts;
        CTreeCtrlBT& tree = main_->MailTree();
        for (HTREEITEM item = tree.GetChildItem(main_->MailRoot()); item != NULL; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
    void SelectTab(int index) { main_->SendMessage(SKINTAB_SELECT_MSG, 0, index); }

    int port_ = 0;
    CMAINDlg* main_ = NULL;
};

} // namespace

TEST_F(MainMail, CountAndFoldersComeInFromTheWebmailThreads)
{
    OpenMain();
    // alice of the stand-in: 3 new mails and three folders, in reply order.
    ASSERT_TRUE(WaitFor([&] { return MailboxText() == L"(3)" && Folders().size() == 3; })) << MailboxText().GetString();
    std::vector<CString> expected = {L"收件箱", L"已发送", L"项目 & <资料>"};
    EXPECT_EQ(expected, Folders());
    EXPECT_EQ(L"我的邮箱", main_->MailTree().GetItemText(main_->MailRoot()));
    EXPECT_TRUE(main_->MailTree().GetItemState(main_->MailRoot(), TVIS_EXPANDED) & TVIS_EXPANDED);

    // The "邮件" tab shows the mail tree alone.
    SelectTab(2);
    EXPECT_EQ(3, main_->CurrentTab());
    EXPECT_TRUE(main_->MailTree().IsWindowVisible());
    EXPECT_FALSE(main_->ContactPanel()->IsWindowVisible());
    main_->UpdateWindow();
    PumpPostedMessages();
    RECT place;
    ::GetWindowRect(main_->m_hWnd, &place);
    SaveScreenShot(place, L"main_mail");
}

TEST_F(MainMail, ButtonsAfterTheMailboxShiftSevenPixelsADigit)
{
    OpenMain();
    ASSERT_TRUE(WaitFor([&] { return MailboxText() == L"(3)"; }));
    struct Case {
        int count;
        int shift;
    } cases[] = {{0, 0},      {9, 0},      {10, 7},      {99, 7},      {100, 14},    {9999, 21},
                 {10000, 28}, {99999, 28}, {100000, 35}, {999999, 35}, {1000000, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        main_->SetNewMailCount(c.count);
        CString text;
        text.Format(L"(%d)", c.count);
        EXPECT_EQ(text, MailboxText());
        EXPECT_EQ(33, Button(IDC_MAIN_MAILBOX)->m_rect.left);
        EXPECT_EQ(75 + c.shift, Button(IDC_MAIN_MAILBOX)->m_rect.right);
        const int after[3] = {IDC_MAIN_NOTICES, IDC_MAIN_ADD_FRIEND, IDC_MAIN_HELP};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(74 + 24 * i + c.shift, Button(after[i])->m_rect.left) << i;
            EXPECT_EQ(98 + 24 * i + c.shift, Button(after[i])->m_rect.right) << i;
        }
    }
}

TEST_F(MainMail, FolderDoubleClickAndMailboxButtonOpenTheirPages)
{
    OpenMain();
    ASSERT_TRUE(WaitFor([&] { return Folders().size() == 3; }));
    SelectTab(2);
    std::string key = WebmailStandInGet("/_expect?user=alice");
    ASSERT_EQ(32u, key.size());
    std::wstring head = L"http://127.0.0.1:" + std::to_wstring(port_) + L"/mailmain?type=login&md5sid=" +
                        std::wstring(key.begin(), key.end()) + L"&uid=alice&domain=vantri.test";

    // A double-click on "已发送" (its key "Sent").
    CTreeCtrlBT& tree = main_->MailTree();
    HTREEITEM sent = tree.GetNextSiblingItem(tree.GetChildItem(main_->MailRoot()));
    tree.SelectItem(sent);
    CRect row;
    tree.GetItemRect(sent, &row, TRUE);
    ::PostMessageW(tree.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.left + 5, row.top + 5));
    ASSERT_TRUE(WaitFor([] { return !OpenedAddresses().empty() && Fetched(); }));
    ASSERT_EQ(1u, OpenedAddresses().size());
    EXPECT_EQ(head + L"&loginclass=corvel.customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=msglist"
                     L"&mbtype=Sent",
              OpenedAddresses()[0]);

    // The mailbox button: the webmail's own page.
    main_->SendMessage(IDC_MAIN_MAILBOX, 1, 1);
    ASSERT_TRUE(WaitFor([] { return OpenedAddresses().size() == 2 && Fetched(); }));
    EXPECT_EQ(head + L"&style=enterprise", OpenedAddresses()[1]);
}

TEST_F(MainMail, EachMailOfTheNotifierOpensItsOwnAddress)
{
    UseAccount("counter", port_);
    OpenMain();
    ASSERT_TRUE(WaitFor([&] { return MailboxText() != L"()"; }));
    int first = _wtoi(MailboxText().GetString() + 1);
    SetWebmailKeySource([]() -> char* { return _strdup("KEY"); });
    // Two "mail" headlines: one notifier, two mails, each with its address.
    for (const char* msgid : {"m1", "m2"})
        ASSERT_EQ(0, main_->SendMessage(WM_IM_HEADLINE, 0, (LPARAM)Headline("mail", "\xd0\xc2\xd3\xca\xbc\xfe", msgid)));
    CTaskbarNotifier* notifier = main_->MailNotifier();
    ASSERT_NE(nullptr, notifier);
    EXPECT_EQ(2, notifier->GetQueueCount());
    std::wstring head = L"http://127.0.0.1:" + std::to_wstring(port_) +
                        L"/mailmain?type=login&uid=counter&domain=vantri.test&mbtype=INBOX&msgid=";
    std::wstring tail = L"&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise&md5sid=KEY";
    // The second (current) mail, then the first.
    notifier->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 40));
    ASSERT_TRUE(WaitFor([] { return OpenedAddresses().size() == 1 && Fetched(); }));
    EXPECT_EQ(head + L"m2" + tail, OpenedAddresses()[0]);
    notifier->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 40));
    ASSERT_TRUE(WaitFor([] { return OpenedAddresses().size() == 2 && Fetched(); }));
    EXPECT_EQ(head + L"m1" + tail, OpenedAddresses()[1]);

    // Each headline and each opened mail asks for the count again, and the
    // answers reach the button (the stand-in counts one more at every query).
    EXPECT_TRUE(WaitFor([&] { return _wtoi(MailboxText().GetString() + 1) >= first + 4; }))
        << MailboxText().GetString();
}

TEST_F(MainMail, DeadWebmailHostNeverHoldsTheWindow)
{
    DeadWebmailHost host;
    ASSERT_GT(host.port(), 0);
    UseAccount("alice", host.port());
    WebmailSetTimeouts(2000, 2000);
    OpenMain();
    // The window answers while the webmail threads and the key wait.
    for (int step = 0; step < 3; step++) {
        DWORD start = ::GetTickCount();
        if (step == 0)
            main_->SendMessage(WM_IM_HEADLINE, 0, (LPARAM)Headline("approve", "\xb4\xfd\xc9\xf3", "m9"));
        else if (step == 1)
            main_->SendMessage(IDC_MAIN_MAILBOX, 1, 1);
        else
            main_->SendMessage(WM_IM_HEADLINE, 0, (LPARAM)Headline("mail", "\xd0\xc2", "m10"));
        EXPECT_LT(::GetTickCount() - start, 1000u) << step;
        DWORD_PTR result = 0;
        EXPECT_NE(0, ::SendMessageTimeoutW(main_->m_hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) << step;
    }
    EXPECT_EQ(L"()", MailboxText()) << "no count has come yet";
    // They give up after the time-outs: nothing opens, the count shows 0.
    ASSERT_TRUE(WaitFor([&] { return Fetched() && MailboxText() == L"(0)"; })) << MailboxText().GetString();
    EXPECT_TRUE(OpenedAddresses().empty());
    EXPECT_TRUE(Folders().empty());
}
