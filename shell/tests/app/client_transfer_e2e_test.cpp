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
#include <wincrypt.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/transfer/relay_stand_in.h"
#include "foundation/zip_base64.h"
#include "res/resource.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_transfer.h"
#include "shell/tests/app/suite_clients.h"
#include "tests/support/port_wait.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

namespace {

const wchar_t kBobChatTitle[] = L"\u738b\u535a(bob@vantri.test)"; // "王博(bob@vantri.test)"
const wchar_t kBobName[] = L"\u738b\u535a";                       // "王博"
const wchar_t kAliceChatTitle[] = L"\u5f20\u4e3d(alice@vantri.test)"; // "张丽(alice@vantri.test)"
const UINT kCaptureCommand = 14700; // the chat window's capture element
const UINT kSendCommand = 12700;    // its send element
// How long alice's client waits for an accept (shortened for the suite).
const char kAcceptWaitMs[] = "8000";

SuiteClients g_transferClients;

class ClientTransferE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_alice = g_transferClients.Add("alice", "ClientTransferE2E", L"alice@vantri.test", L"alice-pw");
        SetEnvironmentVariableA("VANTRI_TRANSFER_ACCEPT_WAIT_MS", kAcceptWaitMs);
        g_transferClients.LogIn();
        SetEnvironmentVariableA("VANTRI_TRANSFER_ACCEPT_WAIT_MS", NULL);
        if (s_alice->main != NULL)
            CreateDirectoryA((s_alice->folder.Path() + "received").c_str(), NULL);
    }

    static void TearDownTestSuite()
    {
        g_transferClients.End();
        s_alice = NULL;
    }

    void SetUp() override { ASSERT_TRUE(g_transferClients.LoggedIn()); }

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
        return s_alice->server.Ok(send);
    }

    // Bob offers name (UTF-8) of size bytes; alice's chat window shows it.
    // Its receive button, or NULL.
    static HWND Offer(const std::string& id, const std::string& name, size_t size)
    {
        if (!SignalFromBob("result=\"startsend\" sendid=\"" + id + "\" filename=\"" + name + "\" start=\"0\" size=\"" +
                           std::to_string(size) + "\""))
            return NULL;
        HWND chat = s_alice->job.WaitWindow(kBobChatTitle);
        return chat != NULL ? WaitChild(chat, kReceiveButton) : NULL;
    }

    // Bob offers name (UTF-8) of bytes; alice presses receive in her chat
    // window and saves it as target; *suggested the name the save dialog
    // suggested. The port her accept names, or 0.
    static int OfferAndAccept(const std::string& id, const std::string& name, size_t size, const std::string& target,
                              std::wstring* suggested)
    {
        int since = s_alice->server.Mark();
        HWND receive = Offer(id, name, size);
        if (receive == NULL)
            return 0;
        HWND chat = s_alice->job.WaitWindow(kBobChatTitle);
        PostMessageW(GetParent(receive), WM_COMMAND, MAKEWPARAM(kReceiveButton, BN_CLICKED), (LPARAM)receive);
        HWND dialog = WaitFileDialog(chat);
        if (dialog == NULL)
            return 0;
        *suggested = FileDialogName(dialog);
        if (!ChooseInFileDialog(dialog, target))
            return 0;
        Json::Value match = OrgServerLink::Match("in", "result=\"accept\"", kAlice);
        Json::Value accept = s_alice->server.Wait(match, since, 60);
        std::smatch port;
        std::string text = accept.isNull() ? "" : accept["text"].asString();
        if (text.find("sendid=\"" + id + "\"") == std::string::npos ||
            !std::regex_search(text, port, std::regex("port=\"(\\d+)\"")))
            return 0;
        return std::stoi(port[1]);
    }

    // Alice sends the file at path from her chat window with bob, picked in
    // the open dialog; *id the transfer id of the offer the server saw. The
    // sending starts with the chat window's file button, or (fromMenu) with
    // "发文件" of the contact menu on bob in her main window's tree. The chat
    // window, or NULL when a step failed.
    static HWND StartSending(const std::string& path, std::string* id, bool fromMenu = false)
    {
        int since = s_alice->server.Mark();
        HWND chat = NULL;
        if (fromMenu) {
            HWND tree = MainContactTree(s_alice->main);
            HTREEITEM bob = FindTreeItem(tree, kBobName); // the friend under 我的好友
            if (bob == NULL || !ClickContact(tree, bob))
                return NULL;
            Command(s_alice->main, ID_FRIEND_SEND_FILE);
            chat = s_alice->job.WaitWindow(kBobChatTitle);
        } else {
            DWORD code = 0;
            if (!s_alice->job.RunLauncher(s_alice->folder, "\"vantri://chat/?jid=bob@vantri.test\"", &code))
                return NULL;
            chat = s_alice->job.WaitWindow(kBobChatTitle);
            if (chat != NULL)
                PostMessageW(chat, kSendFileCommand, 0, 0);
        }
        if (chat == NULL)
            return NULL;
        HWND dialog = WaitFileDialog(chat);
        if (dialog == NULL || !ChooseInFileDialog(dialog, path))
            return NULL;
        Json::Value offer = s_alice->server.Wait(OrgServerLink::Match("in", "result=\"startsend\"", kAlice), since, 60);
        std::smatch found;
        std::string text = offer.isNull() ? "" : offer["text"].asString();
        if (!std::regex_search(text, found, std::regex("sendid=\"([0-9A-F]+)\"")))
            return NULL;
        *id = found[1].str();
        s_lastOffer = text;
        return chat;
    }

    // The server from now on gives port (0: each client's own) for every
    // client's direct transfers, and tells alice and bob everyone's presence
    // again, so their clients take it. False when the server refused.
    static bool StampDirectPort(int port)
    {
        Json::Value config;
        config["op"] = "config";
        config["direct_port"] = port;
        bool ok = s_alice->server.Ok(config);
        for (const char* user : {kAlice, "bob@vantri.test"}) {
            Json::Value state;
            state["op"] = "state";
            state["user"] = user;
            ok = ok && s_alice->server.Ok(state);
        }
        return ok;
    }

    static ClientSession* s_alice;
    static std::string s_lastOffer; // the text of the last offer StartSending saw
    static int s_signals;
};

