// A second client for the login tests and the benchmark: login_peer.exe
// (beside the running program) in its own process, logged in as one account.
// Started and stopped by the thread that owns the object.
#ifndef VANTRI_ENGINE_TESTS_LOGIN_PEER_PROCESS_H
#define VANTRI_ENGINE_TESTS_LOGIN_PEER_PROCESS_H

#include <winsock2.h>
#include <windows.h>

#include "engine/tests/login/orgserver_link.h"

// In login_peer.exe's received-log, the line of a message of its own that its
// engine gave up on (the window would have said "not delivered"): this prefix
// and the message's body.
#define PEER_GIVEN_UP_PREFIX "given up: "
// The line of a message given up earlier whose receipt came after all (the
// window says that it arrived).
#define PEER_ARRIVED_PREFIX "arrived after all: "

// The environment variable that login_peer.exe takes its outbox's first
// receipt wait from (milliseconds), so that a test sees it give up soon.
#define PEER_RECEIPT_WAIT_VARIABLE "VANTRI_PEER_RECEIPT_WAIT_MS"

// A second client: login_peer.exe beside the test program, logged in as jid.
class PeerProcess {
public:
    // extra: further arguments for login_peer.exe (quoted as needed), or NULL.
    bool Start(OrgServerLink& server, const char* jid, const char* password, const char* extra = NULL);
    void Stop();
    ~PeerProcess() { Stop(); }

private:
    PROCESS_INFORMATION process_ = {};
};

#endif
