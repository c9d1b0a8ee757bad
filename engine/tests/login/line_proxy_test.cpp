// The relay the login tests put between the client and the server: a line it
// refuses is counted by the time its client sees it closed, since the tests
// read the count from the client's reaction to the close.
#include <gtest/gtest.h>

#include <winsock2.h>

#include "engine/tests/login/line_proxy.h"

namespace {

// Connects to 127.0.0.1:port and waits for the other side to close; false
// when the connection failed or data came instead.
bool ConnectUntilClosed(int port)
{
    SOCKET line = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (line == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((u_short)port);
    char byte;
    bool closed = connect(line, (sockaddr*)&address, sizeof(address)) == 0 && recv(line, &byte, 1, 0) == 0;
    closesocket(line);
    return closed;
}

}  // namespace

TEST(LineProxyTest, ARefusedLineIsCountedBeforeItsClientSeesTheClose)
{
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    LineProxy proxy;
    // Refused lines never reach the target: any port serves.
    ASSERT_TRUE(proxy.Start(1));
    proxy.Refuse(true);
    // The window between the close and the count is short: many lines give
    // the relay's thread many chances to be preempted inside it (on a busy
    // core it was, within the first few dozen lines).
    for (int line = 1; line <= 300; line++) {
        ASSERT_TRUE(ConnectUntilClosed(proxy.port())) << "line " << line;
        ASSERT_EQ(proxy.Accepted(), line) << "line " << line << " was closed before it was counted";
    }
    proxy.Stop();
    WSACleanup();
}
