// Direct and relayed file-transfer channels: the handshakes that open the TCP
// connection a transfer's data then flows over (the data phase belongs to the
// transfer threads). Called from the file-transfer threads; the relay list is
// written during login on the receive thread and read here without a lock.
#include "engine/transfer_channels.h"

#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/client_config.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/sockets.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// Opens the TCP channel a file transfer then uses, by one of two routes, and returns the connected
// socket. The direct route is a pair of calls: the sender's P2PConnectPeer sends the transfer id
// and waits for "ok", while the receiver's P2PListen and P2PAcceptOn (or P2PAcceptPeer, which does
// both) accept one connection, check the id and answer "ok". The relay route, TransProxy, sends a
// pairing line to the first server in RelayServerList, which TransProxyParseList fills, and waits
// for a one-byte verdict. Every function closes whatever it opened on failure, records the error
// code through Failed and returns that negative code.
ListNode* RelayServerList = NULL;

#define LISTEN_BACKLOG 5
#define RELAY_PAIR_LINE "%s@@%s*%d&%d%%%c"
#define RELAY_KIND_NUMBER 2

// Detail trace (written while the configuration's detailTraces is on).
#define TRACE(code, ...)                                                                                               \
    do {                                                                                                               \
        if (g_clientConfig.detailTraces)                                                                               \
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), code, __VA_ARGS__);                            \
    } while (0)
// Line written in any case.
#define ALWAYS(level, code, ...) LogWrite(&g_moduleLog, level, EngineLogSession(), code, __VA_ARGS__)

// Splits entry into exactly three non-empty parts at ":" (entry is changed).
static bool SplitRelayEntry(char* entry, char* parts[3])
{
    int count = 0;
    char* start = entry;
    for (char* p = entry;; p++) {
        if (*p == ':' || *p == 0) {
            bool end = *p == 0;
            // A fourth separator or an empty part rejects the entry: "h::0" fails at the second
            // ":", "a:b:c:d" at the third, and an empty entry at once.
            if (count == 3 || p == start) return false;
            *p = 0;
            parts[count++] = start;
            start = p + 1;
            if (end) break;
        }
    }
    // Reaching the end with fewer parts, as in "h:1", also fails.
    return count == 3;
}

void TransProxyParseList(const char* text)
{
    // The split array ends at a NULL entry; each entry is a writable copy that SplitRelayEntry
    // cuts in place.
    char** entries = StrSplit(text, ";");
    if (!entries) return;
    const Account* account = EngineCurrentAccount();
    // New entries go after those of earlier logins, so the tail is found by walking the existing
    // list.
    ListNode* tail = RelayServerList;
    while (tail && tail->next) tail = tail->next;
    for (int i = 0; entries[i]; i++) {
        char* parts[3];
        if (!SplitRelayEntry(entries[i], parts)) continue;
        const char* host = parts[0];
        // Without a current account, "all" has no host and the entry is skipped.
        if (StrICompare(host, "all") == 0) host = account ? account->serverHost : NULL;
        if (!host) continue;
        RelayServer* relay = (RelayServer*)calloc(1, sizeof(RelayServer));
        if (!relay || !(relay->host = StrDup(host))) {
            free(relay);
            SetError(ERR_MEMORY, NULL);
            continue;
        }
        // atoi gives 0 for a port that is not a number, and such an entry is still kept.
        relay->port = atoi(parts[1]);
        relay->flag = atoi(parts[2]) != 0;
        ListNode* node = ListAppend(tail, relay);
        if (!node) {
            free(relay->host);
            free(relay);
            continue;
        }
        // Only an empty list takes the first new node as its head; later nodes hang off tail.
        if (!RelayServerList) RelayServerList = node;
        tail = node;
    }
    StrSplitFree(entries);
}

