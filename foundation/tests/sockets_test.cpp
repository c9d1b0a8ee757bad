// Socket wrappers over real 127.0.0.1 connections: connect, sends, receives,
// time-outs, a peer that closes, listening and accepting on several sockets.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/sockets.h"
#include "foundation/threads.h"
#include "temp_folder.h"

using testsupport::LastCode;
using testsupport::StoredMessage;

namespace {

class SocketsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, SysInit()); }

    void TearDown() override
    {
        for (int sock : opened_) SockClose(sock);
    }

    int Track(int sock)
    {
        if (sock >= 0) opened_.push_back(sock);
        return sock;
    }

    // A listening socket on a free port of 127.0.0.1; its address in *address.
    int Listen(sockaddr_in* address, int backlog = 5)
    {
        int sockets[1] = {SOCK_INVALID};
        int count = 0;
        EXPECT_EQ(0, ListenOnPort(sockets, 0, backlog, &count));
        EXPECT_EQ(1, count);
        Track(sockets[0]);
        EXPECT_EQ(0, SockLocalAddr(address, sockets[0]));
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return sockets[0];
    }

    // A connected pair: *client (overlapped, non-blocking) and *server (accepted).
    void Pair(int* client, int* server)
    {
        sockaddr_in address;
        int listener = Listen(&address);
        *client = Track(SockCreate(true));
        ASSERT_GE(*client, 0);
        ASSERT_EQ(0, SockConnectWait(5, *client, &address));
        int accepted[SOCK_ACCEPT_MAX];
        int count = 0;
        ASSERT_EQ(0, AcceptAny(&listener, 1, accepted, &count));
        ASSERT_EQ(1, count);
        *server = Track(accepted[0]);
    }

    // Reads exactly length bytes with SockRecvWait (5 s per read).
    std::string ReadAll(int sock, size_t length)
    {
        std::string data;
        std::vector<char> chunk(65536);
        while (data.size() < length) {
            int got = SockRecvWait(sock, chunk.data(), (int)chunk.size(), 5);
            if (got <= 0) break;
            data.append(chunk.data(), got);
        }
        return data;
    }

    std::vector<int> opened_;
};

std::string SteppedBytes(size_t length)
{
    std::string data(length, '\0');
    for (size_t i = 0; i < length; i++) data[i] = (char)((i * 7 + i / 251) & 0xFF);
    return data;
}

TEST_F(SocketsTest, EveryFunctionRefusesTheNoneSocket)
{
    char buffer[SOCK_SELECT_CHUNK];
    sockaddr_in address = {};
    int accepted[1];
    int count = 0;
    const int none = SOCK_INVALID;
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_BAD_SOCKET, SockSetOptions(none));
    EXPECT_EQ(ERR_BAD_SOCKET, SockConnectWait(1, none, &address));
    EXPECT_EQ(ERR_BAD_SOCKET, SockSend(none, "x", 1));
    EXPECT_EQ(ERR_BAD_SOCKET, SockSendAll("x", none, 1));
    EXPECT_EQ(ERR_BAD_SOCKET, SockSendWait(none, "x", 1, 1));
    EXPECT_EQ(ERR_BAD_SOCKET, SockRecvWait(none, buffer, 1, 1));
    EXPECT_EQ(ERR_BAD_SOCKET, SockRecvSelect(none, buffer));
    EXPECT_EQ(ERR_BAD_SOCKET, SockRecvByte(buffer, none));
    EXPECT_EQ(ERR_BAD_SOCKET, SockAcceptWait(none, NULL, NULL));
    EXPECT_EQ(ERR_BAD_SOCKET, AcceptAny(&none, 1, accepted, &count));
    EXPECT_EQ(ERR_BAD_SOCKET, SockLocalAddr(&address, none));
    EXPECT_EQ(ERR_OK, LastCode());  // refused without recording
}

TEST_F(SocketsTest, ConnectSendAndReceiveOverLoopback)
{
    int client, server;
    Pair(&client, &server);
    sockaddr_in local;
    ASSERT_EQ(0, SockLocalAddr(&local, client));
    EXPECT_EQ(htonl(INADDR_LOOPBACK), local.sin_addr.s_addr);
    EXPECT_NE(0, local.sin_port);

    EXPECT_EQ(5, SockSendWait(client, "hello", 5, 5));
    EXPECT_EQ("hello", ReadAll(server, 5));
    EXPECT_EQ(3, SockSendAll("abc", server, 3));
    char byte = 0;
    EXPECT_EQ(1, SockRecvByte(&byte, client));
    EXPECT_EQ('a', byte);
    char rest[SOCK_SELECT_CHUNK];
    EXPECT_EQ(2, SockRecvSelect(client, rest));
    EXPECT_EQ("bc", std::string(rest, 2));
}

