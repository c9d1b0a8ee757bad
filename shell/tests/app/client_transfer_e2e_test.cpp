// The real VantriClient.exe, started once for the suite and logged in as
// alice against the scripted organisation server, receives and sends files;
// this program plays bob, whose signals the server delivers. Offers: alice
// presses the panel's receive button and names the target in the save dialog
// as a user would, bob sends the bytes to the port her accept names, and the
// file that lands is compared byte by byte. Sending: alice picks the file in
// the open dialog; bob cannot be reached directly, so the bytes come through
// the scenario's relay, which this program runs.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <stdio.h>

#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "engine/tests/login/orgserver_link.h"
#include "shell/tests/app/client_e2e_support.h"

namespace {

const wchar_t kLogonTitle[] = L"\u767b\u5f55";                      // "登录"
const wchar_t kBobChat[] = L"\u738b\u535a(bob@vantri.test)";        // "王博(bob@vantri.test)"
const char kAlice[] = "alice@vantri.test";
const int kReceiveButton = 24000;
const int kRefuseButton = 26000;
const UINT kSendFileCommand = 15000; // the chat window's send-file element
const int kSaveNameCombo = 1148; // the save dialog's file name box
const int kSaveNameEdit = 1152;  // its edit in the older dialog

struct FoundChild {
    int id;
    HWND found;
};

BOOL CALLBACK FindChildById(HWND child, LPARAM lParam)
{
    FoundChild* search = (FoundChild*)lParam;
    if (GetDlgCtrlID(child) == search->id && IsWindowVisible(child)) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// A visible descendant of window with id, waiting up to the bound.
HWND WaitChild(HWND window, int id)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < CLIENT_E2E_WAIT_MS) {
        FoundChild search = {id, NULL};
        EnumChildWindows(window, FindChildById, (LPARAM)&search);
        if (search.found != NULL)
            return search.found;
        Sleep(50);
    }
    return NULL;
}

struct FoundDialog {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindSaveDialog(HWND window, LPARAM lParam)
{
    FoundDialog* search = (FoundDialog*)lParam;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == search->process && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0 &&
        (GetDlgItem(window, kSaveNameCombo) != NULL || GetDlgItem(window, kSaveNameEdit) != NULL)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The client's save dialog (a file dialog of the process of owner).
HWND WaitSaveDialog(HWND owner)
{
    FoundDialog search = {0, NULL};
    GetWindowThreadProcessId(owner, &search.process);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < CLIENT_E2E_WAIT_MS) {
        search.found = NULL;
        EnumWindows(FindSaveDialog, (LPARAM)&search);
        if (search.found != NULL)
            return search.found;
        Sleep(50);
    }
    return NULL;
}

class ClientTransferE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        s_server = new OrgServerLink;
        s_job = new ClientJob;
        if (!s_server->Open())
            return;
        s_server->Reset();
        s_folder = new ClientFolder("ClientTransferE2E");
        if (!s_folder->Ready() || !s_folder->WriteConfig(s_server->xmppPort()))
            return;
        if (!s_job->StartClient(*s_folder, ""))
            return;
        HWND logon = s_job->WaitWindow(kLogonTitle);
        if (logon == NULL || !TypeLogon(logon, L"alice@vantri.test", L"alice-pw"))
            return;
        s_main = s_job->WaitWindow(L"Vantri");
        CreateDirectoryA((s_folder->Path() + "received").c_str(), NULL);
    }

    static void TearDownTestSuite()
    {
        delete s_job;
        delete s_folder;
        delete s_server;
        s_job = NULL;
        s_folder = NULL;
        s_server = NULL;
        s_main = NULL;
    }

    void SetUp() override { ASSERT_NE(nullptr, s_main) << "the client did not log in"; }

    // Bob's senddata signal to alice, as the server delivers it.
    static bool SignalFromBob(const std::string& attributes)
    {
        Json::Value send;
        send["op"] = "send";
        send["user"] = kAlice;
        send["text"] = "<iq id=\"bob" + std::to_string(++s_signals) +
                       "\" type=\"set\" to=\"alice@vantri.test/VantriClient\" from=\"bob@vantri.test/VantriClient\">"
                       "<query xmlns=\"vt:iq:senddata\" " +
                       attributes + "></query></iq>";
        return s_server->Ok(send);
    }

    // Bob offers name (UTF-8) of size bytes; alice's chat window shows it.
    // Its receive button, or NULL.
    static HWND Offer(const std::string& id, const std::string& name, size_t size)
    {
        if (!SignalFromBob("result=\"startsend\" sendid=\"" + id + "\" filename=\"" + name + "\" start=\"0\" size=\"" +
                           std::to_string(size) + "\""))
            return NULL;
        HWND chat = s_job->WaitWindow(kBobChat);
        return chat != NULL ? WaitChild(chat, kReceiveButton) : NULL;
    }

    // Bob offers name (UTF-8) of bytes; alice presses receive in her chat
    // window and saves it as target; *suggested the name the save dialog
    // suggested. The port her accept names, or 0.
    static int OfferAndAccept(const std::string& id, const std::string& name, size_t size, const std::string& target,
                              std::wstring* suggested)
    {
        int since = s_server->Mark();
        HWND receive = Offer(id, name, size);
        if (receive == NULL)
            return 0;
        HWND chat = s_job->WaitWindow(kBobChat);
        PostMessageW(GetParent(receive), WM_COMMAND, MAKEWPARAM(kReceiveButton, BN_CLICKED), (LPARAM)receive);
        HWND dialog = WaitSaveDialog(chat);
        if (dialog == NULL)
            return 0;
        HWND nameBox = GetDlgItem(dialog, kSaveNameCombo);
        if (nameBox == NULL)
            nameBox = GetDlgItem(dialog, kSaveNameEdit);
        wchar_t shown[MAX_PATH] = {};
        SendMessageW(nameBox, WM_GETTEXT, MAX_PATH, (LPARAM)shown); // another process: ask the control
        *suggested = shown;
        std::wstring wide(target.begin(), target.end());
        SendMessageW(nameBox, WM_SETTEXT, 0, (LPARAM)wide.c_str());
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
        Json::Value match = OrgServerLink::Match("in", "result=\"accept\"", kAlice);
        Json::Value accept = s_server->Wait(match, since, 60);
        std::smatch port;
        std::string text = accept.isNull() ? "" : accept["text"].asString();
        if (text.find("sendid=\"" + id + "\"") == std::string::npos ||
            !std::regex_search(text, port, std::regex("port=\"(\\d+)\"")))
            return 0;
        return std::stoi(port[1]);
    }

    static OrgServerLink* s_server;
    static ClientFolder* s_folder;
    static ClientJob* s_job;
    static HWND s_main;
    static int s_signals;
};

