// File transfers between two chat window stand-ins of one process over real
// sockets on 127.0.0.1 and real files: whole files directly and through a
// relay stand-in, cancels from either side in the middle, a peer that stops
// early or sends too much, files that cannot be read or written, the accept
// time-out, and the signals that belong to no transfer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/loopback_peer.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/tests/transfer/transfer_test_support.h"
#include "engine/transfer.h"
#include "engine/transfer_channels.h"
#include "engine/transfer_internal.h"
#include "engine/transfer_texts.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"

namespace {

// The peer as seen by the sending window: known with a loopback address.
const char* const kNearPeer = "bob@example.com";
// A peer without any address: only the relay reaches it.
const char* const kFarPeer = "carol@example.com";

std::string Printed(const char* format, const std::string& a)
{
    char* text = StrPrintf(format, a.c_str());
    std::string result = text ? text : "";
    free(text);
    return result;
}

std::string PrintedSized(const char* format, const std::string& name, long size)
{
    char* text = StrPrintf(format, name.c_str(), size);
    std::string result = text ? text : "";
    free(text);
    return result;
}

std::string Printed2(const char* format, const std::string& a, const std::string& b)
{
    char* text = StrPrintf(format, a.c_str(), b.c_str());
    std::string result = text ? text : "";
    free(text);
    return result;
}

class FileTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClientContext* context = StanzaTestContext();
        account_ = context->account;
        free(account_->publicAddress);
        account_->publicAddress = StrDup("198.51.100.7");
        account_->localPort = LoopbackPeer::UnusedPort();
        ASSERT_EQ(0, InitTransferRegistry());
        AddRosterPeer(TEST_OWN_JID, NULL);
        AddRosterPeer(kNearPeer, "127.0.0.1");
        ASSERT_NE(nullptr, RosterFindByJid(kNearPeer));
        savedRelays_ = RelayServerList;
        RelayServerList = NULL;
        TransferSetOwnerOps(&TestChat::Ops);
        // The data phase's closing pauses do not change what travels; short
        // ones keep the many whole-file cases quick.
        TransferSetEndPauses(20, 20);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "vantri_transfer_" + std::to_string(GetCurrentProcessId()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        WipeDirectory((folder_ + "\\").c_str()); // left by a run that did not finish
        CreateDirectoryA(folder_.c_str(), NULL);
        sender_.reset(new TestChat(std::string(kNearPeer) + "/VantriClient", "Bob"));
        receiver_.reset(new TestChat(std::string(TEST_OWN_JID) + "/VantriClient", "Alice"));
    }
    void TearDown() override
    {
        sender_.reset();
        receiver_.reset();
        RelayServerList = savedRelays_;
        TransferSetAcceptWait(TRANSFER_ACCEPT_WAIT_MS);
        TransferSetEndPauses(TRANSFER_END_PAUSE_MS, TRANSFER_CLOSE_PAUSE_MS);
        TransferSetReceiverAnswerWait(TRANSFER_END_ANSWER_SECONDS);
        g_p2pAcceptSeconds = P2P_ACCEPT_SECONDS;
        WipeDirectory((folder_ + "\\").c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

    // Starts sending path from the sender window; the transfer id once the
    // send panel was asked for, empty when none came.
    std::string StartSend(const std::string& path)
    {
        size_t before = sender_->sendPanels.size();
        EXPECT_EQ(0, TransferStartSend(sender_->chat(), path.c_str()));
        if (!PumpUntil([&] { return sender_->sendPanels.size() > before; })) return "";
        return sender_->sendPanels.back();
    }

    // A signal from the peer, handled by chat.
    int Signal(TestChat* chat, int result, const std::string& id, int size = 0, int port = 0,
               const char* fileName = NULL)
    {
        SendDataRecord* record = SendDataRecordNew();
        record->result = result;
        record->sendId = StrDup(id.c_str());
        record->size = size;
        record->port = port;
        record->fileName = fileName ? StrDup(fileName) : NULL;
        int handled = TransferHandleSignal(chat->chat(), record);
        SendDataRecordFree(record);
        return handled;
    }

    // The offer of id as the receiver window gets it.
    void Offer(const std::string& id, const std::string& name, int size)
    {
        ASSERT_EQ(0, Signal(receiver_.get(), SEND_DATA_START, id, size, 0, name.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_OFFER, id); }));
    }

    // Sends bytes from one window to the other and returns the received
    // file's content; direct: the receiver listens before the accept.
    std::string SendWhole(const std::string& bytes, const std::string& name, bool direct)
    {
        std::string source = Path("out_" + name);
        std::string target = Path("in_" + name);
        EXPECT_TRUE(WriteTestFile(source, bytes));
        std::string id = StartSend(source);
        EXPECT_FALSE(id.empty());
        Offer(id, name, (int)bytes.size());
        EXPECT_EQ(0, TransferStartReceive(receiver_->chat(), id.c_str(), target.c_str()));
        if (direct) {
            EXPECT_TRUE(WaitListening(account_->localPort));
        }
        EXPECT_EQ(0, Signal(sender_.get(), SEND_DATA_ACCEPT, id, 0, account_->localPort));
        EXPECT_TRUE(PumpUntil([&] {
            return sender_->Has(TRANSFER_REPORT_SEND_RESULT, id) && receiver_->Has(TRANSFER_REPORT_RECEIVE_RESULT, id);
        }));
        std::vector<SeenReport> sent = sender_->Reports(TRANSFER_REPORT_SEND_RESULT, id);
        std::vector<SeenReport> received = receiver_->Reports(TRANSFER_REPORT_RECEIVE_RESULT, id);
        if (sent.empty() || received.empty()) return "";
        EXPECT_EQ(Printed(TEXT_SEND_DONE, "out_" + name), sent[0].text);
        EXPECT_EQ(0, received[0].state);
        EXPECT_EQ(PrintedSized(TEXT_RECEIVE_DONE, name, (long)bytes.size()), received[0].text);
        EXPECT_EQ(target, received[0].targetPath);
        // Both records left the registry once the results were out.
        EXPECT_TRUE(PumpUntil([&] {
            return FindOutgoingTransfer(id.c_str()) == NULL && TransferFindOffer(receiver_->chat(), id.c_str()) == NULL;
        }));
        // The last progress of each side is the whole size.
        for (TestChat* side : {sender_.get(), receiver_.get()}) {
            std::vector<SeenReport> progress = side->Reports(TRANSFER_REPORT_PROGRESS, id);
            if (bytes.empty()) continue; // no panel shows a file of nothing
            EXPECT_FALSE(progress.empty());
            if (!progress.empty()) {
                EXPECT_EQ((long long)bytes.size(), progress.back().total);
            }
        }
        EXPECT_TRUE(receiver_->Has(TRANSFER_REPORT_HIDE_ACCEPT, id));
        return ReadTestFile(target);
    }

