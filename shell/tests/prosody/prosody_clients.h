// The real clients of an end-to-end suite against Prosody: the running
// server read once for the suite, each client in a fresh program folder
// configured for it (or for a relay in front of it), all started and logged
// in together, and ended with the suite. A suite keeps one at namespace
// scope: ReadServer, Add and LogIn in SetUpTestSuite (with what the suite
// does in between), End in TearDownTestSuite, and in SetUp a skip while
// Prosody is not running and a check that every client logged in.
#ifndef VANTRI_SHELL_TESTS_PROSODY_PROSODY_CLIENTS_H
#define VANTRI_SHELL_TESTS_PROSODY_PROSODY_CLIENTS_H

#include <winsock2.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/tests/prosody/prosody_link.h"
#include "shell/tests/app/client_e2e_session.h"
#include "shell/tests/app/suite_clients.h"

class ProsodyClients {
public:
    // Starts Winsock and reads where Prosody runs; false when it does not
    // (Running() false, why in server().why).
    bool ReadServer();
    bool Running() const { return server_.port != 0; }
    const ProsodyServer& server() const { return server_; }
    // Why a test skips while Prosody is not running (the text ctest looks
    // for to count it as skipped).
    std::string NotRunning() const { return "Prosody is not running, its tests skip: " + server_.why; }

    // A client of name (e.g. "bob") in the program folder folderName,
    // configured for port (Prosody's own when 0), that LogIn logs in with
    // account and password; its programs from the folder programs when it
    // is given (see ClientFolder). It lives until End.
    ClientSession* Add(const char* name, const std::string& folderName, const wchar_t* account, const wchar_t* password,
                       int port = 0, const std::string& programs = std::string());
    // Starts the clients added so far at once, then logs them in one after
    // the other (LogInTogether one by one); false when any did not log in.
    bool LogIn() { return clients_.LogIn(true); }
    // Ends the clients, the last added first.
    void End() { clients_.End(); }

    // Whether clients were added and every one has its main window
    // ("<name>'s client did not log in: <step>" for the client whose login
    // step failed, else "<name>'s client did not log in" for the first
    // that has none).
    ::testing::AssertionResult LoggedIn() const { return clients_.LoggedIn(); }

private:
    ProsodyServer server_;
    SuiteClients clients_;
};

#endif
