// The XMPP socket transport: connect, receive, send (optionally deflated and
// TLS-encrypted), close, and the compression start. The TLS handshake is in
// xmpp_transport_tls.cpp. Receive runs on the connection thread under the
// receive lock, send on the send thread under the send lock; connect, close
// and the starts take both, the receive lock first.
#include "engine/xmpp_transport.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/sockets.h"

// A socket with the 5000 ms send and receive time-outs (and SO_REUSEADDR when
// asked); INVALID_SOCKET when none could be made (ERR_SOCKET_CREATE recorded).
static SOCKET NewTransportSocket(bool reuseAddress)
{
    // The socket is IPv4 TCP only, matching the AF_INET address that XMPPResolveHost and connect
    // use.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        SetError(ERR_SOCKET_CREATE, NULL);
        return INVALID_SOCKET;
    }
    // The same 5000 ms value is applied to both directions, so a blocking send or recv on this
    // socket returns with an error after 5 s instead of hanging.
    DWORD timeout = XMPP_TRANSPORT_SOCKET_TIMEOUT_MS;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, (const char*)&timeout, sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
    if (reuseAddress) {
        BOOL on = TRUE;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, (const char*)&on, sizeof(on));
    }
    return s;
}

// Every caller that needs both locks takes them in this order, receive then send, so two such
// callers cannot each hold one lock while waiting for the other.
static void LockBoth(XMPPTransport* transport)
{
    EnterCriticalSection(&transport->receiveLock);
    EnterCriticalSection(&transport->sendLock);
}

static void UnlockBoth(XMPPTransport* transport)
{
    // Released in the reverse order of LockBoth.
    LeaveCriticalSection(&transport->sendLock);
    LeaveCriticalSection(&transport->receiveLock);
}

int XMPPTransportInit(XMPPTransport* transport)
{
    // A plain record apart from its flags, which are set explicitly.
    memset((void*)transport, 0, sizeof(*transport));
    transport->connected = false;
    transport->tlsActive = false;
    transport->compressionActive = false;
    transport->sending = false;
    transport->receiving = false;
    transport->line = 0;
    // Starting heardAt at the current tick means a transport that has not received anything yet
    // counts as freshly heard, not silent since boot.
    transport->heardAt = GetTickCount();
    InitializeCriticalSection(&transport->receiveLock);
    InitializeCriticalSection(&transport->sendLock);
    // Invalidated handles let the TLS teardown tell that no credentials or context exist yet.
    SecInvalidateHandle(&transport->credentials);
    SecInvalidateHandle(&transport->securityContext);
    transport->socket = NewTransportSocket(true);
    return transport->socket != INVALID_SOCKET ? 0 : ERR_SOCKET_CREATE;
}

void XMPPTransportSetHooks(XMPPTransport* transport, XMPPTransportHook connectFailed, XMPPTransportHook sendFailed,
                           XMPPTransportHook receiveFailed, void* userData)
{
    // All three hooks share the one userData pointer; only the connect hook is called with a NULL
    // transport.
    transport->connectFailedHook = connectFailed;
    transport->connectFailedData = userData;
    transport->sendFailedHook = sendFailed;
    transport->sendFailedData = userData;
    transport->receiveFailedHook = receiveFailed;
    transport->receiveFailedData = userData;
}

unsigned long XMPPResolveHost(const wchar_t* server)
{
    if (server == NULL || server[0] == 0)
        return INADDR_NONE;
    // Only 255 bytes fit after conversion; a longer name makes WideCharToMultiByte return 0, and
    // the host counts as unresolvable.
    char name[256] = {0};
    if (WideCharToMultiByte(CP_ACP, 0, server, -1, name, sizeof(name) - 1, NULL, NULL) == 0)
        return INADDR_NONE;
    unsigned long address = inet_addr(name);
    if (address != INADDR_NONE)
        return address;
    struct hostent* host = gethostbyname(name);
    if (host == NULL || host->h_addrtype != AF_INET || host->h_addr_list[0] == NULL)
        return INADDR_NONE;
    // h_addr_list entries are already in network order, so the first address is copied byte for
    // byte.
    memcpy(&address, host->h_addr_list[0], sizeof(address));
    return address;
}

