// Soak of the message path across dropped lines: this client (alice) sends
// chat messages to a second client (bob, login_peer.exe in its own process,
// which answers each with its receipt and an echo; alice answers each echo
// with its receipt, as the chat window does) through the scripted
// organisation server, while the server drops one client's line at seeded
// moments: before, during and after reads and writes, and during the resume
// that follows (the server's chaos op). With the kind "silent" the lines die
// without a word instead (nothing arrives, nothing is closed) and the client
// must notice them itself. At the end it prints, one figure a line as
// "name: value unit":
//   messages_sent        chat messages handed to the engine
//   messages_delivered   distinct messages bob's engine posted
//   messages_duplicated  copies beyond the first that bob's engine posted
//   messages_lost        sent messages bob never got
//   receipts_received    distinct messages whose receipt came back
//   echoes_received      distinct echoes this client's engine posted (the way
//                        back, through the same dropped line)
//   echoes_duplicated, echoes_lost (echoes of delivered messages never seen)
//   echoes_lost_untold   lost echoes that bob's engine did not give up on
//                        with a notice (vanished without bob being told)
//   echoes_given_up      echoes bob's engine gave up on with a notice;
//                        echoes_given_up_received: of those, echoes this
//                        client had shown (its receipts were all lost);
//                        echoes_given_up_corrected: those whose "arrived
//                        after all" came later; echoes_given_up_uncorrected:
//                        shown here, and bob's notice never corrected
//   receipts_duplicated  receipts this client's engine passed on again for a
//                        message it had passed one on for
//   messages_given_up    messages this client's engine gave up on (its chat
//                        window says so); messages_given_up_corrected: of
//                        those, answered after all; messages_lost_untold:
//                        lost and not given up
//   drops                drops the server made (drops_<kind> by kind)
//   resumes              sessions resumed by the server; logins: fresh logins
//   send_failures        failed writes the engine reported
//   seconds              wall time of the sending and settling
//   silent_bound_ms      (silent lines) the bound within which a silent line
//                        must be noticed at the quiet wait in use;
//   silent_noticed_max_ms, silent_noticed_mean_ms: from each line going
//                        silent to the client's next line
// and, for every lost message, where it went missing (lost_* lines): never
// read by the server, read but thrown away by a drop, written to bob but not
// posted by bob's engine, or held by the server and never written.
// This is a measurement, not a test: tests/servers/orgserver/run_soak.sh
// starts a server, runs it under Wine and stops the server.
// Usage: drop_soak.exe [messages] [drops] [seed] [dropped: alice|bob]
//                      [kinds: comma-separated chaos kinds] [quiet wait ms]
//   (VANTRI_ORGSERVER_PORTFILE set; defaults 10000 100 1 alice, every kind
//   but silent, the client's own quiet wait)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/reconnect.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/xmpp_transport.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/orgserver_link.h"
#include "engine/tests/login/peer_process.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

namespace {

const char* const ALICE = "alice@vantri.test";
const char* const BOB = "bob@vantri.test";
const char* const BODY_PREFIX = "soak ";
// Texts the send queue may hold before the sender waits for it to drain: the
// queue then always has work in it when a drop comes.
const int QUEUE_HIGH_WATER = 40;
// The end: every message has its receipt and echo, or nothing new arrived
// while the line was up and nothing waited anywhere for longer than either
// outbox may still write a copy again (all the receipt waits of a message:
// 15 + 30 + 60 + 120 s), so that a message counted lost is given up.
const DWORD SETTLE_LIMIT_MS = 900000;

DWORD SettleQuietMs()
{
    DWORD total = 5000;
    for (int writes = 1; writes <= CHAT_OUTBOX_MAX_WRITES; ++writes)
        total += ChatOutboxReceiptWait(writes);
    return total;
}

bool Online()
{
    return g_clientContext->online && g_clientContext->xmpp.connection.queueOpen;
}

// Number n of a body "soak <n>", or -1.
int BodyNumber(const std::string& body)
{
    if (body.compare(0, 5, BODY_PREFIX) != 0)
        return -1;
    return atoi(body.c_str() + 5);
}

// Numbers of the bodies of bob's received-log lines that start with prefix
// (those its engine gave up on, or that arrived after all).
std::set<int> ReadPeerLines(const char* path, const char* tag)
{
    std::set<int> numbers;
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return numbers;
    const size_t prefix = strlen(tag);
    char line[512];
    while (fgets(line, sizeof(line), file) != NULL) {
        std::string text(line);
        if (text.compare(0, prefix, tag) != 0)
            continue;
        int n = BodyNumber(text.substr(prefix));
        if (n >= 0)
            numbers.insert(n);
    }
    fclose(file);
    return numbers;
}

// Counts per message number from the records this client's engine posted.
struct Inbound {
    std::set<std::string> receipts;   // message ids
    int receiptsDuplicated = 0;       // receipts passed on again for one id
    std::set<int> arrivedLate;        // own given-up messages answered after all
    std::map<int, int> echoes;        // number -> copies
    std::set<int> givenUp;            // own messages given up, by number
    size_t seen = 0;                  // records looked at
    void Take()
    {
        std::vector<PostedRecord> records = HeadlessClient::Records();
        for (; seen < records.size(); seen++) {
            const PostedRecord& r = records[seen];
            if (r.message == WM_IM_MSGREACHED)
                receiptsDuplicated += receipts.insert(r.Get("id")).second ? 0 : 1;
            else if (r.message == WM_IM_MSGFAILED && r.number.at("arrived") == 1) {
                int n = BodyNumber(r.Get("body"));
                if (n >= 0)
                    arrivedLate.insert(n);
            }
            else if (r.message == WM_IM_MSGFAILED && r.number.at("kept") == 0 && r.number.at("arrived") == 0) {
                int n = BodyNumber(r.Get("body"));
                if (n >= 0)
                    givenUp.insert(n);
            }
            else if (r.message == WM_IM_MESSAGE && r.Get("type") != "error") {
                int n = BodyNumber(r.Get("body"));
                if (n >= 0)
                    echoes[n]++;
                // The chat window answers what it shows with its receipt.
                if (r.Has("id") && !r.Has("orgfrom"))
                    XMPPSendMessageReached(r.Get("id").c_str(), r.Get("from").c_str(), ALICE);
            }
        }
    }
};

std::map<int, int> ReadReceivedLog(const char* path)
{
    std::map<int, int> copies;
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return copies;
    char line[512];
    while (fgets(line, sizeof(line), file) != NULL) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        int n = BodyNumber(text);
        if (n >= 0)
            copies[n]++;
    }
    fclose(file);
    return copies;
}

