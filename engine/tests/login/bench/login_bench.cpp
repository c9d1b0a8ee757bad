// Benchmark of the login chain and the message path against the scripted
// organisation server started with the bench scenario (50,000 users in 2,000
// departments, answers packed):
//   login_to_first_presence: wall time from AccountConnect to the first
//     presence being queued (the roster-loaded event), in ms;
//   server_directory_answers: time the server needed to produce the group
//     tree, all-users and roster answers, in ms;
//   directory_users: users in the all-users store after the login;
//   messages_per_second: chat messages from this client to a second client
//     (login_peer.exe, which answers each with its receipt and an echo), each
//     counted once its receipt is back, in messages/s.
// Usage: login_bench.exe [message count]   (VANTRI_ORGSERVER_PORTFILE set)
#include <stdio.h>
#include <stdlib.h>
#include <string>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/orgserver_link.h"
#include "engine/tests/login/peer_process.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"

int main(int argc, char** argv)
{
    int messages = argc > 1 ? atoi(argv[1]) : 500;
    OrgServerLink server;
    if (!server.Open()) {
        fprintf(stderr, "%s\n", server.why().c_str());
        return 2;
    }
    server.Reset();
    if (!HeadlessClient::Start(server.xmppPort()))
        return HeadlessClient::EndProcess(2);

    double start = SysPreciseMs();
    if (HeadlessClient::Login("alice@vantri.test", "alice-pw") != 0 ||
        !HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, 120000)) {
        fprintf(stderr, "login failed\n");
        return HeadlessClient::EndProcess(3);
    }
    double loaded = SysPreciseMs();
    Json::Value command;
    command["op"] = "stats";
    Json::Value stats = server.Command(command)["stats"];
    double serverMs = stats["group"]["ms"].asDouble() + stats["allusers"]["ms"].asDouble() +
                      stats["roster"]["ms"].asDouble();
    printf("login_to_first_presence: %.1f ms\n", loaded - start);
    printf("server_directory_answers: %.1f ms\n", serverMs);
    printf("directory_users: %d users\n", ListCount(MainRosterStore.allUsers));

    PeerProcess peer;
    if (!peer.Start(server, "bob@vantri.test", "bob-pw")) {
        fprintf(stderr, "peer did not start\n");
        return HeadlessClient::EndProcess(4);
    }
    HeadlessClient::OpenChatWindow("bob@vantri.test");
    size_t since = HeadlessClient::RecordCount();
    double first = SysPreciseMs();
    for (int i = 0; i < messages; i++) {
        std::string body = "消息 " + std::to_string(i) + " <b>&</b>";
        XMPPSendChatMessage(NULL, "bob@vantri.test", "alice@vantri.test", body.c_str(), 0, 0);
    }
    int receipts = 0;
    size_t counted = since;   // records looked at so far
    DWORD deadline = GetTickCount() + 120000;
    while (receipts < messages && GetTickCount() < deadline) {
        HeadlessClient::WaitRecordCount(counted, 1000);
        std::vector<PostedRecord> records = HeadlessClient::Records();
        for (; counted < records.size(); counted++)
            receipts += records[counted].message == WM_IM_MSGREACHED;
    }
    double seconds = (SysPreciseMs() - first) / 1000.0;
    printf("messages_per_second: %.1f messages/s\n", seconds > 0 ? receipts / seconds : 0.0);
    printf("messages_with_receipt: %d messages\n", receipts);
    peer.Stop();
    HeadlessClient::GoOffline(10000);
    return HeadlessClient::EndProcess(receipts == messages ? 0 : 5);
}
