// The second client of the login tests: a headless client in its own process
// (the engine keeps one client per process) that logs in, answers every direct
// chat message with its delivery receipt as the chat window does, and echoes
// each message body back to where it came from (a room message to the room).
// A packed message is echoed packed. A body "!presence <show> <status>" makes
// it send that presence instead.
// It ends when its connection ends, or after three minutes.
// Usage: login_peer.exe <jid> <password> [received-log]   (port file as for
// the tests). With a received-log file it writes the body of every chat
// message it receives there, one a line, and runs until it is ended (a
// dropped line is resumed or logged in again by the engine meanwhile), and
// the body of every own message its engine gives up on, after
// PEER_GIVEN_UP_PREFIX (after PEER_ARRIVED_PREFIX when one of them was
// answered after all). It answers in a chat window of the sender, as a user
// does: the engine tells that window of a message it gave up on.
// PEER_RECEIPT_WAIT_VARIABLE, when set, is the first receipt wait of its
// outbox in milliseconds (tests shorten it).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/orgserver_link.h"
#include "engine/tests/login/peer_process.h"
#include "foundation/foundation.h"

static std::string BareJid(const std::string& jid)
{
    return jid.substr(0, jid.find('/'));
}

static void Echo(const PostedRecord& record, const char* ownJid)
{
    std::string body = record.Get("body");
    std::string to = record.Get("from");
    if (body.rfind("!presence ", 0) == 0) {
        std::string rest = body.substr(10);
        size_t space = rest.find(' ');
        std::string show = rest.substr(0, space);
        std::string status = space != std::string::npos ? rest.substr(space + 1) : std::string();
        XMPPSendPresence(status.c_str(), NULL, show.c_str());
        return;
    }
    if (record.number.count("zip") != 0 && record.number.at("zip") == 1) {
        // Packed bodies travel as their GBK bytes, as the chat window packs them.
        std::string gbk = HeadlessClient::Gbk(body.c_str());
        char* packed = ZipBase64((int)gbk.size(), gbk.data());
        if (packed != NULL) {
            XMPPSendChatMessage(NULL, to.c_str(), ownJid, packed, 1, (int)gbk.size());
            free(packed);
            return;
        }
    }
    XMPPSendChatMessage(NULL, to.c_str(), ownJid, body.c_str(), 0, 0);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: login_peer <jid> <password>\n");
        return 2;
    }
    OrgServerLink server;
    if (!server.Open()) {
        fprintf(stderr, "%s\n", server.why().c_str());
        return 2;
    }
    if (!HeadlessClient::Start(server.xmppPort()) || HeadlessClient::Login(argv[1], argv[2]) != 0)
        return HeadlessClient::EndProcess(2);
    if (!HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, 60000))
        return HeadlessClient::EndProcess(3);
    const char* ownJid = g_clientContext->account->jidParts->bareJid;
    char wait[32];
    if (GetEnvironmentVariableA(PEER_RECEIPT_WAIT_VARIABLE, wait, sizeof(wait)) > 0 && atoi(wait) > 0)
        g_chatOutboxReceiptWaitMs = (DWORD)atoi(wait);
    FILE* received = argc > 3 ? fopen(argv[3], "ab") : NULL;
    size_t handled = 0;
    DWORD start = GetTickCount();
    while (received != NULL ||
           (GetTickCount() - start < 180000 && HeadlessClient::EventCount(XMPP_EV_CONNECTION_END) == 0)) {
        std::vector<PostedRecord> records = HeadlessClient::Records();
        for (; handled < records.size(); handled++) {
            const PostedRecord& r = records[handled];
            if (r.message == WM_IM_MSGFAILED && received != NULL && r.number.at("kept") == 0) {
                fprintf(received, "%s%s\n", r.number.at("arrived") ? PEER_ARRIVED_PREFIX : PEER_GIVEN_UP_PREFIX,
                        r.Get("body").c_str());
                fflush(received);
                continue;
            }
            if (r.message != WM_IM_MESSAGE || r.Get("type") == "error")
                continue;
            if (received != NULL) {
                fprintf(received, "%s\n", r.Get("body").c_str());
                fflush(received);
            }
            // The answer is written in the sender's chat window.
            HeadlessClient::OpenChatWindow(BareJid(r.Get("from")).c_str());
            if (!r.Has("orgfrom") && r.Has("id"))
                XMPPSendMessageReached(r.Get("id").c_str(), r.Get("from").c_str(), ownJid);
            Echo(r, ownJid);
        }
        HeadlessClient::WaitRecordCount(handled, 500);
    }
    HeadlessClient::GoOffline(5000);
    return HeadlessClient::EndProcess(0);
}
