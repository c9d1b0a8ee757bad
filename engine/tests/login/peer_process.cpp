// A second client in its own process (see peer_process.h).
#include "engine/tests/login/peer_process.h"

#include <string>
#include <wchar.h>

namespace {

std::wstring Widen(const std::string& text)
{
    // A length of -1 makes the count include the terminator: "bob" gives 4, the buffer holds 4
    // wide characters, and the resize trims it to 3. When conversion fails, the one-character
    // buffer leaves an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, NULL, 0);
    std::wstring wide((size_t)(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

}  // namespace

bool PeerProcess::Start(OrgServerLink& server, const char* jid, const char* password, const char* extra)
{
    wchar_t exe[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, exe, MAX_PATH);
    // Cuts the module path back to its last separator, leaving the directory, so login_peer.exe is
    // found beside the running program.
    while (length > 0 && exe[length - 1] != L'\\' && exe[length - 1] != L'/')
        length--;
    std::wstring command = L"\"" + std::wstring(exe, length) + L"login_peer.exe\" " + Widen(jid) + L" " +
                           Widen(password);
    if (extra != NULL)
        command += L" " + Widen(extra);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Marked before the process starts, so the wait below sees only entries from this launch.
    int since = server.Mark();
    // &command[0] gives CreateProcessW the writable command-line buffer it requires.
    if (!CreateProcessW(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process_))
        return false;
    // Ready once its first presence reached the server.
    Json::Value match = OrgServerLink::Match("in", "<priority>8</priority>", jid);
    return !server.Wait(match, since, 60).isNull();
}

void PeerProcess::Stop()
{
    if (process_.hProcess == NULL)
        return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    // Zeroing process_ makes a later Stop, such as the destructor's, return at once.
    process_ = PROCESS_INFORMATION();
}