OrgServerLink* ClientTransferE2E::s_server = NULL;
ClientFolder* ClientTransferE2E::s_folder = NULL;
ClientJob* ClientTransferE2E::s_job = NULL;
HWND ClientTransferE2E::s_main = NULL;
int ClientTransferE2E::s_signals = 0;

// Bob's side of the data phase: connects to alice's port, names the
// transfer, waits for "ok", sends the bytes and the end byte, waits for her
// answer. True when every step went through.
// midway runs once half the bytes went out. When stop is given, the second
// half goes out 64 bytes at a time until stop() holds (or it is all sent).
bool SendAsBob(int port, const std::string& id, const std::string& bytes, std::function<void()> midway,
               const std::function<bool()>& stop = nullptr)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    DWORD limit = 20000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof(limit));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)port);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    bool ok = false;
    char answer[8] = {};
    DWORD start = GetTickCount();
    // Alice listens once her receive thread runs.
    while (connect(s, (sockaddr*)&address, sizeof(address)) != 0) {
        if (GetTickCount() - start > 20000) {
            closesocket(s);
            return false;
        }
        closesocket(s);
        Sleep(50);
        s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&limit, sizeof(limit));
    }
    if (send(s, id.data(), (int)id.size(), 0) == (int)id.size() && recv(s, answer, 2, 0) == 2 &&
        std::string(answer, 2) == "ok") {
        ok = true;
        for (size_t sent = 0; ok && sent < bytes.size();) {
            if (sent > 0 && sent >= bytes.size() / 2 && midway) {
                midway();
                midway = nullptr;
            }
            bool trickle = stop && sent >= bytes.size() / 2;
            if (trickle && stop())
                break;
            if (trickle)
                Sleep(20); // a slow sender, so the receive takes one small block at a time
            int part = send(s, bytes.data() + sent, (int)std::min<size_t>(trickle ? 64 : 4096, bytes.size() - sent), 0);
            ok = part > 0;
            sent += part > 0 ? part : 0;
        }
        ok = ok && send(s, "E", 1, 0) == 1 && recv(s, answer, 1, 0) == 1;
    }
    closesocket(s);
    return ok;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    FILE* in = fopen(path.c_str(), "rb");
    if (in == NULL)
        return "<missing>";
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof(block), in)) > 0)
        bytes.append(block, n);
    fclose(in);
    return bytes;
}

