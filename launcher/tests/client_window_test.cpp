// The window search and the WM_COPYDATA hand-over, called in this process
// against a window of its own (the process tests run the real program).
#include "launcher/client_window.h"
#include "launcher/tests/launcher_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the exact word passes, in any letter case. Added spaces, a suffix, a shorter word, an empty
// title and NULL all fail.
TEST(LauncherIsClientTitle, IsVantriIgnoringCase)
{
    const struct {
        const char* name;
        const wchar_t* title;
        BOOL expected;
    } cases[] = {
        {"Exact", L"Vantri", TRUE},
        {"Lower", L"vantri", TRUE},
        {"Upper", L"VANTRI", TRUE},
        {"Mixed", L"vANTRi", TRUE},
        {"TrailingSpace", L"Vantri ", FALSE},
        {"LeadingSpace", L" Vantri", FALSE},
        {"Shorter", L"Vantr", FALSE},
        {"LogonCaption", L"Vantri - 登录", FALSE},
        {"Chinese", L"登录", FALSE},
        {"Empty", L"", FALSE},
        {"Null", NULL, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, LauncherIsClientTitle(c.title));
    }
}

// What the window below received.
struct Received {
    HWND window;
    WPARAM wparam;
    ULONG_PTR dwData;
    DWORD cbData;
    std::string bytes;
};
// RecordingProc fills this file-scope record, and the fixture's SetUp clears it, so each test sees
// only its own sends. The tests read it right after the search returns.
std::vector<Received> received;
const LRESULT ANSWER = 1234;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lparam;
        received.push_back(
            {window, wparam, data->dwData, data->cbData, std::string((const char*)data->lpData, data->cbData)});
        // This distinctive answer lets SendReturnsTheClientsAnswer check that
        // LauncherSendCommandLine passes the window procedure's result back.
        return ANSWER;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A hidden top-level window of this thread with the given title.
class OwnWindow {
public:
    explicit OwnWindow(const wchar_t* title)
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleW(NULL);
        windowClass.lpszClassName = L"VantriLauncherOwnWindow";
        // Registrations after the first fail, and the class from the first one stays in use.
        RegisterClassW(&windowClass); // fails harmlessly once registered
        // WS_OVERLAPPEDWINDOW without WS_VISIBLE keeps the window hidden. It has no parent, so it
        // is a top-level window that EnumWindows visits.
        window_ = CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                                  windowClass.hInstance, NULL);
    }
    ~OwnWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

private:
    HWND window_;
};

class FindRunningClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        received.clear();
        // Any window already titled like the client's would take part in every search, so the test
        // stops before it runs.
        ASSERT_TRUE(ClientTitledWindows().empty()) << "another window is titled like the client's main window";
    }

    // Runs the search over all top-level windows with commandLine, taking
    // this test program's windows for the client's (image: this program's
    // file name) or not (the client's own file name).
    static LauncherState Search(const char* commandLine, const wchar_t* image = OwnImage().c_str())
    {
        // found starts as FALSE and is read once EnumWindows returns.
        LauncherState state = {commandLine, image, FALSE};
        EnumWindows(FindRunningClient, (LPARAM)&state);
        return state;
    }

    static const std::wstring& OwnImage()
    {
        static std::wstring image;
        if (image.empty()) {
            wchar_t path[MAX_PATH];
            // The length that GetModuleFileNameW returns sizes the string, so the path is taken
            // without its NUL.
            std::wstring full(path, GetModuleFileNameW(NULL, path, MAX_PATH));
            // For a bare name, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
            // is kept; "C:\t\x.exe" keeps "x.exe". The static caches the result after the first
            // call.
            image = full.substr(full.find_last_of(L"\\/") + 1);
        }
        return image;
    }
};

TEST_F(FindRunningClientTest, SendsTheTextWithItsNulToTheClientWindow)
{
    OwnWindow client(L"Vantri");
    ASSERT_NE(nullptr, client.Handle());
    EXPECT_TRUE(Search("vantri://chat/?jid=a@b").found);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(0u, received[0].wparam);
    EXPECT_EQ(0u, received[0].dwData);
    // 23 is the 22 characters of the text plus its NUL.
    EXPECT_EQ(23u, received[0].cbData);
    EXPECT_EQ(std::string("vantri://chat/?jid=a@b", 23), received[0].bytes);
}

