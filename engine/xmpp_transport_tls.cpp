// TLS on the transport's sending path through SChannel: the client handshake
// with validation of the server's certificate chain and host name, and the
// encryption of outgoing bytes into TLS records. The handshake runs on the
// connection thread under both transport locks; sends run on the send thread
// under the send lock.
#include <stdlib.h>
#include <string.h>

#include "engine/xmpp_transport.h"

#include <schannel.h>
#include <wincrypt.h>

#include "foundation/foundation.h"

// Room for handshake bytes that SChannel has not yet consumed. If SChannel still reports an
// incomplete message when the buffer is full, the handshake fails instead of growing the buffer.
#define TLS_INPUT_CAPACITY (64 * 1024)

// These are the flags for every InitializeSecurityContextW call. ISC_REQ_ALLOCATE_MEMORY makes
// SChannel allocate each output token, so every token must be released with FreeContextBuffer.
// Manual credential validation leaves the server check to ServerCertificateTrusted after the
// handshake.
static const ULONG kContextRequest = ISC_REQ_REPLAY_DETECT | ISC_REQ_SEQUENCE_DETECT | ISC_REQ_CONFIDENTIALITY |
                                     ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_EXTENDED_ERROR | ISC_REQ_STREAM |
                                     ISC_REQ_MANUAL_CRED_VALIDATION;

// Writes every byte on the (blocking) socket; false on failure.
static bool WriteAll(SOCKET s, const char* bytes, int length)
{
    int total = 0;
    while (total < length) {
        // send may take fewer bytes than asked, so the loop resumes at the first unsent byte; a
        // return of 0 or SOCKET_ERROR ends it.
        int sent = send(s, bytes + total, length - total, 0);
        if (sent <= 0)
            return false;
        total += sent;
    }
    return true;
}

// Sends a handshake token that SChannel allocated and frees it.
static bool SendToken(SOCKET s, SecBuffer* token)
{
    bool ok = true;
    if (token->pvBuffer != NULL && token->cbBuffer > 0)
        ok = WriteAll(s, (const char*)token->pvBuffer, (int)token->cbBuffer);
    // The token is freed even when the write failed, and its fields are cleared so a caller
    // checking pvBuffer afterwards finds nothing left to free.
    if (token->pvBuffer != NULL)
        FreeContextBuffer(token->pvBuffer);
    token->pvBuffer = NULL;
    token->cbBuffer = 0;
    return ok;
}

// Checks the server's certificate: a chain to a trusted root, valid now, for
// server authentication, issued to the host name the client connected to.
static bool ServerCertificateTrusted(XMPPTransport* transport)
{
    PCCERT_CONTEXT certificate = NULL;
    if (QueryContextAttributes(&transport->securityContext, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
            SEC_E_OK ||
        certificate == NULL)
        return false;
    bool trusted = false;
    // With USAGE_MATCH_TYPE_OR the chain qualifies if it allows any one of these usages. The count
    // of 3 set below must match the array's length.
    LPSTR usages[] = {(LPSTR)szOID_PKIX_KP_SERVER_AUTH, (LPSTR)szOID_SERVER_GATED_CRYPTO,
                      (LPSTR)szOID_SGC_NETSCAPE};
    CERT_CHAIN_PARA chainPara;
    memset(&chainPara, 0, sizeof(chainPara));
    chainPara.cbSize = sizeof(chainPara);
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 3;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = NULL;
    // Passing the certificate's own store as the extra store lets the chain builder use
    // intermediate certificates that the server sent.
    if (CertGetCertificateChain(NULL, certificate, NULL, certificate->hCertStore, &chainPara, 0, NULL, &chain) &&
        chain != NULL) {
        HTTPSPolicyCallbackData https;
        memset(&https, 0, sizeof(https));
        https.cbStruct = sizeof(https);
        https.dwAuthType = AUTHTYPE_SERVER;
        https.pwszServerName = transport->tlsServerName;
        CERT_CHAIN_POLICY_PARA policyPara;
        memset(&policyPara, 0, sizeof(policyPara));
        policyPara.cbSize = sizeof(policyPara);
        policyPara.pvExtraPolicyPara = &https;
        CERT_CHAIN_POLICY_STATUS status;
        memset(&status, 0, sizeof(status));
        status.cbSize = sizeof(status);
        // The SSL policy compares the certificate's names with tlsServerName. A nonzero dwError,
        // such as a name mismatch, leaves trusted false even though the call itself succeeded.
        if (CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &status) &&
            status.dwError == 0)
            trusted = true;
        CertFreeCertificateChain(chain);
    }
    CertFreeCertificateContext(certificate);
    return trusted;
}