// Files of several sizes and a Chinese name arrive whole where alice chose.
TEST_F(ClientTransferE2E, OffersFromAPeerArriveWhole)
{
    struct Case {
        const char* name; // UTF-8, as it travels
        const wchar_t* suggested;
        const char* saveAs;
        size_t size;
    } cases[] = {{"one.bin", L"one.bin", "one.bin", 1},
                 {"page.bin", L"page.bin", "page.bin", 4096},
                 {"\xe5\xad\xa3\xe5\xba\xa6\xe6\x8a\xa5\xe5\x91\x8a.txt", L"\u5b63\u5ea6\u62a5\u544a.txt", "report.txt", 4097},
                 // The peer's name suggests no folder.
                 {"..\\..\\Windows\\evil.ini", L"evil.ini", "evil.ini", 10}};
    int serial = 0;
    for (const Case& c : cases) {
        std::string id = "B0B" + std::to_string(++serial) + "F11E";
        std::string target = s_folder->Path() + "received\\" + c.saveAs;
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < c.size; i++)
            bytes[i] = (char)(i * 7 + serial);
        std::wstring suggested;
        int port = OfferAndAccept(id, c.name, c.size, target, &suggested);
        ASSERT_GT(port, 0) << c.saveAs;
        EXPECT_EQ(std::wstring(c.suggested), suggested) << c.saveAs;
        // With VANTRI_SHOT_DIR set, the chat window is pictured in the middle
        // of the transfer, once its panel showed a speed (a pause of the
        // sender for the picture only; nothing waits on it).
        auto picture = [&] {
            if (getenv("VANTRI_SHOT_DIR") == NULL)
                return;
            Sleep(1500);
            SaveWindowShot(s_job->WaitWindow(kBobChat), ("transfer_" + std::to_string(serial)).c_str());
        };
        ASSERT_TRUE(SendAsBob(port, id, bytes, picture)) << c.saveAs;
        ASSERT_TRUE(s_folder->WaitLogCount("RecvFile 1", serial)) << c.saveAs;
        std::string got;
        DWORD start = GetTickCount();
        do {
            got = ReadAll(target);
        } while (got != bytes && GetTickCount() - start < CLIENT_E2E_WAIT_MS && (Sleep(50), true));
        EXPECT_EQ(bytes.size(), got.size()) << c.saveAs;
        EXPECT_TRUE(bytes == got) << c.saveAs;
    }
}

// The relay of the scenario's list ("all:7010"): takes one side, reads its
// request line, answers "S" and then plays the other side itself: reads
// size bytes and the end byte and answers it.
struct RelayAsBob {
    std::string line;
    std::string bytes;
    bool ended = false;
    void Run(SOCKET listener, size_t size)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener, &set);
        timeval limit = {60, 0};
        if (select(0, &set, NULL, NULL, &limit) != 1)
            return;
        SOCKET side = accept(listener, NULL, NULL);
        DWORD wait = 20000;
        setsockopt(side, SOL_SOCKET, SO_RCVTIMEO, (const char*)&wait, sizeof(wait));
        char c;
        while (!(line.size() >= 2 && line[line.size() - 2] == '%') && recv(side, &c, 1, 0) == 1)
            line += c;
        send(side, "S", 1, 0);
        char block[4096];
        while (bytes.size() < size) {
            int n = recv(side, block, (int)std::min<size_t>(sizeof(block), size - bytes.size()), 0);
            if (n <= 0)
                break;
            bytes.append(block, n);
        }
        ended = recv(side, &c, 1, 0) == 1 && c == 'E' && send(side, "k", 1, 0) == 1;
        closesocket(side);
    }
};

