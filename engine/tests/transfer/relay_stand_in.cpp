// The tests' file-transfer relay: one thread takes the sides, one thread
// per side reads its request line and, when it completes a pair, passes the
// bytes (a second thread carries the answers back).
#include "engine/tests/transfer/relay_stand_in.h"

#include "engine/transfer_channels.h"

namespace {

const int kAcceptStepUs = 100000;  // how often the accepting thread looks at the stop flag
const DWORD kLineWaitMs = 60000;   // a side's request line must come within this
const size_t kLineMax = 1024;

// Copies from one socket to the other until from closes (or to fails),
// then closes the sending direction of to; counted gets the bytes.
void Copy(SOCKET from, SOCKET to, std::atomic<long long>* counted)
{
    char chunk[16384];
    for (;;) {
        int n = recv(from, chunk, sizeof(chunk), 0);
        if (n <= 0)
            break;
        if (counted != NULL)
            *counted += n;
        for (int sent = 0; sent < n;) {
            int part = send(to, chunk + sent, n - sent, 0);
            if (part <= 0)
                goto done;
            sent += part;
        }
    }
done:
    shutdown(to, SD_SEND);
}

// The line a side sends before pairing, read up to its "%S" or "%R"; empty
// when the side closed, fell silent or sent too much.
std::string ReadRequestLine(SOCKET side)
{
    DWORD wait = kLineWaitMs;
    setsockopt(side, SOL_SOCKET, SO_RCVTIMEO, (const char*)&wait, sizeof(wait));
    std::string line;
    char c;
    while (!(line.size() >= 2 && line[line.size() - 2] == '%')) {
        if (line.size() > kLineMax || recv(side, &c, 1, 0) != 1)
            return "";
        line += c;
    }
    wait = 0; // the data phase has its own waits
    setsockopt(side, SOL_SOCKET, SO_RCVTIMEO, (const char*)&wait, sizeof(wait));
    return line;
}

} // namespace

RelayStandIn::RelayStandIn(int port) : listener_(INVALID_SOCKET), port_(0)
{
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET)
        return;
    if (port != 0) {
        BOOL reuse = TRUE; // an earlier relay's sides may still linger on a fixed port
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, (const char*)&reuse, sizeof(reuse));
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)port);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    int size = sizeof(address);
    if (bind(listener_, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, (sockaddr*)&address, &size) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { AcceptSides(); });
}

RelayStandIn::~RelayStandIn()
{
    stopping_ = true;
    if (acceptThread_.joinable())
        acceptThread_.join();
    {
        // Ends every wait of the sides' threads.
        std::lock_guard<std::mutex> lock(mutex_);
        for (SOCKET side : open_)
            shutdown(side, SD_BOTH);
    }
    for (std::thread& thread : sideThreads_)
        thread.join();
    for (SOCKET side : open_)
        closesocket(side);
    if (listener_ != INVALID_SOCKET)
        closesocket(listener_);
}

void BecomeFirstRelayAt(int port)
{
    std::string entry = "127.0.0.1:" + std::to_string(port) + ":1";
    RelayServerList = NULL;
    TransProxyParseList(entry.c_str());
}

void RelayStandIn::BecomeFirstRelay()
{
    BecomeFirstRelayAt(port_);
}

std::vector<std::string> RelayStandIn::Lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void RelayStandIn::AcceptSides()
{
    while (!stopping_) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval step = {0, kAcceptStepUs};
        if (select(0, &set, NULL, NULL, &step) != 1)
            continue;
        SOCKET side = accept(listener_, NULL, NULL);
        if (side == INVALID_SOCKET)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        open_.insert(side);
        sideThreads_.emplace_back([this, side] { Serve(side); });
    }
}

void RelayStandIn::CloseSide(SOCKET side)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_.erase(side) != 0)
        closesocket(side);
}

void RelayStandIn::Serve(SOCKET side)
{
    std::string line = ReadRequestLine(side);
    size_t at = line.find("@@");
    size_t star = at == std::string::npos ? std::string::npos : line.find('*', at + 2);
    char role = line.empty() ? 0 : line.back();
    if (star == std::string::npos || (role != 'S' && role != 'R')) {
        CloseSide(side);
        return;
    }
    std::string id = line.substr(at + 2, star - at - 2);
    SOCKET partner = INVALID_SOCKET;
    std::string partnerLine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = waiting_.find(id + (role == 'S' ? 'R' : 'S'));
        if (found == waiting_.end()) {
            // The first of the pair waits, its socket open, for the other.
            waiting_[id + role] = std::make_pair(side, line);
            return;
        }
        partner = found->second.first;
        partnerLine = found->second.second;
        waiting_.erase(found);
        lines_.push_back(role == 'S' ? line : partnerLine);
        lines_.push_back(role == 'S' ? partnerLine : line);
    }
    SOCKET sender = role == 'S' ? side : partner;
    SOCKET receiver = role == 'S' ? partner : side;
    send(sender, "S", 1, 0);
    send(receiver, "S", 1, 0);
    Pass(sender, receiver);
    CloseSide(sender);
    CloseSide(receiver);
    finished_++;
}

void RelayStandIn::Pass(SOCKET sender, SOCKET receiver)
{
    std::thread back([sender, receiver] { Copy(receiver, sender, NULL); });
    Copy(sender, receiver, &passed);
    back.join();
}
