// One real client of an end-to-end test: the scripted organisation server
// reset, a fresh client folder configured for it, the client started and
// logged in through its logon dialog. A suite that keeps its clients for all
// its tests holds them in a SuiteClients (suite_clients.h), which makes them
// all first and then takes each through the steps, so that the programs
// start at once.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SESSION_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SESSION_H

#include <winsock2.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/login/orgserver_link.h"
#include "shell/tests/app/client_e2e_support.h"

// The port of a server the test does not script (Prosody).
struct OtherServer {
    int port;
};

class ClientSession {
public:
    // Starts the client in the folder "<test folder>\client_e2e\<folderName>\"
    // and logs in with account and password; main is the main window ("Vantri")
    // once that worked, NULL when any step failed (the server link, the
    // folder, the start, the logon or the main window's coming). A second
    // client of the same test leaves the server as it is (resetServer false).
    ClientSession(const std::string& folderName, const wchar_t* account, const wchar_t* password,
                  bool resetServer = true);
    // Only the server link opened (the server reset when resetServer) and
    // the folder made and configured; ready says whether that worked. Start,
    // EnterLogin and WaitMain do the rest.
    ClientSession(const std::string& folderName, bool resetServer);
    // The same against another server: the folder configured for its port,
    // no link to the scripted server (server stays closed). The programs
    // come from the folder programs when it is given (see ClientFolder).
    ClientSession(const std::string& folderName, OtherServer other, const std::string& programs = std::string());
    // Ends every process of the job, then closes the server link. In a
    // failed test it first prints the end of the client's logs (and so does
    // every failed test while the session lives): a CI run's output is all
    // there is to read afterwards.
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Starts the client in the folder; false when not ready or it cannot
    // (why says which).
    bool Start();
    // Types account and password into the logon dialog once it shows its
    // input view and presses Enter; false when the dialog or its input view
    // does not come (why says which).
    bool EnterLogin(const wchar_t* account, const wchar_t* password);
    // Waits for the main window; main, NULL at the bound.
    HWND WaitMain();
    // Has the scripted server end a session as soon as its client goes (no
    // grace time), so that the next login is not taken for a second one;
    // false when the server refuses.
    bool EndSessionsAtExit();

    OrgServerLink server;
    ClientFolder folder;
    ClientJob job;
    bool ready = false;
    // The first step that failed ("" while none has): what LoggedIn reports.
    std::string why;
    int mark = 0; // the server's transcript mark at the reset
    HWND main = NULL;
};

// One client of a suite that logs several in together.
struct SessionLogin {
    ClientSession* session;
    const wchar_t* account;
    const wchar_t* password;
};

// Starts the clients of logins at once, then types each login, then waits
// for each main window with its contact tree built; with oneByOne, each
// client's main window and tree are waited for before the next login is
// typed (a client that opens many windows as it logs in). false when any
// step failed; a client whose main window or tree did not come keeps main
// NULL.
bool LogInTogether(const std::vector<SessionLogin>& logins, bool oneByOne = false);

// peer goes offline and comes back through its status menu: watcher's
// client logs peer's offline state (status 1), then its online notice
// ("<peerJid> 上线了"), and a notifier that is not in before slides fully in
// (pictured as shotName) and out by itself. The result names the first step
// that did not come.
::testing::AssertionResult OfflineAndBackWithNotice(ClientSession* peer, ClientSession* watcher, const char* peerJid,
                                                    const std::set<HWND>& before, const char* shotName);

#endif