// Numbers of "soak <n>" bodies in the matching transcript entries.
std::set<int> TranscriptNumbers(OrgServerLink& server, const char* dir, const char* user, int since)
{
    std::set<int> numbers;
    Json::Value match = OrgServerLink::Match(dir, "<body>soak ", user);
    Json::Value entries = server.Transcript(match, since);
    for (const Json::Value& e : entries) {
        std::string text = e["text"].asString();
        size_t at = text.find("<body>soak ");
        if (at != std::string::npos)
            numbers.insert(atoi(text.c_str() + at + 11));
    }
    return numbers;
}

// Stanzas a before_read drop threw away: the "in" entry just before each
// such event of the same connection.
std::set<int> ThrownAway(OrgServerLink& server, const char* user, int since)
{
    std::set<int> numbers;
    Json::Value match;
    match["user"] = user;
    Json::Value entries = server.Transcript(match, since);
    for (Json::ArrayIndex i = 1; i < entries.size(); i++) {
        if (entries[i]["text"].asString() != "chaos before_read")
            continue;
        for (Json::ArrayIndex j = i; j-- > 0;) {
            if (entries[j]["conn"] != entries[i]["conn"] || entries[j]["dir"].asString() != "in")
                continue;
            std::string text = entries[j]["text"].asString();
            size_t at = text.find("<body>soak ");
            if (at != std::string::npos)
                numbers.insert(atoi(text.c_str() + at + 11));
            break;
        }
    }
    return numbers;
}

int CountEvents(OrgServerLink& server, const char* user, const char* contains, int since)
{
    return (int)server.Transcript(OrgServerLink::Match("event", contains, user), since).size();
}

