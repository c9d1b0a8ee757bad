// The clients of an end-to-end suite (see suite_clients.h).
#include "shell/tests/app/suite_clients.h"

ClientSession* SuiteClients::Add(const char* name, const std::string& folderName, const wchar_t* account,
                                 const wchar_t* password)
{
    // Only the first client added through this overload gets first set, so it alone runs
    // EndSessionsAtExit; if that fails the session is marked not ready.
    bool first = clients_.empty();
    ClientSession* session = new ClientSession(folderName, first);
    if (first && session->ready)
        session->ready = session->EndSessionsAtExit();
    return Keep(name, session, account, password);
}

ClientSession* SuiteClients::Add(const char* name, const std::string& folderName, const wchar_t* account,
                                 const wchar_t* password, OtherServer other, const std::string& programs)
{
    return Keep(name, new ClientSession(folderName, other, programs), account, password);
}

// The unique_ptr takes ownership of session, while account and password are kept only as pointers,
// so the caller's strings must outlive the client.
ClientSession* SuiteClients::Keep(const char* name, ClientSession* session, const wchar_t* account,
                                  const wchar_t* password)
{
    Client client;
    client.name = name;
    client.session.reset(session);
    client.account = account;
    client.password = password;
    clients_.push_back(std::move(client));
    return session;
}

// Every client goes in the order it was added; the sessions are lent by raw pointer and stay owned
// here, and LogInTogether gives the result.
bool SuiteClients::LogIn(bool oneByOne)
{
    std::vector<SessionLogin> logins;
    for (const Client& client : clients_)
        logins.push_back({client.session.get(), client.account, client.password});
    return LogInTogether(logins, oneByOne);
}

// Popping from the back ends the clients in reverse order of Add, each session destroyed as its
// unique_ptr goes.
void SuiteClients::End()
{
    while (!clients_.empty())
        clients_.pop_back();
}

::testing::AssertionResult SuiteClients::LoggedIn() const
{
    if (clients_.empty())
        return ::testing::AssertionFailure() << "no client was started";
    // The login stops at the first step that fails, whoever's it is: that
    // client is named, not the first one left without a main window.
    for (const Client& client : clients_)
        if (!client.session->why.empty())
            return ::testing::AssertionFailure() << client.name << "'s client did not log in: " << client.session->why;
    // Reached only when no client has a failed step in why, so a recorded reason is always
    // reported before a mere missing main window.
    for (const Client& client : clients_)
        if (client.session->main == NULL)
            return ::testing::AssertionFailure() << client.name << "'s client did not log in";
    return ::testing::AssertionSuccess();
}
