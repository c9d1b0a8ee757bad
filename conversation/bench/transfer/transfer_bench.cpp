// Benchmark of file transfer on 127.0.0.1: one file (100 MB unless the first
// argument names other megabytes, or kilobytes with a "k" after the number)
// from one chat window's transfer side to another's in this process,
// directly and through a relay stand-in, beside copies of the same bytes over
// the same kind of channel in the same run without windows (plain blocking
// calls in 64 KB and in 4 KB blocks, and the transfer's own socket and file
// calls). The user's wait, from the accept to both result lines, stands
// beside its floor: through the relay the receiver's wait for a direct
// connection first, then the longer of the fastest of those copies and the
// sender's end pause (that pause starts at the sender's last send, while the
// receiver may still be taking the last bytes), then the receiver's close
// pause; what the wait takes beyond the transfer's own data phase and its
// pauses (the end pause only for its part after the receiver has the whole
// file) is shown apart. Also the receive panel's visible updates per second
// during the data phase and the working set before, at most during and after
// each transfer. Each copy and each transfer runs kRuns times (the same file,
// the same relay); a measured figure is the median of its runs, a ratio or
// difference is taken between those medians. One figure a line,
// "name: value unit"; the exit code is 1 when a received file differs.
//   conversation_transfer_bench.exe [megabytes|kilobytesk] [--shot F] [--source F]
//                                   [--relay-port N]
// --relay-port N: every relayed copy and the relayed transfer go through the
// relay on 127.0.0.1:N (run_transfer_bench.sh starts one, the same relay its
// native copy goes through); without it, through a stand-in in this process.
// --source F writes the file that travels to F and leaves it there (for a
// native copy of the same bytes beside the figures, run_transfer_bench.sh).
// --shot F saves a BMP of both windows' panels in the middle of the direct
// transfer, once the speed shows.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conversation/bench/transfer/transfer_wait_floor.h"
#include "conversation/tests/chatside/transfer_rig.h"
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
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"
#include "tests/support/median.h"
#include "uikit/gallery_shot/gallery_shot.h"

namespace {

// The peer the sender reaches directly, and one only the relay reaches.
const char* const kNearPeer = "bob@example.com";
const char* const kFarPeer = "carol@example.com";
const int kBareBlock = 65536;
// The 4,096-byte sends and 4,095-byte receives the transfer once used.
const int kSmallSendBlock = 4096;
const int kSmallReceiveBlock = 4095;
// How many times each copy and each transfer runs; each figure is the median.
const int kRuns = 3;
// Where --shot saves its picture (empty: no picture).
std::wstring g_shotPath;
// The port on 127.0.0.1 of the relay that every relayed channel of the run
// goes through.
int g_relayPort = 0;

double WorkingSetMb()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return (double)counters.WorkingSetSize / 1048576.0;
}