    Account* account_;
    ListNode* savedRelays_;
    std::string folder_;
    std::unique_ptr<TestChat> sender_;
    std::unique_ptr<TestChat> receiver_;
};

// Around the old 4 KB blocks, the sender's first block and its largest.
const size_t kSizes[] = {0, 1, 4095, 4096, 4097, 65537, 1048577, 3 * 1048576 + 17};

TEST_F(FileTransfer, DirectChannelDeliversWholeFiles)
{
    for (size_t size : kSizes) {
        std::string bytes = PatternBytes(size, (unsigned)size);
        std::string name = "direct_" + std::to_string(size) + ".bin";
        std::string got = SendWhole(bytes, name, true);
        EXPECT_EQ(bytes.size(), got.size()) << size;
        EXPECT_TRUE(bytes == got) << size;
    }
}

TEST_F(FileTransfer, RelayDeliversWholeFiles)
{
    sender_->peerJid = std::string(kFarPeer) + "/VantriClient";
    // The receiver's wait for a direct connection that never comes, shortened.
    g_p2pAcceptSeconds = 1;
    for (size_t size : kSizes) {
        RelayStandIn relay;
        relay.BecomeFirstRelay();
        std::string bytes = PatternBytes(size, (unsigned)size + 7);
        std::string name = "relay_" + std::to_string(size) + ".bin";
        std::string got = SendWhole(bytes, name, false);
        EXPECT_TRUE(bytes == got) << size;
        // The bytes went through the relay: both sides asked it for the pairing.
        PumpUntil([&] { return relay.Lines().size() == 2; });
        ASSERT_EQ(2u, relay.Lines().size()) << size;
        EXPECT_GE(relay.passed.load(), (long long)size);
    }
}

// The relay pairs the sides that name the same transfer, whatever the
// order they come in, and keeps the pairs apart.
TEST_F(FileTransfer, RelayPairsTheSidesOfEachTransfer)
{
    RelayStandIn relay;
    ASSERT_TRUE(relay.Listening());
    relay.BecomeFirstRelay();
    const char* ids[2] = {"A11CE001", "B0B00002"};
    int senders[2] = {-1, -1}, receivers[2] = {-1, -1};
    // Both senders first, then the receivers in the other order; each side
    // waits for its partner, so each asks on its own thread.
    std::thread first([&] { senders[0] = TransProxy(ids[0], 5, true); });
    std::thread second([&] { senders[1] = TransProxy(ids[1], 7, true); });
    std::thread third([&] { receivers[1] = TransProxy(ids[1], 7, false); });
    receivers[0] = TransProxy(ids[0], 5, false);
    first.join();
    second.join();
    third.join();
    for (int i = 0; i < 2; i++) {
        ASSERT_GE(senders[i], 0) << ids[i];
        ASSERT_GE(receivers[i], 0) << ids[i];
        std::string bytes = std::string("bytes of ") + ids[i];
        ASSERT_EQ((int)bytes.size(), SockSendWait(senders[i], bytes.c_str(), (int)bytes.size(), 5));
        char got[64] = {};
        int total = 0;
        while (total < (int)bytes.size()) {
            int n = SockRecvWait(receivers[i], got + total, (int)sizeof(got) - 1 - total, 5);
            if (n <= 0)
                break;
            total += n;
        }
        EXPECT_EQ(bytes, std::string(got, total)) << ids[i];
        SockClose(senders[i]);
        SockClose(receivers[i]);
    }
    std::vector<std::string> lines = relay.Lines();
    ASSERT_EQ(4u, lines.size());
    // Each pair's sender line first.
    for (size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ('S', lines[i].back()) << lines[i];
        EXPECT_EQ('R', lines[i + 1].back()) << lines[i + 1];
        EXPECT_EQ(lines[i].substr(0, lines[i].size() - 1), lines[i + 1].substr(0, lines[i + 1].size() - 1));
    }
    EXPECT_TRUE(PumpUntil([&] { return relay.Finished() == 2; }));
}

