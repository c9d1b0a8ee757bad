// File transfers between the real clients of end-to-end tests (see
// client_e2e_transfer.h).
#include "shell/tests/app/client_e2e_transfer.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <wincrypt.h>

#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

namespace {

// Carries the id into FindChildById and the first visible match back out; found stays NULL when no
// visible child has that id.
struct FoundChild {
    int id;
    HWND found;
};

BOOL CALLBACK FindChildById(HWND child, LPARAM lParam)
{
    FoundChild* search = (FoundChild*)lParam;
    // A hidden child with the id is skipped, so a panel whose buttons are hidden counts as absent;
    // returning FALSE ends the enumeration at the first match.
    if (GetDlgCtrlID(child) == search->id && IsWindowVisible(child)) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

struct ProcessWindows {
    DWORD process;
    std::wstring titles;
};

// Returns TRUE for every window so that all top-level windows are visited, appending the quoted
// title of each visible one owned by search->process.
BOOL CALLBACK AddProcessWindow(HWND window, LPARAM lParam)
{
    ProcessWindows* search = (ProcessWindows*)lParam;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window))
        search->titles += L"  \"" + TextOf(window) + L"\"\n";
    return TRUE;
}

} // namespace

HWND FindVisibleChild(HWND window, int id)
{
    FoundChild search = {id, NULL};
    EnumChildWindows(window, FindChildById, (LPARAM)&search);
    return search.found;
}

HWND WaitChild(HWND window, int id)
{
    HWND found = NULL;
    // The assignment inside the predicate keeps the latest search result, so NULL comes back when
    // the wait runs out.
    PumpUntil([&] { return (found = FindVisibleChild(window, id)) != NULL; });
    return found;
}

std::string ReadAll(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return "<missing>";
    return ReadTestFile(path);
}

std::string Sha256(const std::string& bytes)
{
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    BYTE value[32];
    DWORD length = sizeof(value);
    // The calls short-circuit: if any step fails, hex stays empty, and whichever handles were
    // acquired are still released below.
    if (CryptAcquireContextW(&provider, NULL, NULL, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
        CryptHashData(hash, (const BYTE*)bytes.data(), (DWORD)bytes.size(), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0)) {
        static const char digits[] = "0123456789abcdef";
        // Each byte gives two lowercase digits, high nibble first (0xA3 gives "a3"), so a 32-byte
        // digest gives the 64 characters SendBetweenClients checks for.
        for (DWORD i = 0; i < length; i++) {
            hex += digits[value[i] >> 4];
            hex += digits[value[i] & 15];
        }
    }
    if (hash != 0)
        CryptDestroyHash(hash);
    if (provider != 0)
        CryptReleaseContext(provider, 0);
    return hex;
}

std::string WriteFileOf(const std::string& path, size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (size_t i = 0; i < size; i++) {
        // Unsigned arithmetic wraps modulo 2^32, and each byte keeps bits 16 to 23 of the state,
        // so a given seed and size always yield the same bytes.
        state = state * 1103515245u + 12345u;
        bytes[i] = (char)(state >> 16);
    }
    FILE* out = fopen(path.c_str(), "wb");
    // Returns "" both when the file cannot be opened and on a short write.
    if (out == NULL)
        return "";
    bool whole = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    fclose(out);
    return whole ? bytes : "";
}

std::string WindowsOfProcess(HWND window)
{
    ProcessWindows search = {0, std::wstring()};
    // Fills search.process with the id of the process that owns window, which AddProcessWindow
    // then matches against.
    GetWindowThreadProcessId(window, &search.process);
    EnumWindows(AddProcessWindow, (LPARAM)&search);
    return Utf8(search.titles.c_str());
}

void SendBetweenClients(const ClientFolder& from, HWND fromChat, const std::string& source,
                        const std::string& bytes, const ClientSession& toClient, const wchar_t* toChatTitle,
                        const std::string& target, bool relayed, const std::function<std::string()>& whyNoOffer)
{
    const ClientFolder& to = toClient.folder;
    const char* sentLine = relayed ? "SendFile success to connect by transproxy" : "SendFile success to connect by P2P";
    const char* connectedLine =
        relayed ? "RecvFile success to connect by transproxy" : "RecvFile success to connect by P2P";
    // The counts are taken before the send, so the checks below expect exactly one more of each
    // line, however many transfers these logs already hold.
    int sent = from.CountLog(sentLine);
    int connected = to.CountLog(connectedLine);
    int received = to.CountLog("RecvFile 1");
    PostMessageW(fromChat, kSendFileCommand, 0, 0);
    HWND open = WaitFileDialog(fromChat);
    ASSERT_NE(nullptr, open);
    ASSERT_TRUE(ChooseInFileDialog(open, source));

    HWND toChat = toClient.job.WaitWindow(toChatTitle);
    ASSERT_NE(nullptr, toChat);
    // The offer appears as the visible receive button in the receiver's window; whyNoOffer is only
    // called when it never appears.
    HWND receive = WaitChild(toChat, kReceiveButton);
    ASSERT_NE(nullptr, receive) << (whyNoOffer ? whyNoOffer() : std::string());
    // Posts the same WM_COMMAND with BN_CLICKED that a real click would send to the button's
    // parent.
    PostMessageW(GetParent(receive), WM_COMMAND, MAKEWPARAM(kReceiveButton, BN_CLICKED), (LPARAM)receive);
    HWND save = WaitFileDialog(toChat);
    ASSERT_NE(nullptr, save);
    ASSERT_TRUE(ChooseInFileDialog(save, target));

    ASSERT_TRUE(to.WaitLogCount("RecvFile 1", received + 1));
    std::string got;
    // The log line can come before the file is complete, so this polls until enough bytes are
    // read; size and hash are then compared.
    PumpUntil([&] { return (got = ReadAll(target)).size() >= bytes.size(); });
    EXPECT_EQ(bytes.size(), got.size());
    std::string expected = Sha256(bytes);
    // Without this check, a hashing failure would give "" on both sides and the comparison below
    // would pass.
    ASSERT_EQ(64u, expected.size());
    EXPECT_EQ(expected, Sha256(got));
    EXPECT_EQ(sent + 1, from.CountLog(sentLine));
    EXPECT_EQ(connected + 1, to.CountLog(connectedLine));

    // Both result lines, the receiver's with its two links; both panels gone.
    std::wstring name(source.begin() + source.rfind('\\') + 1, source.end());
    EXPECT_TRUE(
        WaitChildTextContains(fromChat, kChatView, (L"\u6210\u529f\u53d1\u9001\u6587\u4ef6\uff1a" + name).c_str()))
        << "成功发送文件：";
    // The receiver's line also carries the byte count in parentheses, followed by its two link
    // texts.
    std::wstring receivedLine = L"\u6210\u529f\u63a5\u6536\u6587\u4ef6\uff1a" + name + L"(" +
                                std::to_wstring(bytes.size()) + L")\u6253\u5f00\u6587\u4ef6  \u6253\u5f00\u76ee\u5f55";
    EXPECT_TRUE(WaitChildTextContains(toChat, kChatView, receivedLine.c_str())) << "成功接收文件：…打开文件  打开目录";
    // The panels are waited on because they may take a moment to close after the result lines
    // appear.
    EXPECT_TRUE(PumpUntil([&] { return FindVisibleChild(fromChat, kCancelButton) == NULL; })) << "send panel left";
    EXPECT_TRUE(PumpUntil([&] {
        return FindVisibleChild(toChat, kRefuseButton) == NULL && FindVisibleChild(toChat, kReceiveButton) == NULL;
    })) << "receive panel left";
}