ClientSession* ClientTransferE2E::s_alice = NULL;
int ClientTransferE2E::s_signals = 0;
std::string ClientTransferE2E::s_lastOffer;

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
    // Alice listens once her receive thread runs.
    if (!WaitListening(port) || connect(s, (sockaddr*)&address, sizeof(address)) != 0) {
        closesocket(s);
        return false;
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
                 {"..\\..\\Windows\\evil.ini", L"evil.ini", "evil.ini", 10},
                 // An empty file has its panel and arrives as an empty file.
                 {"empty.bin", L"empty.bin", "empty.bin", 0}};
    int serial = 0;
    for (const Case& c : cases) {
        std::string id = "B0B" + std::to_string(++serial) + "F11E";
        std::string target = s_alice->folder.Path() + "received\\" + c.saveAs;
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
            SaveWindowShot(s_alice->job.WaitWindow(kBobChatTitle), ("transfer_" + std::to_string(serial)).c_str());
        };
        ASSERT_TRUE(SendAsBob(port, id, bytes, picture)) << c.saveAs;
        ASSERT_TRUE(s_alice->folder.WaitLogCount("RecvFile 1", serial)) << c.saveAs;
        std::string got;
        PumpUntil([&] {
            got = ReadAll(target);
            return got == bytes;
        }, CLIENT_E2E_WAIT_MS);
        EXPECT_EQ(bytes.size(), got.size()) << c.saveAs;
        EXPECT_TRUE(bytes == got) << c.saveAs;
    }
}

