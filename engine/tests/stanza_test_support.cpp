// The engine set up for the stanza tests, and the wire capture.
#include "engine/tests/stanza_test_support.h"

#include <stdlib.h>
#include <string.h>

#include <winsock2.h>
#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_request_table.h"
#include "engine/send_queue.h"
#include "engine/tests/core_test_support.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/xmpp_transport.h"
#include "foundation/strings.h"

// The marker is queued after an action's stanzas. Sends go out in queue order, so every byte
// before the marker came from the action.
static const char MARK[] = "<capture-mark/>";

ClientContext* StanzaTestContext()
{
    // The jid text the context holds is freed and replaced by a fresh heap copy of TEST_OWN_JID.
    ClientContext* context = CoreTestContext(TEST_OWN_JID, "pw");
    free(context->account->jid);
    context->account->jid = StrDup(TEST_OWN_JID);
    // The global, request and event tables are set up once per process, and later calls reuse
    // them.
    static bool started = false;
    if (!started) {
        started = true;
        InitGlobals();
        XMPPInitRequests();
        XMPPInitCallbacks();
    }
    return context;
}

WireCapture::WireCapture() : peer_(new LoopbackPeer()), connected_(false)
{
    ClientContext* context = StanzaTestContext();
    XMPPConnection* connection = &context->xmpp.connection;
    // On a failed connect or accept, connected_ stays false, and WireTest's SetUp asserts on that.
    if (XMPPTransportConnect(&connection->transport, L"127.0.0.1", peer_->port()) != 0) return;
    XMPPTransportSetNonBlocking(&connection->transport, 1);
    if (!peer_->Accept()) return;
    DWORD limit = 10000;
    // A 10-second receive timeout on the peer's socket makes ReceiveSome return empty instead of
    // blocking forever when the marker never arrives.
    setsockopt(peer_->client(), SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof(limit));
    // The active transport is set and the queue opened before the release, so the queued stanzas
    // have a line to go out on.
    connection->activeTransport = &connection->transport;
    connection->queueOpen = true;
    XMPPSendQueueRelease(connection);   // the line is up, as the connection thread says
    connected_ = true;
}

WireCapture::~WireCapture()
{
    // This takes the global context, which is the one StanzaTestContext set up.
    XMPPConnection* connection = &g_clientContext->xmpp.connection;
    connection->queueOpen = false;
    XMPPTransportClose(&connection->transport);
    delete peer_;
}

bool WireCapture::Reconnect()
{
    XMPPConnection* connection = &g_clientContext->xmpp.connection;
    // activeTransport and queueOpen still hold from the constructor, so only the transport and
    // peer are replaced. Unread bytes of the old peer are discarded.
    XMPPTransportClose(&connection->transport);
    delete peer_;
    peer_ = new LoopbackPeer();
    pending_.clear();
    connected_ = false;
    if (XMPPTransportConnect(&connection->transport, L"127.0.0.1", peer_->port()) != 0) return false;
    XMPPTransportSetNonBlocking(&connection->transport, 1);
    if (!peer_->Accept()) return false;
    DWORD limit = 10000;
    setsockopt(peer_->client(), SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof(limit));
    XMPPSendQueueRelease(connection);
    connected_ = true;
    return true;
}

std::string WireCapture::Sent(const std::function<void()>& action)
{
    action();
    XMPPSendRaw(MARK);
    size_t at;
    // Chunks are gathered until the marker appears. Bytes after it stay in pending_ for the next
    // call. An empty chunk, from a timeout or a closed peer, returns what arrived, behind a prefix
    // the assertion will show.
    while ((at = pending_.find(MARK)) == std::string::npos) {
        std::string chunk = peer_->ReceiveSome();
        if (chunk.empty()) return "(nothing before the marker)" + pending_;
        pending_ += chunk;
    }
    std::string sent = pending_.substr(0, at);
    pending_.erase(0, at + strlen(MARK));
    return sent;
}

HiddenMainWindow::HiddenMainWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"VantriTestMainWindow";
    // A second registration fails because the class already exists. The result is ignored, and the
    // window is still created from the registered class.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"Vantri", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL,
                              wc.hInstance, NULL);
    // The static procedure finds the object through GWLP_USERDATA to reach the virtual Take. The
    // destructor clears it before DestroyWindow, so the messages sent during destruction reach
    // only the default procedure.
    SetWindowLongPtrW(window_, GWLP_USERDATA, (LONG_PTR)this);
    g_mainWindowHandle = window_;
}

HiddenMainWindow::~HiddenMainWindow()
{
    g_mainWindowHandle = NULL;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

bool HiddenMainWindow::Take(UINT, WPARAM, LPARAM) { return false; }

LRESULT CALLBACK HiddenMainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HiddenMainWindow* self = (HiddenMainWindow*)GetWindowLongPtrW(window, GWLP_USERDATA);
    if (self != NULL && self->Take(message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring Utf8ToWide(const std::string& utf8)
{
    // The first call measures the length and the second converts into a buffer of that size. An
    // empty input gives length 0 and an empty result.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], length);
    return wide;
}

std::string Utf8ToGbk(const std::string& utf8)
{
    std::wstring wide = Utf8ToWide(utf8);
    // Code page 936 is GBK. The same measure-then-convert pattern is used, with default
    // replacement for unmappable characters.
    int length = WideCharToMultiByte(936, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string gbk(length, '\0');
    WideCharToMultiByte(936, 0, wide.data(), (int)wide.size(), &gbk[0], length, NULL, NULL);
    return gbk;
}

std::string TakeText(char* text)
{
    std::string result = text ? text : "(null)";
    free(text);
    return result;
}
