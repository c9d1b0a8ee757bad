// Prosody for the tests (see prosody_link.h).
#include "engine/tests/prosody/prosody_link.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <json/json.h>

// Gets the port file's path from VANTRI_PROSODY_PORTFILE and parses the file as a JSON object.
// folder and domain are set before the port is checked, so a file without a usable "xmpp" port
// still leaves them filled while returning false.
bool ProsodyServer::Read()
{
    const char* path = getenv("VANTRI_PROSODY_PORTFILE");
    if (path == NULL || path[0] == 0) {
        why = "VANTRI_PROSODY_PORTFILE is not set (ctest fixture \"prosody\")";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Json::Value info;
    if (!file || !Json::Reader().parse(text.str(), info) || !info.isObject()) {
        why = std::string("no Prosody port file at ") + path;
        return false;
    }
    folder = path;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    // With no backslash in the path, find_last_of gives npos, npos + 1 wraps to 0, and folder ends
    // up empty. With "C:/t/ports.json", folder becomes "C:\t\".
    folder = folder.substr(0, folder.find_last_of('\\') + 1);
    port = info.get("xmpp", 0).asInt();
    domain = info.get("domain", "").asString();
    webmailPort = info.get("webmail", 0).asInt();
    if (port <= 0) {
        why = std::string("no port in ") + path;
        return false;
    }
    return true;
}

// name as Prosody writes it into a file name: each character other than a
// letter or digit as "%" and two lower-case hex digits.
static std::string ProsodyFileName(const std::string& name)
{
    // For example, "vantri.test" becomes "vantri%2etest". hex[4] holds "%", two digits and the
    // terminator.
    std::string escaped;
    for (unsigned char c : name) {
        char hex[4];
        if (isalnum(c)) {
            escaped += (char)c;
        } else {
            snprintf(hex, sizeof(hex), "%%%02x", c);
            escaped += hex;
        }
    }
    return escaped;
}

std::string ProsodyServer::StoreFile(const char* store, const char* key) const
{
    return folder + "data\\" + ProsodyFileName(domain) + "\\" + store + "\\" + ProsodyFileName(key) + ".dat";
}

bool ProsodyPeer::Start(const ProsodyServer& server, const char* exe, const char* jid, const char* password)
{
    // Stop first, so calling Start again ends the earlier process and deletes its port file.
    Stop();
    char folder[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, folder);
    char name[MAX_PATH];
    // The process id and the jid in the name keep peers of different accounts and of parallel test
    // runs apart.
    snprintf(name, sizeof(name), "%svtprosody-peer-%lu-%s.json", folder, GetCurrentProcessId(), jid);
    portFile_ = name;
    FILE* file = fopen(portFile_.c_str(), "wb");
    if (file == NULL)
        return false;
    // login_peer only connects to "xmpp"; Prosody has no control channel, the
    // entry only satisfies the file's form.
    fprintf(file, "{\"xmpp\": %d, \"control\": %d, \"domain\": \"%s\"}", server.port, server.port,
            server.domain.c_str());
    fclose(file);
    // The child takes the variable from this process's environment.
    SetEnvironmentVariableA("VANTRI_ORGSERVER_PORTFILE", portFile_.c_str());
    std::string line = std::string("\"") + exe + "\" " + jid + " " + password;
    // CreateProcessA may write into its command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    bool started = CreateProcessA(NULL, command.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process_) != 0;
    SetEnvironmentVariableA("VANTRI_ORGSERVER_PORTFILE", NULL);
    if (!started)
        process_ = PROCESS_INFORMATION();
    return started;
}

void ProsodyPeer::Stop()
{
    if (process_.hProcess != NULL) {
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = PROCESS_INFORMATION();
    }
    if (!portFile_.empty())
        DeleteFileA(portFile_.c_str());
    portFile_.clear();
}
