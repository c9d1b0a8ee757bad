// alice's real VantriClient.exe under Wine against Prosody, with a standard
// XMPP client on the other end: carol logged in through slixmpp
// (tests/servers/prosody/standard_peer.py, started from here as a Linux
// program). While alice is away, carol sends what any standard client
// sends in a chat: a "composing" chat-state notice and a delivery receipt,
// both without a body, then a plain-text message with the euro sign, a
// fraction and a character beyond the BMP. alice's chat view shows the
// text whole, the two characters GBK (the client's text) cannot hold too,
// and her message log keeps it whole; the two notices add nothing to her
// view or her message log and draw no automatic reply (the text draws
// one); alice's answer with the euro sign reaches carol whole.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <string>
#include <vector>

#include "shell/tests/app/client_e2e_chat.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/client_e2e_support.h"
#include "shell/tests/prosody/prosody_clients.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

// Named: the suites of this program are compiled in one batch.
namespace standard_e2e {

const char kCarol[] = "carol@vantri.test";
const wchar_t kCarolName[] = L"\u674e\u5a1c"; // 李娜
// carol's text (standard_peer.py's TEXT): "€ ½ 𠀀".
const wchar_t kCarolSays[] = L"\u20ac \u00bd \U00020000";
// alice's answer: "好的 € 收到".
const wchar_t kAliceSays[] = L"\u597d\u7684 \u20ac \u6536\u5230";
// alice's automatic reply while away, not here: "您好,我现在有事不在".
const wchar_t kAwayReply[] = L"\u60a8\u597d,\u6211\u73b0\u5728\u6709\u4e8b\u4e0d\u5728";
// The status button's caption for that state: "[离开]".
const wchar_t kAwayCaption[] = L"[\u79bb\u5f00]";
ProsodyClients g_standardClients;

// A Linux path of a folder Wine names "Z:\...\" (with its trailing slash).
std::string UnixFolder(const std::string& wineFolder)
{
    std::string path = wineFolder.compare(0, 2, "Z:") == 0 ? wineFolder.substr(2) : wineFolder;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// How often part stands in text.
size_t Occurrences(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

class ClientProsodyStandardE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_standardClients.ReadServer())
            return;
        s_alice = g_standardClients.Add("alice", "ProsodyStandard_alice", L"alice@vantri.test", L"alice-pw");
        g_standardClients.LogIn();
    }

    static void TearDownTestSuite()
    {
        g_standardClients.End();
        s_alice = NULL;
    }

    void SetUp() override
    {
        if (!g_standardClients.Running())
            GTEST_SKIP() << g_standardClients.NotRunning();
        ASSERT_TRUE(g_standardClients.LoggedIn());
    }

    // Starts carol's standard client, which writes what it sees to out
    // (a Linux path); false when it cannot be started.
    static bool StartCarol(const std::string& out)
    {
        std::string command = "cmd /c start /unix /usr/bin/python3 " + std::string(VANTRI_STANDARD_PEER) + " --port " +
                              std::to_string(g_standardClients.server().port) + " --jid " + kCarol +
                              "/Standard --password carol-pw --peer alice@vantri.test --out " + out;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process;
        if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process))
            return false;
        WaitForSingleObject(process.hProcess, CLIENT_E2E_WAIT_MS);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    static ClientSession* s_alice;
};

ClientSession* ClientProsodyStandardE2E::s_alice = NULL;

TEST_F(ClientProsodyStandardE2E, AStandardClientsTextArrivesWholeAndItsNoticesAddNothing)
{
    // alice goes away ("not here"): each message with text gets her reply.
    std::string caption = "status caption " + Gbk(kAwayCaption);
    int captions = s_alice->folder.CountLog(caption);
    Command(s_alice->main, CMD_AWAY_NOT_HERE);
    ASSERT_TRUE(s_alice->folder.WaitLogCount(caption, captions + 1));

    std::string out = UnixFolder(g_standardClients.server().folder) + "standard_peer.out";
    std::string outWine = "Z:" + out;
    DeleteFileA(outWine.c_str());
    ASSERT_TRUE(StartCarol(out));
    ASSERT_TRUE(PumpUntil([&] { return ReadTestFile(outWine).rfind("online\n", 0) == 0; }, CLIENT_E2E_WAIT_MS))
        << ReadTestFile(outWine);

    // The text comes up in alice's chat with carol under her header.
    HWND chat = WaitTopWindowEndingWith(L"(carol@vantri.test)");
    ASSERT_NE(nullptr, chat) << "alice's client opens the chat for carol's message";
    EXPECT_TRUE(WaitView(chat, kCarolSays)) << Escaped(ViewText(chat));
    EXPECT_FALSE(HeaderBefore(ViewText(chat), kCarolName, kCarolSays).empty()) << Escaped(ViewText(chat));

    // alice answers with the euro sign; carol's client got the text whole.
    HWND input = ChatRichEdit(chat, kChatInput);
    ASSERT_NE(nullptr, input);
    TypeText(input, kAliceSays, true);
    ASSERT_TRUE(
        PumpUntil([&] { return ReadTestFile(outWine).find("done\n") != std::string::npos; }, CLIENT_E2E_WAIT_MS))
        << ReadTestFile(outWine);
    // Carol's three messages in order drew one automatic reply, the text's:
    // the notices before it drew none.
    EXPECT_EQ("online\nmessage " + Utf8(kAwayReply) + "\nmessage " + Utf8(kAliceSays) + "\ndone\n",
              ReadTestFile(outWine));

    // The view holds one message of carol's: her text.
    std::wstring view = ViewText(chat);
    EXPECT_EQ(1u, Occurrences(view, kCarolName)) << Escaped(view);

    // The message log keeps carol's text and alice's answer, nothing of the
    // notices (it is read once the client has ended).
    Command(s_alice->main, kExitCommand);
    ASSERT_TRUE(s_alice->job.WaitNoProcesses());
    std::vector<std::string> rows =
        QueryRows(s_alice->folder.Path() + "users\\alice@vantri.test\\data\\messagelog.db",
                  "select tfrom, tto, txml from messagelog where tfrom like 'carol@%' or tto like 'carol@%' "
                  "order by rowid");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(0u, rows[0].find("carol@vantri.test|alice@vantri.test|")) << rows[0];
    EXPECT_EQ("carol@vantri.test|alice@vantri.test|" + Utf8(kCarolSays), rows[0]);
    EXPECT_EQ("alice@vantri.test|carol@vantri.test|" + Utf8(kAliceSays), rows[1]);
}

} // namespace standard_e2e