TEST_F(FileTransfer, SenderCancelsInTheMiddle)
{
    const size_t size = 32 * 1048576;
    std::string source = Path("big.bin");
    ASSERT_TRUE(WriteTestFile(source, PatternBytes(size, 3)));
    std::string id = StartSend(source);
    ASSERT_FALSE(id.empty());
    // The receiving end is a plain reader that stops after a first part
    // until the sender was cancelled.
    std::atomic<long long> got(0);
    std::atomic<bool> cancelled(false);
    std::atomic<bool> endByte(false);
    std::thread reader([&] {
        int sock = P2PAcceptPeer(id.c_str(), account_->localPort);
        if (sock < 0) return;
        char chunk[4096];
        for (;;) {
            if (got >= 65536)
                PumpUntil([&] { return cancelled.load(); });
            int n = SockRecvWait(sock, chunk, sizeof(chunk), 15);
            if (n <= 0) break;
            got += n;
        }
        endByte = got == (long long)size + 1;
        SockClose(sock);
    });
    ASSERT_TRUE(WaitListening(account_->localPort));
    ASSERT_EQ(0, Signal(sender_.get(), SEND_DATA_ACCEPT, id, 0, account_->localPort));
    ASSERT_TRUE(PumpUntil([&] { return got >= 65536; }));
    EXPECT_EQ(0, TransferCancelSend(sender_->chat(), id.c_str()));
    cancelled = true;
    ASSERT_TRUE(PumpUntil([&] { return sender_->Has(TRANSFER_REPORT_SEND_RESULT, id); }));
    reader.join();
    EXPECT_EQ(Printed(TEXT_SEND_CANCELLED, "big.bin"), sender_->Reports(TRANSFER_REPORT_SEND_RESULT, id)[0].text);
    ASSERT_FALSE(sender_->Reports(TRANSFER_REPORT_NOTICE, id).empty());
    EXPECT_EQ(Printed(TEXT_OWN_CANCEL, source), sender_->Reports(TRANSFER_REPORT_NOTICE, id)[0].text);
    EXPECT_LT(got.load(), (long long)size); // stopped in the middle
    EXPECT_FALSE(endByte.load());
    EXPECT_TRUE(PumpUntil([&] { return FindOutgoingTransfer(id.c_str()) == NULL; }));
    EXPECT_EQ(2, TransferCancelSend(sender_->chat(), id.c_str())); // gone: nothing to cancel
}

// How a fake sender ends the data phase of a receive.
enum FakeEnd { REFUSE_HERE, PEER_CANCELS, PEER_CLOSES, SENDS_TOO_MUCH };

TEST_F(FileTransfer, ReceiveEndsAsTheSenderOrTheUserDecides)
{
    struct Case {
        FakeEnd end;
        int state;
        const char* format;
    } cases[] = {{REFUSE_HERE, 3, TEXT_RECEIVE_REFUSED},
                 {PEER_CANCELS, 4, TEXT_RECEIVE_PEER_CANCELLED},
                 {PEER_CLOSES, 2, TEXT_RECEIVE_PEER_CANCELLED},
                 {SENDS_TOO_MUCH, 0, TEXT_RECEIVE_DONE}};
    const int size = 200000;
    std::string bytes = PatternBytes(size + 5000, 11);
    int serial = 0;
    for (const Case& c : cases) {
        std::string id = "FA11" + std::to_string(++serial);
        std::string name = "fake" + std::to_string(serial) + ".bin";
        std::string target = Path(name);
        Offer(id, name, size);
        ASSERT_EQ(0, TransferStartReceive(receiver_->chat(), id.c_str(), target.c_str()));
        ASSERT_TRUE(WaitListening(account_->localPort));
        int sock = P2PConnectPeer(id.c_str(), account_->localPort, kNearPeer);
        ASSERT_GE(sock, 0);
        ASSERT_EQ(65536, SockSendWait(sock, bytes.data(), 65536, 5));
        ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_PROGRESS, id); }));
        if (c.end == REFUSE_HERE) {
            EXPECT_EQ(0, TransferRefuse(receiver_->chat(), id.c_str()));
        }
        if (c.end == PEER_CANCELS) {
            EXPECT_EQ(0, Signal(receiver_.get(), SEND_DATA_CANCEL, id));
        }
        if (c.end == SENDS_TOO_MUCH)
            SockSendWait(sock, bytes.data() + 65536, (int)bytes.size() - 65536, 5);
        else if (c.end != PEER_CLOSES)
            SockSendWait(sock, bytes.data() + 65536, 4096, 5); // the next block makes the receiver look
        SockClose(sock);
        ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_RECEIVE_RESULT, id); })) << c.end;
        SeenReport result = receiver_->Reports(TRANSFER_REPORT_RECEIVE_RESULT, id)[0];
        EXPECT_EQ(c.state, result.state) << c.end;
        EXPECT_EQ(PrintedSized(c.format, name, size), result.text) << c.end;
        if (c.state == 0)
            EXPECT_TRUE(ReadTestFile(target) == bytes.substr(0, size)); // exactly the offered size
        else
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str())) << c.end; // no partial file
        EXPECT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_REMOVE_PANEL, id); })) << c.end;
        EXPECT_TRUE(PumpUntil([&] { return TransferFindOffer(receiver_->chat(), id.c_str()) == NULL; })) << c.end;
    }
}

TEST_F(FileTransfer, SenderThatStopsShortWithItsLineOpenEndsInAnError)
{
    // Fewer bytes than announced, then the end byte, then silence with the
    // connection kept open: the receive gives up at its wait and says so.
    const int size = 100000;
    std::string bytes = PatternBytes(size, 13);
    std::string name = "short.bin";
    std::string target = Path(name);
    Offer("5407", name, size);
    ASSERT_EQ(0, TransferStartReceive(receiver_->chat(), "5407", target.c_str()));
    ASSERT_TRUE(WaitListening(account_->localPort));
    int sock = P2PConnectPeer("5407", account_->localPort, kNearPeer);
    ASSERT_GE(sock, 0);
    ASSERT_EQ(40000, SockSendWait(sock, bytes.data(), 40000, 5));
    ASSERT_EQ(1, SockSendWait(sock, "E", 1, 5));
    ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_RECEIVE_RESULT, "5407"); }));
    SockClose(sock);
    SeenReport result = receiver_->Reports(TRANSFER_REPORT_RECEIVE_RESULT, "5407")[0];
    EXPECT_EQ(1, result.state);
    EXPECT_EQ(PrintedSized(TEXT_RECEIVE_ERROR, name, size), result.text);
    EXPECT_TRUE(result.targetPath.empty()); // no links to a file
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
    EXPECT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_REMOVE_PANEL, "5407"); }));
    EXPECT_TRUE(PumpUntil([&] { return TransferFindOffer(receiver_->chat(), "5407") == NULL; }));
}

