// Helpers of the contact dialogs' tests (see contacts_test_support.h).
#include "shell/tests/contacts/contacts_test_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "classlib/tests/test_windows.h"
#include "engine/client_context.h"
#include "engine/engine_ui.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/tests/login/headless_client.h"
#include "engine/xmpp_event_table.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "tests/support/wait.h"

// One server link per process, shared by every contacts test through ContactsServer.
static OrgServerLink g_server;

OrgServerLink& ContactsServer() { return g_server; }

// The whole setup runs once. It opens the server, resets it, starts the engine, logs in, waits for
// the roster, then asks for all groups and pumps until the department tree is loaded. The outcome
// and first failure reason are kept in statics, so later calls return the same answer without
// retrying.
bool ContactsSessionReady(std::string* why)
{
    static int state = 0;   // 0 not tried, 1 ready, -1 failed
    static std::string reason;
    if (state == 0) {
        // The state is set to failed before trying, so an exit at any step leaves it failed.
        state = -1;
        if (!g_server.Open()) {
            reason = g_server.why();
        } else if (g_server.Reset() < 0) {
            reason = "the server did not reset";
        } else if (!HeadlessClient::Start(g_server.xmppPort())) {
            reason = "the engine did not start";
        } else if (HeadlessClient::Login(CONTACTS_OWN_JID, "alice-pw") != 0) {
            reason = "the login did not start";
        } else if (!HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, 30000)) {
            reason = "no roster after the login";
        } else {
            XMPPRequestAllGroups();
            if (!PumpUntil([] { return DepartmentStore.loaded != 0; }, 30000))
                reason = "no department tree";
            else
                state = 1;
        }
    }
    if (why != NULL)
        *why = reason;
    return state == 1;
}

// Posting sends the clicks through the message queue like real input. The pump delivers both
// before returning.
void ClickAtClient(HWND window, int x, int y)
{
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpPostedMessages();
}

std::string Gbk(const wchar_t* text)
{
    // Passing -1 makes the measured length include the terminator. For example, L"ab" measures 3.
    int length = WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    // At least one byte keeps &gbk[0] valid when the conversion fails with length 0. The result is
    // then an empty string.
    std::string gbk((size_t)(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(936, 0, text, -1, &gbk[0], length, NULL, NULL);
    // Drops the terminator that the conversion wrote, so L"ab" gives the two-byte "ab".
    gbk.resize(gbk.size() - 1);
    return gbk;
}

std::string Utf8Of(const char* gbk) { return HeadlessClient::Utf8(gbk); }

MainStandIn::MainStandIn()
{
    CreateTestWindow(this, L"main stand-in");
    // The previous handle is saved so the destructor can put it back. Nested objects therefore
    // need to end in reverse order.
    previous_ = g_mainWindowHandle;
    g_mainWindowHandle = m_hWnd;
}

MainStandIn::~MainStandIn()
{
    g_mainWindowHandle = previous_;
    MSG pending;
    // Each queued WM_IM_SEARCHOPEN carries a malloc'ed jid that the receiver must free. Messages
    // still waiting when the window goes are drained here so their strings are freed.
    while (::PeekMessageW(&pending, m_hWnd, WM_IM_SEARCHOPEN, WM_IM_SEARCHOPEN, PM_REMOVE))
        free((char*)pending.lParam);
    DestroyWindow();
}

LRESULT MainStandIn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IM_SEARCHOPEN) {
        char* jid = (char*)lParam;
        // A NULL jid is recorded as "(null)".
        opened.push_back(jid != NULL ? jid : "(null)");
        free(jid);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The thread starts at once and looks for a visible window of this process with exactly this
// title, then posts the given message to it.
WindowAnswer::WindowAnswer(const wchar_t* title, UINT message, WPARAM wParam, LPARAM lParam)
    : thread_(&WindowAnswer::Run, this, std::wstring(title), std::wstring(), message, wParam, lParam)
{
}

// The text form looks for a dialog whose child texts contain the text, then posts WM_COMMAND IDOK
// to it.
WindowAnswer::WindowAnswer(const wchar_t* text)
    : thread_(&WindowAnswer::Run, this, std::wstring(), std::wstring(text), WM_COMMAND, IDOK, 0)
{
}

WindowAnswer::~WindowAnswer()
{
    // Joining keeps the thread from outliving the object; a joinable std::thread destroyed
    // unjoined terminates the program.
    if (thread_.joinable())
        thread_.join();
}

// Blocks until the search ends, so found_ is read only after the thread has written it.
bool WindowAnswer::Done()
{
    if (thread_.joinable())
        thread_.join();
    return found_;
}

struct FindRequest {
    const std::wstring* title;
    const std::wstring* text;
    HWND found;
    std::wstring seen;
};

// Joins each child's text with a newline. Texts longer than 511 characters are cut.
static BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    std::wstring* texts = (std::wstring*)param;
    wchar_t buffer[512] = L"";
    ::GetWindowTextW(child, buffer, 512);
    texts->append(buffer);
    texts->append(L"\n");
    return TRUE;
}

// Returning FALSE stops the enumeration at the first match. An empty title switches to text mode,
// which only looks at windows of class #32770. An empty text would match any such window.
static BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM param)
{
    FindRequest* request = (FindRequest*)param;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window))
        return TRUE;
    wchar_t title[256] = L"";
    ::GetWindowTextW(window, title, 256);
    if (!request->title->empty()) {
        if (*request->title != title)
            return TRUE;
        request->found = window;
        request->seen = title;
        return FALSE;
    }
    wchar_t className[64] = L"";
    ::GetClassNameW(window, className, 64);
    if (wcscmp(className, L"#32770") != 0)
        return TRUE;
    std::wstring texts;
    ::EnumChildWindows(window, CollectText, (LPARAM)&texts);
    if (texts.find(*request->text) == std::wstring::npos)
        return TRUE;
    request->found = window;
    request->seen = texts;
    return FALSE;
}

void WindowAnswer::Run(std::wstring title, std::wstring text, UINT message, WPARAM wParam, LPARAM lParam)
{
    FindRequest request = {&title, &text, NULL, std::wstring()};
    PumpUntil([&] {
        // The request is cleared on each poll, so a window seen earlier but gone now is not kept.
        request = {&title, &text, NULL, std::wstring()};
        ::EnumWindows(FindWindowOfProcess, (LPARAM)&request);
        return request.found != NULL;
    }, 20000);
    // The message is posted, not sent, so this thread never waits on the window's own thread. If
    // nothing appears within 20 seconds, found_ stays false.
    if (request.found != NULL) {
        seenText = request.seen;
        found_ = true;
        ::PostMessageW(request.found, message, wParam, lParam);
    }
}