void XMPPTransportSetNonBlocking(XMPPTransport* transport, int nonBlocking)
{
    // FIONBIO with 1 makes calls on the socket return WSAEWOULDBLOCK instead of waiting; 0
    // restores blocking mode.
    u_long mode = nonBlocking ? 1 : 0;
    ioctlsocket(transport->socket, FIONBIO, &mode);
}

int XMPPTransportConnect(XMPPTransport* transport, const wchar_t* server, int port)
{
    LockBoth(transport);
    // A failed socket creation at init or close leaves INVALID_SOCKET; each connect tries once
    // more to get one.
    if (transport->socket == INVALID_SOCKET)
        transport->socket = NewTransportSocket(true);
    free(transport->tlsServerName);
    // A NULL server gives a NULL TLS name and INADDR_NONE below, so the attempt fails without
    // calling connect.
    transport->tlsServerName = server != NULL ? _wcsdup(server) : NULL;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)port);
    address.sin_addr.s_addr = XMPPResolveHost(server);
    DWORD timeout = XMPP_TRANSPORT_SOCKET_TIMEOUT_MS;
    // The receive time-out is set again on whichever socket is now in use before the blocking
    // connect.
    setsockopt(transport->socket, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
    bool ok = transport->socket != INVALID_SOCKET && address.sin_addr.s_addr != INADDR_NONE &&
              connect(transport->socket, (const sockaddr*)&address, sizeof(address)) == 0;
    transport->connected = ok;
    // The line number advances on every attempt, successful or not, so a text tied by
    // XMPPTransportSendOnLine to an earlier line is refused afterwards.
    transport->line++;
    transport->heardAt = GetTickCount();   // a new line has not been silent yet
    if (!ok && transport->socket != INVALID_SOCKET) {
        // A socket whose connect failed is not reliable for another attempt:
        // the next attempt gets a fresh one.
        closesocket(transport->socket);
        transport->socket = NewTransportSocket(true);
    }
    UnlockBoth(transport);
    // The failure is recorded and the hook called only after both locks are released, so the hook
    // runs outside them.
    if (!ok) {
        SetError(ERR_CONNECT, NULL);
        if (transport->connectFailedHook != NULL)
            transport->connectFailedHook(transport->connectFailedData, NULL);
        return -1;
    }
    return 0;
}

// True when the chunk's last byte other than spaces (0x20) is ">".
static bool EndsWithTagClose(const char* chunk, int length)
{
    // Scans backwards past trailing spaces: "<a/>  " gives true, "<a b=" gives false, and a chunk
    // of only spaces gives false.
    for (int i = length - 1; i >= 0; i--) {
        if (chunk[i] != ' ')
            return chunk[i] == '>';
    }
    return false;
}

// Atomic so the wait can be changed from another thread while a receive is using it.
std::atomic<DWORD> g_xmppQuietWaitMs(XMPP_QUIET_WAIT_MS);

