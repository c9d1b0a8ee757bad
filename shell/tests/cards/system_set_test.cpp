/*
 * The settings dialogs as real windows, driven by their element messages,
 * control ids and posted clicks: what OK writes is what the configuration
 * file holds when it is read back (as at the next start), empty texts keep
 * the stored server and port, a port with trailing letters keeps its digits,
 * switching pages keeps what was typed, cancel writes nothing, and the
 * logon's small dialog hands its texts to its owner, which stores them.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "classlib/tests/test_windows.h"
#include "foundation/foundation.h"
#include "shell/system_set.h"
#include "shell/tests/trees/trees_test_support.h"
#include "shell/vantri_client_app.h"
#include "uikit/skin_normal_button.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

std::string ConfigPath()
{
    return TreesTestProgramDir() + "\\conf\\VantriClient.xml";
}

bool ConfigFileExists()
{
    return ::GetFileAttributesA(ConfigPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads the configuration file into a fresh record, as the next start does.
bool ReloadConfigFromFile()
{
    FILE* file = fopen(ConfigPath().c_str(), "rb");
    if (file == NULL)
        return false;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    fclose(file);
    SetConfigDefaults();
    return LoadClientConfig(text.c_str());
}

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = L"";
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// A mouse message at a client point the way the system routes it: to the
// client when the hit test says client (or the window holds the capture),
// else as the frame message with screen coordinates.
void SendMouse(HWND window, int x, int y, UINT clientMessage, UINT frameMessage, WPARAM keys)
{
    POINT screen = {x, y};
    ::ClientToScreen(window, &screen);
    LRESULT hit = ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT || ::GetCapture() == window)
        ::SendMessageW(window, clientMessage, keys, MAKELPARAM(x, y));
    else if (frameMessage != 0)
        ::SendMessageW(window, frameMessage, hit, MAKELPARAM(screen.x, screen.y));
}

// Moves onto a skin element and clicks it.
void ClickElement(HWND window, int x, int y)
{
    SendMouse(window, x, y, WM_MOUSEMOVE, WM_NCMOUSEMOVE, 0);
    SendMouse(window, x, y, WM_LBUTTONDOWN, 0, MK_LBUTTON);
    SendMouse(window, x, y, WM_LBUTTONUP, WM_NCLBUTTONUP, 0);
}

// Whether a settings tab draws the box of a chosen tab: drawn with the
// pointer elsewhere and no button pressed on a known colour, a pixel of its
// right end (beyond icon and caption) is washed.
bool DrawsPressedBox(CControlBase* tab)
{
    const COLORREF kGround = RGB(10, 20, 30);
    CRect r = tab->m_rect;
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right + 4, r.bottom + 4);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HBRUSH ground = ::CreateSolidBrush(kGround);
    RECT all = {0, 0, r.right + 4, r.bottom + 4};
    ::FillRect(dc, &all, ground);
    ::DeleteObject(ground);
    tab->Draw(dc, -1, -1, 0, 0, r.right + 4, r.bottom + 4, FALSE);
    COLORREF pixel = ::GetPixel(dc, r.right - 6, (r.top + r.bottom) / 2);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixel != kGround;
}

// Sets the configuration record to known values (server "old.example.com",
// port 5222, every flag off).
void KnownConfig()
{
    SetConfigDefaults();
    g_clientConfig.defaultServer = StrDup("old.example.com");
    g_clientConfig.defaultPort = 5222;
    g_clientConfig.defaultAccount = StrDup("me@example.com");
    g_clientConfig.rememberPassword = false;
    g_clientConfig.autoLogin = false;
    g_clientConfig.popupOnlineNotify = false;
    g_clientConfig.enterSends = false;
    g_clientConfig.cleanSession = false;
}

// A shown top-level window that records 32913 and, like the logon dialog,
// stores the shared texts when it comes.
class SettingsOwner : public RecordingParent {
public:
    std::vector<std::pair<WPARAM, LPARAM>> saved;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SERVER_SETTINGS_SAVED) {
            saved.push_back({wParam, lParam});
            StoreSharedServerSettings();
            return 1;
        }
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

class SystemSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreesTestReset();
        if (VantriApp() == NULL)
            new CVantriClientApp(); // holds the shared texts; lives for the run
        KnownConfig();
        // The program folder's name may repeat an earlier run's (Wine reuses
        // process ids): start without a file.
        ::DeleteFileA(ConfigPath().c_str());
    }
    void TearDown() override
    {
        if (window_ != NULL && ::IsWindow(window_))
            ::SendMessageW(window_, SKIN_ID_CLOSE, 0, 0);
    }
    CSystemSet* Open()
    {
        CSystemSet* dialog = new CSystemSet();
        EXPECT_TRUE(dialog->CreateAndShow());
        window_ = dialog->m_hWnd;
        EXPECT_TRUE(StandsInTheMiddle(window_));
        return dialog;
    }
    HWND window_ = NULL;
};

TEST_F(SystemSetTest, OpensOnTheGeneralPageShowingTheStoredValues)
{
    g_clientConfig.autoLogin = true;
    g_clientConfig.enterSends = true;
    g_clientConfig.defaultPort = 5333;
    CSystemSet* dialog = Open();
    EXPECT_EQ(L"\x7CFB\x7EDF\x8BBE\x7F6E", WindowText(window_)); // "系统设置"
    RECT r;
    ::GetWindowRect(window_, &r);
    EXPECT_EQ(SYSTEMSET_WIDTH, r.right - r.left);
    EXPECT_EQ(SYSTEMSET_HEIGHT, r.bottom - r.top);
    HWND general = dialog->m_general->m_hWnd;
    HWND server = dialog->m_server->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(general));
    EXPECT_FALSE(::IsWindowVisible(server));
    struct {
        int id;
        UINT state;
    } boxes[] = {
        {IDC_SETTINGS_REMEMBER_PASSWORD, BST_UNCHECKED}, {IDC_SETTINGS_AUTO_LOGIN, BST_CHECKED},
        {IDC_SETTINGS_ONLINE_NOTIFY, BST_UNCHECKED},     {IDC_SETTINGS_ENTER_SENDS, BST_CHECKED},
        {IDC_SETTINGS_CLEAN_SESSION, BST_UNCHECKED},
    };
    for (const auto& box : boxes)
        EXPECT_EQ(box.state, ::IsDlgButtonChecked(general, box.id)) << box.id;
    EXPECT_EQ(L"old.example.com", ItemText(server, IDC_SETTINGS_SERVER));
    EXPECT_EQ(L"5333", ItemText(server, IDC_SETTINGS_PORT));
}

// Opened from a window (the main window's settings command), the dialog
// stands over it, not wherever the screen's middle is.
TEST_F(SystemSetTest, OpensOverTheWindowItWasOpenedFrom)
{
    SettingsOwner opener;
    ASSERT_TRUE(opener.CreateShown(265, 600));
    opener.SetWindowPos((HWND)NULL, 700, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CSystemSet* dialog = new CSystemSet(&opener);
    ASSERT_TRUE(dialog->CreateAndShow());
    window_ = dialog->m_hWnd;
    EXPECT_TRUE(StandsInTheMiddle(window_, opener.m_hWnd));
}

TEST_F(SystemSetTest, ConfirmWritesWhatTheFileHoldsAfterARestart)
{
    struct Case {
        const wchar_t* server;
        const wchar_t* port;
        const char* storedServer;
        int storedPort;
    } cases[] = {
        {L"im.example.org", L"5223", "im.example.org", 5223},
        {L"", L"6000", "old.example.com", 6000},        // empty server keeps the stored one
        {L"im.example.org", L"", "im.example.org", 5222}, // empty port keeps the stored one
        {L"a.example.org", L"5999abc", "a.example.org", 5999},
        {L"b.example.org", L"abc", "b.example.org", 5222}, // no digits: 0, read back as 5222
        {L"\x670D\x52A1\x5668", L"80", NULL, 80},           // "服务器": written as GBK
    };
    for (const Case& c : cases) {
        KnownConfig();
        CSystemSet* dialog = Open();
        HWND general = dialog->m_general->m_hWnd;
        HWND server = dialog->m_server->m_hWnd;
        ::CheckDlgButton(general, IDC_SETTINGS_REMEMBER_PASSWORD, BST_CHECKED);
        ::CheckDlgButton(general, IDC_SETTINGS_CLEAN_SESSION, BST_CHECKED);
        ::SetDlgItemTextW(server, IDC_SETTINGS_SERVER, c.server);
        ::SetDlgItemTextW(server, IDC_SETTINGS_PORT, c.port);
        ::SendMessageW(window_, SETTINGS_ID_CONFIRM, 1, 1);
        EXPECT_FALSE(::IsWindow(window_)) << "closes after OK";
        window_ = NULL;

        ASSERT_TRUE(ReloadConfigFromFile());
        std::string expected = c.storedServer != NULL ? c.storedServer : Gbk(c.server);
        ASSERT_NE(nullptr, g_clientConfig.defaultServer);
        EXPECT_EQ(expected, g_clientConfig.defaultServer);
        EXPECT_EQ(c.storedPort, g_clientConfig.defaultPort);
        EXPECT_TRUE(g_clientConfig.rememberPassword);
        EXPECT_FALSE(g_clientConfig.autoLogin);
        EXPECT_FALSE(g_clientConfig.popupOnlineNotify);
        EXPECT_FALSE(g_clientConfig.enterSends);
        EXPECT_TRUE(g_clientConfig.cleanSession);
        ASSERT_NE(nullptr, g_clientConfig.defaultAccount); // the other values are written as they are
        EXPECT_STREQ("me@example.com", g_clientConfig.defaultAccount);
    }
}

TEST_F(SystemSetTest, TabClicksSwitchPagesAndKeepWhatWasTyped)
{
    CSystemSet* dialog = Open();
    HWND general = dialog->m_general->m_hWnd;
    HWND server = dialog->m_server->m_hWnd;
    ::SetDlgItemTextW(server, IDC_SETTINGS_SERVER, L"typed.example.com");
    ::CheckDlgButton(general, IDC_SETTINGS_AUTO_LOGIN, BST_CHECKED);

    auto tab = [&](int id) { return dialog->m_skin.FindButton(id); };
    ASSERT_NE(nullptr, tab(SETTINGS_ID_GENERAL_TAB));
    ASSERT_NE(nullptr, tab(SETTINGS_ID_SERVER_TAB));
    // The chosen tab is the highlighted one.
    EXPECT_TRUE(DrawsPressedBox(tab(SETTINGS_ID_GENERAL_TAB)));
    EXPECT_FALSE(DrawsPressedBox(tab(SETTINGS_ID_SERVER_TAB)));

    // The server tab lies at (2, 105)-(152, 127): a click there switches,
    // and the highlight moves with it.
    ClickElement(window_, 60, 115);
    EXPECT_TRUE(::IsWindowVisible(server));
    EXPECT_FALSE(::IsWindowVisible(general));
    EXPECT_FALSE(DrawsPressedBox(tab(SETTINGS_ID_GENERAL_TAB)));
    EXPECT_TRUE(DrawsPressedBox(tab(SETTINGS_ID_SERVER_TAB)));

    ::SendMessageW(window_, SETTINGS_ID_GENERAL_TAB, 1, 1);
    EXPECT_TRUE(::IsWindowVisible(general));
    EXPECT_FALSE(::IsWindowVisible(server));
    EXPECT_TRUE(DrawsPressedBox(tab(SETTINGS_ID_GENERAL_TAB)));
    EXPECT_FALSE(DrawsPressedBox(tab(SETTINGS_ID_SERVER_TAB)));
    EXPECT_EQ(L"typed.example.com", ItemText(server, IDC_SETTINGS_SERVER));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(general, IDC_SETTINGS_AUTO_LOGIN));

    // OK ("确 定") lies 210 from the right and 28 from the bottom, 61 by 21.
    ClickElement(window_, SYSTEMSET_WIDTH - 210 + 30, SYSTEMSET_HEIGHT - 28 + 10);
    EXPECT_FALSE(::IsWindow(window_));
    window_ = NULL;
    ASSERT_TRUE(ReloadConfigFromFile());
    EXPECT_STREQ("typed.example.com", g_clientConfig.defaultServer);
    EXPECT_TRUE(g_clientConfig.autoLogin);
}

TEST_F(SystemSetTest, CancelWritesNothingAndApplySavesWithoutClosing)
{
    CSystemSet* dialog = Open();
    ::SetDlgItemTextW(dialog->m_server->m_hWnd, IDC_SETTINGS_SERVER, L"cancelled.example.com");
    ::CheckDlgButton(dialog->m_general->m_hWnd, IDC_SETTINGS_AUTO_LOGIN, BST_CHECKED);
    ::SendMessageW(window_, SKIN_ID_CLOSE, 1, 1);
    EXPECT_FALSE(::IsWindow(window_));
    EXPECT_FALSE(ConfigFileExists());
    EXPECT_STREQ("old.example.com", g_clientConfig.defaultServer);
    EXPECT_FALSE(g_clientConfig.autoLogin);

    dialog = Open();
    ::SetDlgItemTextW(dialog->m_server->m_hWnd, IDC_SETTINGS_PORT, L"7000");
    ::SendMessageW(window_, SETTINGS_ID_APPLY, 1, 1);
    EXPECT_TRUE(::IsWindow(window_));
    ASSERT_TRUE(ReloadConfigFromFile());
    EXPECT_EQ(7000, g_clientConfig.defaultPort);
}

TEST_F(SystemSetTest, LogonServerSettingsHandTheirTextsToTheOwner)
{
    SettingsOwner owner;
    ASSERT_TRUE(owner.CreateShown(200, 100));
    g_clientConfig.defaultPort = 5444;
    CSet* dialog = new CSet(&owner);
    ASSERT_TRUE(dialog->CreateAndShow());
    HWND window = dialog->m_hWnd;
    EXPECT_EQ(L"\x8BBE\x7F6E", WindowText(window)); // "设置"
    EXPECT_EQ(L"old.example.com", ItemText(window, IDC_SERVER_SET_SERVER));
    EXPECT_EQ(L"5444", ItemText(window, IDC_SERVER_SET_PORT));
    ::SetDlgItemTextW(window, IDC_SERVER_SET_SERVER, L"logon.example.net");
    ::SetDlgItemTextW(window, IDC_SERVER_SET_PORT, L"15222x");
    ::SendMessageW(window, SERVER_SET_ID_CONFIRM, 1, 1);

    ASSERT_EQ(1u, owner.saved.size());
    EXPECT_EQ(1u, owner.saved[0].first);
    EXPECT_EQ(1, owner.saved[0].second);
    EXPECT_EQ(CString(L"logon.example.net"), VantriApp()->m_sharedServerText);
    EXPECT_EQ(CString(L"15222x"), VantriApp()->m_sharedPortText);
    EXPECT_FALSE(::IsWindow(window));
    ASSERT_TRUE(ReloadConfigFromFile());
    EXPECT_STREQ("logon.example.net", g_clientConfig.defaultServer);
    EXPECT_EQ(15222, g_clientConfig.defaultPort);

    // Cancel: gone, nothing sent, the file as it was.
    ::DeleteFileA(ConfigPath().c_str());
    dialog = new CSet(&owner);
    ASSERT_TRUE(dialog->CreateAndShow());
    window = dialog->m_hWnd;
    ::SetDlgItemTextW(window, IDC_SERVER_SET_SERVER, L"never.example.net");
    ::SendMessageW(window, SKIN_ID_CLOSE, 1, 1);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(1u, owner.saved.size());
    EXPECT_FALSE(ConfigFileExists());
    owner.DestroyWindow();
}

} // namespace