TEST_F(FileTransfer, EndByteThatCameWithTheLastBlockIsNotWaitedFor)
{
    // The last block and the sender's end byte come in one write, so in
    // one read. The receiver answers with its own end byte and ends at once;
    // it does not wait for the end byte it already has (a wait made here
    // longer than any test waits, with the line kept open).
    TransferSetReceiverAnswerWait(3600);
    const int size = 1000;
    std::string bytes = PatternBytes(size, 19);
    std::string name = "tail.bin";
    std::string target = Path(name);
    Offer("7A11", name, size);
    ASSERT_EQ(0, TransferStartReceive(receiver_->chat(), "7A11", target.c_str()));
    ASSERT_TRUE(WaitListening(account_->localPort));
    int sock = P2PConnectPeer("7A11", account_->localPort, kNearPeer);
    ASSERT_GE(sock, 0);
    std::string tail = bytes + "E";
    ASSERT_EQ((int)tail.size(), SockSendWait(sock, tail.data(), (int)tail.size(), 5));
    char answer = 0;
    EXPECT_EQ(1, SockRecvWait(sock, &answer, 1, 60));
    EXPECT_EQ('E', answer);
    bool ended = PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_RECEIVE_RESULT, "7A11"); });
    SockClose(sock); // lets a receiver still waiting go
    ASSERT_TRUE(ended);
    SeenReport result = receiver_->Reports(TRANSFER_REPORT_RECEIVE_RESULT, "7A11")[0];
    EXPECT_EQ(0, result.state);
    EXPECT_EQ(PrintedSized(TEXT_RECEIVE_DONE, name, size), result.text);
    EXPECT_TRUE(ReadTestFile(target) == bytes);
    EXPECT_TRUE(PumpUntil([&] { return TransferFindOffer(receiver_->chat(), "7A11") == NULL; }));
}

TEST_F(FileTransfer, DataForAnOfferNobodyAcceptedIsNotTaken)
{
    // The user accepted one offer; a peer pushes a data phase for another
    // offer that nobody accepted into the waiting port. Neither file keeps
    // a byte of it: the accepted receive finds no channel and says so, the
    // other offer stays untouched.
    const int size = 50000;
    std::string bytes = PatternBytes(size, 17);
    Offer("ACCE1", "accepted.bin", size);
    Offer("0FFE2", "waiting.bin", size);
    std::string target = Path("accepted.bin");
    ASSERT_EQ(0, TransferStartReceive(receiver_->chat(), "ACCE1", target.c_str()));
    ASSERT_TRUE(WaitListening(account_->localPort));
    int intruder = SockCreate(false);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)account_->localPort);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(0, SockConnectWait(5, intruder, &address));
    std::string push = "0FFE2" + bytes;
    SockSendWait(intruder, push.data(), (int)push.size(), 5); // may be cut off when refused
    ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_REMOVE_PANEL, "ACCE1"); }));
    std::vector<SeenReport> lines = receiver_->Reports(TRANSFER_REPORT_PLAIN_TEXT, "ACCE1");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string(TEXT_NO_CHANNEL) + "\r\n", lines[0].text);
    EXPECT_FALSE(receiver_->Has(TRANSFER_REPORT_RECEIVE_RESULT, "ACCE1"));
    EXPECT_FALSE(receiver_->Has(TRANSFER_REPORT_PROGRESS));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
    char answer[16];
    EXPECT_LE(SockRecvWait(intruder, answer, sizeof(answer), 5), 0); // no "ok": the channel was refused
    SockClose(intruder);
    IncomingTransfer* waiting = TransferFindOffer(receiver_->chat(), "0FFE2");
    ASSERT_NE(nullptr, waiting);
    EXPECT_EQ(nullptr, waiting->targetPath);
    EXPECT_EQ(nullptr, waiting->openFile);
    EXPECT_FALSE(receiver_->Has(TRANSFER_REPORT_HIDE_ACCEPT, "0FFE2"));
    EXPECT_TRUE(PumpUntil([&] { return TransferFindOffer(receiver_->chat(), "ACCE1") == NULL; }));
}

TEST_F(FileTransfer, MissingSourceFileStopsBeforeTheOffer)
{
    EXPECT_EQ(0, TransferStartSend(sender_->chat(), Path("missing.bin").c_str()));
    ASSERT_TRUE(PumpUntil([&] { return sender_->Has(TRANSFER_REPORT_MESSAGE_BOX); }));
    EXPECT_EQ(TEXT_OPEN_FILE_ERROR, sender_->Reports(TRANSFER_REPORT_MESSAGE_BOX)[0].text);
    EXPECT_TRUE(sender_->sendPanels.empty());
}