char* XMPPTransportReceive(XMPPTransport* transport, int* error)
{
    int localError = 0;
    if (error == NULL)
        error = &localError;
    *error = 0;
    EnterCriticalSection(&transport->receiveLock);
    transport->receiving = true;
    char* gathered = NULL;
    int quietWaits = 0;
    for (;;) {
        char chunk[SOCK_SELECT_CHUNK + 1];
        memset(chunk, 0, sizeof(chunk));
        // Each call fills at most one chunk; the extra byte of the buffer stays zero, so chunk is
        // always a terminated string for StrAppend.
        int received = SockRecvSelectWait((int)(INT_PTR)transport->socket, chunk, (int)g_xmppQuietWaitMs);
        if (received == ERR_TIMEOUT) {
            // A quiet wait after some text arrived ends the receive with that partial text and
            // *error 0.
            if (gathered != NULL)
                break;
            // With nothing gathered, the second quiet wait in a row ends the receive: 2 × 10000 ms
            // = 20 s by default.
            if (++quietWaits >= 2) {
                *error = ERR_TIMEOUT;
                break;
            }
            continue;
        }
        if (received <= 0) {
            if (transport->sending) {
                // The send thread is busy on this socket; the failure may be
                // its doing. Keep waiting instead of declaring the line dead.
                Sleep(10);
                continue;
            }
            // Worked cases: -1 (recv failed) and 0 (peer closed) both become ERR_NETWORK; any
            // other negative code, such as a select failure, is passed on unchanged.
            int code = received < 0 && received != -1 ? received : ERR_NETWORK;
            if (received == -1)
                SetError(ERR_NETWORK, "recv failed");
            char* text = FormatError(code);
            LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_RECV_NETWORK_ERROR,
                     "recv network error:%s", text != NULL ? text : "");
            free(text);
            *error = code;
            free(gathered);
            gathered = NULL;
            transport->receiving = false;
            // The lock is left before the hook runs, so the hook is called outside the receive
            // lock.
            LeaveCriticalSection(&transport->receiveLock);
            if (transport->receiveFailedHook != NULL)
                transport->receiveFailedHook(transport->receiveFailedData, transport);
            return NULL;
        }
        // Set before the keep-alive check, so a lone space from the server still counts as hearing
        // from the line.
        transport->heardAt = GetTickCount();
        // Only a chunk that is exactly one space is dropped; a space inside a longer chunk stays
        // in the text.
        if (received == 1 && chunk[0] == ' ')
            continue; // the server's keep-alive
        char* longer = StrAppend(gathered, chunk);
        // On failure the earlier text is still owned here, so it is freed and the receive ends
        // with ERR_MEMORY and NULL.
        if (longer == NULL) {
            *error = ERR_MEMORY;
            free(gathered);
            gathered = NULL;
            break;
        }
        gathered = longer;
        // Only the newest chunk is checked, so a run ends as soon as a chunk's last non-space byte
        // is ">".
        if (EndsWithTagClose(chunk, received))
            break;
    }
    transport->receiving = false;
    LeaveCriticalSection(&transport->receiveLock);
    return gathered;
}

