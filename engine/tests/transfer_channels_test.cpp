// File-transfer channels on real 127.0.0.1 sockets: the relay list, the
// direct handshake (own and LAN addresses, wrong ids, answers other than
// "ok") and the relay handshake against a small relay started by the test;
// every failure returns the code it records.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/tests/loopback_peer.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/transfer_channels.h"
#include "foundation/list.h"
#include "foundation/sockets.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "tests/support/port_wait.h"

namespace {

class TransferChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = StanzaTestContext();
        Account* account = context_->account;
        // The server host is what an "all" relay entry turns into: "all:8000:1" is listed as
        // "xmpp.example.com 8000 1".
        free(account->serverHost);
        account->serverHost = StrDup("xmpp.example.com");
        // The direct handshake compares a contact's public address with this one. When they are
        // equal, the contact's LAN address and port are dialed instead.
        free(account->publicAddress);
        account->publicAddress = StrDup("198.51.100.7");
        // The global list is saved and cleared, so each test sees only the relays it parses
        // itself.
        savedRelays_ = RelayServerList;
        RelayServerList = NULL;
    }
    void TearDown() override { RelayServerList = savedRelays_; }

    // A known contact with the given addresses (jid unique per call).
    std::string Peer(const char* publicAddr, const char* lanAddr, int lanPort)
    {
        static int serial = 0;
        std::string jid = "peer" + std::to_string(++serial) + "@example.com";
        RosterContact* contact = RosterNewContact();
        contact->jid = StrDup(jid.c_str());
        contact->publicAddr = StrDup(publicAddr);
        contact->lanAddr = StrDup(lanAddr);
        contact->lanPort = lanPort;
        EXPECT_EQ(0, RosterAddUser(contact));
        // The full jid with a resource is what P2PConnectPeer is given in these tests.
        return jid + "/VantriClient";
    }

    ClientContext* context_;
    ListNode* savedRelays_;
};

// The code the calling thread recorded last.
int Recorded()
{
    ThreadError* record = GetThreadError();
    // A thread that has recorded nothing yields 0.
    return record != nullptr ? record->code : 0;
}

// Sends a few bytes one way and reads them on the other socket.
std::string Across(int from, int to, const char* text)
{
    SockSendWait(from, text, (int)strlen(text), 5);
    // At most 63 bytes are read in a single receive, so only short texts come back whole. Nothing
    // received gives "".
    char buffer[64] = {0};
    int received = SockRecvWait(to, buffer, sizeof(buffer) - 1, 5);
    return received > 0 ? std::string(buffer, received) : "";
}

// The receiving side on a thread, and the sending side connecting once it
// listens on port.
struct DirectPair {
    // Both stay -1 unless the calls run. The calls themselves return a negative code on failure.
    int accepted = -1;
    int connected = -1;
    DirectPair(const char* acceptId, const char* connectId, int port, int connectPort, const std::string& peer)
    {
        // The lambda captures by reference. That is fine because the thread is joined before the
        // constructor returns.
        std::thread receiver([&] { accepted = P2PAcceptPeer(acceptId, port); });
        // Connecting only after the port listens avoids a refused connect. connectPort is separate
        // from port because the LAN case dials a different port than the one asked for.
        if (WaitListening(port))
            connected = P2PConnectPeer(connectId, connectPort, peer.c_str());
        receiver.join();
    }
    ~DirectPair()
    {
        SockClose(accepted);
        SockClose(connected);
    }
};

