// The XMPP transport on real 127.0.0.1 sockets: the receive rule (runs of
// markup, keep-alive spaces, quiet lines), whole sends, compressed sends, a
// peer that closes, failed connects and repeated closes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include <winsock2.h>
#include <windows.h>
#include <zlib.h>

#include "engine/tests/core_test_support.h"
#include "engine/tests/loopback_peer.h"
#include "engine/xmpp_transport.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

namespace {

// Counts each hook call and keeps the transport pointer passed last. SetUp registers it as the
// hooks' data.
struct HookLog {
    int connectFailed = 0;
    int sendFailed = 0;
    int receiveFailed = 0;
    XMPPTransport* lastTransport = nullptr;
};

// The three hooks differ only in the counter they raise.
int LogConnectFailed(void* data, XMPPTransport* t)
{
    ((HookLog*)data)->connectFailed++;
    ((HookLog*)data)->lastTransport = t;
    return 0;
}
int LogSendFailed(void* data, XMPPTransport* t)
{
    ((HookLog*)data)->sendFailed++;
    ((HookLog*)data)->lastTransport = t;
    return 0;
}
int LogReceiveFailed(void* data, XMPPTransport* t)
{
    ((HookLog*)data)->receiveFailed++;
    ((HookLog*)data)->lastTransport = t;
    return 0;
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        ASSERT_EQ(0, XMPPTransportInit(&transport_));
        XMPPTransportSetHooks(&transport_, LogConnectFailed, LogSendFailed, LogReceiveFailed, &hooks_);
    }
    void TearDown() override
    {
        // g_xmppQuietWaitMs is global. Tests that shorten it to 300 ms would otherwise pass that
        // value on to later tests.
        XMPPTransportClose(&transport_);
        g_xmppQuietWaitMs = XMPP_QUIET_WAIT_MS;
    }

    // Connects to the peer and switches to non-blocking mode as the
    // connection does after a connect.
    void Connect(LoopbackPeer& peer)
    {
        ASSERT_EQ(0, XMPPTransportConnect(&transport_, L"127.0.0.1", peer.port()));
        // Switching to non-blocking mode follows the connect. The connection is already queued by
        // the time the peer accepts it.
        XMPPTransportSetNonBlocking(&transport_, 1);
        ASSERT_TRUE(peer.Accept());
    }

    std::string Receive(int* error)
    {
        // The caller owns the text and frees it. NULL is shown as "(null)" so the tests can
        // compare plain strings.
        char* text = XMPPTransportReceive(&transport_, error);
        std::string result = text != nullptr ? text : "(null)";
        free(text);
        return result;
    }

    // Waits until the receive has taken a chunk from the line (heardAt set
    // anew); the peer sends on only then, so that the chunks stay apart.
    bool WaitHeard()
    {
        // heardAt is cleared after each wait, so the next wait sees only a chunk taken later.
        bool heard = PumpUntil([&] { return transport_.heardAt != 0; });
        transport_.heardAt = 0;
        return heard;
    }

    // Waits until the line has something for the transport to read: bytes,
    // or the peer's close or reset.
    bool WaitReadable()
    {
        // A zero timeout makes select a poll. It counts as readable for bytes as well as for the
        // peer's close or reset.
        return PumpUntil([&] {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(transport_.socket, &readable);
            timeval now = {0, 0};
            return select(0, &readable, NULL, NULL, &now) == 1;
        });
    }

    XMPPTransport transport_;
    HookLog hooks_;
};

} // namespace

TEST_F(Transport, ReceiveGathersUntilAChunkEndsWithTagClose)
{
    LoopbackPeer peer;
    Connect(peer);
    // Cleared before the thread starts, so the first WaitHeard waits for this receive and not an
    // earlier one.
    transport_.heardAt = 0;
    std::thread server([&] {
        // The first chunk does not end with '>', so the receive keeps gathering. The second chunk
        // ends in spaces after the '>' and still ends the run; the spaces are returned with it.
        peer.Send("<message to='a@b'");
        if (WaitHeard())
            peer.Send("><body>hi</body></message>   ");
    });
    int error = -1;
    EXPECT_EQ("<message to='a@b'><body>hi</body></message>   ", Receive(&error));
    EXPECT_EQ(0, error);
    server.join();
}

TEST_F(Transport, KeepAliveSpaceNeverReachesTheCaller)
{
    LoopbackPeer peer;
    Connect(peer);
    transport_.heardAt = 0;
    std::thread server([&] {
        // Each lone space arrives as its own chunk. Neither one ends the receive or shows up in
        // the text it returns.
        peer.Send(" ");
        if (!WaitHeard())
            return;
        peer.Send(" ");
        if (WaitHeard())
            peer.Send("<presence/>");
    });
    int error = -1;
    EXPECT_EQ("<presence/>", Receive(&error));
    EXPECT_EQ(0, error);
    server.join();
}