TEST_F(FileTransfer, UnwritableTargetKeepsTheOffer)
{
    Offer("B0AD1", "x.bin", 10);
    std::string target = Path("no_such_folder\\x.bin");
    ASSERT_EQ(0, TransferStartReceive(receiver_->chat(), "B0AD1", target.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_MESSAGE_BOX, "B0AD1"); }));
    EXPECT_EQ(TEXT_OPEN_FILE_ERROR, receiver_->Reports(TRANSFER_REPORT_MESSAGE_BOX, "B0AD1")[0].text);
    IncomingTransfer* record = TransferFindOffer(receiver_->chat(), "B0AD1");
    ASSERT_NE(nullptr, record); // can be tried again
    EXPECT_EQ(nullptr, record->targetPath);
    EXPECT_FALSE(receiver_->Has(TRANSFER_REPORT_HIDE_ACCEPT, "B0AD1")); // nothing was accepted
    // An existing target is not overwritten; the offer stays.
    std::string existing = Path("exists.bin");
    ASSERT_TRUE(WriteTestFile(existing, "keep"));
    EXPECT_EQ(2, TransferStartReceive(receiver_->chat(), "B0AD1", existing.c_str()));
    EXPECT_EQ("keep", ReadTestFile(existing));
    EXPECT_EQ(0, TransferRefuse(receiver_->chat(), "B0AD1"));
    EXPECT_EQ(nullptr, TransferFindOffer(receiver_->chat(), "B0AD1"));
}

TEST_F(FileTransfer, UnansweredOfferTimesOutAndRefusalEndsQuietly)
{
    TransferSetAcceptWait(300);
    std::string source = Path("wait.bin");
    ASSERT_TRUE(WriteTestFile(source, "abc"));
    std::string unanswered = StartSend(source);
    ASSERT_FALSE(unanswered.empty());
    ASSERT_TRUE(PumpUntil([&] { return FindOutgoingTransfer(unanswered.c_str()) == NULL; }));
    PumpUntil([&] { return sender_->Has(TRANSFER_REPORT_REMOVE_PANEL, unanswered); });
    ASSERT_FALSE(sender_->Reports(TRANSFER_REPORT_NOTICE, unanswered).empty());
    EXPECT_EQ(Printed(TEXT_SEND_TIMEOUT, "wait.bin"), sender_->Reports(TRANSFER_REPORT_NOTICE, unanswered)[0].text);

    std::string refused = StartSend(source);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(0, Signal(sender_.get(), SEND_DATA_REJECT, refused));
    ASSERT_TRUE(PumpUntil([&] { return FindOutgoingTransfer(refused.c_str()) == NULL; }));
    std::vector<SeenReport> notices = sender_->Reports(TRANSFER_REPORT_NOTICE, refused);
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(Printed(TEXT_PEER_REFUSED, source), notices[0].text);
    EXPECT_FALSE(sender_->Has(TRANSFER_REPORT_SEND_RESULT, refused));
}

TEST_F(FileTransfer, SignalsOfNoTransferOrAnotherWindowAreIgnored)
{
    TransferSetAcceptWait(5000);
    std::string source = Path("own.bin");
    ASSERT_TRUE(WriteTestFile(source, "x"));
    std::string id = StartSend(source);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(2, Signal(receiver_.get(), SEND_DATA_ACCEPT, id, 0, 1));     // another window's transfer
    EXPECT_EQ(2, Signal(receiver_.get(), SEND_DATA_REJECT, id));
    EXPECT_EQ(2, Signal(sender_.get(), SEND_DATA_ACCEPT, "NOSUCHID"));
    EXPECT_EQ(2, Signal(sender_.get(), SEND_DATA_CANCEL, "NOSUCHID"));
    EXPECT_EQ(2, Signal(sender_.get(), 9, id));
    // An offer that is gone (it ended while the save dialog was open) is
    // saved to nothing, without a word more than its end's notice.
    EXPECT_EQ(2, TransferStartReceive(receiver_->chat(), "NOSUCHID", Path("n.bin").c_str()));
    EXPECT_EQ(2, TransferRefuse(receiver_->chat(), "NOSUCHID"));
    ASSERT_TRUE(PumpUntil([&] { return receiver_->Has(TRANSFER_REPORT_NOTICE, "NOSUCHID"); }));
    EXPECT_FALSE(receiver_->Has(TRANSFER_REPORT_MESSAGE_BOX));
    EXPECT_EQ(Printed2(TEXT_REFUSE_NO_RECORD, "Alice", ""),
              receiver_->Reports(TRANSFER_REPORT_NOTICE, "NOSUCHID")[0].text);
    OutgoingTransfer* record = FindOutgoingTransfer(id.c_str());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->peerPort);
    EXPECT_FALSE(record->cancelled.load());
    // The user's cancel ends the waiting sender at once, without a time-out.
    EXPECT_EQ(0, TransferCancelSend(sender_->chat(), id.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return FindOutgoingTransfer(id.c_str()) == NULL; }, 3000));
    EXPECT_FALSE(sender_->Has(TRANSFER_REPORT_SEND_RESULT, id));
}

