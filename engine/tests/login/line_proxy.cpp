// The relay with lines that can go silent (see line_proxy.h): one thread
// waits with select on the listener and both sockets of every line, a tenth
// of a second at a time, and applies the commands between its waits.
#include "engine/tests/login/line_proxy.h"

namespace {

// Closes s only if it is open, and always leaves it INVALID_SOCKET, so a second call on the same
// handle does nothing.
void CloseSocket(SOCKET& s)
{
    if (s != INVALID_SOCKET)
        closesocket(s);
    s = INVALID_SOCKET;
}

}  // namespace

// The address is zeroed, so it binds port 0 on loopback and the system picks a free port.
// getsockname reads that port back into port_ before the thread starts, so port() is valid once
// Start returns true.
bool LineProxy::Start(int targetPort)
{
    targetPort_ = targetPort;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (bind(listener_, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, (sockaddr*)&address, &length) != 0) {
        CloseSocket(listener_);
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = CreateThread(NULL, 0, Run, this, 0, NULL);
    return thread_ != NULL;
}

void LineProxy::Silence(bool newLinesToo)
{
    std::unique_lock<std::mutex> hold(lock_);
    silenceAll_ = true;
    silenceNew_ = newLinesToo;
    // Returns after a pass of the loop has marked every open line silent and cleared silenceAll_.
    // It also returns if the loop is stopping.
    applied_.wait(hold, [this] { return !silenceAll_ || stopping_; });
}

void LineProxy::Heal()
{
    std::lock_guard<std::mutex> hold(lock_);
    // Nothing waits here: the loop's next pass closes the server side of the silent lines, within
    // about a tenth of a second.
    heal_ = true;
    silenceNew_ = false;
}

void LineProxy::Refuse(bool refusing)
{
    std::unique_lock<std::mutex> hold(lock_);
    refusing_ = refusing;
    // closeAll_ follows refusing, so Refuse(false) asks for no close and the wait returns at once.
    closeAll_ = refusing;
    applied_.wait(hold, [this] { return !closeAll_ || stopping_; });
}

std::vector<DWORD> LineProxy::AcceptedAt()
{
    std::lock_guard<std::mutex> hold(lock_);
    return acceptedAt_;
}

void LineProxy::Stop()
{
    if (thread_ == NULL)
        return;
    // The loop checks stopping_ at the top of each pass, and select waits at most 100 ms, so the
    // thread sees it well within the 10 s wait.
    stopping_ = true;
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    thread_ = NULL;
    for (Line& line : lines_) {
        CloseSocket(line.client);
        CloseSocket(line.server);
    }
    lines_.clear();
    CloseSocket(listener_);
}

DWORD WINAPI LineProxy::Run(void* self)
{
    ((LineProxy*)self)->Loop();
    return 0;
}

void LineProxy::Accept()
{
    // Called only after select marked the listener readable, so accept has a pending line to take.
    SOCKET client = accept(listener_, NULL, NULL);
    if (client == INVALID_SOCKET)
        return;
    if (refusing_) {
        // Counted before the close: the client sees the close at once and a
        // test reads the count from its reaction.
        {
            std::lock_guard<std::mutex> hold(lock_);
            accepted_++;
            lastAcceptedAt_ = GetTickCount();
            acceptedAt_.push_back(lastAcceptedAt_);
        }
        CloseSocket(client);
        return;
    }
    // A line accepted while silenceNew_ is set never gets a server socket: its client's bytes are
    // read and dropped, and the server never hears of the line.
    Line line = {client, INVALID_SOCKET, silenceNew_.load()};
    if (!line.silent) {
        line.server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons((u_short)targetPort_);
        // If the connect fails, both ends are closed and the line is not counted, so its client
        // sees the close.
        if (line.server == INVALID_SOCKET || connect(line.server, (sockaddr*)&address, sizeof(address)) != 0) {
            CloseSocket(line.server);
            CloseSocket(line.client);
            return;
        }
    }
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(line);
    accepted_++;
    lastAcceptedAt_ = GetTickCount();
    acceptedAt_.push_back(lastAcceptedAt_);
}

bool LineProxy::Pass(SOCKET from, SOCKET to, bool silent)
{
    char buffer[8192];
    int received = recv(from, buffer, sizeof(buffer), 0);
    if (received <= 0)
        return false;
    if (silent || to == INVALID_SOCKET)
        return true;   // swallowed
    // Loops because send may take only part of the buffer. For example, with 8192 bytes received
    // and 3000 sent at first, the next send starts at offset 3000 with the remaining 5192.
    for (int sent = 0; sent < received;) {
        int n = send(to, buffer + sent, received - sent, 0);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void LineProxy::Loop()
{
    while (!stopping_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (closeAll_) {
                for (Line& line : lines_) {
                    CloseSocket(line.client);
                    CloseSocket(line.server);
                }
                lines_.clear();
                closeAll_ = false;
            }
            for (Line& line : lines_) {
                if (silenceAll_)
                    line.silent = true;
                // Heal closes only the server side of silent lines; their client side stays in the
                // set and keeps being drained silently.
                if (heal_ && line.silent)
                    CloseSocket(line.server);
                FD_SET(line.client, &readable);
                if (line.server != INVALID_SOCKET)
                    FD_SET(line.server, &readable);
            }
            // Clearing these flags is what Silence and Refuse wait for, and the notify after the
            // lock wakes them.
            silenceAll_ = false;
            heal_ = false;
        }
        applied_.notify_all();
        timeval limit = {0, 100000};
        // Winsock ignores the first argument of select. A return of 0 (time-out) or an error just
        // starts the next pass.
        if (select(0, &readable, NULL, NULL, &limit) <= 0)
            continue;
        // Called before this pass takes the lock, because Accept takes the lock itself to add the
        // line.
        if (FD_ISSET(listener_, &readable))
            Accept();
        std::lock_guard<std::mutex> hold(lock_);
        for (size_t i = 0; i < lines_.size();) {
            Line& line = lines_[i];
            bool open = true;
            if (FD_ISSET(line.client, &readable))
                open = Pass(line.client, line.server, line.silent);
            // The server ending a silent line is not heard by the client.
            if (open && line.server != INVALID_SOCKET && FD_ISSET(line.server, &readable) &&
                !Pass(line.server, line.client, line.silent)) {
                if (line.silent)
                    CloseSocket(line.server);
                else
                    open = false;
            }
            if (open) {
                i++;
                continue;
            }
            CloseSocket(line.client);
            CloseSocket(line.server);
            // i is not advanced after the erase, so the line that moves into slot i is checked
            // next.
            lines_.erase(lines_.begin() + (ptrdiff_t)i);
        }
    }
}