// Records and returns the code of a failed step: the callee's own ERR_* code
// when it gave one, else fallback.
static int Failed(int calleeCode, int fallback)
{
    // Only codes below -1 count as the callee's own ERR_* code, while -1, 0 and byte counts fall
    // back. For example, a send that moves 3 of 5 bytes gives ERR_NETWORK.
    int code = calleeCode < -1 ? calleeCode : fallback;
    SetError(code, NULL);
    return code;
}

// Receives at most P2P_READ_MAX bytes within the answer limit into buffer
// (P2P_READ_MAX + 1 bytes, zero-filled). Returns the count, or <= 0.
static int ReadShortText(int sock, char* buffer)
{
    // Zeroing the whole buffer and reading one byte less than its size leaves the text
    // NUL-terminated for the trace lines.
    memset(buffer, 0, P2P_READ_MAX + 1);
    return SockRecvWait(sock, buffer, P2P_READ_MAX, P2P_ANSWER_SECONDS);
}

static bool SameText(const char* received, int length, const char* expected)
{
    // Lengths must match first, so "okay" or "o" does not pass as "ok".
    return length == (int)strlen(expected) && memcmp(received, expected, (size_t)length) == 0;
}

// Sends all of text within seconds. 0, or the send's code (or ERR_NETWORK).
static int SendText(int sock, const char* text, int seconds)
{
    int length = (int)strlen(text);
    int sent = SockSendWait(sock, text, length, seconds);
    // A partial send counts as a failure, just like an error code.
    return sent == length ? 0 : Failed(sent, ERR_NETWORK);
}

int P2PConnectPeer(const char* transferId, int port, const char* peerJid)
{
    ALWAYS(LOG_LEVEL_DEBUG, LOG_CODE_P2P, "P2PConnectPeer starting sendid %s", transferId ? transferId : "");
    int sock = -1;
    int result = 0;
    const Account* account = EngineCurrentAccount();
    RosterContact* peer = RosterFindByJid(peerJid);
    const char* address = peer ? peer->publicAddr : NULL;
    // Equal public addresses mean that both sides are behind one NAT. A peer without a LAN address
    // then gets INADDR_NONE below and fails with ERR_CONNECT.
    if (address && account && account->publicAddress && StrICompare(account->publicAddress, address) == 0) {
        // Both behind the same NAT: the peer's LAN address and port.
        address = peer->lanAddr;
        port = peer->lanPort;
    }
    struct sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons((u_short)port);
    // inet_addr accepts only a dotted IPv4 form; host names give INADDR_NONE, so a direct
    // connection is never resolved by name.
    target.sin_addr.s_addr = address ? inet_addr(address) : INADDR_NONE;
    char answer[P2P_READ_MAX + 1];
    int received = 0;
    if (!transferId || target.sin_addr.s_addr == INADDR_NONE) {
        TRACE(LOG_CODE_P2P, "P2PConnectPeer fail 3");
        result = Failed(0, ERR_CONNECT);
        goto cleanup;
    }
    TRACE(LOG_CODE_P2P, "P2PConnectPeer 2 server: %s port:%d", address, port);
    sock = SockCreate(true);
    // The connect runs only once a socket exists; its nonzero code goes on to Failed.
    result = sock == -1 ? Failed(0, ERR_SOCKET_CREATE) : SockConnectWait(P2P_CONNECT_SECONDS, sock, &target);
    if (result != 0) {
        TRACE(LOG_CODE_P2P, "P2PConnectPeer fail 4");
        result = Failed(result, ERR_CONNECT);
        goto cleanup;
    }
    TRACE(LOG_CODE_P2P, "P2PConnectPeer pszID:%s", transferId);
    result = SendText(sock, transferId, P2P_ANSWER_SECONDS);
    // received holds either the reply length or the send's error code, so a single check handles
    // both failures.
    received = result == 0 ? ReadShortText(sock, answer) : result;
    if (received <= 0) {
        TRACE(LOG_CODE_P2P, "P2PConnectPeer fail 5");
        result = Failed(received, ERR_NETWORK);
        goto cleanup;
    }
    if (!SameText(answer, received, "ok")) {
        TRACE(LOG_CODE_P2P, "P2PConnectPeer fail 6");
        result = Failed(0, ERR_INVALID_MESSAGE);
        goto cleanup;
    }
    ALWAYS(LOG_LEVEL_DEBUG, LOG_CODE_P2P, "P2PConnectPeer end sendid");
    // A socket is never negative, so result < 0 at cleanup means failure.
    result = sock;
cleanup:
    if (result < 0) SockClose(sock);
    return result;
}