// Two peers' clients may pick the same id for their offers: each offer is
// known by its sender too. Four peers offer files under one id: one offer
// is refused, one cancelled by its sender, and the other two are received
// one after the other, each file with its own sender's bytes.
TEST_F(FileTransfer, OffersOfPeersWithOneIdStayApart)
{
    const std::string id = "5A5A0001";
    struct Peer {
        const char* jid;
        const char* name;
        const char* file;
        int size;
    } peers[] = {{"bob@example.com/VantriClient", "Bob", "bob.bin", 70000},
                 {"carol@example.com/Home", "Carol", "carol.bin", 1000},
                 {"dave@example.com/VantriClient", "Dave", "dave.bin", 300},
                 {"erin@example.com/VantriClient", "Erin", "erin.bin", 400}};
    std::vector<std::unique_ptr<TestChat>> chats;
    for (const Peer& peer : peers) {
        chats.emplace_back(new TestChat(peer.jid, peer.name));
        EXPECT_EQ(0, Signal(chats.back().get(), SEND_DATA_START, id, peer.size, 0, peer.file)) << peer.jid;
    }
    for (size_t i = 0; i < chats.size(); i++) {
        TestChat* chat = chats[i].get();
        ASSERT_TRUE(PumpUntil([&] { return chat->Has(TRANSFER_REPORT_OFFER, id); })) << peers[i].jid;
        EXPECT_EQ(peers[i].file, chat->Reports(TRANSFER_REPORT_OFFER, id)[0].text);
    }
    TestChat* bob = chats[0].get();
    TestChat* carol = chats[1].get();
    TestChat* dave = chats[2].get();
    TestChat* erin = chats[3].get();
    // The same sender offering the same id again changes nothing.
    EXPECT_EQ(2, Signal(bob, SEND_DATA_START, id, 5, 0, "again.bin"));

    // Dave's offer is refused and Erin cancels hers: each window hears of
    // its own offer only.
    EXPECT_EQ(0, TransferRefuse(dave->chat(), id.c_str()));
    EXPECT_EQ(0, Signal(erin, SEND_DATA_CANCEL, id));
    ASSERT_TRUE(PumpUntil(
        [&] { return dave->Has(TRANSFER_REPORT_REMOVE_PANEL, id) && erin->Has(TRANSFER_REPORT_REMOVE_PANEL, id); }));
    EXPECT_EQ(Printed2(TEXT_REFUSE_NOTICE, "Dave", "dave.bin"), dave->Reports(TRANSFER_REPORT_NOTICE, id)[0].text);
    EXPECT_EQ(Printed(TEXT_PEER_CANCELLED_OFFER, "erin.bin"), erin->Reports(TRANSFER_REPORT_NOTICE, id)[0].text);
    EXPECT_EQ(2, Signal(dave, SEND_DATA_CANCEL, id)); // his offer is gone
    for (TestChat* other : {bob, carol}) {
        EXPECT_FALSE(other->Has(TRANSFER_REPORT_NOTICE)) << other->peerJid;
        EXPECT_FALSE(other->Has(TRANSFER_REPORT_REMOVE_PANEL)) << other->peerJid;
    }

    // Carol's file first, then Bob's, each over a real connection.
    for (size_t i : {1, 0}) {
        TestChat* chat = chats[i].get();
        const Peer& peer = peers[i];
        std::string bytes = PatternBytes(peer.size, 40 + (unsigned)i);
        std::string target = Path(peer.file);
        ASSERT_EQ(0, TransferStartReceive(chat->chat(), id.c_str(), target.c_str())) << peer.jid;
        ASSERT_TRUE(WaitListening(account_->localPort));
        int sock = P2PConnectPeer(id.c_str(), account_->localPort, kNearPeer);
        ASSERT_GE(sock, 0) << peer.jid;
        std::string data = bytes + "E";
        ASSERT_EQ((int)data.size(), SockSendWait(sock, data.data(), (int)data.size(), 5));
        char answer = 0;
        EXPECT_EQ(1, SockRecvWait(sock, &answer, 1, 10));
        bool ended = PumpUntil([&] { return chat->Has(TRANSFER_REPORT_REMOVE_PANEL, id); });
        SockClose(sock);
        ASSERT_TRUE(ended) << peer.jid;
        std::vector<SeenReport> results = chat->Reports(TRANSFER_REPORT_RECEIVE_RESULT, id);
        ASSERT_EQ(1u, results.size()) << peer.jid;
        EXPECT_EQ(0, results[0].state) << peer.jid;
        EXPECT_EQ(PrintedSized(TEXT_RECEIVE_DONE, peer.file, peer.size), results[0].text);
        EXPECT_TRUE(ReadTestFile(target) == bytes) << peer.jid;
    }
    for (TestChat* other : {dave, erin})
        EXPECT_FALSE(other->Has(TRANSFER_REPORT_RECEIVE_RESULT)) << other->peerJid;
    EXPECT_EQ(1u, carol->Reports(TRANSFER_REPORT_HIDE_ACCEPT).size());
    EXPECT_EQ(1u, bob->Reports(TRANSFER_REPORT_HIDE_ACCEPT).size());
}

TEST_F(FileTransfer, SendingBarredOrAboveTheLimit)
{
    UserSettings settings = {};
    account_->settings = &settings;
    settings.maxFileMb = 0;
    EXPECT_EQ(2, TransferStartSend(sender_->chat(), Path("any.bin").c_str()));
    ASSERT_TRUE(PumpUntil([&] { return sender_->Has(TRANSFER_REPORT_MESSAGE_BOX); }));
    EXPECT_EQ(TEXT_SEND_BARRED, sender_->Reports(TRANSFER_REPORT_MESSAGE_BOX)[0].text);

    settings.maxFileMb = 1;
    std::string exact = Path("exact.bin");
    std::string over = Path("over.bin");
    ASSERT_TRUE(WriteTestFile(exact, std::string(1048576, 'a')));
    ASSERT_TRUE(WriteTestFile(over, std::string(1048577, 'a')));
    TransferSetAcceptWait(100);
    EXPECT_FALSE(StartSend(exact).empty()); // exactly the limit is allowed
    EXPECT_EQ(0, TransferStartSend(sender_->chat(), over.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return sender_->Reports(TRANSFER_REPORT_MESSAGE_BOX).size() == 2; }));
    char* expected = StrPrintf(TEXT_SEND_TOO_LARGE, 1);
    EXPECT_EQ(expected, sender_->Reports(TRANSFER_REPORT_MESSAGE_BOX)[1].text);
    free(expected);
    EXPECT_EQ(1u, sender_->sendPanels.size());
    account_->settings = NULL;
}

