// The tests' link to Prosody set up as the organisation's server
// (tests/servers/prosody): where it listens, from the port file that the ctest
// fixture "prosody" leaves and names in VANTRI_PROSODY_PORTFILE, and a second
// client (login_peer.exe) logged in to it in its own process.
#ifndef VANTRI_ENGINE_TESTS_PROSODY_PROSODY_LINK_H
#define VANTRI_ENGINE_TESTS_PROSODY_PROSODY_LINK_H

#include <winsock2.h>
#include <windows.h>

#include <string>

// The running Prosody.
struct ProsodyServer {
    int port = 0;
    int webmailPort = 0; // the webmail stand-in's port named in the login result, 0: none
    std::string domain;
    std::string why;    // why Read failed
    std::string folder; // the port file's folder, with a trailing backslash

    // Reads the port file. false (with why) when the variable is unset or the
    // file is missing or unreadable: Prosody is not running.
    bool Read();
    // Where Prosody keeps the record of key in store (its internal storage
    // in the data folder beside the port file), e.g. bob's friends at
    // StoreFile("vantri_friends", "bob@vantri.test"). The file is missing
    // while the store holds nothing for key.
    std::string StoreFile(const char* store, const char* key) const;
};

// login_peer.exe (the engine's second client: it answers and echoes chat
// messages) logged in to Prosody as one account. It finds the server through
// a port file of the scripted server's form, written to the temporary folder
// for it and removed by Stop.
class ProsodyPeer {
public:
    // Starts exe (a Windows path) as jid with password; false when the port
    // file cannot be written or the process does not start. Readiness is the
    // caller's to wait for (its presence reaching someone).
    bool Start(const ProsodyServer& server, const char* exe, const char* jid, const char* password);
    // Ends the process (its connection drops) and removes the port file.
    void Stop();
    ~ProsodyPeer() { Stop(); }

private:
    PROCESS_INFORMATION process_ = {};
    std::string portFile_;
};

#endif