// The atomic holds the receiver's wait, so it can be changed while a transfer thread is inside
// P2PAcceptOn.
std::atomic<int> g_p2pAcceptSeconds(P2P_ACCEPT_SECONDS);

int P2PListen(int port)
{
    TRACE(LOG_CODE_P2P, "P2PAcceptPeer 2 port:%d", port);
    int listeners[1] = {-1};
    int listenerCount = 0;
    // ListenOnPort fills an array of listeners; this side uses a single slot with the given
    // backlog.
    int result = ListenOnPort(listeners, port, LISTEN_BACKLOG, &listenerCount);
    if (result != 0) {
        TRACE(LOG_CODE_P2P_ACCEPT_FAIL, "P2PAcceptPeer fail 3 %d", result);
        return Failed(result, ERR_SOCKET_BIND);
    }
    return listeners[0];
}

int P2PAcceptPeer(const char* transferId, int port)
{
    int listener = P2PListen(port);
    return listener < 0 ? listener : P2PAcceptOn(listener, transferId);
}

int P2PAcceptOn(int listener, const char* transferId)
{
    int listeners[1] = {listener};
    int accepted[SOCK_ACCEPT_MAX];
    int acceptedCount = 0;
    int sock = -1;
    char id[P2P_READ_MAX + 1];
    int received = 0;
    // The wait is read once, at this call; only the first accepted connection is used afterwards.
    int result = AcceptAnyWithin(listeners, 1, g_p2pAcceptSeconds, accepted, &acceptedCount);
    if (result != 0 || acceptedCount < 1) {
        TRACE(LOG_CODE_P2P_ACCEPT_FAIL, "P2PAcceptPeer fail 4");
        result = Failed(result, ERR_NETWORK);
        goto cleanup;
    }
    sock = accepted[0];
    TRACE(LOG_CODE_P2P, "P2PAcceptPeer starting recvid");
    received = ReadShortText(sock, id);
    if (received <= 0) {
        TRACE(LOG_CODE_P2P_ACCEPT_FAIL, "P2PAcceptPeer fail 5");
        result = Failed(received, ERR_NETWORK);
        goto cleanup;
    }
    TRACE(LOG_CODE_P2P, "P2PAcceptPeer starting recvid 1 %s", id);
    // The id must match byte for byte and in full length; a missing transferId always fails.
    if (!transferId || !SameText(id, received, transferId)) {
        TRACE(LOG_CODE_P2P_ACCEPT_FAIL, "P2PAcceptPeer fail 6 szBuffer:%s pszID:%s", id, transferId ? transferId : "");
        result = Failed(0, ERR_INVALID_MESSAGE);
        goto cleanup;
    }
    result = SendText(sock, "ok", P2P_ANSWER_SECONDS);
    if (result != 0) {
        TRACE(LOG_CODE_P2P_ACCEPT_FAIL, "P2PAcceptPeer fail 7");
        goto cleanup;
    }
    TRACE(LOG_CODE_P2P, "P2PAcceptPeer end recvid ");
    result = sock;
cleanup:
    // The listening socket goes in every case; a failed handshake closes the
    // accepted one too.
    SockClose(listeners[0]);
    if (result < 0) SockClose(sock);
    return result;
}