// A large file arrives with the same hash (and its panel follows it).
TEST_F(ClientTransferE2E, ALargeFileArrivesWithTheSameHash)
{
    const size_t size = 20 * 1048576 + 123;
    std::string bytes(size, '\0');
    unsigned state = 29;
    for (size_t i = 0; i < size; i++) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (char)(state >> 16);
    }
    std::string target = s_alice->folder.Path() + "received\\large.bin";
    std::wstring suggested;
    int before = s_alice->folder.CountLog("RecvFile 1");
    int port = OfferAndAccept("B0B1A46E", "large.bin", size, target, &suggested);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(SendAsBob(port, "B0B1A46E", bytes, nullptr));
    ASSERT_TRUE(s_alice->folder.WaitLogCount("RecvFile 1", before + 1));
    std::string got;
    PumpUntil([&] { return (got = ReadAll(target)).size() == size; });
    EXPECT_EQ(size, got.size());
    std::string sent = Sha256(bytes);
    ASSERT_EQ(64u, sent.size());
    EXPECT_EQ(sent, Sha256(got));
}

// The relay of the scenario's list ("all:7010"): takes one side, reads its
// request line, answers "S" and then plays the other side itself: reads
// size bytes and the end byte and answers it. With pauseHalfway set it stops
// reading once half the bytes came, sets halfway and reads on once resume
// is set. Its receive buffer is small, so a sender that is not read from
// soon blocks.
struct RelayAsBob {
    std::string line;
    std::string bytes;
    bool ended = false;
    bool pauseHalfway = false;
    std::atomic<bool> halfway{false};
    std::atomic<bool> resume{false};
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
            if (pauseHalfway && !halfway && bytes.size() >= size / 2) {
                halfway = true;
                PumpUntil([&] { return resume.load(); }, CLIENT_E2E_WAIT_MS);
            }
            int n = recv(side, block, (int)std::min<size_t>(sizeof(block), size - bytes.size()), 0);
            if (n <= 0)
                break;
            bytes.append(block, n);
        }
        ended = recv(side, &c, 1, 0) == 1 && c == 'E' && send(side, "k", 1, 0) == 1;
        closesocket(side);
    }
};

// The relay's thread with its listener on 127.0.0.1:7010; the destructor
// closes the listener (the relay's waits are bounded) and joins.
struct RelayThread {
    SOCKET listener = INVALID_SOCKET;
    std::thread thread;
    // Runs run(listener) on the thread.
    bool Start(const std::function<void(SOCKET)>& run)
    {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        BOOL reuse = TRUE; // the last relay's side may still linger on the port
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, (const char*)&reuse, sizeof(reuse));
        int buffer = 8192;
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, (const char*)&buffer, sizeof(buffer));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(7010);
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        if (bind(listener, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener, 2) != 0)
            return false;
        thread = std::thread([run, this] {
            run(listener);
            done_ = true;
        });
        return true;
    }
    // Waits until the relay's run ended; false at the bound.
    bool WaitDone()
    {
        return PumpUntil([this] { return done_.load(); });
    }
    ~RelayThread()
    {
        closesocket(listener);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> done_{false};
};

