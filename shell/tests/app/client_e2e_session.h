// One real client for a whole end-to-end suite: the scripted organisation
// server reset, a fresh client folder configured for it, the client started
// and logged in through its logon dialog. Suites keep one in a static
// pointer, made in SetUpTestSuite and deleted in TearDownTestSuite.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SESSION_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SESSION_H

#include <winsock2.h>

#include <string>

#include "engine/tests/login/orgserver_link.h"
#include "shell/tests/app/client_e2e_support.h"

class ClientSession {
public:
    // Starts the client in the folder "<test folder>\client_e2e\<folderName>\"
    // and logs in with account and password; main is the main window ("Vantri")
    // once that worked, NULL when any step failed (the server link, the
    // folder, the start, the logon or the main window's coming). A second
    // client of the same test leaves the server as it is (resetServer false).
    ClientSession(const std::string& folderName, const wchar_t* account, const wchar_t* password,
                  bool resetServer = true);
    // Ends every process of the job, then closes the server link.
    ~ClientSession() = default;

    OrgServerLink server;
    ClientFolder folder;
    ClientJob job;
    HWND main = NULL;
};

#endif