// Alice sends a file: bob's accept names no port that anyone reaches (he
// has no address either), so the bytes go through the relay.
TEST_F(ClientTransferE2E, SendingGoesThroughTheRelayWhenThePeerCannotBeReached)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(7010);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(0, bind(listener, (sockaddr*)&address, sizeof(address)));
    ASSERT_EQ(0, listen(listener, 2));
    std::string source = s_folder->Path() + "outgoing.bin";
    std::string bytes(4097, '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (char)(i * 13 + 5);
    FILE* out = fopen(source.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    RelayAsBob relay;
    // Ends with the test: the listener closes, the relay's waits are bounded.
    struct Joined {
        SOCKET listener;
        std::thread thread;
        ~Joined()
        {
            closesocket(listener);
            thread.join();
        }
    } relayThread{listener, std::thread([&] { relay.Run(listener, bytes.size()); })};

    DWORD code = 0;
    ASSERT_TRUE(s_job->RunLauncher(*s_folder, "\"vantri://chat/?jid=bob@vantri.test\"", &code));
    HWND chat = s_job->WaitWindow(kBobChat);
    ASSERT_NE(nullptr, chat);
    int since = s_server->Mark();
    PostMessageW(chat, kSendFileCommand, 0, 0);
    HWND dialog = WaitSaveDialog(chat);
    ASSERT_NE(nullptr, dialog);
    HWND nameBox = GetDlgItem(dialog, kSaveNameCombo);
    if (nameBox == NULL)
        nameBox = GetDlgItem(dialog, kSaveNameEdit);
    std::wstring wide(source.begin(), source.end());
    SendMessageW(nameBox, WM_SETTEXT, 0, (LPARAM)wide.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    Json::Value offer = s_server->Wait(OrgServerLink::Match("in", "result=\"startsend\"", kAlice), since, 60);
    std::smatch id;
    std::string text = offer.isNull() ? "" : offer["text"].asString();
    ASSERT_TRUE(std::regex_search(text, id, std::regex("sendid=\"([0-9A-F]+)\""))) << text;
    EXPECT_NE(std::string::npos, text.find("filename=\"outgoing.bin\" start=\"0\" size=\"4097\""));
    ASSERT_TRUE(SignalFromBob("result=\"accept\" sendid=\"" + id[1].str() + "\" port=\"1\""));
    ASSERT_TRUE(s_folder->WaitLog("SendFile success to connect by transproxy"));
    DWORD start = GetTickCount();
    while (!relay.ended && GetTickCount() - start < CLIENT_E2E_WAIT_MS)
        Sleep(50);
    EXPECT_EQ("alice@vantri.test@@" + id[1].str() + "*2&4097%S", relay.line);
    EXPECT_TRUE(relay.ended);
    EXPECT_TRUE(bytes == relay.bytes);
}

// Bob cancels in the middle of the data: the receive ends with the peer's
// cancellation and the partial file is gone.
TEST_F(ClientTransferE2E, APeerThatCancelsInTheMiddleLeavesNoFile)
{
    const std::string id = "B0B7CA9C";
    std::string target = s_folder->Path() + "received\\cancelled.bin";
    std::string bytes(200000, 'c');
    std::wstring suggested;
    int port = OfferAndAccept(id, "cancelled.bin", bytes.size(), target, &suggested);
    ASSERT_GT(port, 0);
    int before = s_folder->CountLog("RecvFile 3");
    bool stopped = false;
    // Half the bytes, then the cancel signal; the rest goes out in small
    // parts until the receive noticed the cancellation (it looks after each
    // block it takes).
    auto cancel = [&] {
        ASSERT_TRUE(SignalFromBob("result=\"cancelsend\" sendid=\"" + id + "\""));
    };
    SendAsBob(port, id, bytes, cancel, [&] {
        stopped = s_folder->CountLog("RecvFile 3") > before;
        return stopped;
    });
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(s_folder->WaitLogCount("RecvFile 3", before + 1));
    DWORD start = GetTickCount();
    while (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES && GetTickCount() - start < CLIENT_E2E_WAIT_MS)
        Sleep(50);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
}

// Refusing an offer tells the peer.
TEST_F(ClientTransferE2E, RefusingAnOfferTellsThePeer)
{
    int since = s_server->Mark();
    HWND receive = Offer("B0B9REF", "unwanted.bin", 300);
    ASSERT_NE(nullptr, receive);
    HWND refuse = GetDlgItem(GetParent(receive), kRefuseButton);
    ASSERT_NE(nullptr, refuse);
    PostMessageW(GetParent(refuse), WM_COMMAND, MAKEWPARAM(kRefuseButton, BN_CLICKED), (LPARAM)refuse);
    Json::Value reject = s_server->Wait(OrgServerLink::Match("in", "result=\"reject\"", kAlice), since, 60);
    ASSERT_FALSE(reject.isNull());
    EXPECT_NE(std::string::npos, reject["text"].asString().find("sendid=\"B0B9REF\""));
}

} // namespace