TEST_F(TransferChannels, RelayListKeepsWellFormedEntries)
{
    // Traced entry by entry: "all" maps to the server host; "two:1", "a:1:1:1", ":1:1" (empty
    // host) and "h::1" (empty port) are dropped; "relay.example.com:7000:x" is kept with flag 0.
    TransProxyParseList("all:8000:1;10.0.0.1:9000:0;two:1;a:1:1:1;:1:1;h::1;relay.example.com:7000:x");
    std::vector<std::string> relays;
    for (ListNode* node = RelayServerList; node; node = node->next) {
        RelayServer* relay = (RelayServer*)node->value;
        relays.push_back(std::string(relay->host) + " " + std::to_string(relay->port) + " " + (relay->flag ? "1" : "0"));
    }
    EXPECT_EQ((std::vector<std::string>{"xmpp.example.com 8000 1", "10.0.0.1 9000 0", "relay.example.com 7000 0"}),
              relays);
    // "ALL" also maps to the server host, so the match ignores case.
    TransProxyParseList("ALL:8001:0");
    EXPECT_EQ(4, ListCount(RelayServerList)); // appended; the first stays the first
    EXPECT_EQ("xmpp.example.com", std::string(((RelayServer*)RelayServerList->value)->host));
    TransProxyParseList(NULL);
}

TEST_F(TransferChannels, DirectHandshake)
{
    int port = LoopbackPeer::UnusedPort();
    {
        DirectPair pair("4F2A0001", "4F2A0001", port, port, Peer("127.0.0.1", "10.255.255.1", 1));
        ASSERT_GE(pair.accepted, 0);
        ASSERT_GE(pair.connected, 0);
        EXPECT_EQ("data", Across(pair.connected, pair.accepted, "data"));
    }
    {
        // Same public address as the own one: the LAN address and port are used.
        int lanPort = LoopbackPeer::UnusedPort();
        // The connect is asked for port 1, where nothing listens. It succeeds only because the
        // contact's LAN port replaces it.
        DirectPair pair("4F2A0002", "4F2A0002", lanPort, 1, Peer("198.51.100.7", "127.0.0.1", lanPort));
        ASSERT_GE(pair.accepted, 0);
        ASSERT_GE(pair.connected, 0);
        // This sends from the accepting side, so the channel is shown to carry data both ways.
        EXPECT_EQ("lan", Across(pair.accepted, pair.connected, "lan"));
    }
    {
        int idPort = LoopbackPeer::UnusedPort();
        // The ids differ only in letter case. The accepting side rejects the id, and the
        // connecting side, left without "ok", gets a negative result too.
        DirectPair pair("4F2A0003", "4f2a0003", idPort, idPort, Peer("127.0.0.1", NULL, 0));
        EXPECT_EQ(ERR_INVALID_MESSAGE, pair.accepted); // the id is compared exactly
        EXPECT_LT(pair.connected, 0);
    }
    // No usable address: unknown peer, no public address, not a dotted address.
    for (const std::string& peer :
         {std::string("stranger@example.com"), Peer(NULL, "127.0.0.1", port), Peer("not-an-address", NULL, 0)}) {
        EXPECT_EQ(ERR_CONNECT, P2PConnectPeer("4F2A0004", port, peer.c_str())) << peer;
        EXPECT_EQ(ERR_CONNECT, Recorded()) << peer;
    }
    // Nobody listens on the port.
    std::string nobody = Peer("127.0.0.1", NULL, 0);
    EXPECT_EQ(ERR_CONNECT, P2PConnectPeer("4F2A0004", LoopbackPeer::UnusedPort(), nobody.c_str()));
    EXPECT_EQ(ERR_CONNECT, Recorded());
}

TEST_F(TransferChannels, OnlyAnExactOkCompletesTheConnectingSide)
{
    // The connecting side sends its id and then waits for the answer. Each case feeds it one
    // answer: only a lowercase "ok" with nothing before or after is accepted.
    struct Case {
        const char* answer;
        int failure; // 0: the socket is returned
    } cases[] = {{"ok", 0},
                 {"OK", ERR_INVALID_MESSAGE},
                 {"xok", ERR_INVALID_MESSAGE},
                 {"ok!", ERR_INVALID_MESSAGE},
                 {"", ERR_NET_EMPTY}}; // closed without an answer
    for (const Case& c : cases) {
        LoopbackPeer receiver;
        std::string peer = Peer("127.0.0.1", NULL, 0);
        std::string id;
        std::thread answer([&] {
            if (!receiver.Accept()) return;
            id = receiver.ReceiveSome();
            // The empty case sends nothing and only closes, which shows as ERR_NET_EMPTY.
            if (c.answer[0]) receiver.Send(c.answer);
            receiver.CloseClient();
        });
        int sock = P2PConnectPeer("4F2A0009", receiver.port(), peer.c_str());
        answer.join();
        // The connecting side sends its id with no terminator or other bytes around it.
        EXPECT_EQ("4F2A0009", id);
        if (c.failure == 0) {
            EXPECT_GE(sock, 0) << c.answer;
        } else {
            EXPECT_EQ(c.failure, sock) << c.answer;
            EXPECT_EQ(c.failure, Recorded()) << c.answer;
        }
        SockClose(sock);
    }
}