// The handshake after the first token was sent. Returns true when the context
// is complete; the caller cleans up on false.
static bool RunHandshake(XMPPTransport* transport, SECURITY_STATUS status)
{
    char* input = (char*)malloc(TLS_INPUT_CAPACITY);
    if (input == NULL)
        return false;
    int inputLength = 0;
    bool ok = false;
    for (;;) {
        // New bytes are read only when the buffer is empty or the last record was incomplete.
        // Leftover bytes kept after SEC_I_CONTINUE_NEEDED are fed to SChannel first, without
        // blocking on recv. The first pass always reads, since inputLength starts at 0.
        if (inputLength == 0 || status == SEC_E_INCOMPLETE_MESSAGE) {
            if (inputLength >= TLS_INPUT_CAPACITY)
                break;
            int received = recv(transport->socket, input + inputLength, TLS_INPUT_CAPACITY - inputLength, 0);
            if (received <= 0)
                break;
            inputLength += received;
        }
        SecBuffer inBuffers[2];
        inBuffers[0].pvBuffer = input;
        inBuffers[0].cbBuffer = (ULONG)inputLength;
        inBuffers[0].BufferType = SECBUFFER_TOKEN;
        inBuffers[1].pvBuffer = NULL;
        inBuffers[1].cbBuffer = 0;
        // SChannel turns this empty slot into SECBUFFER_EXTRA when the input holds bytes past the
        // message it consumed.
        inBuffers[1].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, inBuffers};
        SecBuffer outBuffer = {0, SECBUFFER_TOKEN, NULL};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &outBuffer};
        status = InitializeSecurityContextW(&transport->credentials, &transport->securityContext,
                                            transport->tlsServerName, kContextRequest, 0, 0, &inDesc, 0, NULL,
                                            &outDesc, &transport->contextAttributes, NULL);
        // On a failure with extended error, the output may hold an alert for the server, so it is
        // sent as well. SendToken frees the token on every path.
        if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED ||
            (FAILED(status) && (transport->contextAttributes & ISC_RET_EXTENDED_ERROR) != 0)) {
            if (!SendToken(transport->socket, &outBuffer))
                break;
        } else if (outBuffer.pvBuffer != NULL) {
            FreeContextBuffer(outBuffer.pvBuffer);
        }
        // The input is kept whole, and the next pass appends more bytes after it.
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            continue;
        if (status == SEC_E_OK) {
            // Extra bytes always sit at the end of the input. For example, inputLength 1200 with
            // cbBuffer 200 copies bytes 1000 to 1199.
            if (inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer > 0) {
                // Application data that came with the last handshake message.
                int extra = (int)inBuffers[1].cbBuffer;
                transport->tlsLeftover = (unsigned char*)malloc(extra);
                if (transport->tlsLeftover != NULL) {
                    memcpy(transport->tlsLeftover, input + inputLength - extra, extra);
                    transport->tlsLeftoverLength = extra;
                }
            }
            ok = true;
            break;
        }
        // SEC_I_INCOMPLETE_CREDENTIALS means the server asked for a client certificate. No
        // credentials were supplied (SCH_CRED_NO_DEFAULT_CREDS), so this counts as failure.
        if (status == SEC_I_INCOMPLETE_CREDENTIALS || FAILED(status))
            break;
        // The unconsumed tail moves to the front as the start of the next message. For example,
        // 300 bytes with 100 extra leave 100 bytes at offset 0, and the next pass calls SChannel
        // before any recv.
        if (inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer > 0) {
            int extra = (int)inBuffers[1].cbBuffer;
            memmove(input, input + inputLength - extra, extra);
            inputLength = extra;
        } else {
            inputLength = 0;
        }
    }
    free(input);
    return ok;
}

// The context is deleted before the credentials it was made from. Each handle is invalidated, so a
// second call does nothing more than clear tlsActive.
void XMPPTransportFreeTls(XMPPTransport* transport)
{
    if (SecIsValidHandle(&transport->securityContext)) {
        DeleteSecurityContext(&transport->securityContext);
        SecInvalidateHandle(&transport->securityContext);
    }
    if (SecIsValidHandle(&transport->credentials)) {
        FreeCredentialsHandle(&transport->credentials);
        SecInvalidateHandle(&transport->credentials);
    }
    transport->tlsActive = false;
}

