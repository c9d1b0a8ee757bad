/*
 * Gives the HTML view tests OLE on the test thread, a log redirected to a temporary folder, and a
 * watcher for message boxes. TestLog points the process-wide g_moduleLog at a fresh folder and
 * opens it. Its Text reads back every .log file written there, and its destructor closes the file.
 * MessageBoxWatcher polls on its own thread for a visible dialog, records its text and posts a
 * button click; its results are read after Join.
 */
#include "uikit/tests/html/html_test_util.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/files.h"
#include "foundation/log.h"
#include "tests/support/wait.h"

namespace {

// OLE, apartment-threaded, on the thread that runs the tests.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(NULL))); }
    void TearDown() override { ::OleUninitialize(); }
};

// Registered during static initialization, so OLE is set up before any test runs; gtest owns the
// environment.
const ::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

} // namespace

TestLog::TestLog()
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempFileNameA creates a file with a unique name; deleting that file frees the name for
    // the folder.
    char name[MAX_PATH];
    ::GetTempFileNameA(temp, "vhl", 0, name);
    ::DeleteFileA(name);
    m_folder = name;
    ::CreateDirectoryA(m_folder.c_str(), NULL);
    ::CreateDirectoryA((m_folder + "\\logs").c_str(), NULL);
    LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
    snprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", m_folder.c_str());
    g_moduleLog.threadsStarted = 1; // no clean-up thread
    EXPECT_EQ(0, LogOpenFile(&g_moduleLog));
}

TestLog::~TestLog()
{
    if (g_moduleLog.file != NULL) {
        FileClose(g_moduleLog.file);
        g_moduleLog.file = NULL;
    }
}

std::string TestLog::Text() const
{
    std::string all;
    std::string dir = m_folder + "\\logs\\imclient\\";
    WIN32_FIND_DATAA found;
    // With no folder or no match, an empty string comes back; otherwise all files are joined in
    // search order.
    HANDLE search = ::FindFirstFileA((dir + "*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return all;
    do {
        std::ifstream in(dir + found.cFileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return all;
}

MessageBoxWatcher::MessageBoxWatcher(const std::wstring& title, int button) : m_title(title), m_button(button)
{
    m_thread = std::thread([this]() {
        HWND box = NULL;
        PumpUntil([&] {
            // An empty title matches any window of this class; the search gives up after 10000 ms.
            box = ::FindWindowW(L"#32770", m_title.empty() ? NULL : m_title.c_str());
            // A box being made has neither its text nor its look yet.
            if (box != NULL && !::IsWindowVisible(box))
                box = NULL;
            return box != NULL;
        }, 10000);
        if (box == NULL)
            return;
        wchar_t text[512] = L"";
        ::GetDlgItemTextW(box, 0xFFFF, text, 512);
        m_text = text;
        HWND control = ::GetDlgItem(box, m_button);
        // The click is posted, not sent, so this thread does not wait on the thread that owns the
        // box.
        m_answered = true;
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(m_button, BN_CLICKED), (LPARAM)control);
    });
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    Join();
}

void MessageBoxWatcher::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