// Alice sends a file, from her chat window's file button and with "发文件"
// of the contact menu on bob (which starts the chat window's own sending):
// the open dialog, the offer, the send panel. Bob's accept names no port that
// anyone reaches (he has no address either), so the bytes go through the
// relay.
TEST_F(ClientTransferE2E, SendingGoesThroughTheRelayWhenThePeerCannotBeReached)
{
    struct Case {
        const char* name;
        size_t size;
        bool fromMenu;
    } cases[] = {{"outgoing.bin", 4097, false}, {"from_menu.bin", 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = s_alice->folder.Path() + c.name;
        std::string bytes = WriteFileOf(source, c.size, 5);
        ASSERT_EQ(c.size, bytes.size());
        RelayAsBob relay;
        RelayThread relayThread;
        ASSERT_TRUE(relayThread.Start([&](SOCKET listener) { relay.Run(listener, bytes.size()); }));

        std::string id;
        int relayed = s_alice->folder.CountLog("SendFile success to connect by transproxy");
        HWND chat = StartSending(source, &id, c.fromMenu);
        ASSERT_NE(nullptr, chat) << "bob's chat window and its open dialog";
        const std::string size = std::to_string(c.size);
        EXPECT_NE(std::string::npos,
                  s_lastOffer.find("filename=\"" + std::string(c.name) + "\" start=\"0\" size=\"" + size + "\""));
        EXPECT_NE(nullptr, WaitChild(chat, kCancelButton)) << "the send panel";
        if (c.fromMenu)
            SaveWindowShot(chat, "transfer_from_menu");
        ASSERT_TRUE(SignalFromBob("result=\"accept\" sendid=\"" + id + "\" port=\"1\""));
        ASSERT_TRUE(s_alice->folder.WaitLogCount("SendFile success to connect by transproxy", relayed + 1));
        ASSERT_TRUE(relayThread.WaitDone());
        EXPECT_EQ("alice@vantri.test@@" + id + "*2&" + size + "%S", relay.line);
        EXPECT_TRUE(relay.ended);
        EXPECT_TRUE(bytes == relay.bytes);
    }
}

// Alice presses her panel's cancel button in the middle of a sending: bob
// gets the cancel signal and the line closes without the end byte, short of
// the file; her chat window says she cancelled.
TEST_F(ClientTransferE2E, CancellingASendingInTheMiddleTellsThePeer)
{
    const size_t size = 12 * 1048576;
    std::string source = s_alice->folder.Path() + "cancelled_send.bin";
    ASSERT_EQ(size, WriteFileOf(source, size, 11).size());
    RelayAsBob relay;
    relay.pauseHalfway = true;
    RelayThread relayThread;
    ASSERT_TRUE(relayThread.Start([&](SOCKET listener) { relay.Run(listener, size); }));

    std::string id;
    HWND chat = StartSending(source, &id);
    ASSERT_NE(nullptr, chat);
    int since = s_alice->server.Mark();
    ASSERT_TRUE(SignalFromBob("result=\"accept\" sendid=\"" + id + "\" port=\"1\""));
    ASSERT_TRUE(PumpUntil([&] { return relay.halfway.load(); }));
    HWND cancel = WaitChild(chat, kCancelButton);
    ASSERT_NE(nullptr, cancel);
    PostMessageW(GetParent(cancel), WM_COMMAND, MAKEWPARAM(kCancelButton, BN_CLICKED), (LPARAM)cancel);
    Json::Value signal = s_alice->server.Wait(OrgServerLink::Match("in", "result=\"cancelsend\"", kAlice), since, 60);
    relay.resume = true;
    ASSERT_FALSE(signal.isNull());
    EXPECT_NE(std::string::npos, signal["text"].asString().find("sendid=\"" + id + "\""));
    ASSERT_TRUE(relayThread.WaitDone());
    EXPECT_FALSE(relay.ended);
    EXPECT_LT(relay.bytes.size(), size);
    EXPECT_TRUE(WaitChildTextContains(chat, kChatView,
                                      L"\u60a8\u5df2\u53d6\u6d88\u53d1\u9001\u6587\u4ef6\uff1a"
                                      L"cancelled_send.bin")); // "您已取消发送文件："
}

// Bob never answers an offer: after the wait alice's client withdraws it,
// says so and removes the panel.
TEST_F(ClientTransferE2E, AnUnansweredOfferTimesOut)
{
    std::string source = s_alice->folder.Path() + "unanswered.bin";
    ASSERT_EQ(100u, WriteFileOf(source, 100, 17).size());
    std::string id;
    HWND chat = StartSending(source, &id);
    ASSERT_NE(nullptr, chat);
    int since = s_alice->server.Mark();
    Json::Value signal = s_alice->server.Wait(OrgServerLink::Match("in", "result=\"cancelsend\"", kAlice), since, 60);
    ASSERT_FALSE(signal.isNull());
    EXPECT_NE(std::string::npos, signal["text"].asString().find("sendid=\"" + id + "\""));
    EXPECT_TRUE(WaitChildTextContains(chat, kChatView, L"\u53d1\u9001\u6587\u4ef6\u8d85\u65f6(unanswered.bin)"));
    // "发送文件超时(unanswered.bin)"
    EXPECT_TRUE(PumpUntil([&] { return FindVisibleChild(chat, kCancelButton) == NULL; }));
}

// Bob cancels in the middle of the data: the receive ends with the peer's
// cancellation and the partial file is gone.
TEST_F(ClientTransferE2E, APeerThatCancelsInTheMiddleLeavesNoFile)
{
    const std::string id = "B0B7CA9C";
    std::string target = s_alice->folder.Path() + "received\\cancelled.bin";
    std::string bytes(200000, 'c');
    std::wstring suggested;
    int port = OfferAndAccept(id, "cancelled.bin", bytes.size(), target, &suggested);
    ASSERT_GT(port, 0);
    int before = s_alice->folder.CountLog("RecvFile 3");
    bool stopped = false;
    // Half the bytes, then the cancel signal; the rest goes out in small
    // parts until the receive noticed the cancellation (it looks after each
    // block it takes).
    auto cancel = [&] {
        ASSERT_TRUE(SignalFromBob("result=\"cancelsend\" sendid=\"" + id + "\""));
    };
    SendAsBob(port, id, bytes, cancel, [&] {
        stopped = s_alice->folder.CountLog("RecvFile 3") > before;
        return stopped;
    });
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(s_alice->folder.WaitLogCount("RecvFile 3", before + 1));
    PumpUntil([&] { return GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES; }, CLIENT_E2E_WAIT_MS);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
}

// Refusing an offer tells the peer.
TEST_F(ClientTransferE2E, RefusingAnOfferTellsThePeer)
{
    int since = s_alice->server.Mark();
    HWND receive = Offer("B0B9REF", "unwanted.bin", 300);
    ASSERT_NE(nullptr, receive);
    HWND refuse = GetDlgItem(GetParent(receive), kRefuseButton);
    ASSERT_NE(nullptr, refuse);
    // The button's face is narrower than "拒绝": around it the card shows,
    // white, never a black block.
    EXPECT_TRUE(PumpUntil([&] {
        std::vector<DWORD> pixels = ScreenPixelsOf(refuse);
        return !pixels.empty() &&
               std::none_of(pixels.begin(), pixels.end(), [](DWORD p) { return (p & 0xFFFFFF) == 0; });
    }));
    SaveWindowShot(s_alice->job.WaitWindow(kBobChatTitle), "transfer_offer");
    PostMessageW(GetParent(refuse), WM_COMMAND, MAKEWPARAM(kRefuseButton, BN_CLICKED), (LPARAM)refuse);
    Json::Value reject = s_alice->server.Wait(OrgServerLink::Match("in", "result=\"reject\"", kAlice), since, 60);
    ASSERT_FALSE(reject.isNull());
    EXPECT_NE(std::string::npos, reject["text"].asString().find("sendid=\"B0B9REF\""));
}

// Alice captures part of the screen from her chat window with bob: a
// dragged selection, finish; the picture stands in her input box. Wine's
// rich edit writes no picture into the RTF to send, so sending refuses with
// a box and sends bob nothing, and the picture stays in the input box; where
// the rich edit writes it, bob's message carries it.
TEST_F(ClientTransferE2E, ACaptureGoesThroughTheInputBoxToThePeer)
{
    DWORD code = 0;
    ASSERT_TRUE(s_alice->job.RunLauncher(s_alice->folder, "\"vantri://chat/?jid=bob@vantri.test\"", &code));
    HWND chat = s_alice->job.WaitWindow(kBobChatTitle);
    ASSERT_NE(nullptr, chat);
    HWND screen = GetDesktopWindow();
    std::vector<DWORD> before = ScreenPixelsOf(screen);
    PostMessageW(chat, kCaptureCommand, 0, 0);
    HWND capture = s_alice->job.WaitWindowWithChild(kCaptureFinish);
    ASSERT_NE(nullptr, capture);
    // Presses count once the frozen screen shows, dimmed.
    ASSERT_TRUE(WaitScreenPixels(screen, false, before));
    PostMessageW(capture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
    PostMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 220));
    PostMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(360, 270));
    PostMessageW(capture, WM_LBUTTONUP, 0, MAKELPARAM(360, 270));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(GetDlgItem(capture, kCaptureFinish)) != FALSE; }));
    PostMessageW(capture, WM_COMMAND, MAKEWPARAM(kCaptureFinish, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(capture); }));

    HWND input = FindDescendant(chat, kChatInput);
    ASSERT_NE(nullptr, input);
    // The picture stands in the input box (an object character).
    int holding = 0;
    ASSERT_TRUE(PumpUntil([&] { return (holding = GetWindowTextLengthW(input)) > 0; }));
    int since = s_alice->server.Mark();
    int refusals = s_alice->folder.CountLog("fail to send picture");
    PostMessageW(chat, kSendCommand, 0, 0);
    HWND box = s_alice->job.WaitMessageBox(L"\u56fe\u7247\u65e0\u6cd5\u53d1\u9001", 20000); // "图片无法发送"
    if (box != NULL) {
        // The picture could not go out: nothing went to bob, the input keeps it.
        EXPECT_TRUE(CloseMessageBox(box));
        EXPECT_EQ(refusals + 1, s_alice->folder.CountLog("fail to send picture"));
        EXPECT_EQ(0u, s_alice->server.Transcript(OrgServerLink::Match("in", "<message", kAlice), since).size());
        EXPECT_EQ(holding, GetWindowTextLengthW(input));
        return;
    }
    Json::Value sent = s_alice->server.Wait(OrgServerLink::Match("in", "<message", kAlice), since, 60);
    ASSERT_FALSE(sent.isNull());
    std::string text = sent["text"].asString();
    std::smatch body;
    ASSERT_TRUE(std::regex_search(text, body, std::regex("<body>([^<]*)</body>"))) << text;
    std::string rtf = body[1].str();
    std::smatch orglen;
    if (std::regex_search(text, orglen, std::regex("orglen=\"(\\d+)\""))) {
        char* unpacked = UnzipBase64((int)rtf.size(), rtf.c_str(), std::stoi(orglen[1]));
        ASSERT_NE(nullptr, unpacked);
        rtf.assign(unpacked, std::stoi(orglen[1]));
        free(unpacked);
    }
    EXPECT_NE(std::string::npos, rtf.find("\\pict")) << text.substr(0, 2000);
}

