// The webmail stand-in (tests/servers/webmail) as the tests that talk to it
// see it: its port from the port file the ctest fixture "webmail" names in
// VANTRI_WEBMAIL_PORTFILE, a GET of its test helpers over a plain socket (not
// through the code under test), and a host that takes connections and never
// answers. Used by the engine's and the shell's webmail tests.
#ifndef VANTRI_ENGINE_TESTS_WEBMAIL_STAND_IN_H
#define VANTRI_ENGINE_TESTS_WEBMAIL_STAND_IN_H

#include <winsock2.h>
#include <windows.h>

#include <string>

// Port of the running stand-in, read once; 0 when unknown.
int WebmailStandInPort();

// The body of a GET of path from the stand-in ("" when it cannot be had).
std::string WebmailStandInGet(const std::string& path);

// A webmail host on 127.0.0.1 that takes connections and never answers: a
// listening socket whose connections the system completes and nobody reads.
class DeadWebmailHost {
public:
    DeadWebmailHost();
    ~DeadWebmailHost();
    int port() const { return port_; } // 0 when it could not listen

private:
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
};

#endif