TEST_F(TransferChannels, ListeningSideAnswersOkOnlyToItsId)
{
    // The three ids are the right one, the right one less its last character, and the right one
    // with one character in front.
    for (const char* sent : {"4F2A0010", "4F2A001", "x4F2A0010"}) {
        int port = LoopbackPeer::UnusedPort();
        int sock = -1;
        int recorded = 0;
        std::thread listener([&] {
            sock = P2PAcceptPeer("4F2A0010", port);
            recorded = Recorded();
        });
        ASSERT_TRUE(WaitListening(port));
        // A raw socket is used here so that the test sees exactly what the listening side writes
        // back.
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons((u_short)port);
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        ASSERT_EQ(0, connect(client, (sockaddr*)&address, sizeof(address)));
        send(client, sent, (int)strlen(sent), 0);
        // SO_RCVTIMEO takes milliseconds on Windows. The recv cannot hang if the listener neither
        // answers nor closes.
        DWORD limit = 10000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof(limit));
        char answer[16] = {0};
        int received = recv(client, answer, sizeof(answer) - 1, 0);
        // Joining after the recv ensures the accept has finished and its recorded code has been
        // read.
        listener.join();
        bool right = strcmp(sent, "4F2A0010") == 0;
        if (right) {
            EXPECT_GE(sock, 0) << sent;
        } else {
            EXPECT_EQ(ERR_INVALID_MESSAGE, sock) << sent;
            EXPECT_EQ(ERR_INVALID_MESSAGE, recorded) << sent;
        }
        // A wrong id gets no bytes back at all, not an error text.
        EXPECT_EQ(right ? "ok" : "", std::string(answer, received > 0 ? received : 0)) << sent;
        closesocket(client);
        SockClose(sock);
    }
}

// A small relay: pairs the two sides of a transfer by their request lines,
// answers each with its byte, then passes the sender's bytes on. With one
// side expected it reads that side's line and closes without an answer.
class Relay {
public:
    // The listener binds port 0, so the system picks a free port, which getsockname reads back.
    // The thread starts last, once every member is set.
    explicit Relay(char answer, int sides = 2) : answer_(answer), expected_(sides), port_(0)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(listener_, (sockaddr*)&address, sizeof(address));
        listen(listener_, 4);
        int size = sizeof(address);
        getsockname(listener_, (sockaddr*)&address, &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        // The destructor joins before closing the listener, so Run ends on its own. Each accept
        // waits at most 15 s.
        thread_.join();
        closesocket(listener_);
    }
    int port() const { return port_; }
    std::vector<std::string> lines;

private:
    void Run()
    {
        std::vector<SOCKET> sides;
        // One connection is taken per expected side. If none comes within the wait, the loop stops
        // early and the sides taken so far get no answer.
        for (int i = 0; i < expected_; i++) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            timeval limit = {15, 0};
            if (select(0, &readable, NULL, NULL, &limit) != 1) break;
            SOCKET side = accept(listener_, NULL, NULL);
            std::string line;
            char chunk[256];
            // A request line ends in '%' followed by one role letter, as in "...%S". Reading stops
            // when the second-to-last byte is '%', or when the side closes.
            while (line.size() < 2 || line[line.size() - 2] != '%') {
                int n = recv(side, chunk, sizeof(chunk), 0);
                if (n <= 0) break;
                line.append(chunk, n);
            }
            // The lines are stored before any answer is sent. A test whose handshake has finished
            // can therefore read them while the relay still runs.
            lines.push_back(line);
            sides.push_back(side);
        }
        // Only a complete pair is answered. With the one-side relay, the side is closed with no
        // answer.
        if (sides.size() == 2) {
            for (SOCKET side : sides) send(side, &answer_, 1, 0);
            if (answer_ == 'S') {
                // The sender is the side whose first line ends in 'S'. Any other answer byte (the
                // tests use 'X') skips the forwarding.
                SOCKET sender = lines[0].back() == 'S' ? sides[0] : sides[1];
                SOCKET receiver = sender == sides[0] ? sides[1] : sides[0];
                char chunk[256];
                // A single read and forward is enough for the short text the tests send.
                int n = recv(sender, chunk, sizeof(chunk), 0);
                if (n > 0) send(receiver, chunk, n, 0);
                recv(receiver, chunk, sizeof(chunk), 0); // until the receiver closes
            }
        }
        for (SOCKET side : sides) closesocket(side);
    }
    SOCKET listener_;
    char answer_;
    int expected_;
    int port_;
    std::thread thread_;
};