// Writes every byte, waiting up to 10 s at a time for room in the socket's
// buffer; a wait that expires is simply retried. Bytes the system accepted are
// never sent again. Returns length, or a negative code (recorded).
static int SendEveryByte(SOCKET s, const char* bytes, int length)
{
    int total = 0;
    while (total < length) {
        int chunk = length - total;
        // Each send call is limited to 1 MiB (1 << 20 bytes); a 3 MiB text goes out in at least
        // three calls.
        if (chunk > (1 << 20))
            chunk = 1 << 20;
        int sent = send(s, bytes + total, chunk, 0);
        if (sent > 0) {
            total += sent;
            continue;
        }
        // A return of 0 is treated as a reset connection, so it fails at once instead of being
        // waited on.
        int reason = sent == 0 ? WSAECONNRESET : WSAGetLastError();
        if (reason != WSAEWOULDBLOCK) {
            SetError(ERR_NETWORK, "send failed");
            return ERR_NETWORK;
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval limit = {10, 0};
        // Winsock ignores the first argument of select; a return of 0 means the 10 s expired and
        // the loop tries send again.
        int ready = select(0, NULL, &writable, &failed, &limit);
        if (ready < 0) {
            SetError(ERR_SELECT, NULL);
            return ERR_SELECT;
        }
        if (ready > 0 && FD_ISSET(s, &failed)) {
            SetError(ERR_NETWORK, "send failed");
            return ERR_NETWORK;
        }
    }
    return total;
}

// Deflates length bytes with a sync flush into transport->compressBuffer.
// Returns the compressed length, or -1 when deflate fails.
static int DeflateForSend(XMPPTransport* transport, const char* bytes, int length)
{
    // First guess for the output: 2000 input bytes give 2000 + 2 + 12 = 2014 bytes.
    size_t capacity = (size_t)length + (size_t)length / 1000 + 12;
    transport->compressBuffer = (unsigned char*)malloc(capacity);
    if (transport->compressBuffer == NULL) {
        SetError(ERR_MEMORY, NULL);
        return -1;
    }
    z_stream* stream = &transport->deflateStream;
    stream->next_in = (Bytef*)bytes;
    stream->avail_in = (uInt)length;
    size_t produced = 0;
    for (;;) {
        stream->next_out = transport->compressBuffer + produced;
        stream->avail_out = (uInt)(capacity - produced);
        // Z_SYNC_FLUSH ends each send on a byte boundary, so the server can inflate this stanza
        // without waiting for later data.
        int rc = deflate(stream, Z_SYNC_FLUSH);
        produced = capacity - stream->avail_out;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return -1;
        // Input fully consumed with output room left means the flush finished; a full buffer may
        // still hold pending output.
        if (stream->avail_in == 0 && stream->avail_out > 0)
            break;
        // Incompressible data can need a little more than the first guess.
        size_t larger = capacity + capacity / 2 + 64;
        unsigned char* grown = (unsigned char*)realloc(transport->compressBuffer, larger);
        if (grown == NULL) {
            SetError(ERR_MEMORY, NULL);
            return -1;
        }
        transport->compressBuffer = grown;
        capacity = larger;
    }
    return (int)produced;
}

// The body of a send; the caller holds the send lock. Returns the count
// written or a negative code; the caller calls the failure hook.
static int SendLocked(XMPPTransport* transport, const char* bytes, int length)
{
    int result;
    const char* payload = bytes;
    if (transport->compressionActive) {
        int compressed = DeflateForSend(transport, bytes, length);
        if (compressed < 0) {
            result = ERR_NETWORK;
            goto failed;
        }
        // The deflated bytes replace the caller's bytes as the payload, and length becomes the
        // compressed size for the TLS or plain write.
        payload = (const char*)transport->compressBuffer;
        length = compressed;
    }
    if (transport->tlsActive) {
        result = XMPPTransportTlsSend(transport, payload, length);
        if (result < 0) {
            SetError(ERR_NETWORK, "TLS send failed");
            result = -1;
            goto failed;
        }
    } else {
        // sending is raised only around the plain write, so XMPPTransportReceive tolerates
        // failures only while such a write is in progress, not during a TLS send.
        transport->sending = true;
        result = SendEveryByte(transport->socket, payload, length);
        transport->sending = false;
        if (result < 0) {
            char* text = FormatError(result);
            if (text != NULL && text[0] != '\0')
                LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_SEND_NETWORK_ERROR,
                         "send network error:%s", text);
            else
                LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_SEND_NETWORK_FAILED,
                         "send network error");
            free(text);
            goto failed;
        }
    }
    // The compression buffer lives only for one send and is released on both the success and
    // failure paths.
    free(transport->compressBuffer);
    transport->compressBuffer = NULL;
    return result;

failed:
    free(transport->compressBuffer);
    transport->compressBuffer = NULL;
    return result < 0 ? result : ERR_NETWORK;
}

int XMPPTransportSend(int length, XMPPTransport* transport, const char* bytes)
{
    if (bytes == NULL || length < 0)
        return ERR_NETWORK;
    EnterCriticalSection(&transport->sendLock);
    int result = SendLocked(transport, bytes, length);
    LeaveCriticalSection(&transport->sendLock);
    // The hook runs after the send lock is left.
    if (result < 0 && transport->sendFailedHook != NULL)
        transport->sendFailedHook(transport->sendFailedData, transport);
    return result;
}

long XMPPTransportLine(XMPPTransport* transport)
{
    return transport->line.load();
}

