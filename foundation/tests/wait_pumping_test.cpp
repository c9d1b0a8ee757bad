// SysWaitPumping and SysOnceLock: a thread that owns a real (hidden) window
// keeps running its messages while it waits, so another thread that sends to
// that window is answered and can end the wait; a thread without windows
// simply waits; the once-made lock is shared by threads that race to make it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/tests/temp_folder.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

namespace {

const UINT PROBE_MESSAGE = WM_APP + 7;
const DWORD LONG_LIMIT_MS = 30000; // only reached when the wait does not dispatch

using testsupport::LastCode;

// A hidden top-level window of the calling thread whose PROBE_MESSAGE sets
// the event given as wparam and answers 42.
class ProbeWindow {
public:
    ProbeWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleW(NULL);
        windowClass.lpszClassName = L"VantriWaitProbe";
        RegisterClassW(&windowClass); // a second registration fails harmlessly
        window_ = CreateWindowExW(0, L"VantriWaitProbe", L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                  GetModuleHandleW(NULL), NULL);
    }
    ~ProbeWindow() { DestroyWindow(window_); }
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == PROBE_MESSAGE) {
            SetEvent((HANDLE)wParam);
            return 42;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_;
};

// Sends PROBE_MESSAGE from another thread; the answer, or 0 when the window's
// thread did not run it within the long limit.
class Sender {
public:
    Sender(HWND window, HANDLE event)
    {
        thread_ = std::thread([this, window, event] {
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(window, PROBE_MESSAGE, (WPARAM)event, 0, SMTO_NORMAL, LONG_LIMIT_MS, &answer))
                answer_ = (LRESULT)answer;
        });
    }
    LRESULT Join()
    {
        thread_.join();
        return answer_;
    }

private:
    std::thread thread_;
    std::atomic<LRESULT> answer_{0};
};

TEST(WaitPumping, ThreadWithoutWindowsWaitsForTheHandle)
{
    HANDLE event = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(0, SysWaitPumping(event, LONG_LIMIT_MS));
    setter.join();

    ResetEvent(event);
    EXPECT_EQ(ERR_TIMEOUT, SysWaitPumping(event, 0));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    CloseHandle(event);
}

TEST(WaitPumping, WindowThreadRunsMessagesWhileItWaits)
{
    enum Way { POSTED, SENT, SENT_AFTER_QUIT };
    for (Way way : {POSTED, SENT, SENT_AFTER_QUIT}) {
        ProbeWindow window;
        ASSERT_NE(nullptr, window.handle());
        HANDLE event = CreateEventW(NULL, TRUE, FALSE, NULL);
        if (way == SENT_AFTER_QUIT)
            PostQuitMessage(5);
        if (way == POSTED) {
            ASSERT_TRUE(PostMessageW(window.handle(), PROBE_MESSAGE, (WPARAM)event, 0));
            EXPECT_EQ(0, SysWaitPumping(event, LONG_LIMIT_MS)) << way;
        } else {
            // Only this thread can run the message: the wait ends because it does.
            Sender sender(window.handle(), event);
            EXPECT_EQ(0, SysWaitPumping(event, LONG_LIMIT_MS)) << way;
            EXPECT_EQ(42, sender.Join()) << way;
        }
        if (way == SENT_AFTER_QUIT) {
            // The quit is kept for the thread's own loop.
            MSG quit;
            ASSERT_TRUE(PeekMessageW(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
            EXPECT_EQ(5u, quit.wParam);
        }
        CloseHandle(event);
    }
}

TEST(WaitPumping, WindowThreadStillTimesOut)
{
    ProbeWindow window;
    HANDLE event = CreateEventW(NULL, TRUE, FALSE, NULL);
    EXPECT_EQ(ERR_TIMEOUT, SysWaitPumping(event, 0));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    CloseHandle(event);
}

TEST(OnceLock, ThreadsThatRaceShareOneLock)
{
    static SysOnceLock lock; // zero-filled: made by the first thread that enters
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; i++) {
                SysOnceLockEnter(&lock);
                SysOnceLockEnter(&lock); // re-entrant for its holder
                counter++;
                SysOnceLockLeave(&lock);
                SysOnceLockLeave(&lock);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(80000, counter);
}

} // namespace
