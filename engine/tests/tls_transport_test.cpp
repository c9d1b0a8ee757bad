// TLS on the transport's sending path against a real TLS server: the peer of
// tests/servers/tlspeer (a Linux program started through Wine, with a
// self-signed certificate for "localhost" made at its start and trusted here
// for the current user). Checked: the handshake, records the server decrypts,
// long texts over several records, TLS with compression, a host name that does
// not match the certificate, and a start without a connection. Wine's SChannel has
// no server side, so the server cannot live in this process.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>
#include <zlib.h>

#include <stdio.h>

#include "engine/tests/core_test_support.h"
#include "engine/xmpp_transport.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

namespace {

struct TlsPeer {
    bool ready = false;
    std::string failure;
    int tlsPort = 0;
    int controlPort = 0;
    PCCERT_CONTEXT certificate = NULL;
};

// The folder shared with the peer, as a Unix path and as Wine sees it (Z:).
std::string PeerFolderUnix()
{
    static std::string folder = "/tmp/vantri-tlspeer-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount());
    return folder;
}

std::string UnixToWine(const std::string& path)
{
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    return windows;
}

bool TrustCertificate(PCCERT_CONTEXT certificate)
{
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (root == NULL)
        return false;
    bool ok = CertAddCertificateContextToStore(root, certificate, CERT_STORE_ADD_REPLACE_EXISTING, NULL);
    CertCloseStore(root, 0);
    return ok;
}

// Whether this process started (or tried to start) the peer.
bool g_peerTried = false;

// Starts the peer once per process and trusts its certificate.
TlsPeer& StartPeer()
{
    static TlsPeer peer;
    if (g_peerTried)
        return peer;
    g_peerTried = true;
    // The peer's script, by its absolute path in the source tree (the build
    // names it: this file's own name may be relative to the build folder).
    std::string script = VT_TLS_PEER_SCRIPT;
    std::string command = "cmd /c start /unix /usr/bin/env python3 " + script + " --dir " + PeerFolderUnix();
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process)) {
        peer.failure = "cannot run: " + command;
        return peer;
    }
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string folder = UnixToWine(PeerFolderUnix());
    std::string info;
    PumpUntil([&] {
        info = ReadTestFile(folder + "\\tlspeer.json");
        return !info.empty();
    }, 30000);
    const char* tls = strstr(info.c_str(), "\"tls\":");
    const char* control = strstr(info.c_str(), "\"control\":");
    if (tls == NULL || control == NULL || sscanf(tls + 6, "%d", &peer.tlsPort) != 1 ||
        sscanf(control + 10, "%d", &peer.controlPort) != 1) {
        peer.failure = "the TLS peer did not start (" + command + ")";
        return peer;
    }
    std::string pem = ReadTestFile(folder + "\\cert.pem");
    BYTE der[8192];
    DWORD derSize = sizeof(der);
    if (!CryptStringToBinaryA(pem.c_str(), (DWORD)pem.size(), CRYPT_STRING_BASE64HEADER, der, &derSize, NULL,
                              NULL) ||
        (peer.certificate = CertCreateCertificateContext(X509_ASN_ENCODING, der, derSize)) == NULL ||
        !TrustCertificate(peer.certificate)) {
        peer.failure = "the peer's certificate could not be trusted";
        return peer;
    }
    peer.ready = true;
    return peer;
}

// A plain connection to the peer's control port (INVALID_SOCKET on failure).
SOCKET ConnectControl()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons((u_short)StartPeer().controlPort);
    if (connect(s, (sockaddr*)&address, sizeof(address)) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Ends the peer when the test program ends, when this process started one
// (the other suites of the program never start it).
struct PeerStopper {
    ~PeerStopper()
    {
        if (!g_peerTried)
            return;
        TlsPeer& peer = StartPeer();
        if (!peer.ready)
            return;
        SOCKET s = ConnectControl();
        if (s != INVALID_SOCKET) {
            send(s, "QUIT\n", 5, 0);
            closesocket(s);
        }
    }
} peerStopper;

// What the peer decrypted on the connection from clientPort (after that
// connection ended); failed is set when the peer saw no finished handshake.
std::string FetchPlain(int clientPort, bool* failed)
{
    *failed = true;
    SOCKET s = ConnectControl();
    std::string reply;
    if (s != INVALID_SOCKET) {
        std::string request = "GET " + std::to_string(clientPort) + "\n";
        send(s, request.data(), (int)request.size(), 0);
        char buffer[65536];
        int received;
        while ((received = recv(s, buffer, sizeof(buffer), 0)) > 0)
            reply.append(buffer, received);
        closesocket(s);
    }
    if (reply.size() < 8)
        return std::string();
    unsigned long long length;
    memcpy(&length, reply.data(), 8);
    if (length == ~0ULL)
        return std::string();
    *failed = false;
    return reply.substr(8);
}

class TlsTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        ASSERT_EQ(0, XMPPTransportInit(&transport_));
        TlsPeer& peer = StartPeer();
        ASSERT_TRUE(peer.ready) << peer.failure;
        port_ = peer.tlsPort;
    }
    void TearDown() override { XMPPTransportClose(&transport_); }

    // Connects to the peer under the given host name, non-blocking as after a
    // connect of the connection; returns the local port.
    int Connect(const wchar_t* host)
    {
        EXPECT_EQ(0, XMPPTransportConnect(&transport_, host, port_));
        XMPPTransportSetNonBlocking(&transport_, 1);
        int local = 0;
        XMPPTransportLocalEndpoint(&transport_, NULL, &local);
        return local;
    }

    XMPPTransport transport_;
    int port_ = 0;
};

} // namespace

