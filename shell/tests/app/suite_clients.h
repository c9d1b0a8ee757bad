// The real clients of an end-to-end suite, started and logged in once for
// the suite and ended with it, each in a fresh program folder configured for
// the scripted organisation server (or for another server: ProsodyClients
// keeps its clients here). A suite keeps one at namespace scope: Add and
// LogIn in SetUpTestSuite (with what the suite does in between), End in
// TearDownTestSuite, and in SetUp a check that every client logged in.
#ifndef VANTRI_SHELL_TESTS_APP_SUITE_CLIENTS_H
#define VANTRI_SHELL_TESTS_APP_SUITE_CLIENTS_H

#include <winsock2.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/tests/app/client_e2e_session.h"

class SuiteClients {
public:
    // A client of name (e.g. "bob") in the program folder folderName,
    // configured for the scripted server, that LogIn logs in with account
    // and password. The first one resets the server and has it end a session
    // as soon as its client goes (no grace time), so that a later login is
    // not taken for a second one. The client is not ready (and LogIn fails)
    // when its server link, its folder or that set-up failed. It lives until
    // End.
    ClientSession* Add(const char* name, const std::string& folderName, const wchar_t* account,
                       const wchar_t* password);
    // The same against another server: the folder configured for its port,
    // no link to the scripted server; the programs from the folder programs
    // when it is given (see ClientFolder).
    ClientSession* Add(const char* name, const std::string& folderName, const wchar_t* account, const wchar_t* password,
                       OtherServer other, const std::string& programs = std::string());
    // Starts the clients added so far at once, then logs each in and waits
    // for its main window with its contact tree built (LogInTogether, one by
    // one with oneByOne); false when any did not log in.
    bool LogIn(bool oneByOne = false);
    // Ends the clients, the last added first.
    void End();

    // Whether clients were added and every one has its main window
    // ("<name>'s client did not log in: <step>" for the client whose login
    // step failed, else "<name>'s client did not log in" for the first
    // that has none).
    ::testing::AssertionResult LoggedIn() const;

private:
    ClientSession* Keep(const char* name, ClientSession* session, const wchar_t* account, const wchar_t* password);

    struct Client {
        std::string name;
        std::unique_ptr<ClientSession> session;
        const wchar_t* account;
        const wchar_t* password;
    };
    std::vector<Client> clients_;
};

#endif
