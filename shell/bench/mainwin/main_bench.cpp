// Benchmark of the main window (never run by ctest) against the scripted
// organisation server with a directory of about 50,000 users in 2,000
// departments, one of them ("/大部门") with 2,000 users. Each client figure
// stands beside the engine-only figure of the same run, measured in this
// process through the headless engine logged in as bob:
//   enter_to_painted_tree: from Enter on the real client's logon to its main
//     window shown and painted with the contact tree filled; beside the
//     engine's login to the loaded directory;
//   first_expand_big_department: the first opening of the 2,000-user
//     department in the client's tree (its users go into the tree view then)
//     and its painting; expand_big_department: opening it again; both beside
//     a walk of its members in the store;
//   presence_to_tree: a presence sent to the client until the department's
//     row in its tree counts it online (the row's text read from the client's
//     process); beside the same presence reaching the engine's record;
//   working_set: the client's working set with the directory loaded; beside
//     this process's (the engine holding the same directory).
// With --log-level N the client's configuration holds that log level (the
// tree's trace lines are written at level 2).
// With --shots it logs in to the small directory of the shots scenario
// instead and saves the logon, its progress view, the main window and the
// main window with 市场部 opened as BMP files into VANTRI_SHOT_DIR.
// Run it through shell/bench/mainwin/run_main_bench.sh.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/orgserver_link.h"
#include "engine/tests/login/peer_process.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"
#include "shell/bench/bench_figures.h"
#include "shell/tests/app/client_e2e_support.h"

namespace {

const wchar_t kLogonTitle[] = L"\u767b\u5f55"; // "登录"
const wchar_t kMainTitle[] = L"Vantri";
const int kRuns = 5;

void Ratio(const char* name, double value, double baseline)
{
    printf("%s: %.1f x\n", name, baseline > 0 ? value / baseline : 0.0);
    fflush(stdout);
}

double WorkingSetMb(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters)))
        return -1;
    return (double)counters.WorkingSetSize / (1024.0 * 1024.0);
}

// Sends a raw stanza to user's connection through the server.
bool SendToUser(OrgServerLink& server, const char* user, const std::string& text)
{
    Json::Value command;
    command["op"] = "send";
    command["user"] = user;
    command["text"] = text;
    return server.Ok(command);
}

std::string Presence(const char* from)
{
    return std::string("<presence from=\"") + from + "/bench\"><priority>8</priority></presence>";
}

HWND ContactTree(HWND main)
{
    HWND panel = GetDlgItem(main, 10040);
    return panel != NULL ? GetDlgItem(panel, 6000) : NULL;
}

int ChildCount(HWND tree, HTREEITEM item)
{
    int count = 0;
    for (HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item); child != NULL;
         child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child))
        count++;
    return count;
}

// A click on the row at y of the contact tree, as the mouse gives it: the
// tree toggles the group row item it was clicked on. Both button messages are
// posted (in order, as the mouse gives them); returns once item's expanded
// state changed and the click's handling ended, or after the wait.
bool ClickRow(HWND tree, int y, HTREEITEM item)
{
    bool before = Expanded(tree, item);
    LPARAM at = MAKELPARAM(40, y);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tree, WM_LBUTTONUP, 0, at);
    DWORD start = GetTickCount();
    while (Expanded(tree, item) == before) {
        if (GetTickCount() - start > CLIENT_E2E_WAIT_MS)
            return false;
        Sleep(1);
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(tree, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    return true;
}

// The index among the top-level items of the first one whose text starts
// with text (and the item in *found); -1 when none. Reads texts only: no
// department is opened.
int RootStartingWith(const RemoteTreeReader& reader, HWND tree, const std::wstring& text, HTREEITEM* found)
{
    int index = 0;
    for (HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); item != NULL;
         item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item), index++) {
        if (reader.Text(item).compare(0, text.size(), text) == 0) {
            *found = item;
            return index;
        }
    }
    return -1;
}

// Polls the row text of item every millisecond until it differs from
// before; false after milliseconds.
bool WaitRowTextChange(const RemoteTreeReader& reader, HTREEITEM item, const std::wstring& before,
                       DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (reader.Text(item) != before)
            return true;
        Sleep(1);
    }
    return false;
}

void PaintNow(HWND main)
{
    HWND panel = GetDlgItem(main, 10040);
    UpdateWindow(main);
    if (panel != NULL)
        UpdateWindow(panel);
    HWND tree = ContactTree(main);
    if (tree != NULL)
        UpdateWindow(tree);
}