// From each "chaos silent" event of user to the next new line (a "connect"
// event) in milliseconds.
std::vector<double> SilentNoticeTimes(OrgServerLink& server, const char* user, int since)
{
    std::vector<double> times;
    Json::Value match;
    match["dir"] = "event";
    Json::Value events = server.Transcript(match, since);
    for (Json::ArrayIndex i = 0; i < events.size(); i++) {
        if (events[i]["text"].asString() != "chaos silent" || events[i]["user"].asString() != user)
            continue;
        for (Json::ArrayIndex j = i + 1; j < events.size(); j++) {
            if (events[j]["text"].asString().compare(0, 8, "connect ") == 0) {
                times.push_back((events[j]["t"].asDouble() - events[i]["t"].asDouble()) * 1000.0);
                break;
            }
        }
    }
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    int messages = argc > 1 ? atoi(argv[1]) : 10000;
    int drops = argc > 2 ? atoi(argv[2]) : 100;
    int seed = argc > 3 ? atoi(argv[3]) : 1;
    std::string dropped = argc > 4 ? argv[4] : "alice";
    const char* droppedJid = dropped == "bob" ? BOB : ALICE;
    std::string kinds = argc > 5 ? argv[5] : "";
    if (argc > 6 && atoi(argv[6]) > 0)
        g_xmppQuietWaitMs = (DWORD)atoi(argv[6]);

    OrgServerLink server;
    if (!server.Open()) {
        fprintf(stderr, "%s\n", server.why().c_str());
        return 2;
    }
    int since = server.Reset();
    if (!HeadlessClient::Start(server.xmppPort()))
        return HeadlessClient::EndProcess(2);
    g_reconnectLoopPauseMs = 500;
    g_reconnectWatchdogPeriodMs = 5000;
    if (HeadlessClient::Login(ALICE, "alice-pw") != 0 || !HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, 120000)) {
        fprintf(stderr, "login failed\n");
        return HeadlessClient::EndProcess(3);
    }
    char logPath[MAX_PATH];
    GetFullPathNameA("drop_soak_received.txt", MAX_PATH, logPath, NULL);
    DeleteFileA(logPath);
    std::string extra = std::string("\"") + logPath + "\"";
    PeerProcess peer;
    if (!peer.Start(server, BOB, "bob-pw", extra.c_str())) {
        fprintf(stderr, "peer did not start\n");
        return HeadlessClient::EndProcess(4);
    }
    HeadlessClient::OpenChatWindow(BOB);

    // Each message costs the dropped client about three reads and writes
    // (the message, its receipt, its echo): the drops spread over the run.
    int events = messages * 3;
    int gap = drops > 0 ? events / drops : events;
    Json::Value chaos;
    chaos["op"] = "chaos";
    chaos["user"] = droppedJid;
    chaos["seed"] = seed;
    chaos["drops"] = drops;
    chaos["gap"].append(gap / 2 > 0 ? gap / 2 : 1);
    chaos["gap"].append(gap * 3 / 2 > 1 ? gap * 3 / 2 : 1);
    chaos["resume_share"] = 0.2;
    for (size_t at = 0; at < kinds.size();) {
        size_t comma = kinds.find(',', at);
        chaos["kinds"].append(kinds.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? kinds.size() : comma + 1;
    }
    if (!server.Ok(chaos)) {
        fprintf(stderr, "the server has no chaos op\n");
        return HeadlessClient::EndProcess(5);
    }

    LARGE_INTEGER frequency, first, last;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&first);
    XMPPConnection* connection = &g_clientContext->xmpp.connection;
    std::map<std::string, int> idToNumber;
    int sendFailuresBefore = HeadlessClient::EventCount(XMPP_EV_SEND_FAILED);
    Inbound inbound;
    for (int i = 0; i < messages; i++) {
        // A chat window sends only while online; the user waits meanwhile.
        PumpUntil([] { return Online(); }, INFINITE);
        PumpUntil([connection] { return XMPPSendQueueCount(connection) < QUEUE_HIGH_WATER; }, INFINITE);
        std::string body = BODY_PREFIX + std::to_string(i);
        char id[128] = "";
        XMPPSendChatMessage(id, BOB, ALICE, body.c_str(), 0, 0);
        idToNumber[id] = i;
        if (i % 10 == 0)
            inbound.Take();
    }

    // Settle: wait for what is still on its way.
    DWORD lastChange = GetTickCount();
    size_t lastCount = 0;
    DWORD settleStart = GetTickCount();
    const DWORD settleQuietMs = SettleQuietMs();
    while (GetTickCount() - settleStart < SETTLE_LIMIT_MS) {
        HeadlessClient::WaitRecordCount(inbound.seen, 1000);
        inbound.Take();
        size_t count = inbound.receipts.size() + inbound.echoes.size();
        if (count != lastCount) {
            lastCount = count;
            lastChange = GetTickCount();
        }
        if ((int)inbound.receipts.size() >= messages && (int)inbound.echoes.size() >= messages)
            break;
        if (GetTickCount() - lastChange >= settleQuietMs && Online() && XMPPSendQueueCount(connection) == 0)
            break;
    }
    QueryPerformanceCounter(&last);
    double seconds = (double)(last.QuadPart - first.QuadPart) / (double)frequency.QuadPart;

    Json::Value status;
    status["op"] = "chaos_status";
    Json::Value chaosStatus = server.Command(status);
    peer.Stop();
    std::map<int, int> delivered = ReadReceivedLog(logPath);

    std::set<int> peerGivenUp = ReadPeerLines(logPath, PEER_GIVEN_UP_PREFIX);
    std::set<int> peerArrived = ReadPeerLines(logPath, PEER_ARRIVED_PREFIX);
    int deliveredCount = 0, duplicated = 0, echoDuplicated = 0, echoLost = 0, echoLostUntold = 0;
    std::vector<int> lost;
    for (int i = 0; i < messages; i++) {
        auto it = delivered.find(i);
        if (it == delivered.end()) {
            lost.push_back(i);
            continue;
        }
        deliveredCount++;
        duplicated += it->second - 1;
        auto echo = inbound.echoes.find(i);
        if (echo == inbound.echoes.end()) {
            echoLost++;
            echoLostUntold += peerGivenUp.count(i) == 0;
        }
        else
            echoDuplicated += echo->second - 1;
    }
    int receipts = 0;
    for (const auto& entry : idToNumber)
        receipts += inbound.receipts.count(entry.first) != 0;

    printf("messages_sent: %d messages\n", messages);
    printf("messages_delivered: %d messages\n", deliveredCount);
    printf("messages_duplicated: %d messages\n", duplicated);
    printf("messages_lost: %d messages\n", (int)lost.size());
    printf("receipts_received: %d receipts\n", receipts);
    printf("receipts_duplicated: %d receipts\n", inbound.receiptsDuplicated);
    printf("echoes_received: %d messages\n", (int)inbound.echoes.size());
    printf("echoes_duplicated: %d messages\n", echoDuplicated);
    printf("echoes_lost: %d messages\n", echoLost);
    printf("echoes_lost_untold: %d messages\n", echoLostUntold);
    int givenUpReceived = 0;
    for (int n : peerGivenUp)
        givenUpReceived += inbound.echoes.count(n) != 0;
    printf("echoes_given_up: %d messages\n", (int)peerGivenUp.size());
    printf("echoes_given_up_received: %d messages\n", givenUpReceived);
    // A false "not delivered" stands unless bob's window said later that the
    // echo arrived after all.
    int givenUpUncorrected = 0;
    for (int n : peerGivenUp)
        givenUpUncorrected += inbound.echoes.count(n) != 0 && peerArrived.count(n) == 0;
    printf("echoes_given_up_corrected: %d messages\n", (int)peerArrived.size());
    printf("echoes_given_up_uncorrected: %d messages\n", givenUpUncorrected);
    int lostUntold = 0;
    for (int n : lost)
        lostUntold += inbound.givenUp.count(n) == 0;
    printf("messages_given_up: %d messages\n", (int)inbound.givenUp.size());
    printf("messages_given_up_corrected: %d messages\n", (int)inbound.arrivedLate.size());
    printf("messages_lost_untold: %d messages\n", lostUntold);
    printf("drops: %d drops\n", chaosStatus["status"]["done"].asInt());
    for (const std::string& kind : chaosStatus["status"]["by_kind"].getMemberNames())
        printf("drops_%s: %d drops\n", kind.c_str(), chaosStatus["status"]["by_kind"][kind].asInt());
    printf("resumes: %d resumes\n", CountEvents(server, droppedJid, "resumed ", since));
    printf("logins: %d logins\n", CountEvents(server, droppedJid, "auth ok ", since));
    printf("send_failures: %d failures\n", HeadlessClient::EventCount(XMPP_EV_SEND_FAILED) - sendFailuresBefore);
    printf("seconds: %.1f s\n", seconds);
    std::vector<double> notice = SilentNoticeTimes(server, droppedJid, since);
    if (!notice.empty()) {
        double most = 0, sum = 0;
        for (double t : notice) {
            most = t > most ? t : most;
            sum += t;
        }
        printf("silent_bound_ms: %lu ms\n", (unsigned long)(4 * g_xmppQuietWaitMs));
        printf("silent_noticed_max_ms: %.0f ms\n", most);
        printf("silent_noticed_mean_ms: %.0f ms\n", sum / notice.size());
    }

    // Where the lost ones went missing.
    if (!lost.empty()) {
        std::set<int> readFromAlice = TranscriptNumbers(server, "in", ALICE, since);
        std::set<int> thrown = ThrownAway(server, ALICE, since);
        std::set<int> writtenToBob = TranscriptNumbers(server, "out", BOB, since);
        int neverRead = 0, thrownAway = 0, notPosted = 0, heldByServer = 0;
        std::string sample;
        for (int n : lost) {
            const char* where;
            if (readFromAlice.count(n) == 0) {
                neverRead++;
                where = "never-read";
            } else if (thrown.count(n) != 0) {
                thrownAway++;
                where = "thrown-away";
            } else if (writtenToBob.count(n) != 0) {
                notPosted++;
                where = "not-posted";
            } else {
                heldByServer++;
                where = "held";
            }
            if (sample.size() < 400)
                sample += std::to_string(n) + ":" + where + " ";
        }
        printf("lost_never_read_by_server: %d messages\n", neverRead);
        printf("lost_thrown_away_by_drop: %d messages\n", thrownAway);
        printf("lost_written_but_not_posted: %d messages\n", notPosted);
        printf("lost_held_by_server: %d messages\n", heldByServer);
        fprintf(stderr, "lost: %s\n", sample.c_str());
    }
    fprintf(stderr, "server: %s\n", chaosStatus.toStyledString().c_str());
    HeadlessClient::GoOffline(10000);
    return HeadlessClient::EndProcess(0);
}