TEST_F(Transport, QuietLineGivesTimeoutAfterTwoWaits)
{
    // With nothing arriving, the receive returns NULL and ERR_TIMEOUT but does not call the
    // receive hook.
    g_xmppQuietWaitMs = 300;
    LoopbackPeer peer;
    Connect(peer);
    int error = 0;
    EXPECT_EQ("(null)", Receive(&error));
    EXPECT_EQ(ERR_TIMEOUT, error);
    EXPECT_EQ(0, hooks_.receiveFailed);
}

TEST_F(Transport, OneQuietWaitAfterPartialTextReturnsThatText)
{
    g_xmppQuietWaitMs = 300;
    LoopbackPeer peer;
    Connect(peer);
    // The text has no closing '>', yet it is returned with error 0 once the line stays quiet.
    peer.Send("<iq id='1'");
    int error = -1;
    EXPECT_EQ("<iq id='1'", Receive(&error));
    EXPECT_EQ(0, error);
}

TEST_F(Transport, PeerClosingFailsTheReceiveAndCallsTheHook)
{
    LoopbackPeer peer;
    Connect(peer);
    peer.Send("<unfinished");
    // Waiting first ensures the text has arrived before the close. The receive still returns NULL
    // and drops it.
    ASSERT_TRUE(WaitReadable()); // the text is here before the line closes
    peer.CloseClient();
    // The thread error is cleared so that the check below sees the code set by this receive.
    SetError(ERR_OK, NULL);
    int error = 0;
    EXPECT_EQ("(null)", Receive(&error));
    EXPECT_LT(error, 0);
    EXPECT_NE(ERR_TIMEOUT, error);
    EXPECT_EQ(error, GetThreadError()->code);
    EXPECT_EQ(1, hooks_.receiveFailed);
    EXPECT_EQ(&transport_, hooks_.lastTransport);
}

TEST_F(Transport, SendWritesEveryByteInOrder)
{
    LoopbackPeer peer;
    Connect(peer);
    // The payload is larger than a socket buffer, so the send has to write in several steps. The
    // letter cycle makes any reordering or lost byte change the comparison.
    std::string payload(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < payload.size(); i++)
        payload[i] = (char)('a' + i % 26);
    std::string received;
    // The peer reads at the same time; otherwise the send would stall once the buffers fill.
    std::thread server([&] { received = peer.ReceiveBytes(payload.size()); });
    EXPECT_GT(XMPPTransportSend((int)payload.size(), &transport_, payload.data()), 0);
    server.join();
    EXPECT_TRUE(received == payload);
    EXPECT_EQ(0, hooks_.sendFailed);
}

TEST_F(Transport, SendToAPeerThatResetTheConnectionFails)
{
    LoopbackPeer peer;
    Connect(peer);
    peer.ResetClient();
    ASSERT_TRUE(WaitReadable()); // the reset has reached the transport's end
    std::string block(256 * 1024, 'x');
    int result = 0;
    // The first blocks may still be buffered without error after a reset, so up to 20 blocks of
    // 256 KiB are tried, stopping at the first negative result. The hook must run exactly once.
    for (int i = 0; i < 20 && result >= 0; i++)
        result = XMPPTransportSend((int)block.size(), &transport_, block.data());
    EXPECT_LT(result, 0);
    EXPECT_EQ(1, hooks_.sendFailed);
    EXPECT_EQ(&transport_, hooks_.lastTransport);
}

TEST_F(Transport, ATextMeantForAReplacedLineIsNotWrittenOnTheNewOne)
{
    LoopbackPeer oldPeer;
    Connect(oldPeer);
    // The line value identifies one connection. Close gives the transport a new one.
    long oldLine = XMPPTransportLine(&transport_);
    // The connection thread drops the line and connects a new one.
    XMPPTransportClose(&transport_);
    EXPECT_NE(oldLine, XMPPTransportLine(&transport_));
    LoopbackPeer newPeer;
    Connect(newPeer);
    const std::string presence = "<presence/>";
    const std::string resume = "<<S1>>";
    SetError(ERR_OK, NULL);
    // A send tagged with a line that is no longer current is refused with ERR_BAD_SOCKET and
    // writes nothing.
    EXPECT_EQ(ERR_BAD_SOCKET, XMPPTransportSendOnLine(&transport_, oldLine, (int)presence.size(), presence.data()));
    EXPECT_EQ(ERR_BAD_SOCKET, GetThreadError()->code);
    EXPECT_EQ(0, hooks_.sendFailed);   // the line is fine: no reconnect is asked for
    // The new line's first bytes are its own.
    long newLine = XMPPTransportLine(&transport_);
    // Receiving exactly the resume text first shows that nothing from the refused send reached the
    // new peer.
    ASSERT_GT(XMPPTransportSendOnLine(&transport_, newLine, (int)resume.size(), resume.data()), 0);
    EXPECT_EQ(resume, newPeer.ReceiveBytes(resume.size()));
}

