// The transfer unit without any window: a peer's four signals and the user's
// commands, each case against the same registry records of two chat window
// owners, with the reports the owner operations receive read at once.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/client_context.h"
#include "engine/stanza_records.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/transfer.h"
#include "engine/transfer_internal.h"
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"

namespace {

// One report as an owner received it: its kind and text.
typedef std::pair<int, std::string> Seen;

// A chat window owner of the transfer code, as plain data.
struct FakeOwner {
    std::string peerJid;
    std::string peerName;
    bool peerOffline = false;
    std::vector<Seen> reports;
    std::vector<std::string> sendPanels;
};

FakeOwner* OwnerOf(TransferOwner* owner) { return reinterpret_cast<FakeOwner*>(owner); }
TransferOwner* AsOwner(FakeOwner* owner) { return reinterpret_cast<TransferOwner*>(owner); }

bool Describe(TransferOwner* owner, TransferChatInfo* info)
{
    info->peerJid = OwnerOf(owner)->peerJid.c_str();
    info->peerName = OwnerOf(owner)->peerName.c_str();
    info->peerOffline = OwnerOf(owner)->peerOffline;
    return true;
}

bool Report(TransferOwner* owner, TransferReport* report)
{
    OwnerOf(owner)->reports.push_back(Seen(report->kind, report->text ? report->text : ""));
    TransferReportFree(report);
    return true;
}

bool SendPanel(TransferOwner* owner, OutgoingTransfer* record)
{
    OwnerOf(owner)->sendPanels.push_back(record->transferId);
    return true;
}

const TransferOwnerOps kOps = {Describe, Report, SendPanel};

std::string Printed(const char* format, const char* a, const char* b = "")
{
    char* text = StrPrintf(format, a, b);
    std::string result = text ? text : "";
    free(text);
    return result;
}

const char kSendPath[] = "C:\\docs\\plan.txt";
const char kOfferName[] = "notes.txt";

// Who acts in a case: the owner of the records or another chat window.
enum Actor { OWNER, OTHER };

struct SignalCase {
    const char* name;
    Actor from;
    int result;     // SendDataResult, or another value
    const char* id; // the signal's transfer id ("OUT" the sending, "IN" the offer)
    int port;
    const char* fileName;
    int handled;               // what TransferHandleSignal returns
    std::vector<Seen> reports; // what the acting window is told, in order
    bool accepted;             // the sender was woken with the port
    bool cancelled;            // the sending was marked cancelled
    bool offerKept;            // the offer "IN" is still registered
};

class TransferSignals : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override
    {
        StanzaTestContext();
        ASSERT_EQ(0, InitTransferRegistry());
        TransferSetOwnerOps(&kOps);
        owner_.peerJid = "bob@example.com/VantriClient";
        owner_.peerName = "Bob";
        other_.peerJid = "carol@example.com/VantriClient";
        other_.peerName = "Carol";
        outgoing_ = new OutgoingTransfer();
        outgoing_->chatWindow = AsOwner(&owner_);
        outgoing_->filePath = StrDup(kSendPath);
        outgoing_->transferId = StrDup("OUT");
        outgoing_->fileSize = 10;
        outgoing_->acceptEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        ASSERT_EQ(0, TransferRegister(g_transferRegistry.outgoing, "OUT", outgoing_));
        incoming_ = new IncomingTransfer();
        incoming_->chatWindow = AsOwner(&owner_);
        incoming_->senderJid = StrDup("bob@example.com");
        incoming_->offer = (TransferOffer*)calloc(1, sizeof(TransferOffer));
        incoming_->offer->fileName = StrDup(kOfferName);
        incoming_->offer->transferId = StrDup("IN");
        incoming_->offer->fileSize = 5;
        ASSERT_EQ(0, TransferRegisterOffer(incoming_));
    }
    void TearDown() override
    {
        TransferUnregister(g_transferRegistry.outgoing, "OUT", outgoing_);
        TransferFreeOutgoing(outgoing_);
        // An offer that ended went to the deferred-release queue.
        if (FindIncomingTransfer(owner_.peerJid.c_str(), "IN") == incoming_) {
            TransferUnregisterOffer(incoming_);
            TransferFreeIncoming(incoming_);
        }
        // The offers a case made.
        for (const char* id : {"NEW", "IN"}) {
            IncomingTransfer* fresh = FindIncomingTransfer(other_.peerJid.c_str(), id);
            if (fresh == NULL)
                continue;
            TransferUnregisterOffer(fresh);
            TransferFreeIncoming(fresh);
        }
        TransferSetOwnerOps(NULL);
    }
    FakeOwner* Acting(Actor actor) { return actor == OWNER ? &owner_ : &other_; }

    FakeOwner owner_;
    FakeOwner other_;
    OutgoingTransfer* outgoing_ = NULL;
    IncomingTransfer* incoming_ = NULL;
};