TEST_F(FileTransfer, ProgressReportsArePacedAndTheWholeSizeAlwaysComes)
{
    // A block's progress a thousand times as fast as a thread could call it:
    // the window gets the first, then one per interval, and the whole size.
    TransferProgressPace pace = {};
    const int blocks = 1000;
    DWORD start = GetTickCount();
    for (int i = 1; i <= blocks; i++)
        TransferPaceProgress(&pace, receiver_->chat(), true, "PACE1", (long long)i * 4096, blocks * 4096);
    DWORD elapsed = GetTickCount() - start;
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<SeenReport> seen = receiver_->Reports(TRANSFER_REPORT_PROGRESS, "PACE1");
        return !seen.empty() && seen.back().total == blocks * 4096;
    }));
    std::vector<SeenReport> seen = receiver_->Reports(TRANSFER_REPORT_PROGRESS, "PACE1");
    EXPECT_EQ(4096, seen.front().total);
    EXPECT_LE(seen.size(), 2u + elapsed / TRANSFER_PROGRESS_INTERVAL_MS + 1);
    for (size_t i = 1; i < seen.size(); i++) EXPECT_LT(seen[i - 1].total, seen[i].total);
}

TEST(TransferBlocks, SenderBlocksGrowOnAFastLineAndShrinkOnASlowOne)
{
    struct Case {
        int current;
        DWORD elapsedMs;
        int next;
    } cases[] = {
        {TRANSFER_SEND_BLOCK_FIRST, 0, 2 * TRANSFER_SEND_BLOCK_FIRST},
        {TRANSFER_SEND_BLOCK_FIRST, TRANSFER_BLOCK_QUICK_MS, 2 * TRANSFER_SEND_BLOCK_FIRST},
        {TRANSFER_SEND_BLOCK_FIRST, TRANSFER_BLOCK_QUICK_MS + 1, TRANSFER_SEND_BLOCK_FIRST},
        {TRANSFER_SEND_BLOCK_FIRST, TRANSFER_BLOCK_SLOW_MS, TRANSFER_SEND_BLOCK_FIRST},
        {TRANSFER_SEND_BLOCK_FIRST, TRANSFER_BLOCK_SLOW_MS + 1, TRANSFER_SEND_BLOCK_FIRST / 2},
        {TRANSFER_SEND_BLOCK_MAX, 0, TRANSFER_SEND_BLOCK_MAX},
        {TRANSFER_SEND_BLOCK_MAX / 2 + 1, 0, TRANSFER_SEND_BLOCK_MAX},
        {TRANSFER_SEND_BLOCK_MIN, 5000, TRANSFER_SEND_BLOCK_MIN},
        {TRANSFER_SEND_BLOCK_MIN * 2 - 1, 5000, TRANSFER_SEND_BLOCK_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.next, TransferNextSendBlock(c.current, c.elapsedMs)) << c.current << " " << c.elapsedMs;
    // However long each block takes, the size stays within its limits.
    int size = TRANSFER_SEND_BLOCK_FIRST;
    for (int i = 0; i < 40; i++) {
        size = TransferNextSendBlock(size, i < 20 ? 1000 : 0);
        EXPECT_GE(size, TRANSFER_SEND_BLOCK_MIN);
        EXPECT_LE(size, TRANSFER_SEND_BLOCK_MAX);
    }
    EXPECT_EQ(TRANSFER_SEND_BLOCK_MAX, size);
}

TEST(TransferFileName, KeepsThePeersNameInTheChosenFolder)
{
    struct Case {
        const char* offered;
        const char* expected;
    } cases[] = {{"report.doc", "report.doc"},
                 {"..\\..\\windows\\evil.exe", "evil.exe"},
                 {"C:\\boot.ini", "boot.ini"},
                 {"c:boot.ini", "boot.ini"},
                 {"/etc/passwd", "passwd"},
                 {"..", "_"},
                 {"", "_"},
                 {NULL, "_"},
                 {"dir\\", "_"},
                 {"CON", "_CON"},
                 {"nul.txt", "_nul.txt"},
                 {"com1.log", "_com1.log"},
                 {"console.txt", "console.txt"},
                 {"a<b>|?*\".txt", "a_b_____.txt"},
                 {"tab\tname", "tab_name"},
                 // Spaces that end the stem still leave a device name.
                 {"CON .txt", "_CON .txt"},
                 {"com1 .l", "_com1 .l"},
                 {"lpt9 .", "_lpt9"},
                 {"CONIN$ ", "_CONIN$"},
                 {"Aux   .log", "_Aux   .log"},
                 {"nul", "_nul"},
                 {"con x.txt", "con x.txt"},
                 {" con.txt", " con.txt"},
                 {"com0 .txt", "_com0 .txt"},
                 {"comx .txt", "comx .txt"},
                 // GBK: the trail byte 0x5C of a character is no separator.
                 {"\xD7\x5C.txt", "\xD7\x5C.txt"},
                 {"\xCE\xC4\xBC\xFE.doc", "\xCE\xC4\xBC\xFE.doc"},
                 // A lead byte without a valid trail byte stands alone: a "/" or
                 // ":" after it still separates, and the lone byte becomes "_".
                 {"\x81/evil.exe", "evil.exe"},
                 {"..\xB0/..\xB0/boot.ini", "boot.ini"},
                 {"\xCE:x.txt", "x.txt"},
                 {"\xCE\xC4\x81:a.txt", "a.txt"},
                 {"a\xCE\x1F" "b", "a__b"},
                 {"end\xCE", "end_"},
                 // Dots and spaces that end the name: the system drops them
                 // when saving, so the name shown is the name saved.
                 {"evil.exe. . .", "evil.exe"},
                 {"evil.exe ", "evil.exe"},
                 {"notes...", "notes"},
                 {". . .", "_"},
                 {"nul. ", "_nul"},
                 {"\xCE\xC4\xBC\xFE.txt . ", "\xCE\xC4\xBC\xFE.txt"}};
    for (const Case& c : cases) {
        char* name = TransferSafeFileName(c.offered);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(std::string(c.expected), name) << (c.offered ? c.offered : "(null)");
        free(name);
    }
}

// A long offered name is cut to TRANSFER_NAME_MAX bytes, whole characters
// from the end of its stem, its extension kept.
TEST(TransferFileName, ALongNameIsShortenedKeepingItsExtension)
{
    std::string chinese;
    for (int i = 0; i < 100; i++)
        chinese += "\xCE\xC4"; // 文
    struct Case {
        std::string offered;
        std::string expected;
    } cases[] = {{std::string(300, 'a') + ".pdf", std::string(TRANSFER_NAME_MAX - 4, 'a') + ".pdf"},
                 {"x" + chinese + ".doc", "x" + chinese.substr(0, TRANSFER_NAME_MAX - 6) + ".doc"},
                 {std::string(300, 'b'), std::string(TRANSFER_NAME_MAX, 'b')},
                 {std::string(TRANSFER_NAME_MAX, 'c'), std::string(TRANSFER_NAME_MAX, 'c')}};
    for (const Case& c : cases) {
        char* name = TransferSafeFileName(c.offered.c_str());
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(c.expected, name) << c.offered.size();
        EXPECT_LE(strlen(name), (size_t)TRANSFER_NAME_MAX);
        free(name);
    }
}

// True when the system would save name as a device or under another name:
// a stem (up to the first dot, spaces at its end left out) that names a
// device, a name of dots and spaces only, or dots and spaces at its end.
static bool NameIsUnsafe(const std::string& name)
{
    if (name.empty() || name.find_first_not_of(". ") == std::string::npos) return true;
    if (name.back() == '.' || name.back() == ' ') return true;
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$", "COM1", "LPT1"})
        if (_stricmp(stem.c_str(), device) == 0) return true;
    return false;
}

// Names that become a device or a name of dots only when they are cut to
// TRANSFER_NAME_MAX bytes: the checks run again on the cut name.
TEST(TransferFileName, TheCutNameIsCheckedAgain)
{
    std::string dotSpaces;
    for (int i = 0; i < 80; i++)
        dotSpaces += ". ";
    struct Case {
        std::string offered;
        std::string expected;
    } cases[] = {
        {"nul" + std::string(130, ' ') + "x.txt", "_nul" + std::string(120, ' ') + ".txt"},
        {"CON" + std::string(200, ' ') + "x", "_CON"},
        {std::string(130, '.') + std::string(20, 'x'), "_"},
        {dotSpaces, "_"},
        {"aux" + std::string(126, ' ') + ".c", "_aux" + std::string(122, ' ') + ".c"},
    };
    for (const Case& c : cases) {
        char* name = TransferSafeFileName(c.offered.c_str());
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(c.expected, name) << c.offered;
        EXPECT_FALSE(NameIsUnsafe(name)) << c.offered;
        EXPECT_LE(strlen(name), (size_t)TRANSFER_NAME_MAX);
        free(name);
    }
}

// The save dialog's path is cut to the file layer's limit: the cut name is
// checked as the offered one is.
TEST(TransferFileName, TheCutSavePathIsCheckedAgain)
{
    struct Case {
        std::string path;
        int limit;
        std::string expected;
    } cases[] = {
        {"C:\\d\\nul" + std::string(20, ' ') + "x.txt", 16, "C:\\d\\_nul   .txt"},
        {"C:\\d\\CON" + std::string(20, ' ') + "x", 12, "C:\\d\\_CON"},
        {"C:\\d\\" + std::string(30, '.') + std::string(20, 'x'), 20, "C:\\d\\_"},
        {"C:\\d\\. . . . . . . . . . . . " + std::string(20, 'x'), 12, "C:\\d\\_"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(0, TransferFitSavePath(&path[0], c.limit)) << c.path;
        std::string cut = path.c_str();
        EXPECT_EQ(c.expected, cut) << c.path;
        EXPECT_LE(cut.size(), (size_t)c.limit);
        EXPECT_FALSE(NameIsUnsafe(cut.substr(cut.rfind('\\') + 1))) << c.path;
    }
}

// A save path beyond the file layer's limit loses the end of its name's
// stem; a folder that leaves no room for one character fails.
TEST(TransferFileName, ASavePathIsFittedToTheLimit)
{
    struct Case {
        const char* path;
        int limit;
        int result;
        const char* expected;
    } cases[] = {{"C:\\d\\report.pdf", 40, 0, "C:\\d\\report.pdf"},
                 {"C:\\d\\report.pdf", 12, 0, "C:\\d\\rep.pdf"},
                 {"C:\\d\\\xCE\xC4\xBC\xFE.txt", 12, 0, "C:\\d\\\xCE\xC4.txt"},
                 {"C:\\d\\a\xCE\xC4\xBC\xFE.txt", 11, 0, "C:\\d\\a.txt"}, // no half character
                 {"C:\\d\\\xD7\x5C\xCE\xC4", 7, 0, "C:\\d\\\xD7\x5C"},      // a trail byte 0x5C is no separator
                 {"C:\\d\\noextension", 8, 0, "C:\\d\\noe"},
                 {"C:\\deep\\name.txt", 12, -1, "C:\\deep\\name.txt"}};
    for (const Case& c : cases) {
        char path[64];
        strcpy(path, c.path);
        EXPECT_EQ(c.result, TransferFitSavePath(path, c.limit)) << c.path;
        EXPECT_EQ(std::string(c.expected), path) << c.path;
    }
}

} // namespace