TEST_F(SocketsTest, RecvSelectReadsAtMostOneChunk)
{
    int client, server;
    Pair(&client, &server);
    std::string data = SteppedBytes(3000);
    ASSERT_EQ(3000, SockSendWait(server, data.data(), 3000, 5));
    std::string received;
    char chunk[SOCK_SELECT_CHUNK + 16];
    while (received.size() < data.size()) {
        int got = SockRecvSelect(client, chunk);
        ASSERT_GT(got, 0);
        ASSERT_LE(got, SOCK_SELECT_CHUNK);
        received.append(chunk, got);
    }
    EXPECT_EQ(data, received);
}

TEST_F(SocketsTest, LargeSendReachesASlowReaderWhole)
{
    int client, server;
    Pair(&client, &server);
    // more than the system buffers take at once: the send goes out in parts.
    // The waits are upper bounds only: on a busy machine the reader may need
    // many seconds for what the sender hands over at once.
    std::string data = SteppedBytes(24 << 20);
    std::string received;
    std::thread reader([&] {
        std::vector<char> chunk(4096);
        while (received.size() < data.size()) {
            int got = SockRecvWait(server, chunk.data(), (int)chunk.size(), 120);
            if (got <= 0) break;
            received.append(chunk.data(), got);
        }
    });
    EXPECT_EQ((int)data.size(), SockSendWait(client, data.data(), (int)data.size(), 120));
    reader.join();
    EXPECT_TRUE(received == data) << received.size();
}

TEST_F(SocketsTest, SendWholeReachesASlowReaderWholeAndTimesOutOnlyWithoutProgress)
{
    int client, server;
    Pair(&client, &server);
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_BAD_SOCKET, SockSendWhole(SOCK_INVALID, "x", 1, 1));
    EXPECT_EQ(ERR_OK, LastCode());
    // A reader that takes a little at a time, more slowly than the whole
    // buffer could go within the limit: every pause is shorter than the
    // limit, so the send goes on.
    std::string data = SteppedBytes(48 << 20); // far more than the system buffers hold
    std::string received;
    bool slow = true;
    std::thread reader([&] {
        std::vector<char> chunk(65536);
        while (received.size() < data.size()) {
            int got = SockRecvWait(server, chunk.data(), (int)chunk.size(), 30);
            if (got <= 0) break;
            received.append(chunk.data(), got);
            if (slow && received.size() > (8u << 20)) {
                for (int i = 0; i < 16; i++) {
                    Sleep(250); // a line that drains 64 KB every quarter second for 4 s
                    got = SockRecvWait(server, chunk.data(), (int)chunk.size(), 30);
                    if (got > 0) received.append(chunk.data(), got);
                }
                slow = false;
            }
        }
    });
    EXPECT_EQ((int)data.size(), SockSendWhole(client, data.data(), (int)data.size(), 3));
    reader.join();
    EXPECT_TRUE(received == data) << received.size();
    // A peer that takes nothing: the limit runs out.
    std::string more = SteppedBytes(64 << 20);
    EXPECT_EQ(ERR_TIMEOUT, SockSendWhole(client, more.data(), (int)more.size(), 1));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    EXPECT_EQ("send timeout", StoredMessage(ERR_TIMEOUT));
    // A peer that is gone: the send fails.
    closesocket(SockHandle(server));
    opened_.erase(opened_.begin() + 2);
    int result = SockSendWhole(client, more.data(), (int)more.size(), 5);
    if (result == ERR_TIMEOUT) result = SockSendWhole(client, "more", 4, 5);
    EXPECT_EQ(ERR_NETWORK, result);
    EXPECT_EQ(ERR_NETWORK, LastCode());
}

TEST_F(SocketsTest, ConnectToAClosedPortFails)
{
    sockaddr_in address;
    int listener = Listen(&address);
    closesocket(SockHandle(listener));
    opened_.clear();
    int client = Track(SockCreate(true));
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_CONNECT, SockConnectWait(5, client, &address));
    EXPECT_EQ(ERR_CONNECT, LastCode());
}