bool SameFiles(const std::string& a, const std::string& b)
{
    FILE* fa = fopen(a.c_str(), "rb");
    FILE* fb = fopen(b.c_str(), "rb");
    bool same = fa != NULL && fb != NULL;
    static char bufferA[1 << 20], bufferB[1 << 20];
    while (same) {
        size_t na = fread(bufferA, 1, sizeof(bufferA), fa);
        size_t nb = fread(bufferB, 1, sizeof(bufferB), fb);
        same = na == nb && memcmp(bufferA, bufferB, na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        fclose(fa);
    if (fb)
        fclose(fb);
    return same;
}

// Copies source to target over an open channel with plain blocking calls:
// one thread reads the file and sends blocks of sendBlock bytes, this one
// receives up to receiveBlock bytes a call and writes them. The copy's time
// in ms.
double BareCopy(const std::string& source, const std::string& target, SOCKET sender, SOCKET receiver, long long size,
                int sendBlock, int receiveBlock)
{
    u_long blocking = 0; // the channel's handshake left the sockets non-blocking
    ioctlsocket(sender, FIONBIO, &blocking);
    ioctlsocket(receiver, FIONBIO, &blocking);
    double start = SysPreciseMs();
    std::thread sending([&] {
        static char block[kBareBlock];
        FILE* in = fopen(source.c_str(), "rb");
        size_t n;
        while (in != NULL && (n = fread(block, 1, sendBlock, in)) > 0)
            for (size_t sent = 0; sent < n;) {
                int part = send(sender, block + sent, (int)(n - sent), 0);
                if (part <= 0)
                    goto done;
                sent += part;
            }
    done:
        if (in)
            fclose(in);
    });
    static char block[kBareBlock];
    FILE* out = fopen(target.c_str(), "wb");
    long long total = 0;
    while (out != NULL && total < size) {
        int n = recv(receiver, block, receiveBlock, 0);
        if (n <= 0)
            break;
        fwrite(block, 1, n, out);
        total += n;
    }
    if (out)
        fclose(out);
    double elapsed = SysPreciseMs() - start;
    sending.join();
    return elapsed;
}

// The data phase's socket and file calls alone over an open channel, without
// windows or reports: the transfer's largest blocks through the foundation's
// waits, the received bytes written through a BufferedFile. ms.
double EngineCopy(const std::string& source, const std::string& target, int sender, int receiver, long long size)
{
    static char sendBlock[TRANSFER_SEND_BLOCK_MAX];
    static char receiveBlock[TRANSFER_RECEIVE_BLOCK];
    double start = SysPreciseMs();
    std::thread sending([&] {
        BufferedFile* in = FileOpenRead(source.c_str());
        int n;
        while (in != NULL && (n = FileRead(sizeof(sendBlock), in, sendBlock)) > 0)
            if (SockSendWhole(sender, sendBlock, n, 10) != n)
                break;
        FileClose(in);
    });
    BufferedFile* out = FileOpen(target.c_str(), false, true);
    long long total = 0;
    while (out != NULL && total < size) {
        int n = SockRecvSome(receiver, receiveBlock, sizeof(receiveBlock), 5);
        if (n <= 0)
            break;
        FileWrite(n, out, receiveBlock);
        total += n;
    }
    FileClose(out);
    double elapsed = SysPreciseMs() - start;
    sending.join();
    return elapsed;
}

// How a copy over an open channel moves the bytes.
enum CopyKind { COPY_BARE_LARGE, COPY_BARE_SMALL_BLOCKS, COPY_ENGINE_CALLS };

double CopyOver(CopyKind kind, const std::string& source, const std::string& target, int sender, int receiver,
                long long size)
{
    switch (kind) {
    case COPY_BARE_LARGE:
        return BareCopy(source, target, (SOCKET)sender, (SOCKET)receiver, size, kBareBlock, kBareBlock);
    case COPY_BARE_SMALL_BLOCKS:
        return BareCopy(source, target, (SOCKET)sender, (SOCKET)receiver, size, kSmallSendBlock,
                        kSmallReceiveBlock);
    default: return EngineCopy(source, target, sender, receiver, size);
    }
}

// Opens a direct channel with the engine's own handshake; false when it failed.
bool OpenDirect(int* sender, int* receiver)
{
    int port = g_clientContext->account->localPort;
    std::thread listening([&] { *receiver = P2PAcceptPeer("BARE1", port); });
    WaitListening(port);
    *sender = P2PConnectPeer("BARE1", port, kNearPeer);
    listening.join();
    return *sender >= 0 && *receiver >= 0;
}

// Opens a channel through the run's relay with the engine's relay requests.
bool OpenRelay(long long size, int* sender, int* receiver)
{
    BecomeFirstRelayAt(g_relayPort);
    std::thread receiverSide([&] { *receiver = TransProxy("BARE2", (int)size, false); });
    *sender = TransProxy("BARE2", (int)size, true);
    receiverSide.join();
    return *sender >= 0 && *receiver >= 0;
}

// What one transfer between two chat windows showed (or the medians of
// several, MedianRun).
struct Run {
    double dataMs = -1;      // first receive progress to the receive panel at the whole size
    double lagMs = -1;       // the send panel at the whole size to the receive panel at it (-1: not seen)
    double totalMs = -1;     // the accept to both result lines (-1: the transfer did not end)
    double panelUpdates = 0; // changes of the receive panel's bar or speed seen per second of the data phase
    double workingSetBefore = 0, workingSetMax = 0, workingSetAfter = 0; // MB
    bool identical = false;
};

// Dispatches up to limit messages of the thread; the number dispatched.
int DispatchSome(int limit)
{
    MSG message;
    int n = 0;
    while (n < limit && PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        n++;
    }
    return n;
}

// Writes line to stderr in UTF-8 after prefix.
void ErrorLine(const char* prefix, const CString& line)
{
    char* utf8 = line.DupUtf8();
    fprintf(stderr, "%s%s\n", prefix, utf8 ? utf8 : "");
    free(utf8);
}

// Says on stderr what each side showed when a transfer did not end as
// awaited: the sender's calls of its window and the receiver's view.
void ReportUnfinished(Rig& sender, Rig& receiver, const std::string& awaited)
{
    ErrorLine("the transfer did not end as awaited; awaited from the sender: ", CString::FromGbk(awaited.c_str()));
    for (const std::string& call : sender.stand.calls)
        ErrorLine("sender: ", CString::FromGbk(call.c_str()));
    for (const std::string& call : receiver.stand.calls)
        ErrorLine("receiver: ", CString::FromGbk(call.c_str()));
    ErrorLine("receiver view: ", CString(receiver.ViewText().c_str()));
}

// True when the sender has shown its result line.
bool SenderEnded(const Rig& sender)
{
    for (const std::string& call : sender.stand.calls)
        if (call.compare(0, 5, "body:") == 0)
            return true;
    return false;
}

Run Transfer(const std::string& source, const std::string& target, long long size, bool viaRelay)
{
    Run run;
    int port = g_clientContext->account->localPort;
    RelayServerList = NULL;
    if (viaRelay)
        BecomeFirstRelayAt(g_relayPort);
    Rig sender(std::string(viaRelay ? kFarPeer : kNearPeer) + "/VantriClient", "Bob", 40);
    Rig receiver(std::string(TEST_OWN_JID) + "/VantriClient", "Alice", 360);
    if (!sender.ok || !receiver.ok)
        return run;
    if (!g_shotPath.empty() && !viaRelay) {
        ShowWindow(sender.chat.window, SW_SHOWNOACTIVATE);
        ShowWindow(receiver.chat.window, SW_SHOWNOACTIVATE);
    }
    run.workingSetBefore = WorkingSetMb();
    if (TransferStartSend(sender.chat.chat(), source.c_str()) != 0 ||
        !PumpUntil([&] { return sender.stand.host.m_list->Count() == 1; }))
        return run;
    CChildWindow* sendPanel = sender.stand.host.m_list->FindPanel(1);
    std::string id = sendPanel->m_transferId;
    receiver.Signal(SEND_DATA_START, id.c_str(), "bench.bin", (int)size);
    if (!PumpUntil([&] { return receiver.stand.host.m_list->Count() == 1; }))
        return run;
    CChildWindow* receivePanel = receiver.stand.host.m_list->FindPanel(1);
    if (TransferStartReceive(receiver.chat.chat(), id.c_str(), target.c_str()) != 0)
        return run;
    if (!viaRelay)
        WaitListening(port);

    // The sender's result names the file as the sender sees it: the last
    // part of its path (the path is given with backslashes, as the file
    // dialog gives it).
    char* doneLine = StrPrintf(TEXT_SEND_DONE, source.substr(source.find_last_of('\\') + 1).c_str());
    std::string sentBody = std::string("body:") + (doneLine ? doneLine : "");
    free(doneLine);
    double accepted = SysPreciseMs();
    sender.Signal(SEND_DATA_ACCEPT, id.c_str(), "", 0, port);
    double first = -1, whole = -1, sentWhole = -1;
    int lastPos = -1, panelUpdates = 0;
    long long lastSpeed = -1;
    for (;;) {
        DispatchSome(200);
        double now = SysPreciseMs();
        if (first < 0 && receivePanel->m_started)
            first = now;
        if (whole < 0 && receivePanel->m_bytesDone >= size)
            whole = now;
        // The send panel goes once the sender has ended: found again each time.
        CChildWindow* sendingPanel = sentWhole < 0 ? sender.stand.host.m_list->FindPanel(1) : NULL;
        if (sendingPanel != NULL && sendingPanel->m_bytesDone >= size)
            sentWhole = now;
        if (!g_shotPath.empty() && !viaRelay && whole < 0 && receivePanel->m_bytesPerSecond > 0 &&
            sendPanel->m_bytesPerSecond > 0) {
            RECT both = {30, 30, 670, 310};
            GalleryPump(100);
            GallerySaveScreen(both, g_shotPath);
            g_shotPath.clear();
        }
        if (first >= 0 && whole < 0) {
            if (receivePanel->m_progress.m_nPos != lastPos || receivePanel->m_bytesPerSecond != lastSpeed)
                panelUpdates++;
            lastPos = receivePanel->m_progress.m_nPos;
            lastSpeed = receivePanel->m_bytesPerSecond;
            double workingSet = WorkingSetMb();
            if (workingSet > run.workingSetMax)
                run.workingSetMax = workingSet;
        }
        if (receiver.ViewText().find(L"成功接收文件") != std::wstring::npos && sender.stand.Called(sentBody))
            break;
        // A sender's other result (failed, cancelled) or no end in ten minutes.
        if ((SenderEnded(sender) && !sender.stand.Called(sentBody)) || now - accepted > 600000) {
            ReportUnfinished(sender, receiver, sentBody);
            return run;
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
    }
    run.totalMs = SysPreciseMs() - accepted;
    run.dataMs = whole - first;
    run.panelUpdates = panelUpdates / (run.dataMs / 1000.0);
    if (sentWhole >= 0)
        run.lagMs = whole - sentWhole;
    PumpUntil([&] {
        return FindOutgoingTransfer(id.c_str()) == NULL && TransferFindOffer(receiver.chat.chat(), id.c_str()) == NULL;
    });
    run.workingSetAfter = WorkingSetMb();
    run.identical = SameFiles(source, target);
    return run;
}

// The median of field over the runs, of those where it was seen (not negative).
double MedianOf(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& run : runs)
        if (run.*field >= 0)
            values.push_back(run.*field);
    return Median(values);
}

// Runs the transfer kRuns times, each to target (removed after it); the
// median of each figure. A transfer that did not end ends the runs: the
// result then has no total (-1). identical only when every file was.
Run MedianRun(const std::string& source, const std::string& target, long long size, bool viaRelay)
{
    std::vector<Run> runs;
    bool identical = true;
    for (int i = 0; i < kRuns; i++) {
        runs.push_back(Transfer(source, target, size, viaRelay));
        DeleteFileA(target.c_str());
        identical = identical && runs.back().identical;
        if (runs.back().totalMs < 0)
            return Run();
    }
    Run median;
    double Run::*fields[] = {&Run::dataMs, &Run::lagMs, &Run::totalMs, &Run::panelUpdates,
                             &Run::workingSetBefore, &Run::workingSetMax, &Run::workingSetAfter};
    for (double Run::*field : fields)
        median.*field = MedianOf(runs, field);
    median.identical = identical;
    return median;
}

void Print(const char* name, double value, const char* unit)
{
    printf("%s: %.2f %s\n", name, value, unit);
    fflush(stdout);
}

// The baselines of one channel kind, measured in this run: each copy's
// median time of its runs (ms).
struct Baselines {
    double large = -1;          // plain calls, 64 KB blocks
    double smallBlocks = -1;    // plain calls, 4 KB blocks
    double engineCalls = -1;    // the foundation's waits, the transfer's block sizes, no windows
};

// Measures the three copies over a direct or relayed channel kRuns times,
// the three in turn each round; ok is cleared when a copy differs.
Baselines Measure(bool viaRelay, const TempFolder& folder, const std::string& source, long long size, bool* ok)
{
    Baselines b;
    double* slots[] = {&b.large, &b.smallBlocks, &b.engineCalls};
    CopyKind kinds[] = {COPY_BARE_LARGE, COPY_BARE_SMALL_BLOCKS, COPY_ENGINE_CALLS};
    std::vector<double> times[3];
    for (int round = 0; round < kRuns; round++)
        for (int i = 0; i < 3; i++) {
            int sender = -1, receiver = -1;
            double ms = -1;
            std::string target = folder.file("copy.bin");
            if (viaRelay ? OpenRelay(size, &sender, &receiver) : OpenDirect(&sender, &receiver))
                ms = CopyOver(kinds[i], source, target, sender, receiver, size);
            SockClose(sender);
            SockClose(receiver);
            // A copy that never ran counts in no median.
            if (ms < 0)
                fprintf(stderr, "%s baseline %d: the channel did not open\n", viaRelay ? "relay" : "direct", i);
            else
                times[i].push_back(ms);
            if (ms < 0 || !SameFiles(source, target))
                *ok = false;
            DeleteFileA(target.c_str());
        }
    // A copy with no run leaves its slot at -1: no figure is made of it.
    for (int i = 0; i < 3; i++)
        *slots[i] = Median(times[i]);
    return b;
}

void Figure(const char* kind, const char* what, double value, const char* unit)
{
    char name[128];
    snprintf(name, sizeof(name), "%s_%s", kind, what);
    Print(name, value, unit);
}

// The part of the sender's end pause after the receiver has the whole file,
// when the receiver had it lagMs after the sender's last send (ms); the whole
// pause when the receiver was not behind (or its lag is not known).
double EndPauseAfterData(double lagMs)
{
    if (lagMs <= 0)
        return TRANSFER_END_PAUSE_MS;
    return lagMs < TRANSFER_END_PAUSE_MS ? TRANSFER_END_PAUSE_MS - lagMs : 0;
}

// Prints a transfer's figures beside its baselines; false when the file
// differs. before: the wait the transfer makes on purpose before its data
// phase (ms); after it, the end pauses.
bool Report(const char* kind, const Run& run, const Baselines& b, long long size, double before)
{
    double megabytes = (double)size / 1048576.0;
    if (run.totalMs < 0) {
        // The transfer did not end (what it showed is on stderr): no figures of it.
        Figure(kind, "identical", 0, "bool");
        return false;
    }
    // A baseline whose channel did not open (-1) gives no figure.
    if (b.large > 0)
        Figure(kind, "bare_copy_64k_blocks", megabytes / (b.large / 1000.0), "MB/s");
    if (b.smallBlocks > 0)
        Figure(kind, "bare_copy_4k_blocks", megabytes / (b.smallBlocks / 1000.0), "MB/s");
    if (b.engineCalls > 0)
        Figure(kind, "engine_calls_copy", megabytes / (b.engineCalls / 1000.0), "MB/s");
    Figure(kind, "transfer_data", megabytes / (run.dataMs / 1000.0), "MB/s");
    Figure(kind, "transfer_to_bare_64k", b.large / run.dataMs, "x");
    Figure(kind, "transfer_to_bare_4k", b.smallBlocks / run.dataMs, "x");
    Figure(kind, "transfer_accept_to_results", run.totalMs, "ms");
    Figure(kind, "bare_copy_64k_blocks_time", b.large, "ms");
    Figure(kind, "pauses", before + TRANSFER_END_PAUSE_MS + TRANSFER_CLOSE_PAUSE_MS, "ms");
    // The fastest copy of the same bytes, whichever calls made it.
    double copies[] = {b.large, b.smallBlocks, b.engineCalls};
    double floor = TransferWaitFloorMs(before, copies, 3);
    Figure(kind, "wait_floor_bare_copy_and_pauses", floor, "ms");
    Figure(kind, "wait_to_floor", run.totalMs / floor, "x");
    Figure(kind, "wait_beyond_floor", run.totalMs - floor, "ms");
    Figure(kind, "transfer_data_time", run.dataMs, "ms");
    // The data phase as this thread sees it: from the first progress shown
    // to the whole size shown (late when the machine is busy); the receiver's
    // lag likewise, from the send panel at the whole size.
    if (run.lagMs >= 0)
        Figure(kind, "transfer_receiver_lag", run.lagMs, "ms");
    Figure(kind, "wait_beyond_data_and_pauses",
           run.totalMs - before - run.dataMs - EndPauseAfterData(run.lagMs) - TRANSFER_CLOSE_PAUSE_MS, "ms");
    Figure(kind, "panel_updates", run.panelUpdates, "per s");
    Figure(kind, "working_set_before", run.workingSetBefore, "MB");
    Figure(kind, "working_set_max", run.workingSetMax, "MB");
    Figure(kind, "working_set_after", run.workingSetAfter, "MB");
    Figure(kind, "identical", run.identical ? 1 : 0, "bool");
    return run.identical;
}

} // namespace

int main(int argc, char** argv)
{
    long long size = 100LL * 1048576;
    if (argc > 1 && argv[1][0] != '-') {
        long long number = atoll(argv[1]);
        bool kilobytes = strchr(argv[1], 'k') != NULL || strchr(argv[1], 'K') != NULL;
        size = number * (kilobytes ? 1024 : 1048576);
    }
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--shot") == 0)
            g_shotPath = std::wstring(CString(argv[i + 1]));
    std::string kept;
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--source") == 0)
            kept = argv[i + 1];
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--relay-port") == 0)
            g_relayPort = atoi(argv[i + 1]);
    // Backslashes, as the file dialog gives a path to send.
    for (char& c : kept)
        if (c == '/')
            c = '\\';
    OleInitialize(NULL);
    ClientContext* context = StanzaTestContext();
    context->account->localPort = LoopbackPeer::UnusedPort();
    free(context->account->publicAddress);
    context->account->publicAddress = StrDup("198.51.100.7");
    InitTransferRegistry();
    AddRosterPeer(TEST_OWN_JID, NULL);
    AddRosterPeer(kNearPeer, "127.0.0.1");
    g_p2pAcceptSeconds = 1; // the receiver's wait for a direct connection before the relay

    TempFolder folder;
    std::string source = kept.empty() ? folder.file("source.bin") : kept;
    {
        std::string chunk = PatternBytes(1048576, 5);
        FILE* out = fopen(source.c_str(), "wb");
        for (long long i = 0, left = size; out != NULL && left > 0; i++) {
            chunk[i % chunk.size()] ^= (char)i; // no two megabytes alike
            size_t part = left < (long long)chunk.size() ? (size_t)left : chunk.size();
            fwrite(chunk.data(), 1, part, out);
            left -= (long long)part;
        }
        if (out)
            fclose(out);
    }
    Print("file_size", (double)size / 1048576.0, "MB");
    std::unique_ptr<RelayStandIn> ownRelay; // the run's relay when none is named
    if (g_relayPort == 0) {
        ownRelay.reset(new RelayStandIn());
        g_relayPort = ownRelay->port();
    }

    bool ok = true;
    Baselines direct = Measure(false, folder, source, size, &ok);
    Run directRun = MedianRun(source, folder.file("direct.bin"), size, false);
    ok = Report("direct", directRun, direct, size, 0) && ok;

    Baselines relayed = Measure(true, folder, source, size, &ok);
    Run relayRun = MedianRun(source, folder.file("relay.bin"), size, true);
    // Through the relay the receiver first waits for a direct connection.
    ok = Report("relay", relayRun, relayed, size, g_p2pAcceptSeconds * 1000.0) && ok;
    return ok ? 0 : 1;
}