void UseRelay(const char* host, int port)
{
    // The flag is written as 1. The entry is appended to whatever the list already holds.
    std::string entry = std::string(host) + ":" + std::to_string(port) + ":1";
    TransProxyParseList(entry.c_str());
}

TEST_F(TransferChannels, RelayPairsSenderAndReceiver)
{
    Relay relay('S');
    UseRelay("127.0.0.1", relay.port());
    int sender = -1, receiver = -1;
    // The sides must run at the same time, because the relay answers neither until both have sent
    // their lines. false gives the "%R" line and true gives the "%S" line.
    std::thread other([&] { receiver = TransProxy("4F2A0020", 123456, false); });
    sender = TransProxy("4F2A0020", 123456, true);
    other.join();
    ASSERT_GE(sender, 0);
    ASSERT_GE(receiver, 0);
    EXPECT_EQ("file bytes", Across(sender, receiver, "file bytes"));
    SockClose(sender);
    SockClose(receiver);
    std::vector<std::string> lines = relay.lines;
    // The order of arrival depends on thread timing, so the lines are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::string>{"alice@example.com@@4F2A0020*2&123456%R",
                                        "alice@example.com@@4F2A0020*2&123456%S"}),
              lines);
}

TEST_F(TransferChannels, RelayRefusalOrNoAnswerFails)
{
    {
        Relay relay('X');
        UseRelay("127.0.0.1", relay.port());
        int receiver = -1;
        std::thread other([&] { receiver = TransProxy("4F2A0021", 1, false); });
        // A relay answer other than 'S' fails both sides with ERR_INVALID_MESSAGE, and the code is
        // recorded.
        EXPECT_EQ(ERR_INVALID_MESSAGE, TransProxy("4F2A0021", 1, true));
        EXPECT_EQ(ERR_INVALID_MESSAGE, Recorded());
        other.join();
        EXPECT_EQ(ERR_INVALID_MESSAGE, receiver);
    }
    // The list is cleared so that the next relay is the only one tried.
    RelayServerList = NULL;
    {
        // The relay closes without an answer.
        Relay relay('S', 1);
        UseRelay("127.0.0.1", relay.port());
        // A relay that closes without its answer byte gives ERR_NETWORK.
        EXPECT_EQ(ERR_NETWORK, TransProxy("4F2A0022", 1, true));
        EXPECT_EQ(ERR_NETWORK, Recorded());
    }
    RelayServerList = NULL;
    EXPECT_EQ(ERR_CONNECT, TransProxy("4F2A0023", 1, true)); // no relay known
    EXPECT_EQ(ERR_CONNECT, Recorded());
    UseRelay("127.0.0.1", LoopbackPeer::UnusedPort());
    EXPECT_EQ(ERR_CONNECT, TransProxy("4F2A0023", 1, true)); // nobody listens
    EXPECT_EQ(ERR_CONNECT, Recorded());
}

} // namespace
