/*
 * Creates, tracks and logs in the real clients of the end-to-end tests. Each constructor puts its
 * session in one process-wide set, and the first one appends a gtest listener that prints the log
 * tail of every session still in the set when a test fails; the destructor takes the session out
 * and prints its own tail. The steps run in the order Start, EnterLogin, WaitMain, each returning
 * whether why is still empty. LogInTogether takes several sessions through these steps, and
 * OfflineAndBackWithNotice drives one client's status menu while watching another client's logs
 * and notifier windows.
 */
#include "shell/tests/app/client_e2e_session.h"

#include <stdio.h>

#include <set>

#include "shell/tests/app/client_e2e_ids.h"

namespace {

// The sessions alive now: a suite's clients outlive each of its tests.
std::set<const ClientSession*>& LiveSessions()
{
    // A function-local static, so the set exists before the first session registers, whatever the
    // order of static set-up.
    static std::set<const ClientSession*> live;
    return live;
}

void PrintLogTail(const ClientSession& session)
{
    // LogTail(40) leaves out the trees' trace lines, so these are the last 40 other lines of all
    // the files under logs.
    printf("the end of the logs in %s:\n%s", session.folder.Path().c_str(), session.folder.LogTail(40).c_str());
    fflush(stdout);
}

// After a failed test, the end of the logs of every client still running
// (a test's own clients print theirs as they end, before this).
class FailedTestLogs : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (test.result()->Failed())
            for (const ClientSession* session : LiveSessions())
                PrintLogTail(*session);
    }
};

void Watch(const ClientSession* session)
{
    // Set once per process, so the listener is appended once however many sessions are made;
    // gtest's listener list takes ownership of it.
    static bool listening = false;
    if (!listening) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailedTestLogs);
        listening = true;
    }
    LiveSessions().insert(session);
}

}  // namespace

ClientSession::ClientSession(const std::string& folderName, bool resetServer) : folder(folderName)
{
    // Registered before any early return, so a session whose server link fails is still watched
    // and is still erased by the destructor.
    Watch(this);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    // On failure ready stays false, so Start later reports "its folder was not made ready".
    if (!server.Open())
        return;
    // Without a reset, mark keeps 0.
    if (resetServer)
        mark = server.Reset();
    ready = folder.Ready() && folder.WriteConfig(server.xmppPort());
}

ClientSession::~ClientSession()
{
    // Erased first: the listener's OnTestEnd runs after the test's own sessions are gone, so their
    // tails are not printed twice.
    LiveSessions().erase(this);
    if (::testing::Test::HasFailure())
        PrintLogTail(*this);
}

ClientSession::ClientSession(const std::string& folderName, OtherServer other, const std::string& programs)
    : folder(folderName, programs)
{
    Watch(this);
    // No WSAStartup and no server.Open here; only the folder is set up, with the other server's
    // port.
    ready = folder.Ready() && folder.WriteConfig(other.port);
}

ClientSession::ClientSession(const std::string& folderName, const wchar_t* account, const wchar_t* password,
                             bool resetServer)
    : ClientSession(folderName, resetServer)
{
    // WaitMain sets main and leaves why as it is, so a main window that does not come shows only
    // as main NULL.
    if (Start() && EnterLogin(account, password))
        WaitMain();
}

bool ClientSession::Start()
{
    if (!ready)
        why = "its folder was not made ready";
    else if (!job.StartClient(folder, ""))
        why = "the program did not start";
    // The result is why.empty(), so a step called after an earlier failure also returns false.
    return why.empty();
}

bool ClientSession::EnterLogin(const wchar_t* account, const wchar_t* password)
{
    HWND logon = job.WaitWindow(L"\u767b\u5f55"); // "登录"
    if (logon == NULL)
        why = "no logon window came";
    else if (!WaitInputView(logon))
        why = "the logon window did not show its input view";
    else if (!TypeLogon(logon, account, password))
        why = "the logon window has no account or password box";
    return why.empty();
}

HWND ClientSession::WaitMain()
{
    main = job.WaitWindow(L"Vantri");
    return main;
}

bool ClientSession::EndSessionsAtExit()
{
    Json::Value noGrace;
    noGrace["op"] = "config";
    noGrace["grace"] = 0;
    return server.Ok(noGrace);
}

// Waits for the main window and the built contact tree of session; false
// (main NULL) at the bound.
static bool WaitLoggedIn(ClientSession* session)
{
    // Both waits are needed: the main window can be up before its contact tree has been built.
    if (session->WaitMain() == NULL)
        session->why = "no main window came";
    else if (!session->folder.WaitLog("contact tree built:"))
        session->why = "its contact tree was not logged as built";
    else
        return true;
    // main is cleared so that a session whose tree never logged counts as not logged in.
    session->main = NULL;
    return false;
}

bool LogInTogether(const std::vector<SessionLogin>& logins, bool oneByOne)
{
    // Every client is started before any login is typed, so the programs load at the same time.
    for (const SessionLogin& l : logins)
        if (!l.session->Start())
            return false;
    for (const SessionLogin& l : logins)
        if (!l.session->EnterLogin(l.account, l.password) || (oneByOne && !WaitLoggedIn(l.session)))
            return false;
    bool all = true;
    if (!oneByOne)
        for (const SessionLogin& l : logins)
            all = WaitLoggedIn(l.session) && all;
    return all;
}

::testing::AssertionResult OfflineAndBackWithNotice(ClientSession* peer, ClientSession* watcher, const char* peerJid,
                                                    const std::set<HWND>& before, const char* shotName)
{
    const std::string jid = peerJid;
    Command(peer->main, CMD_OFFLINE);
    if (!watcher->folder.WaitLog("contact " + jid + " status 1"))
        return ::testing::AssertionFailure() << jid << " not seen offline";
    Command(peer->main, CMD_ONLINE);
    // The logs hold GBK bytes, so the notice text is converted before the search.
    if (!watcher->folder.WaitLog("online notice: " + jid + Gbk(L" \u4e0a\u7ebf\u4e86"))) // " 上线了"
        return ::testing::AssertionFailure() << "no online notice of " << jid << " logged";
    HWND notice = NULL;
    // notice is set inside the predicate; it is the first notifier-sized window not in before.
    if (!PumpUntil([&] { return (notice = NewNotifierWindow(before)) != NULL; }))
        return ::testing::AssertionFailure() << "no notifier came up";
    if (!WaitNotifierInThenOut(notice, shotName))
        return ::testing::AssertionFailure() << "the notifier did not slide in and out";
    return ::testing::AssertionSuccess();
}