TEST_F(FindRunningClientTest, EmptyCommandLineFindsTheClientAndSendsNothing)
{
    OwnWindow client(L"vantri");
    ASSERT_NE(nullptr, client.Handle());
    // An empty command line still counts as finding the client, but no WM_COPYDATA is sent.
    EXPECT_TRUE(Search("").found);
    EXPECT_TRUE(received.empty());
}

TEST_F(FindRunningClientTest, OtherTitlesAreNotTheClient)
{
    OwnWindow logon(L"登录");
    OwnWindow longer(L"Vantri 2");
    ASSERT_NE(nullptr, logon.Handle());
    EXPECT_FALSE(Search("vantri://chat/?jid=a@b").found);
    EXPECT_TRUE(received.empty());
}

// Of two client windows the first one the enumeration meets gets the one send.
TEST_F(FindRunningClientTest, TheFirstClientWindowGetsTheOneSend)
{
    OwnWindow first(L"Vantri");
    OwnWindow second(L"VANTRI");
    ASSERT_NE(nullptr, second.Handle());
    EXPECT_TRUE(Search("x").found);
    ASSERT_EQ(1u, received.size());
    // The enumeration order is not fixed, so either window may receive the send. The count of one
    // shows that only one of them gets it.
    EXPECT_TRUE(received[0].window == first.Handle() || received[0].window == second.Handle());
}

// A window titled like the client's in a process that is not the client's
// program (Explorer on a folder named "Vantri") is not the client.
TEST_F(FindRunningClientTest, AClientTitleInAnotherProgramIsNotTheClient)
{
    OwnWindow decoy(L"Vantri");
    ASSERT_NE(nullptr, decoy.Handle());
    // The window belongs to this test program, so it matches this program's image name and not the
    // client's. That is why the search with the client's image passes it by.
    EXPECT_TRUE(LauncherWindowRunsImage(decoy.Handle(), OwnImage().c_str()));
    EXPECT_FALSE(LauncherWindowRunsImage(decoy.Handle(), LAUNCHER_CLIENT_IMAGE));
    EXPECT_FALSE(Search("vantri://chat/?jid=a@b", LAUNCHER_CLIENT_IMAGE).found);
    EXPECT_TRUE(received.empty());
}

TEST(LauncherPathIsImage, ComparesTheFileNameIgnoringCase)
{
    const struct {
        const char* name;
        const wchar_t* path;
        BOOL expected;
    } cases[] = {
        {"FullPath", L"C:\\Program Files\\Vantri\\VantriClient.exe", TRUE},
        {"DevicePath", L"\\Device\\HarddiskVolume2\\vt\\vantriclient.EXE", TRUE},
        {"UnixSeparators", L"/opt/vt/VantriClient.exe", TRUE},
        {"BareName", L"VantriClient.exe", TRUE},
        {"Explorer", L"C:\\Windows\\explorer.exe", FALSE},
        {"FolderOfThatName", L"C:\\VantriClient.exe\\other.exe", FALSE},
        {"Longer", L"C:\\x\\MyVantriClient.exe", FALSE},
        {"Empty", L"", FALSE},
        {"Null", NULL, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, LauncherPathIsImage(c.path, LAUNCHER_CLIENT_IMAGE));
    }
    // A NULL image name never matches, even for a path that is exactly the client's file name.
    EXPECT_FALSE(LauncherPathIsImage(L"VantriClient.exe", NULL));
}

TEST_F(FindRunningClientTest, SendReturnsTheClientsAnswer)
{
    OwnWindow client(L"Vantri");
    ASSERT_NE(nullptr, client.Handle());
    // An empty text is still sent, as its single NUL byte.
    EXPECT_EQ(ANSWER, LauncherSendCommandLine(client.Handle(), ""));
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(1u, received[0].cbData);
    EXPECT_EQ(std::string(1, '\0'), received[0].bytes);
}

} // namespace