// IPv4 address of a relay host: dotted form first, else a name lookup.
static unsigned long RelayAddress(const char* host)
{
    unsigned long address = inet_addr(host);
    if (address != INADDR_NONE) return address;
    struct hostent* entry = gethostbyname(host);
    // Only an IPv4 answer counts, and only its first address is taken.
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) return INADDR_NONE;
    memcpy(&address, entry->h_addr_list[0], sizeof(address));
    return address;
}

int TransProxy(const char* transferId, int fileSize, bool sender)
{
    // Only the head of the relay list is tried; an empty list leads to ERR_CONNECT below.
    const RelayServer* relay = RelayServerList ? (const RelayServer*)RelayServerList->value : NULL;
    const Account* account = EngineCurrentAccount();
    unsigned long address = relay && relay->host ? RelayAddress(relay->host) : INADDR_NONE;
    int sock = -1;
    int result = 0;
    char* line = NULL;
    char answer = 0;
    struct sockaddr_in target;
    // The pairing line needs the own bare JID, so a missing account or JID parts fails just like
    // an address that cannot be resolved.
    if (address == INADDR_NONE || !transferId || !account || !account->jidParts) {
        ALWAYS(LOG_LEVEL_ERROR, LOG_CODE_RELAY_CONNECT_FAIL, "TransProxy fail 1");
        result = Failed(0, ERR_CONNECT);
        goto cleanup;
    }
    TRACE(LOG_CODE_RELAY_SERVER, "TransProxy 2 server: %s port:%d", relay->host, relay->port);
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons((u_short)relay->port);
    target.sin_addr.s_addr = address;
    sock = SockCreate(true);
    result = sock == -1 ? Failed(0, ERR_SOCKET_CREATE) : SockConnectWait(RELAY_CONNECT_SECONDS, sock, &target);
    if (result != 0) {
        ALWAYS(LOG_LEVEL_ERROR, LOG_CODE_RELAY_SEND_FAIL, "TransProxy fail 4");
        result = Failed(result, ERR_CONNECT);
        goto cleanup;
    }
    ALWAYS(LOG_LEVEL_DEBUG, LOG_CODE_P2P_CONNECT_START, "P2PConnectPeer starting sendid %s", transferId);
    // For example, bare JID "a@b", id "t1", size 1024 and the sender side give "a@b@@t1*2&1024%S";
    // the receiver ends in "R".
    line = StrPrintf(RELAY_PAIR_LINE, account->jidParts->bareJid, transferId, RELAY_KIND_NUMBER, fileSize,
                     sender ? 'S' : 'R');
    if (!line) {
        result = ERR_MEMORY;   // recorded by StrPrintf
        goto cleanup;
    }
    TRACE(LOG_CODE_RELAY_REPLY, "TransProxy TransID:%s", line);
    result = SendText(sock, line, RELAY_CONNECT_SECONDS);
    // The relay answers with a single byte. A failed send keeps its own code, while a failed read
    // after a good send becomes ERR_NETWORK.
    if (result != 0 || SockRecvByte(&answer, sock) != 1) {
        ALWAYS(LOG_LEVEL_ERROR, LOG_CODE_RELAY_REPLY, "TransProxy fail to recv return code");
        result = Failed(result, ERR_NETWORK);
        goto cleanup;
    }
    // Only "S" means paired; any other byte is a refusal.
    if (answer != 'S') {
        ALWAYS(LOG_LEVEL_ERROR, LOG_CODE_RELAY_REFUSED, "TransProxy recv return fail code");
        result = Failed(0, ERR_INVALID_MESSAGE);
        goto cleanup;
    }
    result = sock;
cleanup:
    free(line);
    if (result < 0) SockClose(sock);
    return result;
}

// This file's own macros end here (sources may be compiled in batches).
#undef LISTEN_BACKLOG
#undef RELAY_PAIR_LINE
#undef RELAY_KIND_NUMBER
#undef TRACE
#undef ALWAYS
