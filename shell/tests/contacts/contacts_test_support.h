// Helpers of the contact dialogs' tests: this process's engine logged in to
// the scripted organisation server as alice (once per process), the server's
// control link, a window standing in for the main window that records what
// it is posted, and a watcher thread that answers a window of this process
// (a message box or a modal dialog) the way a user would.
#ifndef VANTRI_SHELL_TESTS_CONTACTS_CONTACTS_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_CONTACTS_CONTACTS_TEST_SUPPORT_H

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "classlib/classlib.h"
#include "engine/tests/login/orgserver_link.h"

#define CONTACTS_OWN_JID "alice@vantri.test"

// Logs this process in as alice (first call only) and waits for the roster
// and the department tree. false (with a reason in *why) when that failed.
bool ContactsSessionReady(std::string* why);
// The server's control link (opened by ContactsSessionReady).
OrgServerLink& ContactsServer();

// Posts a left click (button down and up) at a client point of window and
// handles it.
void ClickAtClient(HWND window, int x, int y);

// GBK and UTF-8 <-> wide conversions of the tests.
std::string Gbk(const wchar_t* text);
std::string Utf8Of(const char* gbk);

// A hidden top-level window that keeps (message, GBK text of lparam) of
// every WM_IM_SEARCHOPEN it gets, freeing the text as the main window does.
// While it lives it is the main window the engine posts to.
class MainStandIn : public CWnd {
public:
    MainStandIn();
    ~MainStandIn() override;
    std::vector<std::string> opened;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND previous_ = NULL;
};

// Answers one window of this process from another thread: waits (at most
// 20 s) for a visible top-level window titled title (a message box: of the
// dialog class, with a child text containing text), keeps its texts, then
// posts message (wparam, lparam) to it. The test thread meanwhile runs the
// modal loop that the window belongs to.
class WindowAnswer {
public:
    // A modal dialog titled title: posts message(wParam, lParam).
    WindowAnswer(const wchar_t* title, UINT message, WPARAM wParam, LPARAM lParam);
    // A message box whose text contains text: presses OK.
    explicit WindowAnswer(const wchar_t* text);
    ~WindowAnswer();
    // Waits for the thread; true when the window was found and answered.
    bool Done();
    std::wstring seenText;

private:
    void Run(std::wstring title, std::wstring text, UINT message, WPARAM wParam, LPARAM lParam);
    std::thread thread_;
    std::atomic<bool> found_{false};
};

#endif