int XMPPTransportSendOnLine(XMPPTransport* transport, long line, int length, const char* bytes)
{
    if (bytes == NULL || length < 0)
        return ERR_NETWORK;
    EnterCriticalSection(&transport->sendLock);
    // Close and connect change line while holding both locks, so the number cannot change between
    // this check and the write below.
    if (transport->line.load() != line) {
        LeaveCriticalSection(&transport->sendLock);
        SetError(ERR_BAD_SOCKET, "line replaced");
        return ERR_BAD_SOCKET;
    }
    int result = SendLocked(transport, bytes, length);
    LeaveCriticalSection(&transport->sendLock);
    if (result < 0 && transport->sendFailedHook != NULL)
        transport->sendFailedHook(transport->sendFailedData, transport);
    return result;
}

// Ends TLS and compression state; the caller holds both locks.
static void EndSessionLayers(XMPPTransport* transport)
{
    XMPPTransportFreeTls(transport);
    free(transport->tlsLeftover);
    transport->tlsLeftover = NULL;
    transport->tlsLeftoverLength = 0;
    // The zlib streams are ended only when compression was started, since they are initialised
    // only then.
    if (transport->compressionActive) {
        deflateEnd(&transport->deflateStream);
        inflateEnd(&transport->inflateStream);
        free(transport->compressBuffer);
        transport->compressBuffer = NULL;
        transport->compressionActive = false;
    }
}

int XMPPTransportClose(XMPPTransport* transport)
{
    LockBoth(transport);
    EndSessionLayers(transport);
    int result = 0;
    if (transport->socket != INVALID_SOCKET) {
        // SD_BOTH first stops traffic in both directions before the handle is released.
        shutdown(transport->socket, SD_BOTH);
        if (closesocket(transport->socket) != 0)
            result = WSAGetLastError();
    }
    transport->connected = false;
    // Advancing the line makes every XMPPTransportSendOnLine call tied to the closed line return
    // ERR_BAD_SOCKET.
    transport->line++;
    // The replacement socket has no SO_REUSEADDR, unlike the ones made by init and by a failed
    // connect; the next connect uses it as is.
    transport->socket = NewTransportSocket(false);
    UnlockBoth(transport);
    return result;
}

int XMPPTransportStartCompression(XMPPTransport* transport)
{
    LockBoth(transport);
    int result = 0;
    // Calling again while compression is active changes nothing and reports 1.
    if (!transport->compressionActive) {
        memset(&transport->deflateStream, 0, sizeof(transport->deflateStream));
        memset(&transport->inflateStream, 0, sizeof(transport->inflateStream));
        bool deflateReady = deflateInit(&transport->deflateStream, 9) == Z_OK;
        bool inflateReady = inflateInit(&transport->inflateStream) == Z_OK;
        if (deflateReady && inflateReady) {
            transport->compressionActive = true;
            result = 1;
        } else {
            // When only one of the two streams initialised, it is ended again so compression stays
            // fully off.
            if (deflateReady)
                deflateEnd(&transport->deflateStream);
            if (inflateReady)
                inflateEnd(&transport->inflateStream);
        }
    } else {
        result = 1;
    }
    UnlockBoth(transport);
    return result;
}

int XMPPTransportLocalEndpoint(XMPPTransport* transport, unsigned long* address, int* port)
{
    sockaddr_in local;
    int size = sizeof(local);
    memset(&local, 0, sizeof(local));
    // getsockname on an unconnected socket fails here, and the outputs are left untouched.
    if (getsockname(transport->socket, (sockaddr*)&local, &size) != 0) {
        SetError(ERR_SOCKNAME, NULL);
        return ERR_SOCKNAME;
    }
    if (address != NULL)
        *address = local.sin_addr.s_addr;
    if (port != NULL)
        *port = ntohs(local.sin_port);
    return 0;
}

wchar_t* XMPPTransportLocalAddress(XMPPTransport* transport)
{
    wchar_t* text = (wchar_t*)SysAllocZero(16 * sizeof(wchar_t));
    if (text == NULL)
        return NULL;
    unsigned long address = 0;
    // When the address cannot be read the zeroed buffer is returned as an empty text.
    if (XMPPTransportLocalEndpoint(transport, &address, NULL) == 0) {
        const unsigned char* b = (const unsigned char*)&address;
        _snwprintf(text, 15, L"%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    }
    return text;
}