// Why a receiver shows no offer: the file signals the server saw since
// since (the offer, and whether it went on), the receiver's last log lines
// about file signals and chat windows, and the windows of both (a file
// dialog the sender still shows means the offer never left).
std::string NoOfferReport(OrgServerLink& server, int since, const ClientSession& to, HWND fromChat)
{
    std::string report = "file signals at the server:\n";
    Json::Value lines = server.Transcript(OrgServerLink::Match(NULL, "vt:iq:senddata"), since);
    for (const Json::Value& line : lines)
        report += "  " + line["dir"].asString() + " " + line["user"].asString() + ": " + line["text"].asString() + "\n";
    std::vector<std::string> found;
    std::string logs = to.folder.Logs();
    for (size_t start = 0, end; start < logs.size(); start = end + 1) {
        end = logs.find('\n', start);
        if (end == std::string::npos)
            end = logs.size();
        std::string line = logs.substr(start, end - start);
        for (const char* key : {"file signal", "open chat", "SendData", "RecvFile", "chat window"})
            if (line.find(key) != std::string::npos) {
                found.push_back(line);
                break;
            }
    }
    report += "the receiver's last log lines about them:\n";
    for (size_t i = found.size() > 8 ? found.size() - 8 : 0; i < found.size(); i++)
        report += "  " + found[i] + "\n";
    return report + "the receiver's windows:\n" + WindowsOfProcess(to.main) + "the sender's windows:\n" +
           WindowsOfProcess(fromChat);
}