TEST_F(SocketsTest, ConnectToAPeerThatDoesNotAnswerTimesOut)
{
    // a listener that never accepts drops connection requests once its queue is full
    sockaddr_in address;
    Listen(&address, 0);
    int result = 0;
    for (int attempt = 0; attempt < 16 && result == 0; attempt++) {
        int client = Track(SockCreate(true));
        SetError(ERR_OK, NULL);
        result = SockConnectWait(1, client, &address);
    }
    EXPECT_EQ(ERR_TIMEOUT, result);
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    EXPECT_EQ("connect timeout", StoredMessage(ERR_TIMEOUT));
}

TEST_F(SocketsTest, ReceiveWithoutDataTimesOut)
{
    int client, server;
    Pair(&client, &server);
    char buffer[16];
    EXPECT_EQ(ERR_NET_RECV, SockRecvWait(client, buffer, sizeof(buffer), 1));
    // the cancelled receive took nothing: data sent afterwards still arrives
    EXPECT_EQ(4, SockSendWait(server, "late", 4, 5));
    EXPECT_EQ("late", ReadAll(client, 4));

    fd_set set;
    FD_ZERO(&set);
    FD_SET(SockHandle(client), &set);
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_TIMEOUT, SockSelectRead(&set, client, 1));
    EXPECT_EQ("select timeout", StoredMessage(ERR_TIMEOUT));
}

TEST_F(SocketsTest, RecvSomeTakesWhatArrivedWaitsForTheRestAndSeesTheClose)
{
    int client, server;
    Pair(&client, &server);
    char buffer[64];
    EXPECT_EQ(ERR_BAD_SOCKET, SockRecvSome(SOCK_INVALID, buffer, sizeof(buffer), 1));
    // Nothing there yet: it waits like SockRecvWait and gives up in time.
    EXPECT_EQ(ERR_NET_RECV, SockRecvSome(client, buffer, sizeof(buffer), 1));
    // Bytes already there come at once, at most length of them.
    ASSERT_EQ(11, SockSendWait(server, "hello world", 11, 5));
    fd_set set;
    FD_ZERO(&set);
    FD_SET(SockHandle(client), &set);
    ASSERT_EQ(1, SockSelectRead(&set, client, 5));
    EXPECT_EQ(5, SockRecvSome(client, buffer, 5, 5));
    EXPECT_EQ("hello", std::string(buffer, 5));
    EXPECT_EQ(6, SockRecvSome(client, buffer, sizeof(buffer), 5));
    EXPECT_EQ(" world", std::string(buffer, 6));
    // A stream larger than the socket buffers arrives whole and in order.
    std::string data = SteppedBytes(8 << 20);
    std::thread peer([&] { EXPECT_EQ((int)data.size(), SockSendWait(server, data.data(), (int)data.size(), 10)); });
    std::string got;
    std::vector<char> block(1 << 20);
    while (got.size() < data.size()) {
        int n = SockRecvSome(client, block.data(), (int)block.size(), 10);
        if (n <= 0) break;
        got.append(block.data(), n);
    }
    peer.join();
    EXPECT_TRUE(got == data);
    // After the peer closed: its last bytes, then the close.
    ASSERT_EQ(4, SockSendWait(server, "last", 4, 5));
    closesocket(SockHandle(server));
    opened_.erase(opened_.begin() + 2);  // server closed here
    got.clear();
    int n;
    while ((n = SockRecvSome(client, buffer, sizeof(buffer), 5)) > 0) got.append(buffer, n);
    EXPECT_EQ("last", got);
    EXPECT_EQ(ERR_NET_EMPTY, n);
}

TEST_F(SocketsTest, PeerThatClosesGivesEmptyAndNetworkErrors)
{
    int client, server;
    Pair(&client, &server);
    ASSERT_EQ(4, SockSendWait(server, "last", 4, 5));
    closesocket(SockHandle(server));
    char buffer[64];
    // what was sent before the close is still delivered
    EXPECT_EQ("last", ReadAll(client, 4));
    EXPECT_EQ(ERR_NET_EMPTY, SockRecvWait(client, buffer, sizeof(buffer), 5));
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_NETWORK, SockRecvSelect(client, buffer));
    EXPECT_EQ(ERR_NETWORK, LastCode());
    EXPECT_EQ(0, SockRecvByte(buffer, client));
    opened_.erase(opened_.begin() + 2);  // server closed above
}

