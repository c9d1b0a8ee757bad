// The webmail stand-in of the fuzzing worker (see webmail_loopback.h).
#include "tests/fuzz/webmail_loopback.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

// Guards s_reply, which the fuzzer's thread sets and the serving thread reads;
// WebmailLoopbackStart initializes it before the serving thread starts.
static CRITICAL_SECTION s_lock;
static std::string s_reply;
static SOCKET s_listener = INVALID_SOCKET;

// Copies the reply under the lock, so a concurrent WebmailLoopbackSetReply cannot change the text
// while it is being sent.
static std::string CurrentReply()
{
    EnterCriticalSection(&s_lock);
    std::string reply = s_reply;
    LeaveCriticalSection(&s_lock);
    return reply;
}

static void SendAll(SOCKET client, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Caps each send at 64 KiB so the count fits the int that send takes.
        int chunk = bytes.size() - sent > 65536 ? 65536 : (int)(bytes.size() - sent);
        int n = send(client, bytes.data() + sent, chunk, 0);
        if (n <= 0)
            return;
        sent += (size_t)n;
    }
}

static void Answer(SOCKET client)
{
    std::string request;
    char buffer[4096];
    // Reads only the request head, up to the blank line or 64 KiB; any body stays unread.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, (size_t)n);
    }
    std::string reply;
    if (request.find("getmd5sid1") != std::string::npos) {
        reply = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\nk7f3a9e1";
    } else {
        std::string body = CurrentReply();
        // A body of "abc" goes out as a 200 reply with "Content-Length: 3"; a reply that begins
        // with "HTTP/" goes out unchanged, so the fuzzer chooses the status line and headers too.
        if (body.compare(0, 5, "HTTP/") == 0)
            reply = body;
        else
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    SendAll(client, reply);
    shutdown(client, SD_SEND);
    // Let the client read to the end before the socket goes.
    while (recv(client, buffer, sizeof buffer, 0) > 0) {
    }
}

static DWORD WINAPI ServeThread(void*)
{
    for (;;) {
        SOCKET client = accept(s_listener, NULL, NULL);
        if (client == INVALID_SOCKET)
            return 0;
        // A five-second receive time-out keeps a silent client from holding the single serving
        // thread forever.
        DWORD limit = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof limit);
        Answer(client);
        closesocket(client);
    }
}

int WebmailLoopbackStart(void)
{
    // Holds the port once started, so later calls return it without opening a second listener; it
    // stays 0 after a failure.
    static int port = 0;
    if (port != 0)
        return port;
    InitializeCriticalSection(&s_lock);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    s_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s_listener == INVALID_SOCKET)
        return 0;
    // The zeroed address leaves the port 0, so bind picks a free port and getsockname reads it
    // back into address.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(s_listener, (sockaddr*)&address, sizeof address) != 0 || listen(s_listener, 16) != 0 ||
        getsockname(s_listener, (sockaddr*)&address, &length) != 0)
        return 0;
    HANDLE thread = CreateThread(NULL, 0, ServeThread, NULL, 0, NULL);
    if (thread == NULL)
        return 0;
    // Only the handle is closed; the thread keeps serving.
    CloseHandle(thread);
    port = ntohs(address.sin_port);
    return port;
}

void WebmailLoopbackSetReply(const std::string& reply)
{
    EnterCriticalSection(&s_lock);
    s_reply = reply;
    LeaveCriticalSection(&s_lock);
}
