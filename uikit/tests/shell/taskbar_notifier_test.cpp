/*
 * taskbar_notifier_test.cpp - the slide-in notifier on real windows: the
 * taskbar edge it enters from, the slide and stay waited on by state, the
 * mail queue and its pagers, the click kinds with their links (opened, or
 * refused and logged), and a screen shot of a notifier.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/window_messages.h"
#include "foundation/log.h"
#include "uikit/browser_link.h"
#include "uikit/skin_control_base.h"
#include "uikit/taskbar_notifier.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/shell/shell_test_util.h"

namespace {

std::vector<std::wstring> g_opened;
INT_PTR g_openResult = 42;

// Installed through SetBrowserOpenFunction so no browser starts; it records the link and returns
// the configured result.
INT_PTR RecordOpen(LPCWSTR link)
{
    g_opened.push_back(link);
    return g_openResult;
}

// A main window that takes WM_IM_OPENCHAT and frees its text.
class MainStandIn : public CWnd {
public:
    std::vector<std::string> chats;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam is a heap string from the notifier, and this window takes ownership: it copies
        // the string and then frees it.
        if (message == WM_IM_OPENCHAT) {
            chats.push_back((const char*)lParam);
            free((char*)lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NotifierTest : public ::testing::Test {
protected:
    MainStandIn main;
    // Tests move the taskbar by changing the work area for the whole system. It is saved here and
    // restored in TearDown.
    RECT savedWork = {};
    std::string logFolder;

    void SetUp() override
    {
        ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &savedWork, 0);
        g_opened.clear();
        g_openResult = 42;
        SetBrowserOpenFunction(RecordOpen);
        // A log of our own in a fresh folder.
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        // The tick count in the name gives each run a folder of its own, so LogText sees only this
        // test's lines.
        logFolder = std::string(temp) + "notifier_log_" + std::to_string(::GetTickCount());
        ::CreateDirectoryA(logFolder.c_str(), NULL);
        ::CreateDirectoryA((logFolder + "\\logs").c_str(), NULL);
        // Points the module log at the new folder before opening it. A failed open stops the test.
        LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
        snprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", logFolder.c_str());
        ASSERT_EQ(0, LogOpenFile(&g_moduleLog));
    }
    void TearDown() override
    {
        ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &savedWork, 0);
        SetBrowserOpenFunction(NULL);
        // Moves the pointer away so a later test does not start with it over a notifier.
        MoveMouseTo(700, 500);
        main.DestroyWindow();
    }
    // Everything the log holds so far.
    std::string LogText()
    {
        WIN32_FIND_DATAA found;
        // Reads the first .log file the search returns under logs\imclient; empty text if there is
        // none.
        std::string pattern = logFolder + "\\logs\\imclient\\*.log";
        HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return std::string();
        ::FindClose(search);
        FILE* f = fopen((logFolder + "\\logs\\imclient\\" + found.cFileName).c_str(), "rb");
        std::string text;
        char buffer[4096];
        size_t n;
        // A file that fails to open simply yields empty text.
        while (f != NULL && (n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        if (f != NULL)
            fclose(f);
        return text;
    }
    CTaskbarNotifier* MakeNotifier(int kind, const wchar_t* title = L"上线通知")
    {
        // Never deleted here. Each test ends the notifier either by closing it and waiting for its
        // window to go, or by DestroyWindow.
        CTaskbarNotifier* notifier = new CTaskbarNotifier;
        EXPECT_TRUE(notifier->Create(&main));
        notifier->CreateTextFonts();
        notifier->SetTitle(title);
        // The text rectangle in window coordinates; the click rectangle test shows it starts at
        // the same top-left corner.
        notifier->SetTextRect(CRect(10, 35, 227, 130));
        notifier->SetClickKind(kind);
        notifier->SetOpenChatMessage(WM_IM_OPENCHAT);
        notifier->SetTextColours(RGB(0, 0, 0), 0xC80000);
        return notifier;
    }
    // Shows it without auto-hide and waits until it stays.
    static bool ShowAndWait(CTaskbarNotifier* notifier)
    {
        // With auto-hide off the notifier stays until it is closed; WaitFor polls the state until
        // the slide-in ends.
        notifier->Show(FALSE);
        return WaitFor([&] { return notifier->GetState() == CTaskbarNotifier::STATE_STAYING; });
    }
    static CRect WindowRect(HWND window)
    {
        CRect r;
        ::GetWindowRect(window, &r);
        return r;
    }
    // Sent straight to the window, bypassing real input, so the click is handled before this
    // returns and the window need not be visible.
    static void Click(HWND window, int x, int y)
    {
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
};

TEST_F(NotifierTest, SlidesInFromEachTaskbarEdgeAndOutWhenClosed)
{
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // Each case shrinks the work area on one side, the way a taskbar would. The 237 by 160 window
    // then enters from that edge. With the full screen free it comes up from the bottom, 10 pixels
    // in from the right; for example, on 1024x768 it starts at (777, 768) and stops at (777, 608).
    // Vertical slides expect a slide-in interval of 12, horizontal ones 8.
    struct Case {
        RECT work;
        int direction;
        POINT start;
        POINT shown;
        int interval;
    } cases[] = {
        {{0, 0, sw, sh}, CTaskbarNotifier::FROM_BOTTOM, {sw - 237 - 10, sh}, {sw - 237 - 10, sh - 160}, 12},
        {{0, 0, sw, sh - 40}, CTaskbarNotifier::FROM_BOTTOM, {sw - 247, sh - 40}, {sw - 247, sh - 200}, 12},
        {{40, 0, sw, sh}, CTaskbarNotifier::FROM_LEFT, {40 - 237, sh - 160}, {40, sh - 160}, 8},
        {{0, 0, sw - 40, sh}, CTaskbarNotifier::FROM_RIGHT, {sw - 40, sh - 160}, {sw - 40 - 237, sh - 160}, 8},
        {{0, 30, sw, sh}, CTaskbarNotifier::FROM_TOP, {sw - 237, 30 - 160}, {sw - 237, 30}, 12},
    };
    for (const Case& c : cases) {
        // Applied system-wide; TearDown puts the saved work area back.
        ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, (void*)&c.work, 0));
        CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_SLIDE_OUT);
        HWND window = notifier->m_hWnd;
        notifier->SetText(L"张三 上线了");
        notifier->Show(FALSE);
        EXPECT_EQ(c.direction, notifier->GetDirection());
        EXPECT_EQ(c.start.x, notifier->GetStartPosition().x);
        EXPECT_EQ(c.start.y, notifier->GetStartPosition().y);
        EXPECT_EQ(c.interval, notifier->GetSlideInInterval());
        // Show begins the slide at once, from the start position.
        EXPECT_EQ(CTaskbarNotifier::STATE_SLIDING_IN, notifier->GetState());
        // Every step is 4 pixels along the axis until the shown place.
        bool steps = true;
        ASSERT_TRUE(WaitFor([&] {
            POINT p = notifier->GetCurrentPosition();
            // Only one axis moves for each direction, so the sum of both offsets is the distance
            // moved. Every position before the shown place must lie a multiple of 4 from the
            // start; for example, 768 to 608 is 160 pixels, or 40 steps.
            int moved = (p.x - c.start.x) + (p.y - c.start.y);
            if (notifier->GetState() == CTaskbarNotifier::STATE_SLIDING_IN && moved % 4 != 0 &&
                (p.x != c.shown.x || p.y != c.shown.y))
                steps = false;
            return notifier->GetState() == CTaskbarNotifier::STATE_STAYING;
        }));
        EXPECT_TRUE(steps);
        // The window ends exactly at the shown place, at its full 237 by 160 size.
        EXPECT_EQ(CRect(c.shown.x, c.shown.y, c.shown.x + 237, c.shown.y + 160), WindowRect(window));
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        // Closed: back to the start, then gone.
        ::SendMessageW(window, SKIN_ID_CLOSE, 0, 0);
        // The close command switches to sliding out at once. The window is destroyed after it has
        // gone back to the start.
        EXPECT_EQ(CTaskbarNotifier::STATE_SLIDING_OUT, notifier->GetState());
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
    }
}

TEST_F(NotifierTest, AutoHideSlidesOutAfterTheStayAndEndsItself)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_OPEN_CHAT);
    HWND window = notifier->m_hWnd;
    notifier->SetText(L"李四 上线了");
    // TRUE turns auto-hide on, so the notifier leaves without being closed.
    notifier->Show(TRUE);
    ASSERT_TRUE(WaitFor([&] { return notifier->GetState() == CTaskbarNotifier::STATE_STAYING; }));
    DWORD stayStart = ::GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return notifier->GetState() == CTaskbarNotifier::STATE_SLIDING_OUT; }));
    // The 100 ms margin absorbs the coarse steps of GetTickCount against a 3000 ms stay.
    EXPECT_GE(::GetTickCount() - stayStart, 2900u) << "stayed 3000 ms";
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
}

TEST_F(NotifierTest, ShowWhileSlidingOutSnapsBackAndStaysAgain)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_SLIDE_OUT);
    HWND window = notifier->m_hWnd;
    ASSERT_TRUE(ShowAndWait(notifier));
    CRect shown = WindowRect(window);
    ::SendMessageW(window, SKIN_ID_CLOSE, 0, 0);
    // Waits until the window has moved down at least once from its shown place.
    ASSERT_TRUE(WaitFor([&] { return WindowRect(window).top > shown.top; })) << "sliding out";
    // Show during the slide out jumps straight back to the shown place and state, without sliding
    // in again, and starts a fresh stay.
    notifier->Show(TRUE);
    EXPECT_EQ(CTaskbarNotifier::STATE_STAYING, notifier->GetState());
    EXPECT_EQ(shown, WindowRect(window));
    DWORD stayStart = ::GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return notifier->GetState() == CTaskbarNotifier::STATE_SLIDING_OUT; }));
    EXPECT_GE(::GetTickCount() - stayStart, 2900u) << "a new 3000 ms stay";
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
}

TEST_F(NotifierTest, MailQueuePagesWithTheButtons)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_MAIL_QUEUE, L"您有新邮件");
    HWND window = notifier->m_hWnd;
    notifier->CreatePagerButtons();
    // Narrow text in the local code page. Each message is appended and becomes the current one,
    // and the title gains "(current/count)".
    notifier->AddMessage("\xd2\xbb", "http://mail.example.com/1");
    EXPECT_STREQ(L"您有新邮件(1/1)", notifier->GetTitle());
    // With one message, "<" has nothing to go back to.
    EXPECT_TRUE(notifier->FindElement(NOTIFIER_PREVIOUS_ID)->m_disabled);
    notifier->AddMessage("\xb6\xfe", "http://mail.example.com/2");
    notifier->AddMessage("\xc8\xfd", "http://mail.example.com/3");
    EXPECT_STREQ(L"您有新邮件(3/3)", notifier->GetTitle());
    EXPECT_EQ(3, notifier->GetQueueCount());
    EXPECT_EQ(3, notifier->GetCurrentIndex());
    EXPECT_STREQ(L"三", notifier->GetText());
    EXPECT_FALSE(notifier->FindElement(NOTIFIER_PREVIOUS_ID)->m_disabled);
    EXPECT_TRUE(notifier->FindElement(NOTIFIER_NEXT_ID)->m_disabled);
    ASSERT_TRUE(ShowAndWait(notifier));

    // Two real clicks on "<".
    CRect shown = WindowRect(window);
    for (int i = 0; i < 2; i++) {
        // This offset from the top-left corner is where the test clicks "<". It is real input, so
        // the window must be shown and uncovered.
        ClickAt(shown.left + 188, shown.top + 144);
        // The index falls from 3 to 2 on the first pass and to 1 on the second.
        ASSERT_TRUE(WaitFor([&] { return notifier->GetCurrentIndex() == 2 - i; })) << i;
    }
    EXPECT_STREQ(L"您有新邮件(1/3)", notifier->GetTitle());
    EXPECT_STREQ(L"一", notifier->GetText());
    EXPECT_TRUE(notifier->FindElement(NOTIFIER_PREVIOUS_ID)->m_disabled);
    EXPECT_FALSE(notifier->FindElement(NOTIFIER_NEXT_ID)->m_disabled);
    // A disabled "<" does nothing; ">" goes forward.
    ::SendMessageW(window, NOTIFIER_PREVIOUS_ID, 0, 0);
    // A sent command is handled before SendMessageW returns, so the index can be read at once.
    EXPECT_EQ(1, notifier->GetCurrentIndex());
    ::SendMessageW(window, NOTIFIER_NEXT_ID, 0, 0);
    EXPECT_EQ(2, notifier->GetCurrentIndex());
    EXPECT_STREQ(L"二", notifier->GetText());
    ::UpdateWindow(window);
    // Polls until the painted text area appears on screen, so the screen shot shows a drawn
    // notifier.
    EXPECT_TRUE(WaitFor([&] { return ScreenShowsWindow(window, CRect(5, 5, 230, 130)); }));
    SaveScreenShot(shown, L"taskbar_notifier");

    // Clicking the second mail opens it and shows the first (its predecessor).
    Click(window, 100, 40);
    // In the mail queue kind, the click opens the current mail's link and drops it. The one before
    // becomes current, the count goes from 3 to 2 and the title is renumbered.
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ(L"http://mail.example.com/2", g_opened[0]);
    EXPECT_EQ(2, notifier->GetQueueCount());
    EXPECT_EQ(1, notifier->GetCurrentIndex());
    EXPECT_STREQ(L"您有新邮件(1/2)", notifier->GetTitle());
    EXPECT_STREQ(L"一", notifier->GetText());
    EXPECT_TRUE(notifier->FindElement(NOTIFIER_PREVIOUS_ID)->m_disabled);
    EXPECT_FALSE(notifier->FindElement(NOTIFIER_NEXT_ID)->m_disabled);
    // With mails left, the notifier keeps staying.
    EXPECT_EQ(CTaskbarNotifier::STATE_STAYING, notifier->GetState());
    ::SendMessageW(window, SKIN_ID_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
}

// Counts calls to the hook; atomic because the hook's calling thread is not fixed here.
std::atomic<int> g_mailChecks(0);

TEST_F(NotifierTest, ClickingTheOnlyMailOpensItAndSlidesOut)
{
    g_mailChecks = 0;
    // A static hook, shared by all notifiers until it is set back to NULL at the end.
    CTaskbarNotifier::SetMailOpenedHook([] { g_mailChecks++; }); // the main window looks for mail again
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_MAIL_QUEUE, L"您有新邮件");
    CTaskbarNotifier* reference = notifier;
    // The notifier sets the variable this points to to null once its window is gone, so the holder
    // keeps no dangling pointer.
    notifier->SetOwnerReference(&reference);
    HWND window = notifier->m_hWnd;
    notifier->CreatePagerButtons();
    notifier->AddMessage("mail", "http://mail.example.com/read?id=1");
    ASSERT_TRUE(ShowAndWait(notifier));
    CRect shown = WindowRect(window);
    ClickAt(shown.left + 60, shown.top + 40);
    ASSERT_TRUE(WaitFor([&] { return g_opened.size() == 1; }));
    EXPECT_EQ(L"http://mail.example.com/read?id=1", g_opened[0]);
    // Opening the last mail empties the queue, calls the hook once and starts the slide out.
    EXPECT_EQ(0, notifier->GetQueueCount());
    EXPECT_EQ(1, g_mailChecks.load()) << "the opened mail makes the shell look for mail again";
    EXPECT_EQ(CTaskbarNotifier::STATE_SLIDING_OUT, notifier->GetState());
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
    EXPECT_EQ(nullptr, reference) << "the main window's reference is cleared";
    CTaskbarNotifier::SetMailOpenedHook(NULL);
}

TEST_F(NotifierTest, ClickRectangleFollowsTheTextLength)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_MAIL_QUEUE);
    // The expected heights give one 12-pixel line for each started 35 bytes of the newest message:
    // 35 bytes fit one line, 36 take two, and 100 take three (36 pixels). The height stops at 96
    // from 252 bytes on.
    struct Case {
        size_t bytes;
        int height;
    } cases[] = {{20, 12}, {35, 12}, {36, 24}, {100, 36}, {252, 96}, {400, 96}};
    for (const Case& c : cases) {
        std::string text(c.bytes, 'a');
        notifier->AddMessage(text.c_str(), NULL);
        EXPECT_EQ(CRect(10, 35, 227, 35 + c.height), notifier->GetClickRect()) << c.bytes;
    }
    notifier->DestroyWindow();
}

// The shell's webmail link opener as this test plays it: the key it would
// fetch is appended at once.
std::vector<int> g_linkCodes;
// Records the log code, appends a fixed key and passes the result on to OpenInBrowser, which ends
// in RecordOpen.
void OpenWebmailLinkWithKey(const wchar_t* link, int logCode)
{
    g_linkCodes.push_back(logCode);
    OpenInBrowser(CString(link) + L"0123abcd", logCode);
}

TEST_F(NotifierTest, LinksOpenWithTheShellOrAreLogged)
{
    // Kind 0: the first link; a webmail link ("&md5sid=") goes to the shell's
    // opener, which appends the key; without an opener it opens as it is.
    g_linkCodes.clear();
    // A static opener, used only for links that contain "&md5sid=".
    CTaskbarNotifier::SetWebmailLinkOpener(OpenWebmailLinkWithKey);
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_OPEN_LINK);
    notifier->SetFirstLink(L"http://mail.example.com/sso?a=1&md5sid=");
    // (20, 40) lies inside the click rectangle, so the first link opens.
    Click(notifier->m_hWnd, 20, 40);
    ASSERT_EQ(1u, g_opened.size());
    EXPECT_EQ(L"http://mail.example.com/sso?a=1&md5sid=0123abcd", g_opened[0]);
    ASSERT_EQ(1u, g_linkCodes.size());
    // The opener receives this kind's log code, the same code the failure lines later carry.
    EXPECT_EQ(9815, g_linkCodes[0]);
    CTaskbarNotifier::SetWebmailLinkOpener(NULL);
    Click(notifier->m_hWnd, 20, 40);
    ASSERT_EQ(2u, g_opened.size());
    EXPECT_EQ(L"http://mail.example.com/sso?a=1&md5sid=", g_opened[1]);
    // This kind leaves the state alone; the notifier was never shown, so it is still hidden.
    EXPECT_EQ(CTaskbarNotifier::STATE_HIDDEN, notifier->GetState()) << "kind 0 stays";
    // Outside the click area nothing happens.
    Click(notifier->m_hWnd, 200, 100);
    EXPECT_EQ(2u, g_opened.size());
    CTaskbarNotifier::SetWebmailLinkOpener(OpenWebmailLinkWithKey);

    // The shell failing is logged with the kind's code.
    g_openResult = SE_ERR_FNF;
    Click(notifier->m_hWnd, 20, 40);
    CTaskbarNotifier::SetWebmailLinkOpener(NULL);
    // Log fields are tab-separated, with the kind's code in brackets.
    EXPECT_NE(std::string::npos, LogText().find("[ERROR]\t[9815]\tfail to open browser(err:2)"));
    notifier->DestroyWindow();

    // The approval kind opens the second link, logs its failure under its own code and then slides
    // out anyway.
    CTaskbarNotifier* approval = MakeNotifier(CTaskbarNotifier::CLICK_APPROVAL);
    approval->SetSecondLink(L"https://mail.example.com/approve");
    Click(approval->m_hWnd, 20, 40);
    EXPECT_EQ(L"https://mail.example.com/approve", g_opened.back());
    EXPECT_NE(std::string::npos, LogText().find("[9816]\tfail to open browser(err:2)"));
    EXPECT_EQ(CTaskbarNotifier::STATE_SLIDING_OUT, approval->GetState());
    HWND approvalWindow = approval->m_hWnd;
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(approvalWindow); }));

    // A link that is no web address never reaches the shell.
    g_openResult = 42;
    size_t opened = g_opened.size();
    CTaskbarNotifier* local = MakeNotifier(CTaskbarNotifier::CLICK_OPEN_LINK);
    // A local path, a file URL, an empty link and a script link are each refused before any opener
    // is called, and the refusal is logged.
    for (const wchar_t* link : {L"C:\\windows\\system32\\cmd.exe", L"file:///c:/x.txt", L"", L"javascript:x"}) {
        local->SetFirstLink(link);
        Click(local->m_hWnd, 20, 40);
    }
    EXPECT_EQ(opened, g_opened.size());
    EXPECT_NE(std::string::npos, LogText().find("[9815]\trefused to open a link that is no web address"));
    local->DestroyWindow();
}

TEST_F(NotifierTest, OnlineNoticeAsksTheMainWindowForAChat)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_OPEN_CHAT);
    // The chat kind takes the contact address as its first link. It reaches the main window as a
    // heap-allocated narrow string in lParam.
    notifier->SetFirstLink(L"张三@example.com");
    Click(notifier->m_hWnd, 20, 40);
    // The chat request is posted, so it arrives only once the queue is pumped.
    PumpPostedMessages();
    ASSERT_EQ(1u, main.chats.size());
    EXPECT_EQ(std::string("\xd5\xc5\xc8\xfd@example.com"), main.chats[0]);
    EXPECT_EQ(CTaskbarNotifier::STATE_HIDDEN, notifier->GetState()) << "kind 1 stays";
    notifier->DestroyWindow();

    CTaskbarNotifier* other = MakeNotifier(CTaskbarNotifier::CLICK_SLIDE_OUT);
    Click(other->m_hWnd, 20, 40);
    // The slide-out kind starts leaving on any click in the text area, even on a notifier that was
    // never shown.
    EXPECT_EQ(CTaskbarNotifier::STATE_SLIDING_OUT, other->GetState());
    other->DestroyWindow();
}

TEST_F(NotifierTest, TextHoverFollowsThePointer)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_MAIL_QUEUE);
    notifier->AddMessage("hello", NULL);
    HWND window = notifier->m_hWnd;
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
    // (50, 40) falls on the one-line text's click rectangle; (50, 100) lies below it.
    EXPECT_TRUE(notifier->IsTextHover());
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 100));
    EXPECT_FALSE(notifier->IsTextHover());
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
    ::SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    // WM_MOUSELEAVE clears hover even though the last move was over the text.
    EXPECT_FALSE(notifier->IsTextHover());
    notifier->DestroyWindow();
}

TEST_F(NotifierTest, NoTextShowsAnEmptyNotifier)
{
    CTaskbarNotifier* notifier = MakeNotifier(CTaskbarNotifier::CLICK_OPEN_LINK, L"");
    HWND window = notifier->m_hWnd;
    // NULL text and link, with an empty title, still give a notifier that shows and stays.
    notifier->AddMessage(NULL, NULL);
    ASSERT_TRUE(ShowAndWait(notifier));
    ::RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    // The region cuts the corners: the corner pixel is outside the window.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that already exists, so an empty one is made first and
    // deleted afterwards.
    ASSERT_NE(ERROR, ::GetWindowRgn(window, region));
    // The corners are cut in a small diagonal step: (0,0), (2,0) and (0,2) lie outside, while
    // (3,0), (1,2) and (0,3) lie inside. The bottom-right pixel is also outside.
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_FALSE(::PtInRegion(region, 2, 0));
    EXPECT_TRUE(::PtInRegion(region, 3, 0));
    EXPECT_TRUE(::PtInRegion(region, 1, 2));
    EXPECT_FALSE(::PtInRegion(region, 0, 2));
    EXPECT_TRUE(::PtInRegion(region, 0, 3));
    EXPECT_FALSE(::PtInRegion(region, 236, 159));
    ::DeleteObject(region);
    ::SendMessageW(window, SKIN_ID_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(window); }));
}

} // namespace