TEST_F(Transport, CompressedSendsInflateToTheOriginalText)
{
    LoopbackPeer peer;
    Connect(peer);
    ASSERT_EQ(1, XMPPTransportStartCompression(&transport_));
    EXPECT_TRUE(transport_.compressionActive);
    const std::string first = "<message><body>" + std::string(5000, 'z') + "</body></message>";
    const std::string second = "<presence/>";
    ASSERT_GT(XMPPTransportSend((int)first.size(), &transport_, first.data()), 0);
    ASSERT_GT(XMPPTransportSend((int)second.size(), &transport_, second.data()), 0);
    // Each send ends with a sync flush: everything sent inflates completely.
    z_stream inflater;
    memset(&inflater, 0, sizeof(inflater));
    ASSERT_EQ(Z_OK, inflateInit(&inflater));
    std::string plain;
    while (plain.size() < first.size() + second.size()) {
        std::string chunk = peer.ReceiveSome();
        ASSERT_FALSE(chunk.empty());
        inflater.next_in = (Bytef*)chunk.data();
        inflater.avail_in = (uInt)chunk.size();
        while (inflater.avail_in > 0) {
            char out[4096];
            inflater.next_out = (Bytef*)out;
            inflater.avail_out = sizeof(out);
            // Z_BUF_ERROR only means no progress was possible with the bytes given so far. The
            // loop then waits for the next chunk.
            int rc = inflate(&inflater, Z_SYNC_FLUSH);
            ASSERT_TRUE(rc == Z_OK || rc == Z_BUF_ERROR) << rc;
            plain.append(out, sizeof(out) - inflater.avail_out);
        }
    }
    inflateEnd(&inflater);
    EXPECT_EQ(first + second, plain);
}

TEST_F(Transport, FailedConnectCallsTheHookAndTheTransportStaysUsable)
{
    int closedPort = LoopbackPeer::UnusedPort();
    SetError(ERR_OK, NULL);
    // A refused connect returns -1 and calls the hook with a NULL transport, not with this one.
    EXPECT_EQ(-1, XMPPTransportConnect(&transport_, L"127.0.0.1", closedPort));
    EXPECT_EQ(1, hooks_.connectFailed);
    EXPECT_EQ(nullptr, hooks_.lastTransport);
    EXPECT_FALSE(transport_.connected);
    // The ".invalid" top-level domain never resolves, so the lookup fails and the hook runs a
    // second time.
    EXPECT_EQ(-1, XMPPTransportConnect(&transport_, L"no-such-host.invalid", 5222));
    EXPECT_EQ(2, hooks_.connectFailed);

    LoopbackPeer peer;
    Connect(peer);
    EXPECT_TRUE(transport_.connected);
    wchar_t* local = XMPPTransportLocalAddress(&transport_);
    EXPECT_STREQ(L"127.0.0.1", local);
    free(local);
}

TEST_F(Transport, CloseTwiceLeavesAFreshSocketForTheNextConnect)
{
    LoopbackPeer peer;
    Connect(peer);
    ASSERT_EQ(1, XMPPTransportStartCompression(&transport_));
    XMPPTransportClose(&transport_);
    EXPECT_FALSE(transport_.connected);
    EXPECT_FALSE(transport_.compressionActive);
    // After a close the socket is a new, unconnected one, ready for the next connect. A second
    // close leaves it in place.
    EXPECT_NE(INVALID_SOCKET, transport_.socket);
    XMPPTransportClose(&transport_);
    EXPECT_NE(INVALID_SOCKET, transport_.socket);
    // Both locks were released: another thread can take them.
    std::thread other([&] {
        EnterCriticalSection(&transport_.receiveLock);
        EnterCriticalSection(&transport_.sendLock);
        LeaveCriticalSection(&transport_.sendLock);
        LeaveCriticalSection(&transport_.receiveLock);
    });
    other.join();
    wchar_t* none = XMPPTransportLocalAddress(&transport_);
    // With no connection, the local address is an empty string, not NULL.
    EXPECT_STREQ(L"", none);
    free(none);

    LoopbackPeer second;
    Connect(second);
    second.Send("<again/>");
    int error = -1;
    EXPECT_EQ("<again/>", Receive(&error));
}

TEST(TransportResolve, DottedNamesAndLookups)
{
    CoreTestStartup();
    EXPECT_EQ(inet_addr("127.0.0.1"), XMPPResolveHost(L"127.0.0.1"));
    EXPECT_EQ(inet_addr("127.0.0.1"), XMPPResolveHost(L"localhost"));
    // An empty name and a null pointer both give INADDR_NONE.
    EXPECT_EQ(INADDR_NONE, XMPPResolveHost(L""));
    EXPECT_EQ(INADDR_NONE, XMPPResolveHost(nullptr));
}
