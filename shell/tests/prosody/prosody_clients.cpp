// The clients of a suite against Prosody (see prosody_clients.h).
#include "shell/tests/prosody/prosody_clients.h"

bool ProsodyClients::ReadServer()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    return server_.Read();
}

ClientSession* ProsodyClients::Add(const char* name, const std::string& folderName, const wchar_t* account,
                                   const wchar_t* password, int port)
{
    Client client;
    client.name = name;
    client.session.reset(new ClientSession(folderName, OtherServer{port != 0 ? port : server_.port}));
    client.account = account;
    client.password = password;
    clients_.push_back(std::move(client));
    return clients_.back().session.get();
}

bool ProsodyClients::LogIn()
{
    std::vector<SessionLogin> logins;
    for (const Client& client : clients_)
        logins.push_back({client.session.get(), client.account, client.password});
    return LogInTogether(logins, true);
}

void ProsodyClients::End()
{
    while (!clients_.empty())
        clients_.pop_back();
}

::testing::AssertionResult ProsodyClients::LoggedIn() const
{
    if (clients_.empty())
        return ::testing::AssertionFailure() << "no client was started";
    for (const Client& client : clients_)
        if (client.session->main == NULL)
            return ::testing::AssertionFailure() << client.name << "'s client did not log in";
    return ::testing::AssertionSuccess();
}