TEST_F(SocketsTest, PeerClosingMidSendFailsTheSend)
{
    int client, server;
    Pair(&client, &server);
    std::string data = SteppedBytes(32 << 20);
    std::thread peer([&] {
        std::vector<char> chunk(4096);
        SockRecvWait(server, chunk.data(), (int)chunk.size(), 5);
        closesocket(SockHandle(server));  // unread data left: the connection is reset
    });
    int result = SockSendWait(client, data.data(), (int)data.size(), 2);
    peer.join();
    opened_.erase(opened_.begin() + 2);
    // the reset fails the pending send, or at the latest the next one (the
    // transport sends again after a time-out)
    if (result == ERR_TIMEOUT) result = SockSendWait(client, "more", 4, 2);
    EXPECT_EQ(ERR_NETWORK, result);
    int recorded = LastCode();
    EXPECT_TRUE(recorded == ERR_NETWORK || recorded == ERR_TIMEOUT) << recorded;
    EXPECT_LT(SockSendAll("more", client, 4), 0);
}

TEST_F(SocketsTest, SendToAPeerThatDoesNotReadTimesOut)
{
    int client, server;
    Pair(&client, &server);
    std::string data = SteppedBytes(64 << 20);
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_TIMEOUT, SockSendWait(client, data.data(), (int)data.size(), 1));
    EXPECT_EQ(ERR_TIMEOUT, LastCode());
    EXPECT_EQ("wait timeout", StoredMessage(ERR_TIMEOUT));
}

TEST_F(SocketsTest, PlainSendReportsWouldBlockAsZero)
{
    int client, server;
    Pair(&client, &server);  // the client is non-blocking after SockConnectWait
    std::string chunk = SteppedBytes(65536);
    int result = 1;
    for (int i = 0; i < 4096 && result > 0; i++) result = SockSend(client, chunk.data(), (int)chunk.size());
    EXPECT_EQ(0, result);
}

TEST_F(SocketsTest, AcceptAnyTakesOneConnectionFromEachReadyListener)
{
    sockaddr_in first, second;
    int listeners[3];
    listeners[0] = Listen(&first);
    listeners[1] = Listen(&second);
    listeners[2] = listeners[0];  // listed twice, watched once
    int a = Track(SockCreate(true));
    int b = Track(SockCreate(true));
    ASSERT_EQ(0, SockConnectWait(5, a, &first));
    ASSERT_EQ(0, SockConnectWait(5, b, &second));
    // let both connections become ready on their listeners
    for (int i = 0; i < 50; i++) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(SockHandle(listeners[0]), &set);
        FD_SET(SockHandle(listeners[1]), &set);
        if (SockSelectRead(&set, 0, 1) == 2) break;
    }
    int accepted[SOCK_ACCEPT_MAX];
    int count = 0;
    ASSERT_EQ(0, AcceptAny(listeners, 3, accepted, &count));
    ASSERT_EQ(2, count);
    for (int i = 0; i < count; i++) Track(accepted[i]);
    EXPECT_EQ(2, SockSendWait(a, "to", 2, 5));
    EXPECT_EQ("to", ReadAll(accepted[0], 2));
}

TEST_F(SocketsTest, AcceptWithoutAConnectionTimesOut)
{
    sockaddr_in address;
    int listener = Listen(&address);
    SetError(ERR_OK, NULL);
    EXPECT_EQ(SOCK_INVALID, SockAcceptWait(listener, NULL, NULL));
    EXPECT_EQ("accept timeout", StoredMessage(ERR_TIMEOUT));
    int accepted[1];
    int count = 7;
    EXPECT_EQ(ERR_TIMEOUT, AcceptAny(&listener, 1, accepted, &count));
    EXPECT_EQ(0, count);
}

TEST_F(SocketsTest, ListeningOnAPortTakenExclusivelyFails)
{
    SOCKET holder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL on = TRUE;
    setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char*)&on, sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, bind(holder, (sockaddr*)&address, sizeof(address)));
    ASSERT_EQ(0, listen(holder, 1));
    int size = sizeof(address);
    getsockname(holder, (sockaddr*)&address, &size);

    int sockets[1] = {SOCK_INVALID};
    int count = 0;
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_SOCKET_BIND, ListenOnPort(sockets, ntohs(address.sin_port), 5, &count));
    EXPECT_EQ(ERR_SOCKET_BIND, LastCode());
    EXPECT_EQ(0, count);
    closesocket(holder);
}

TEST_F(SocketsTest, LocalAddressOfAnUnboundSocketFails)
{
    int sock = Track(SockCreate(false));
    ASSERT_GE(sock, 0);
    sockaddr_in address;
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_SOCKNAME, SockLocalAddr(&address, sock));
    EXPECT_EQ(ERR_SOCKNAME, LastCode());
}

} // namespace
