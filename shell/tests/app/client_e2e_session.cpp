#include "shell/tests/app/client_e2e_session.h"

ClientSession::ClientSession(const std::string& folderName, bool resetServer) : folder(folderName)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    if (!server.Open())
        return;
    if (resetServer)
        mark = server.Reset();
    ready = folder.Ready() && folder.WriteConfig(server.xmppPort());
}

ClientSession::ClientSession(const std::string& folderName, OtherServer other) : folder(folderName)
{
    ready = folder.Ready() && folder.WriteConfig(other.port);
}

ClientSession::ClientSession(const std::string& folderName, const wchar_t* account, const wchar_t* password,
                             bool resetServer)
    : ClientSession(folderName, resetServer)
{
    if (Start() && EnterLogin(account, password))
        WaitMain();
}

bool ClientSession::Start()
{
    return ready && job.StartClient(folder, "");
}

bool ClientSession::EnterLogin(const wchar_t* account, const wchar_t* password)
{
    HWND logon = job.WaitWindow(L"\u767b\u5f55"); // "登录"
    return logon != NULL && WaitInputView(logon) && TypeLogon(logon, account, password);
}

HWND ClientSession::WaitMain()
{
    main = job.WaitWindow(L"Vantri");
    return main;
}

bool ClientSession::EndSessionsAtExit()
{
    Json::Value noGrace;
    noGrace["op"] = "config";
    noGrace["grace"] = 0;
    return server.Ok(noGrace);
}

bool LogInTogether(std::initializer_list<SessionLogin> logins)
{
    for (const SessionLogin& l : logins)
        if (!l.session->Start())
            return false;
    for (const SessionLogin& l : logins)
        if (!l.session->EnterLogin(l.account, l.password))
            return false;
    bool all = true;
    for (const SessionLogin& l : logins)
        if (l.session->WaitMain() == NULL || !l.session->folder.WaitLog("contact tree built:")) {
            l.session->main = NULL;
            all = false;
        }
    return all;
}