int Shots(OrgServerLink& server)
{
    ClientFolder folder("main_shots");
    if (!folder.Ready() || !folder.WriteConfig(server.xmppPort()))
        return 2;
    ClientJob job;
    if (!job.StartClient(folder, ""))
        return 2;
    HWND logon = job.WaitWindow(kLogonTitle);
    if (logon == NULL)
        return 3;
    SaveWindowShot(logon, "logon");
    // Each answer to alice waits a while, so the progress view stays up.
    Json::Value slow;
    slow["op"] = "shape";
    slow["user"] = "alice@vantri.test";
    slow["delay_ms"] = 1500;
    server.Ok(slow);
    TypeLogon(logon, L"alice@vantri.test", L"alice-pw");
    DWORD start = GetTickCount();
    while (ControlVisible(logon, 1015) && GetTickCount() - start < CLIENT_E2E_WAIT_MS)
        Sleep(10);
    Sleep(500); // a picture, not a check: the resized view is painted by then
    SaveWindowShot(logon, "progress");
    slow["delay_ms"] = 0;
    server.Ok(slow);
    HWND main = job.WaitWindow(kMainTitle);
    if (main == NULL)
        return 4;
    // A peer online, so the tree shows a live presence too.
    PeerProcess bob;
    bob.Start(server, "bob@vantri.test", "bob-pw");
    folder.WaitLog("contact bob@vantri.test status 2");
    Sleep(1000); // the counts and row repaint follow the log line
    SaveWindowShot(main, "main");
    // 市场部 opened: its users go into the tree at that first opening.
    HWND tree = ContactTree(main);
    RemoteTreeReader reader(tree);
    HTREEITEM market = NULL;
    int row = RootStartingWith(reader, tree, L"\u5e02\u573a\u90e8[", &market);
    if (row >= 0 && ClickRow(tree, 25 * row + 12, market)) {
        Sleep(500); // a picture, not a check
        SaveWindowShot(main, "main_opened");
    }
    PostMessageW(main, WM_COMMAND, 32797, 0);
    bob.Stop();
    return 0;
}

