// HTTP GET to the webmail server through WinINet, and the query-string
// encoding of the values the webmail client sends. Used by the webmail client
// (webmail.cpp) on worker threads; every call opens and closes its own WinINet
// handles, so nothing here is shared but the two time-outs (atomics).
#include "engine/webmail.h"
#include "engine/webmail_http.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include <wininet.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"

char* WebmailUrlEncode(const char* text)
{
    if (text == NULL)
        return NULL;
    static const char hex[] = "0123456789ABCDEF";
    char* out = (char*)SysAllocZero((int)strlen(text) * 3 + 1);
    if (out == NULL)
        return NULL;
    char* cursor = out;
    for (const unsigned char* p = (const unsigned char*)text; *p != 0; p++) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-' ||
            *p == '.' || *p == '_' || *p == '~') {
            *cursor++ = (char)*p;
        } else {
            *cursor++ = '%';
            *cursor++ = hex[*p >> 4];
            *cursor++ = hex[*p & 15];
        }
    }
    return out;
}

static std::atomic<int> g_connectTimeoutMs{WEBMAIL_CONNECT_TIMEOUT_MS};
static std::atomic<int> g_receiveTimeoutMs{WEBMAIL_RECEIVE_TIMEOUT_MS};

void WebmailSetTimeouts(int connectMs, int receiveMs)
{
    g_connectTimeoutMs = connectMs > 0 ? connectMs : WEBMAIL_CONNECT_TIMEOUT_MS;
    g_receiveTimeoutMs = receiveMs > 0 ? receiveMs : WEBMAIL_RECEIVE_TIMEOUT_MS;
}

// Gives handle the connect, send and receive time-outs. WinINet's own are
// far longer (or none): a host that accepts and never answers would hold the
// request for minutes. Each handle takes them, as each kind keeps its own.
static void SetTimeouts(HINTERNET handle)
{
    DWORD connect = (DWORD)g_connectTimeoutMs.load();
    DWORD receive = (DWORD)g_receiveTimeoutMs.load();
    DWORD once = 1;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &once, sizeof(once));
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof(receive));
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
    InternetSetOptionA(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof(receive));
}

// The open handles of one request; Close releases what is open.
struct WebmailRequest {
    HINTERNET session;
    HINTERNET connection;
    HINTERNET request;
};

static void CloseRequest(WebmailRequest* r)
{
    if (r->request != NULL)
        InternetCloseHandle(r->request);
    if (r->connection != NULL)
        InternetCloseHandle(r->connection);
    if (r->session != NULL)
        InternetCloseHandle(r->session);
}

// Opens the session, connects to the account's webmail server, sends the GET
// and checks for a 2xx status. The login result may give the host with its
// scheme ("http://host", as the page addresses allow); WinINet wants the bare
// host name, and "https://" asks for a secure request. false (handles closed,
// ERR_NETWORK recorded) when anything fails.
static bool SendWebmailRequest(const char* path, WebmailRequest* r)
{
    memset(r, 0, sizeof(*r));
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    if (account == NULL || account->webmailServer == NULL || account->webmailServer[0] == 0 ||
        account->webmailPort <= 0 || account->webmailPort > 65535 || path == NULL) {
        SetError(ERR_NETWORK, NULL);
        return false;
    }
    const char* host = account->webmailServer;
    // Never answered from WinINet's cache: a cached count would be shown as new.
    DWORD flags = INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (_strnicmp(host, "http://", 7) == 0) {
        host += 7;
    } else if (_strnicmp(host, "https://", 8) == 0) {
        host += 8;
        flags |= INTERNET_FLAG_SECURE;
    }
    DWORD status = 0;
    DWORD size = sizeof(status);
    r->session = InternetOpenA("VantriClient", INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0);
    if (r->session != NULL) {
        SetTimeouts(r->session);
        r->connection = InternetConnectA(r->session, host, (INTERNET_PORT)account->webmailPort, NULL, NULL,
                                         INTERNET_SERVICE_HTTP, 0, 0);
    }
    if (r->connection != NULL) {
        SetTimeouts(r->connection);
        r->request = HttpOpenRequestA(r->connection, "GET", path, NULL, NULL, NULL, flags, 0);
    }
    if (r->request != NULL)
        SetTimeouts(r->request);
    if (r->request != NULL && HttpSendRequestA(r->request, NULL, 0, NULL, 0) &&
        HttpQueryInfoA(r->request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, NULL) &&
        status >= 200 && status < 300)
        return true;
    CloseRequest(r);
    SetError(ERR_NETWORK, NULL);
    return false;
}

// Reads until room bytes arrived or the reply ends. The count read, or -1
// when a read fails.
static int ReadBody(HINTERNET request, char* buffer, int room)
{
    int total = 0;
    while (total < room) {
        DWORD got = 0;
        if (!InternetReadFile(request, buffer + total, (DWORD)(room - total), &got))
            return -1;
        if (got == 0)
            break;
        total += (int)got;
    }
    return total;
}

// The reply's Content-Length in *length; false when it announces none.
static bool AnnouncedLength(HINTERNET request, DWORD* length)
{
    DWORD size = sizeof(*length);
    *length = 0;
    return HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length, &size, NULL) != FALSE;
}

char* WebmailHttpGet(const char* path)
{
    WebmailRequest r;
    if (!SendWebmailRequest(path, &r))
        return NULL;
    char* body = NULL;
    DWORD length = 0;
    if (!AnnouncedLength(r.request, &length)) {
        body = StrDup(""); // no length announced: nothing is read
    } else if (length > WEBMAIL_REPLY_MAX) {
        SetError(WEBMAIL_ERR_REPLY, NULL);
    } else if ((body = (char*)SysAllocZero((int)length + 1)) != NULL) {
        int got = ReadBody(r.request, body, (int)length);
        if (got <= 0 || got < (int)length) { // failed, empty or cut short
            SetError(got < 0 ? ERR_NETWORK : WEBMAIL_ERR_REPLY, NULL);
            free(body);
            body = NULL;
        }
    }
    CloseRequest(&r);
    return body;
}

char* WebmailHttpGetKeyReply(const char* path, int* bytesRead)
{
    *bytesRead = 0;
    WebmailRequest r;
    if (!SendWebmailRequest(path, &r))
        return NULL;
    char* reply = (char*)SysAllocZero(WEBMAIL_KEY_BUFFER_SIZE + 1);
    if (reply != NULL) {
        DWORD announced = 0;
        bool hasLength = AnnouncedLength(r.request, &announced);
        int got = ReadBody(r.request, reply, WEBMAIL_KEY_BUFFER_SIZE);
        // A reply cut short of its announced length would give a wrong key.
        if (got > 0 && hasLength && (DWORD)got < announced && got < WEBMAIL_KEY_BUFFER_SIZE)
            got = 0;
        if (got <= 0) {
            SetError(got < 0 ? ERR_NETWORK : WEBMAIL_ERR_REPLY, NULL);
            free(reply);
            reply = NULL;
        } else {
            *bytesRead = got;
        }
    }
    CloseRequest(&r);
    return reply;
}
