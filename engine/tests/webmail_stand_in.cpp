// The webmail stand-in as the tests see it (webmail_stand_in.h).
#include "engine/tests/webmail_stand_in.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int WebmailStandInPort()
{
    // The port is cached after the first call. It is set to 0 before the file is read, so a
    // missing file gives 0 on every later call as well.
    static int port = -1;
    if (port >= 0)
        return port;
    port = 0;
    const char* file = getenv("VANTRI_WEBMAIL_PORTFILE");
    FILE* f = file != NULL ? fopen(file, "rb") : NULL;
    if (f == NULL)
        return port;
    char text[256] = {0};
    // At most 255 bytes are read, and the buffer stays zero-terminated.
    fread(text, 1, sizeof(text) - 1, f);
    fclose(f);
    const char* http = strstr(text, "\"http\":");
    // The 7 skips the text "\"http\":". atoi also skips leading spaces, so {"http": 8123} gives
    // 8123, and a missing key gives 0.
    port = http != NULL ? atoi(http + 7) : 0;
    return port;
}

std::string WebmailStandInGet(const std::string& path)
{
    std::string reply;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)WebmailStandInPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, (sockaddr*)&address, sizeof(address)) == 0) {
        // HTTP/1.0 makes the server close after its reply, which ends the read loop below.
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(s, request.data(), (int)request.size(), 0);
        char buffer[4096];
        int got;
        while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0)
            reply.append(buffer, got);
    }
    closesocket(s);
    size_t body = reply.find("\r\n\r\n");
    // The body is whatever follows the first blank line. A reply with no blank line, or a failed
    // connect, gives "".
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

DeadWebmailHost::DeadWebmailHost()
{
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    // The listener is never accepted on: connections wait in its backlog of 16 and get no answer.
    // port_ is set only when bind, listen and getsockname all succeed.
    if (bind(listener_, (sockaddr*)&address, sizeof(address)) == 0 && listen(listener_, 16) == 0 &&
        getsockname(listener_, (sockaddr*)&address, &size) == 0)
        port_ = ntohs(address.sin_port);
}

DeadWebmailHost::~DeadWebmailHost()
{
    closesocket(listener_);
}