int XMPPTransportStartTls(XMPPTransport* transport)
{
    // The receive lock is taken first and the send lock second, and they are released in reverse
    // order. Holding both keeps the other threads off the socket while handshake bytes cross it.
    EnterCriticalSection(&transport->receiveLock);
    EnterCriticalSection(&transport->sendLock);
    int result = 0;
    // The handshake needs blocking recv and send. The socket goes back to non-blocking only when
    // TLS did not start; after success it stays blocking.
    XMPPTransportSetNonBlocking(transport, 0);
    if (transport->connected && !transport->tlsActive) {
        SCHANNEL_CRED credentials;
        memset(&credentials, 0, sizeof(credentials));
        credentials.dwVersion = SCHANNEL_CRED_VERSION;
        // With no protocols named, SChannel chooses the versions itself.
        credentials.grbitEnabledProtocols = 0; // the platform's current protocol versions
        // SChannel neither validates the server certificate itself nor picks a client certificate
        // on its own.
        credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        TimeStamp expiry;
        SECURITY_STATUS status =
            AcquireCredentialsHandleW(NULL, (SEC_WCHAR*)UNISP_NAME_W, SECPKG_CRED_OUTBOUND, NULL, &credentials, NULL,
                                      NULL, &transport->credentials, &expiry);
        if (status == SEC_E_OK) {
            transport->contextRequestFlags = kContextRequest;
            SecBuffer outBuffer = {0, SECBUFFER_TOKEN, NULL};
            SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &outBuffer};
            // With a NULL context, this call creates securityContext and produces the first token.
            // Only SEC_I_CONTINUE_NEEDED with that token sent counts as a start.
            status = InitializeSecurityContextW(&transport->credentials, NULL, transport->tlsServerName,
                                                kContextRequest, 0, 0, NULL, 0, &transport->securityContext,
                                                &outDesc, &transport->contextAttributes, NULL);
            bool ok = status == SEC_I_CONTINUE_NEEDED && SendToken(transport->socket, &outBuffer);
            if (!ok && outBuffer.pvBuffer != NULL)
                FreeContextBuffer(outBuffer.pvBuffer);
            // The certificate is checked only after the context is complete. A failure at any step
            // releases both handles below.
            if (ok && RunHandshake(transport, status) && ServerCertificateTrusted(transport)) {
                transport->tlsActive = true;
                result = 1;
            }
        }
        if (result == 0)
            XMPPTransportFreeTls(transport);
    }
    if (result == 0)
        XMPPTransportSetNonBlocking(transport, 1);
    LeaveCriticalSection(&transport->sendLock);
    LeaveCriticalSection(&transport->receiveLock);
    return result;
}

// Returns the number of record bytes written, which includes headers and trailers and so exceeds
// length, or SEC_E_INTERNAL_ERROR. As an HRESULT with its high bit set, that error is negative as
// an int. A non-positive length writes nothing and returns 0.
int XMPPTransportTlsSend(XMPPTransport* transport, const char* bytes, int length)
{
    if (length <= 0)
        return 0;
    SecPkgContext_StreamSizes sizes;
    if (QueryContextAttributes(&transport->securityContext, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK ||
        sizes.cbMaximumMessage == 0)
        return SEC_E_INTERNAL_ERROR;
    // One buffer sized for a full record is reused for every record.
    int recordCapacity = (int)(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
    char* record = (char*)malloc(recordCapacity);
    if (record == NULL)
        return SEC_E_INTERNAL_ERROR;
    // Text longer than one TLS record goes out as several records.
    int done = 0;
    int written = 0;
    int result = 0;
    while (done < length) {
        // For example, with cbMaximumMessage 16384 and length 40000, the parts are 16384, 16384
        // and 7232, giving three records.
        int part = length - done;
        if (part > (int)sizes.cbMaximumMessage)
            part = (int)sizes.cbMaximumMessage;
        memcpy(record + sizes.cbHeader, bytes + done, part);
        SecBuffer buffers[4];
        buffers[0].pvBuffer = record;
        buffers[0].cbBuffer = sizes.cbHeader;
        buffers[0].BufferType = SECBUFFER_STREAM_HEADER;
        buffers[1].pvBuffer = record + sizes.cbHeader;
        buffers[1].cbBuffer = (ULONG)part;
        buffers[1].BufferType = SECBUFFER_DATA;
        buffers[2].pvBuffer = record + sizes.cbHeader + part;
        buffers[2].cbBuffer = sizes.cbTrailer;
        buffers[2].BufferType = SECBUFFER_STREAM_TRAILER;
        buffers[3].pvBuffer = NULL;
        buffers[3].cbBuffer = 0;
        buffers[3].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        // EncryptMessage encrypts in place and may shorten the header and trailer. The record's
        // length is therefore summed from the buffers after the call, not from sizes.
        if (EncryptMessage(&transport->securityContext, 0, &desc, 0) != SEC_E_OK) {
            result = SEC_E_INTERNAL_ERROR;
            break;
        }
        int total = (int)(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        // A failure after earlier records went out still returns the error rather than the bytes
        // already written.
        if (total <= 0 || !WriteAll(transport->socket, record, total)) {
            result = SEC_E_INTERNAL_ERROR;
            break;
        }
        written += total;
        done += part;
    }
    free(record);
    return result != 0 ? result : written;
}

// This file's own macros end here (sources may be compiled in batches).
#undef TLS_INPUT_CAPACITY