TEST_P(TransferSignals, ActOnlyOnTheirOwnWindowsTransfers)
{
    const SignalCase& c = GetParam();
    SendDataRecord* signal = SendDataRecordNew();
    ASSERT_NE(nullptr, signal);
    signal->result = c.result;
    signal->sendId = c.id ? StrDup(c.id) : NULL;
    signal->port = c.port;
    signal->size = 7;
    signal->fileName = c.fileName ? StrDup(c.fileName) : NULL;
    FakeOwner* actor = Acting(c.from);
    EXPECT_EQ(c.handled, TransferHandleSignal(AsOwner(actor), signal));
    SendDataRecordFree(signal);

    EXPECT_EQ(c.reports, actor->reports);
    FakeOwner* bystander = actor == &owner_ ? &other_ : &owner_;
    EXPECT_TRUE(bystander->reports.empty());
    EXPECT_EQ(c.accepted ? WAIT_OBJECT_0 : WAIT_TIMEOUT, WaitForSingleObject(outgoing_->acceptEvent, 0));
    EXPECT_EQ(c.accepted ? c.port : 0, outgoing_->peerPort);
    EXPECT_EQ(c.cancelled, outgoing_->cancelled.load() != 0);
    EXPECT_EQ(c.offerKept, FindIncomingTransfer("bob@example.com", "IN") == incoming_);
    if (c.result == SEND_DATA_START && c.handled == 0) {
        IncomingTransfer* fresh = FindIncomingTransfer(actor->peerJid.c_str(), c.id);
        ASSERT_NE(nullptr, fresh);
        EXPECT_NE(incoming_, fresh);
        EXPECT_EQ(AsOwner(actor), fresh->chatWindow);
        EXPECT_STREQ("carol@example.com", fresh->senderJid);
        EXPECT_STREQ(c.fileName, fresh->offer->fileName);
        EXPECT_EQ(7, fresh->offer->fileSize);
        EXPECT_EQ(nullptr, fresh->targetPath);
    }
}

// The sender gave up on the offer (its wait ran out) while the user was
// still choosing where to save it: the notice of the cancel is all the user
// is told; saving then starts nothing and says nothing more.
class OfferRunsOut : public TransferSignals {};

TEST_F(OfferRunsOut, SavingAnEndedOfferSaysNothingMore)
{
    SendDataRecord* signal = SendDataRecordNew();
    ASSERT_NE(nullptr, signal);
    signal->result = SEND_DATA_CANCEL;
    signal->sendId = StrDup("IN");
    EXPECT_EQ(0, TransferHandleSignal(AsOwner(&owner_), signal));
    SendDataRecordFree(signal);
    ASSERT_EQ(nullptr, FindIncomingTransfer(owner_.peerJid.c_str(), "IN"));
    EXPECT_EQ(2, TransferStartReceive(AsOwner(&owner_), "IN", "C:\\saved\\notes.txt"));
    const std::vector<Seen> told = {{TRANSFER_REPORT_NOTICE, Printed(TEXT_PEER_CANCELLED_OFFER, kOfferName)},
                                    {TRANSFER_REPORT_REMOVE_PANEL, ""}};
    EXPECT_EQ(told, owner_.reports);
}

const SignalCase kSignalCases[] = {
    {"AcceptWakesTheSender", OWNER, SEND_DATA_ACCEPT, "OUT", 4321, NULL, 0, {}, true, false, true},
    {"AcceptOfAnotherWindowsSending", OTHER, SEND_DATA_ACCEPT, "OUT", 4321, NULL, 2, {}, false, false, true},
    {"AcceptOfNoSending", OWNER, SEND_DATA_ACCEPT, "NONE", 4321, NULL, 2, {}, false, false, true},
    {"RefusalEndsTheSending",
     OWNER,
     SEND_DATA_REJECT,
     "OUT",
     0,
     NULL,
     0,
     {{TRANSFER_REPORT_NOTICE, Printed(TEXT_PEER_REFUSED, kSendPath)}, {TRANSFER_REPORT_REMOVE_PANEL, ""}},
     false,
     true,
     true},
    {"RefusalOfAnotherWindowsSending", OTHER, SEND_DATA_REJECT, "OUT", 0, NULL, 2, {}, false, false, true},
    {"OfferIsRegisteredAndShown",
     OTHER,
     SEND_DATA_START,
     "NEW",
     0,
     "photo.jpg",
     0,
     {{TRANSFER_REPORT_OFFER, "photo.jpg"}},
     false,
     false,
     true},
    // Another peer's offer may carry an id that Bob's carries: it is its own.
    {"OfferOfAnIdAnotherPeerUsed",
     OTHER,
     SEND_DATA_START,
     "IN",
     0,
     "again.txt",
     0,
     {{TRANSFER_REPORT_OFFER, "again.txt"}},
     false,
     false,
     true},
    {"OfferOfAnIdTheSamePeerUsedIsIgnored", OWNER, SEND_DATA_START, "IN", 0, "again.txt", 2, {}, false, false, true},
    {"OfferWithoutAnIdIsIgnored", OWNER, SEND_DATA_START, NULL, 0, "x.txt", 2, {}, false, false, true},
    {"SendersCancelEndsTheOffer",
     OWNER,
     SEND_DATA_CANCEL,
     "IN",
     0,
     NULL,
     0,
     {{TRANSFER_REPORT_NOTICE, Printed(TEXT_PEER_CANCELLED_OFFER, kOfferName)}, {TRANSFER_REPORT_REMOVE_PANEL, ""}},
     false,
     false,
     false},
    {"CancelOfAnotherWindowsOffer", OTHER, SEND_DATA_CANCEL, "IN", 0, NULL, 2, {}, false, false, true},
    {"UnknownSignal", OWNER, 9, "OUT", 4321, NULL, 2, {}, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TransferSignals, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

} // namespace