// Bob's own client logs in beside alice's: a file goes from alice to bob
// and another from bob to alice, each whole over a direct connection; then
// neither can reach the other directly and two more go through the relay.
TEST_F(ClientTransferE2E, TwoRealClientsSendEachOtherFiles)
{
    // Alice's chat with bob opens before bob's client runs: the launcher
    // hands its command to the first main window it finds, which could be
    // bob's once his client runs too.
    DWORD code = 0;
    ASSERT_TRUE(s_alice->job.RunLauncher(s_alice->folder, "\"vantri://chat/?jid=bob@vantri.test\"", &code));
    HWND aliceChat = s_alice->job.WaitWindow(kBobChatTitle);
    ASSERT_NE(nullptr, aliceChat);
    ClientSession bob("ClientTransferE2EBob", L"bob@vantri.test", L"bob-pw", false);
    ASSERT_NE(nullptr, bob.main);
    CreateDirectoryA((bob.folder.Path() + "received").c_str(), NULL);
    struct Case {
        bool relayed;
        bool toBob;
        const char* name;
        size_t size;
        unsigned seed;
    } cases[] = {{false, true, "to_bob.bin", 300000, 41},
                 {false, false, "to_alice.bin", 200001, 43},
                 {true, true, "relayed_to_bob.bin", 1048576 + 4095, 47},
                 {true, false, "relayed_to_alice.bin", 700001, 53}};
    // The scenario's relay ("all:7010", the server's host), for both.
    RelayStandIn relay(7010);
    ASSERT_TRUE(relay.Listening());
    bool relayed = false;
    for (const Case& c : cases) {
        if (c.relayed != relayed) {
            // The server gives each client a port of the other that nobody
            // listens on (in the presences and the accepts), so both go on
            // to the relay.
            relayed = c.relayed;
            ASSERT_TRUE(StampDirectPort(relayed ? 1 : 0));
        }
        SCOPED_TRACE(c.name);
        const ClientFolder& from = c.toBob ? s_alice->folder : bob.folder;
        const ClientSession& to = c.toBob ? bob : *s_alice;
        HWND fromChat = c.toBob ? aliceChat : bob.job.WaitWindow(kAliceChatTitle);
        ASSERT_NE(nullptr, fromChat);
        std::string source = from.Path() + c.name;
        std::string bytes = WriteFileOf(source, c.size, c.seed);
        ASSERT_EQ(c.size, bytes.size());
        int since = s_alice->server.Mark();
        SendBetweenClients(from, fromChat, source, bytes, to, c.toBob ? kAliceChatTitle : kBobChatTitle,
                           to.folder.Path() + "received\\" + c.name, c.relayed,
                           [&] { return NoOfferReport(s_alice->server, since, to, fromChat); });
        if (HasFatalFailure())
            break;
    }
    EXPECT_TRUE(StampDirectPort(0));
    EXPECT_EQ(2u * 2, relay.Lines().size()) << "both relayed transfers paired at the relay";
    EXPECT_TRUE(PumpUntil([&] { return relay.Finished() == 2; }));
}

} // namespace