// Rewrites the log level in the client folder's configuration.
bool SetLogLevel(const ClientFolder& folder, int level)
{
    std::string text = folder.ConfigText();
    size_t at = text.find("<SYS_LOG_LEVEL>");
    size_t end = text.find("</SYS_LOG_LEVEL>");
    if (at == std::string::npos || end == std::string::npos)
        return false;
    at += strlen("<SYS_LOG_LEVEL>");
    text.replace(at, end - at, std::to_string(level));
    FILE* f = fopen((folder.Path() + "conf\\VantriClient.xml").c_str(), "wb");
    if (f == NULL)
        return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    OrgServerLink server;
    if (!server.Open()) {
        fprintf(stderr, "%s\n", server.why().c_str());
        return 2;
    }
    server.Reset();
    if (argc > 1 && strcmp(argv[1], "--shots") == 0)
        return HeadlessClient::EndProcess(Shots(server));
    int logLevel = argc > 2 && strcmp(argv[1], "--log-level") == 0 ? atoi(argv[2]) : 0;

    // The engine alone, logged in as bob to the same directory.
    if (!HeadlessClient::Start(server.xmppPort()))
        return HeadlessClient::EndProcess(2);
    double begin = SysPreciseMs();
    if (HeadlessClient::Login("bob@vantri.test", "bob-pw") != 0 ||
        !HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, 300000)) {
        fprintf(stderr, "engine login failed\n");
        return HeadlessClient::EndProcess(3);
    }
    double engineLogin = SysPreciseMs() - begin;
    Figure("engine_login_to_directory", engineLogin, "ms");
    Figure("directory_users", ListCount(MainRosterStore.allUsers), "users");

    std::string bigPath = HeadlessClient::Gbk("/大部门");
    int bigMembers = 0;
    std::vector<double> walks;
    for (int i = 0; i < kRuns; i++) {
        double t = SysPreciseMs();
        RosterStoreLock();
        RosterGroup* group = RosterFindGroup(bigPath.c_str());
        int count = 0;
        if (group != NULL) {
            RosterGroupLock(group);
            for (ListNode* node = group->members; node != NULL; node = node->next)
                if (((RosterContact*)node->value)->jid != NULL)
                    count++;
            RosterGroupUnlock(group);
        }
        RosterStoreUnlock();
        walks.push_back(SysPreciseMs() - t);
        bigMembers = count;
    }
    double engineWalk = Median(walks);
    Figure("big_department_members", bigMembers, "users");
    Figure("engine_big_department_walk", engineWalk, "ms");

    std::vector<double> enginePresence;
    for (int i = 0; i < kRuns; i++) {
        char from[64];
        snprintf(from, sizeof(from), "user%05d@vantri.test", 100 + i);
        size_t before = HeadlessClient::RecordCount();
        double t = SysPreciseMs();
        if (SendToUser(server, "bob@vantri.test", Presence(from)) && HeadlessClient::WaitRecordCount(before, 10000))
            enginePresence.push_back(SysPreciseMs() - t);
    }
    double enginePresenceMs = Median(enginePresence);
    Figure("engine_presence_to_record", enginePresenceMs, "ms");
    double engineSet = WorkingSetMb(GetCurrentProcess());
    Figure("engine_working_set", engineSet, "MB");

    // The real client, logged in as alice.
    ClientFolder folder("main_bench");
    ClientJob job;
    if (!folder.Ready() || !folder.WriteConfig(server.xmppPort()) ||
        (logLevel > 0 && !SetLogLevel(folder, logLevel)) || !job.StartClient(folder, "")) {
        fprintf(stderr, "client did not start\n");
        return HeadlessClient::EndProcess(4);
    }
    HWND logon = job.WaitWindow(kLogonTitle);
    if (logon == NULL)
        return HeadlessClient::EndProcess(4);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(logon, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    begin = SysPreciseMs();
    TypeLogon(logon, L"alice@vantri.test", L"alice-pw");
    HWND main = WaitShown(kMainTitle, 300000);
    if (main == NULL) {
        fprintf(stderr, "no main window\n");
        return HeadlessClient::EndProcess(5);
    }
    PaintNow(main);
    double clientLogin = SysPreciseMs() - begin;
    HWND tree = ContactTree(main);
    Figure("client_tree_items_at_load", tree != NULL ? (double)SendMessageW(tree, TVM_GETCOUNT, 0, 0) : 0, "items");
    Figure("client_log_level", logLevel > 0 ? logLevel : 5, "level");
    Figure("client_enter_to_painted_tree", clientLogin, "ms");
    Ratio("enter_to_painted_tree_ratio", clientLogin, engineLogin);

    // The 2,000-user department among the top-level rows (all closed, 25 px
    // each): its first opening puts its users into the tree view; then it is
    // clicked closed and open again; each opening is timed.
    RemoteTreeReader reader(tree);
    HTREEITEM bigItem = NULL;
    int big = RootStartingWith(reader, tree, L"\u5927\u90e8\u95e8[", &bigItem); // "大部门["
    if (big >= 0) {
        double t = SysPreciseMs();
        ClickRow(tree, 25 * big + 12, bigItem);
        PaintNow(main);
        double first = SysPreciseMs() - t;
        Figure("client_big_department_items", ChildCount(tree, bigItem), "items");
        Figure("client_first_expand_big_department", first, "ms");
        Ratio("first_expand_big_department_ratio", first, engineWalk);
        std::vector<double> expands;
        for (int i = 0; i < kRuns; i++) {
            ClickRow(tree, 25 * big + 12, bigItem);
            PaintNow(main);
            t = SysPreciseMs();
            ClickRow(tree, 25 * big + 12, bigItem);
            PaintNow(main);
            expands.push_back(SysPreciseMs() - t);
        }
        double expand = Median(expands);
        Figure("client_expand_big_department", expand, "ms");
        Ratio("expand_big_department_ratio", expand, engineWalk);
        ClickRow(tree, 25 * big + 12, bigItem); // closed again for the presence runs
        PaintNow(main);
    } else {
        fprintf(stderr, "no 2,000-user department in the tree\n");
    }

    // Each presence puts one more of the department's users online: its row
    // text ("...[online/total]") changes when the tree has it.
    std::vector<double> clientPresence;
    for (int i = 0; i < kRuns && bigItem != NULL && reader.Ready(); i++) {
        char from[64];
        snprintf(from, sizeof(from), "big%04d@vantri.test", 10 + i);
        std::wstring before = reader.Text(bigItem);
        double t = SysPreciseMs();
        if (SendToUser(server, "alice@vantri.test", Presence(from)) && WaitRowTextChange(reader, bigItem, before, 10000))
            clientPresence.push_back(SysPreciseMs() - t);
    }
    if (!clientPresence.empty()) {
        double clientPresenceMs = Median(clientPresence);
        Figure("client_presence_to_tree", clientPresenceMs, "ms");
        Ratio("presence_to_tree_ratio", clientPresenceMs, enginePresenceMs);
    }

    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    double clientSet = process != NULL ? WorkingSetMb(process) : -1;
    if (process != NULL)
        CloseHandle(process);
    Figure("client_working_set", clientSet, "MB");
    Ratio("working_set_ratio", clientSet, engineSet);

    PostMessageW(main, WM_COMMAND, 32797, 0);
    return HeadlessClient::EndProcess(0);
}
