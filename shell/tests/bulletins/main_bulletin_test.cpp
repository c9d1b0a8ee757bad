/*
 * main_bulletin_test.cpp - the main window's bulletin pane on a real host
 * window over a real message database (stepping through bulletins, reading,
 * the source page, bulletins without a body or address) and the module
 * tabs built from a server-module list, hostile ids and addresses included.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "shell/main_bulletin.h"
#include "shell/tests/bulletins/bulletins_test_support.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Notice texts the pane would have shown, in order. Tests compare the whole list to learn which
// notices fired and how often.
std::vector<std::wstring> g_notices;

void RecordNotice(HWND, LPCWSTR text) { g_notices.push_back(text); }

class MainBulletin : public ::testing::Test {
protected:
    void SetUp() override
    {
        BulletinsTestReset();
        g_notices.clear();
        // Notices go to RecordNotice instead of the screen.
        SetBulletinNoticeFunction(RecordNotice);
        // A 265 by 600 host window, shown without taking activation.
        ASSERT_TRUE(CreateTestWindow(&host, L"bulletin host", 265, 600));
        host.ShowWindow(SW_SHOWNOACTIVATE);
    }
    void TearDown() override
    {
        // The pane is deleted before the host window it was created in.
        delete pane;
        pane = NULL;
        host.DestroyWindow();
        // Closes every viewer a test left open, looping until no visible one remains.
        for (HWND w; (w = FindOwnWindow(L"公告")) != NULL;)
            ::SendMessageW(w, 32908, 0, 0);
    }
    void CreatePane()
    {
        pane = new CMainBulletin();
        ASSERT_TRUE(pane->Create(&host, 265, 600));
    }
    std::string Current() const
    {
        // An empty string stands for either no current bulletin or one without a sno.
        return pane->m_current != NULL && pane->m_current->sno != NULL ? pane->m_current->sno : "";
    }
    CWnd host;
    CMainBulletin* pane = NULL;
};

} // namespace

TEST_F(MainBulletin, EmptyTableLeavesThePaneBlank)
{
    CreatePane();
    EXPECT_EQ(pane->m_pane.m_hWnd, ::GetDlgItem(host.m_hWnd, IDC_BULLETIN_PANE));
    RECT r;
    pane->m_pane.GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_EQ(1, r.left);
    // The pane sits at the host's bottom, from 66 pixels above the 600-pixel edge down to 10 above
    // it, that is 534 to 590.
    EXPECT_EQ(600 - 66, r.top);
    EXPECT_EQ(600 - 10, r.bottom);
    pane->OnPrev();
    pane->OnNext();
    EXPECT_EQ(nullptr, pane->m_current);
    pane->OnRead();
    pane->OnSourcePage();
    // Reading and opening the source page on an empty table each give the same notice, hence two
    // entries, and nothing is passed to the browser.
    std::vector<std::wstring> expected = {L"没有最新公告", L"没有最新公告"};
    EXPECT_EQ(expected, g_notices);
    EXPECT_TRUE(OpenedAddresses().empty());
}

TEST_F(MainBulletin, PreviousIsNewerNextIsOlder)
{
    PutBulletin("b1", "一号公告", "t1", "<p>1</p>", 100);
    PutBulletin("b2", "二号公告", "t2", "<p>2</p>", 200);
    PutBulletin("b3", "三号公告", "t3", "<p>3</p>", 300);
    CreatePane();
    EXPECT_EQ("b3", Current()) << "the newest shows first";
    // Host messages carrying the previous and next ids step through the bulletins just as the
    // direct calls do.
    pane->OnHostMessage(IDC_BULLETIN_PREV);
    EXPECT_EQ("b3", Current()) << "nothing newer";
    pane->OnHostMessage(IDC_BULLETIN_NEXT);
    EXPECT_EQ("b2", Current());
    pane->OnNext();
    EXPECT_EQ("b1", Current());
    pane->OnNext();
    EXPECT_EQ("b1", Current()) << "nothing older";
    pane->OnPrev();
    EXPECT_EQ("b2", Current());
    // ShowBulletin selects by sno. An unknown sno keeps the current bulletin.
    pane->ShowBulletin("b3");
    EXPECT_EQ("b3", Current());
    pane->ShowBulletin("gone");
    EXPECT_EQ("b3", Current()) << "a missing bulletin changes nothing";

    // Reading opens a viewer with the current bulletin.
    pane->OnRead();
    HWND view = FindOwnWindow(L"公告");
    ASSERT_NE(nullptr, view);
    wchar_t subject[64] = {0};
    ::GetDlgItemTextW(view, 10018, subject, 64);
    EXPECT_STREQ(L"三号公告", subject);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(MainBulletin, SourcePageAndBulletinsWithoutBodyOrAddress)
{
    // By ttime, b3 (300) is newest, then b2 (200), then b1 (100).
    PutBulletin("b1", "有原文", "t", "<p>x</p>", 100, "bulletin", "http://news.vantri.test/b1");
    PutBulletin("b2", "链接公告无地址", "t", NULL, 200, "urlbulletin", NULL);
    PutBulletin("b3", "程序地址", "t", NULL, 300, "bulletin", "C:\\windows\\notepad.exe");
    CreatePane();
    EXPECT_EQ("b3", Current());
    // A local program path as the address is neither passed to the browser nor reported as
    // missing; the notices stay empty until b2.
    pane->OnSourcePage();
    EXPECT_TRUE(OpenedAddresses().empty()) << "a program is never started";
    pane->OnNext();
    EXPECT_EQ("b2", Current()) << "a urlbulletin without address is still made current";
    pane->OnSourcePage();
    // Only b2's missing address produced a notice.
    EXPECT_EQ(std::vector<std::wstring>{L"没有公告原文"}, g_notices);
    pane->OnRead(); // no body: the viewer opens with an empty page
    EXPECT_NE(nullptr, FindOwnWindow(L"公告"));
    pane->OnNext();
    pane->OnSourcePage();
    ASSERT_EQ(1u, OpenedAddresses().size());
    // The http address reaches the browser exactly as stored.
    EXPECT_EQ(std::wstring(L"http://news.vantri.test/b1"), OpenedAddresses()[0]);
}

TEST_F(MainBulletin, BulletinAddressIsLoadedThroughItsMessage)
{
    // The account belongs to the context made once per process, so the fields set here are undone
    // at the end for the tests that follow.
    Account* account = g_clientContext->account;
    account->bulletinUrl = StrDup("http://portal.vantri.test/bulletin");
    account->bulletinCas = true;
    PutBulletin("b1", "本地公告", "t", "x", 100);
    CreatePane();
    EXPECT_EQ(nullptr, pane->m_current) << "with an address the local bulletins are not shown";
    EXPECT_TRUE(pane->m_pane.m_newWindowInWebView);
    MSG msg;
    // Creating the pane posted WM_IM_BULLETIN_ADDRESS to the host. Removing it keeps it from
    // running later, and OnOpenAddress is called directly instead.
    EXPECT_TRUE(::PeekMessageW(&msg, host.m_hWnd, WM_IM_BULLETIN_ADDRESS, WM_IM_BULLETIN_ADDRESS, PM_REMOVE));
    pane->OnOpenAddress(); // under Wine the view stays empty; nothing hangs
    free(account->bulletinUrl);
    account->bulletinUrl = NULL;
    account->bulletinCas = false;
}

TEST(BulletinTexts, HostileIdsWriteNothingOutsideTheModuleFolder)
{
    BulletinsTestReset();
    // Icons are written to a folder named after the id inside this module folder, which lies under
    // the test folder.
    std::wstring modules = CString::FromGbk((BulletinsTestFolder() + "\\module\\").c_str()).GetString();
    free(g_clientContext->modulePath);
    g_clientContext->modulePath = _wcsdup(modules.c_str());
    CreateDirectoryW(modules.c_str(), NULL);
    const char* icon = "AAABAAEAEBAAAAEAIABoBAAAFgAAAA=="; // an icon header's first bytes
    // Only plain ids are accepted. Ids that climb with dots, contain either slash, name a drive,
    // end in a space or dot, hold a pipe, or are empty or NULL write nothing.
    struct Case {
        const char* id;
        bool written;
    } cases[] = {
        {"mail", true},          {"..", false},        {"..\\..\\evil", false}, {"../evil", false},
        {"C:\\evil", false},     {"a\\b", false},      {".. ", false},          {"x.", false},
        {"", false},             {NULL, false},        {"con|x", false},        {"办公", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id != NULL ? c.id : "(null)");
        EXPECT_EQ(c.written ? TRUE : FALSE, WriteModuleIcon(c.id, icon));
    }
    // Empty icon text writes nothing either.
    EXPECT_FALSE(WriteModuleIcon("empty", ""));
    std::wstring folder = CString::FromGbk(BulletinsTestFolder().c_str()).GetString();
    // A ".." id would have put its icon at folder\module.ico and "../evil" would have made
    // folder\evil, so both must be absent.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\module.ico").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\evil").c_str()));
    HANDLE f = CreateFileW((modules + L"mail\\module.ico").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                           OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    // The written file's size must be the full decoded length of the icon text.
    EXPECT_EQ(22u, GetFileSize(f, NULL)) << "every decoded byte";
    CloseHandle(f);
}

TEST_F(MainBulletin, ModuleTabsFromTheServerList)
{
    std::wstring modules = CString::FromGbk((BulletinsTestFolder() + "\\module\\").c_str()).GetString();
    free(g_clientContext->modulePath);
    g_clientContext->modulePath = _wcsdup(modules.c_str());
    CreateDirectoryW(modules.c_str(), NULL);
    struct Entry {
        const char* id;
        const char* url;
        const char* icon;
        bool cas;
    } entries[] = {
        {"oa", "http://oa.vantri.test/?u=^useraccount", "AAABAAEAEBAAAAEAIABoBAAAFgAAAA==", false},
        {"..\\..\\bad", "https://crm.vantri.test/", "AAABAAEAEBAAAAEAIABoBAAAFgAAAA==", true},
        {"evil", "file:///C:/windows/win.ini", NULL, false},
        {NULL, "http://noid.vantri.test/", NULL, false},
        {"nourl", NULL, NULL, false},
    };
    // The global list is emptied under its mutex so that modules from earlier tests add no tabs.
    // Taking the lock is asserted to return 0.
    ASSERT_EQ(0, SysLockMutex(-1, ServerModuleListMutex));
    ServerModuleList = NULL;
    ::ReleaseMutex(ServerModuleListMutex);
    // Of these five entries, only oa and the one with the climbing id get tabs. The file address,
    // the missing id and the missing address are passed over.
    for (const Entry& e : entries) {
        ServerModule* m = (ServerModule*)SysAllocZero(sizeof(ServerModule));
        m->id = e.id != NULL ? StrDup(e.id) : NULL;
        m->url = e.url != NULL ? StrDup(e.url) : NULL;
        m->icon = e.icon != NULL ? StrDup(e.icon) : NULL;
        m->cas = e.cas;
        AddServerModule(m);
    }
    CreatePane();
    std::vector<int> added;
    // The lambda captures nothing, so it converts to the plain callback type. The owner pointer
    // comes back to it as its first argument.
    pane->m_tabOwner = &added;
    pane->m_onTabAdded = [](void* owner, const ModuleTab* tab) { ((std::vector<int>*)owner)->push_back(tab->index); };

    // Before any result has been posted the pane builds nothing.
    pane->OnModulesLoaded();
    EXPECT_TRUE(pane->m_modules.empty()) << "nothing before the list has arrived";
    // OnModuleListResult with a NULL result returns 0 and posts WM_IM_MODULES to the host. The
    // test pulls that message and hands it to the pane, as the host would.
    EXPECT_EQ(0, CMainBulletin::OnModuleListResult(host.m_hWnd, NULL));
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, host.m_hWnd, WM_IM_MODULES, WM_IM_MODULES, PM_REMOVE));
    EXPECT_TRUE(CMainBulletin::IsPaneMessage(msg.message));
    pane->OnHostMessage(msg.message);
    ASSERT_EQ(2u, pane->m_modules.size());
    // The two new tabs are reported with indexes 4 and 5.
    EXPECT_EQ((std::vector<int>{4, 5}), added);
    ModuleTab* oa = pane->m_modules[0];
    ModuleTab* crm = pane->m_modules[1];
    EXPECT_EQ(oa->view->m_hWnd, ::GetDlgItem(host.m_hWnd, 10119));
    EXPECT_EQ(crm->view->m_hWnd, ::GetDlgItem(host.m_hWnd, 10120));
    // ^useraccount in the address is replaced with the account's jid, BULLETIN_TEST_JID.
    EXPECT_EQ(CString(L"http://oa.vantri.test/?u=zhangsan@vantri.test"), oa->address);
    EXPECT_EQ(CString((modules + L"oa\\module.ico").c_str()), oa->icon);
    // The climbing id keeps its tab, but since its icon was never written it falls back to the
    // default icon.
    EXPECT_TRUE(crm->icon.Find(L"MainSkin\\ie.ico") >= 0) << "the hostile id's icon is not written";
    EXPECT_TRUE(crm->singleSignOn);
    EXPECT_FALSE(oa->view->IsWindowVisible());
    // Showing tab 5 makes its view visible and hides the other tab's view.
    pane->ShowModuleTab(5);
    EXPECT_TRUE(crm->view->IsWindowVisible());
    EXPECT_FALSE(oa->view->IsWindowVisible());
    RECT r;
    crm->view->GetWindowRect(&r);
    host.ScreenToClient(&r);
    // The view spans from left 37 and top 126 down to 97 pixels above the host's bottom, that is
    // 503.
    EXPECT_EQ(37, r.left);
    EXPECT_EQ(126, r.top);
    EXPECT_EQ(600 - 97, r.bottom);

    // The same list posted again builds the tabs again, after the others.
    pane->OnModulesLoaded();
    // Without a newly posted result, a second OnModulesLoaded builds nothing, so the count stays
    // at 2.
    EXPECT_EQ(2u, pane->m_modules.size()) << "no second build without a new result";
    std::wstring folder = CString::FromGbk(BulletinsTestFolder().c_str()).GetString();
    // The climbing id left no "bad" entry in the test folder.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\bad").c_str()));
}
