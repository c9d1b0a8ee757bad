// The clients of a suite against Prosody (see prosody_clients.h).
#include "shell/tests/prosody/prosody_clients.h"

bool ProsodyClients::ReadServer()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    return server_.Read();
}

ClientSession* ProsodyClients::Add(const char* name, const std::string& folderName, const wchar_t* account,
                                   const wchar_t* password, int port, const std::string& programs)
{
    // A port of 0 falls back to Prosody's own server_.port, so ReadServer must run first. Any
    // other port, such as a relay's, is used as given.
    return clients_.Add(name, folderName, account, password, OtherServer{port != 0 ? port : server_.port}, programs);
}
