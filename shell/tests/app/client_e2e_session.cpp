#include "shell/tests/app/client_e2e_session.h"

ClientSession::ClientSession(const std::string& folderName, const wchar_t* account, const wchar_t* password,
                             bool resetServer)
    : folder(folderName)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    if (!server.Open())
        return;
    if (resetServer)
        server.Reset();
    if (!folder.Ready() || !folder.WriteConfig(server.xmppPort()))
        return;
    if (!job.StartClient(folder, ""))
        return;
    HWND logon = job.WaitWindow(L"\u767b\u5f55"); // "登录"
    if (logon == NULL || !TypeLogon(logon, account, password))
        return;
    main = job.WaitWindow(L"Vantri");
}
