// Closing the connection from a thread that owns windows, against a peer on
// 127.0.0.1 that takes the stream end and only closes the line when told: the
// close keeps running the thread's window messages while it waits, so a
// message posted to a window, or sent to it from another thread, is handled
// inside the close, and the handler's answer (the line closed) ends the wait.
#include "engine/engine_ui.h" // first: the UI's header stands on its own

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <windows.h>

#include "engine/tests/core_test_support.h"
#include "engine/tests/loopback_peer.h"

namespace {

const UINT CLOSE_PROBE = WM_APP + 11;

// What the window procedure saw (one probe at a time, on the test thread).
struct CloseProbe {
    std::atomic<bool> closing{false}; // the test thread is inside XMPPConnectionClose
    bool handledWhileClosing = false;
    int handled = 0;
    LoopbackPeer* server = nullptr;
};
CloseProbe* g_probe = nullptr;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CLOSE_PROBE && g_probe != nullptr) {
        g_probe->handled++;
        g_probe->handledWhileClosing = g_probe->closing;
        g_probe->server->CloseClient(); // the server ends the line
        return 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeProbeWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"VantriCloseProbe";
    RegisterClassW(&windowClass); // a second registration fails harmlessly
    return CreateWindowExW(0, L"VantriCloseProbe", L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, GetModuleHandleW(NULL),
                           NULL);
}

// Reads from the server's side until text has arrived; false when the line
// closed first.
bool ReceiveUntil(LoopbackPeer* server, const std::string& text)
{
    std::string seen;
    while (seen.find(text) == std::string::npos) {
        std::string more = server->ReceiveSome();
        if (more.empty())
            return false;
        seen += more;
    }
    return true;
}

TEST(ConnectionClose, WindowsKeepRunningWhileTheCloseWaits)
{
    enum Way { POSTED, SENT_FROM_ANOTHER_THREAD };
    for (Way way : {POSTED, SENT_FROM_ANOTHER_THREAD}) {
        ClientContext* context = CoreTestContext("me@example.org/VantriClient", "secret");
        XMPPConnection* connection = &context->xmpp.connection;
        ASSERT_TRUE(XMPPConnectionWaitEnded(connection, 10000)) << way;
        LoopbackPeer server;
        ASSERT_EQ(0, XMPPConnectionStart(connection, L"127.0.0.1", server.port(), false)) << way;
        ASSERT_TRUE(server.Accept()) << way;
        // The stream is up once its header arrived; the client now waits for
        // the server's answer.
        ASSERT_TRUE(ReceiveUntil(&server, "<stream:stream")) << way;

        CloseProbe probe;
        probe.server = &server;
        g_probe = &probe;
        HWND window = MakeProbeWindow();
        ASSERT_NE(nullptr, window);
        std::thread sender;
        std::atomic<LRESULT> answer(0);
        if (way == POSTED) {
            ASSERT_TRUE(PostMessageW(window, CLOSE_PROBE, 0, 0));
        } else {
            // Sent once the close is under way (its stream end has arrived):
            // only the closing thread can answer it.
            sender = std::thread([&] {
                if (!ReceiveUntil(&server, "</stream:stream>"))
                    return;
                DWORD_PTR result = 0;
                if (SendMessageTimeoutW(window, CLOSE_PROBE, 0, 0, SMTO_NORMAL, 30000, &result))
                    answer = (LRESULT)result;
            });
        }

        probe.closing = true;
        XMPPConnectionClose(connection);
        probe.closing = false;
        if (sender.joinable())
            sender.join();

        EXPECT_EQ(1, probe.handled) << way;
        EXPECT_TRUE(probe.handledWhileClosing) << way;
        if (way == SENT_FROM_ANOTHER_THREAD) {
            EXPECT_EQ(7, answer) << way;
        }
        EXPECT_TRUE(connection->stopped) << way;
        EXPECT_TRUE(XMPPConnectionWaitEnded(connection, 10000)) << way;
        EXPECT_FALSE(connection->queueOpen) << way;
        g_probe = nullptr;
        DestroyWindow(window);
    }
}

} // namespace
