/*
 * html_test_util.h - helpers of the HTML view tests: OLE on the test thread,
 * the client log written into a temporary folder and read back, and a
 * watcher that answers the message box a view shows. (Waiting on window
 * state: WaitFor of the skinned controls' tests.)
 */
#ifndef VANTRI_UIKIT_TESTS_HTML_HTML_TEST_UTIL_H
#define VANTRI_UIKIT_TESTS_HTML_HTML_TEST_UTIL_H

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

// Opens the process's log in a fresh temporary folder for one test and
// closes it again when the object goes.
class TestLog {
public:
    TestLog();
    ~TestLog();
    // Everything written to the log so far.
    std::string Text() const;

private:
    std::string m_folder;
};

// Waits on its own thread for a message box with the given title (empty:
// any dialog box), records
// its text and answers it by pressing button (IDOK, IDCANCEL, ...).
class MessageBoxWatcher {
public:
    MessageBoxWatcher(const std::wstring& title, int button);
    // Joins the thread (it gives up 10 s after it started when no box came).
    ~MessageBoxWatcher();
    // Whether the box was seen and answered (valid after Join).
    bool Answered() const { return m_answered; }
    const std::wstring& Text() const { return m_text; }
    void Join();

private:
    std::wstring m_title;
    int m_button;
    std::wstring m_text;
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

#endif