TEST_F(TlsTransport, SendsAreEncryptedIntoRecordsTheServerDecrypts)
{
    int local = Connect(L"localhost");
    const std::string first = "<presence/>";
    const std::string second = "<message><body>" + std::string(70000, 'q') + "</body></message>";
    ASSERT_EQ(1, XMPPTransportStartTls(&transport_));
    EXPECT_TRUE(transport_.tlsActive);
    EXPECT_GT(XMPPTransportSend((int)first.size(), &transport_, first.data()), 0);
    EXPECT_GT(XMPPTransportSend((int)second.size(), &transport_, second.data()), 0);
    XMPPTransportClose(&transport_);
    EXPECT_FALSE(transport_.tlsActive);
    bool failed = true;
    std::string plain = FetchPlain(local, &failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(plain == first + second) << plain.size() << " plain bytes";
}

TEST_F(TlsTransport, CompressionUnderTlsInflatesToTheText)
{
    int local = Connect(L"localhost");
    const std::string text = "<iq type='get' id='1'><query xmlns='jabber:iq:roster'/></iq>";
    ASSERT_EQ(1, XMPPTransportStartTls(&transport_));
    ASSERT_EQ(1, XMPPTransportStartCompression(&transport_));
    EXPECT_GT(XMPPTransportSend((int)text.size(), &transport_, text.data()), 0);
    EXPECT_GT(XMPPTransportSend((int)text.size(), &transport_, text.data()), 0);
    XMPPTransportClose(&transport_);
    bool failed = true;
    std::string packed = FetchPlain(local, &failed);
    ASSERT_FALSE(failed);
    z_stream inflater;
    memset(&inflater, 0, sizeof(inflater));
    ASSERT_EQ(Z_OK, inflateInit(&inflater));
    char out[1024];
    inflater.next_in = (Bytef*)packed.data();
    inflater.avail_in = (uInt)packed.size();
    inflater.next_out = (Bytef*)out;
    inflater.avail_out = sizeof(out);
    inflate(&inflater, Z_SYNC_FLUSH);
    EXPECT_EQ(text + text, std::string(out, sizeof(out) - inflater.avail_out));
    inflateEnd(&inflater);
}

TEST_F(TlsTransport, HostNameThatDoesNotMatchTheCertificateIsRefused)
{
    Connect(L"127.0.0.1");
    EXPECT_EQ(0, XMPPTransportStartTls(&transport_));
    EXPECT_FALSE(transport_.tlsActive);
}

TEST_F(TlsTransport, StartWithoutConnectionFails)
{
    EXPECT_EQ(0, XMPPTransportStartTls(&transport_));
    EXPECT_FALSE(transport_.tlsActive);
}

static int CountSendFailure(void* data, XMPPTransport*)
{
    ++*(int*)data;
    return 0;
}

TEST_F(TlsTransport, RecordThatCannotBeWrittenGivesMinusOneAndCallsTheHook)
{
    Connect(L"localhost");
    ASSERT_EQ(1, XMPPTransportStartTls(&transport_));
    int failures = 0;
    XMPPTransportSetHooks(&transport_, nullptr, CountSendFailure, nullptr, &failures);
    shutdown(transport_.socket, SD_SEND); // the line can no longer carry our records
    SetError(ERR_OK, NULL);
    const std::string text = "<presence/>";
    EXPECT_EQ(-1, XMPPTransportSend((int)text.size(), &transport_, text.data()));
    EXPECT_EQ(1, failures);
    EXPECT_EQ(ERR_NETWORK, GetThreadError()->code);
}

// This file's own macros end here (sources may be compiled in batches).
#undef SECURITY_WIN32
