// Benchmark of the real client (never run by ctest) against Prosody set up as
// the organisation's server with its demo directory (tests/servers/prosody),
// each figure beside a baseline of the same run. Run it through
// shell/bench/client/run_client_bench.sh, which starts the server and does the
// CPU sampling that a Wine program cannot do for another process.
//
//   client_bench login [runs]
//       enter_to_main_painted: from Enter on the client's logon dialog to its
//       main window shown and painted, a returning user's login (each run a
//       new client in the same folder; the median of the runs), beside
//       engine_login_to_roster: the engine alone in this process logging the
//       same account in to the same server until its roster is loaded
//       (median of as many runs); enter_to_main_shown, the part until the
//       main window is visible (what a look from outside sees first), and
//       main_shown_to_painted, the rest until nothing in it waits to be
//       painted; and enter_to_main_painted_first_login, the first login in a
//       fresh folder. Then (on stderr) the client's own timing lines of the
//       last run ("login timing: <step> +<ms> ms", written from Enter on).
//   client_bench idle <ready file> <done file>
//       Logs alice in, opens two chat windows (bob and carol, through the
//       launcher as a link would), writes the ready file once the client
//       has settled, and ends the client when the done file appears. The
//       script measures the client's CPU meanwhile.
//   client_bench chats [runs]
//       Chats a person opens from the contact tree (a double-click posted
//       as a mouse would, so it waits behind what the client has queued) of
//       a client logged in as alice, measured from the double-click to the
//       chat window shown and painted; each run a new client in the same
//       folder, the median of the runs (3 by default):
//       - first_chat / next_chat: the first chat of the run (bob, opened
//         once the main window is painted, both entries' groups are open
//         and the client answers) and the next one (carol),
//         first_chat_ratio = first / next;
//       - chat_3s_after_login_no_rooms, then bob's account makes 100
//         discussion groups with alice in them, and
//         chat_3s_after_login_100_rooms: bob's chat opened 3 s after the
//         main window showed, without and with the 100 groups coming in at
//         login (their presences arrive with alice's own), and the ratio;
//       - client_memory_no_rooms / client_memory_100_rooms: the client's
//         working set once it is idle after that chat, and the ratio.
//   client_bench bare-loop
//       The baseline of the idle figure: one shown window and a message loop,
//       nothing else; runs until it is ended.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <psapi.h>

#include "engine/client_context.h"
#include "engine/room_table.h"
#include "foundation/foundation.h"
#include "engine/xmpp_event_table.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/prosody/prosody_link.h"
#include "foundation/precise_clock.h"
#include "shell/bench/bench_figures.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_support.h"

namespace {

const wchar_t kLogonTitle[] = L"\u767b\u5f55"; // "登录"
const wchar_t kMainTitle[] = L"Vantri";

BOOL CALLBACK FindUnpainted(HWND child, LPARAM found)
{
    if (IsWindowVisible(child) && GetUpdateRect(child, NULL, FALSE)) {
        *(bool*)found = true;
        return FALSE;
    }
    return TRUE;
}

// The window and every shown window in it painted: nothing left to paint.
// Asked from outside (the window's thread may go on with other work after
// its paint), polled every 2 ms.
bool WaitPainted(HWND window, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        bool found = !IsWindowVisible(window) || GetUpdateRect(window, NULL, FALSE);
        if (!found)
            EnumChildWindows(window, FindUnpainted, (LPARAM)&found);
        if (!found)
            return true;
        Sleep(2);
    }
    return false;
}

// The client started from folder and its logon dialog showing its input
// view, idle.
HWND StartedLogon(ClientJob& job, const ClientFolder& folder)
{
    if (!job.StartClient(folder, ""))
        return NULL;
    HWND logon = job.WaitWindow(kLogonTitle);
    if (logon == NULL || !WaitInputView(logon))
        return NULL;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(logon, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    return logon;
}

// The client's timing lines ("login timing: ...") of its last login, one a
// line.
std::vector<std::string> TimingLines(const ClientFolder& folder)
{
    std::vector<std::string> lines;
    std::string logs = folder.Logs();
    size_t last = logs.rfind("login timing: enter");
    for (size_t at = logs.find("login timing: ", last == std::string::npos ? 0 : last); at != std::string::npos;
         at = logs.find("login timing: ", at + 1)) {
        size_t end = logs.find_first_of("\r\n", at);
        lines.push_back(logs.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

int Login(const ProsodyServer& server, int runs)
{
    // The engine alone, as the client will log in (each login gone offline
    // again before the next one).
    if (!HeadlessClient::Start(server.port))
        return 2;
    std::vector<double> engine;
    for (int i = 0; i < runs; i++) {
        HeadlessClient::RegisterCallbacks();
        double start = SysPreciseMs();
        if (HeadlessClient::Login("alice@vantri.test", "alice-pw") != 0 ||
            !HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, CLIENT_E2E_WAIT_MS, i + 1)) {
            fprintf(stderr, "engine login %d failed\n", i);
            return 3;
        }
        engine.push_back(SysPreciseMs() - start);
        HeadlessClient::GoOffline(CLIENT_E2E_WAIT_MS);
    }

    // The real client, as alice: a fresh folder's first login (the user's
    // folders and databases are made then), then runs+1 logins of a client
    // started anew each time in the same folder, as a returning user's; the
    // first of those warms the system's caches and is not counted.
    ClientFolder folder("client_bench_login");
    if (!folder.Ready() || !folder.WriteConfig(server.port))
        return 4;
    double firstLogin = -1;
    std::vector<double> client, shown;
    std::vector<std::string> timing;
    for (int i = 0; i < runs + 2; i++) {
        ClientJob job;
        HWND logon = StartedLogon(job, folder);
        if (logon == NULL) {
            fprintf(stderr, "client %d: no logon dialog\n", i);
            return 4;
        }
        double start = SysPreciseMs();
        TypeLogon(logon, L"alice@vantri.test", L"alice-pw");
        HWND main = WaitShown(kMainTitle, CLIENT_E2E_WAIT_MS);
        double shownMs = SysPreciseMs() - start;
        if (main == NULL || !WaitPainted(main, CLIENT_E2E_WAIT_MS)) {
            fprintf(stderr, "client %d: no main window\n", i);
            return 5;
        }
        double ms = SysPreciseMs() - start;
        if (i == 0)
            firstLogin = ms;
        else if (i > 1) {
            client.push_back(ms);
            shown.push_back(shownMs);
        }
        // The client's own lines of the steps, written meanwhile.
        folder.WaitLog("login timing: main window painted", 5000);
        timing = TimingLines(folder);
        PostMessageW(main, WM_COMMAND, 32797, 0); // exit, as the menu does
        job.WaitNoProcesses();
    }
    double engineMs = Median(engine), clientMs = Median(client);
    Figure("engine_login_to_roster", engineMs, "ms");
    Figure("enter_to_main_painted_first_login", firstLogin, "ms");
    Figure("enter_to_main_painted", clientMs, "ms");
    Figure("enter_to_main_painted_ratio", engineMs > 0 ? clientMs / engineMs : 0, "x");
    Figure("enter_to_main_shown", Median(shown), "ms");
    Figure("main_shown_to_painted", clientMs - Median(shown), "ms");
    for (const std::string& line : timing)
        fprintf(stderr, "%s\n", line.c_str());
    return 0;
}

bool FileExists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int Idle(const ProsodyServer& server, const char* readyFile, const char* doneFile)
{
    ClientFolder folder("client_bench_idle");
    ClientJob job;
    if (!folder.Ready() || !folder.WriteConfig(server.port))
        return 4;
    HWND logon = StartedLogon(job, folder);
    if (logon == NULL)
        return 4;
    TypeLogon(logon, L"alice@vantri.test", L"alice-pw");
    HWND main = job.WaitWindow(kMainTitle);
    if (main == NULL)
        return 5;
    DWORD code = 0;
    for (const wchar_t* jid : {L"bob@vantri.test", L"carol@vantri.test"}) {
        std::wstring caption = std::wstring(L"(") + jid + L")";
        std::string link = "\"vantri://chat/?jid=" + std::string(jid, jid + wcslen(jid)) + "\"";
        if (!job.RunLauncher(folder, link, &code) || WaitTopWindowEndingWith(caption.c_str()) == NULL)
            return 6;
    }
    // Settled: the main window's start-up timers (vCards, avatars: 6 s) are
    // over and both chat windows are painted.
    Sleep(10000);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    FILE* ready = fopen(readyFile, "w");
    if (ready == NULL)
        return 7;
    fprintf(ready, "ready\n");
    fclose(ready);
    while (!FileExists(doneFile))
        Sleep(200);
    PostMessageW(main, WM_COMMAND, 32797, 0);
    job.WaitNoProcesses();
    return 0;
}

const wchar_t kBobName[] = L"\u738b\u535a";   // 王博
const wchar_t kCarolName[] = L"\u674e\u5a1c"; // 李娜

// Waits until window's thread answers at once: a message sent to it comes
// back within 50 ms twice in a row (it has nothing queued before it).
bool WaitAnswering(HWND window, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    int quick = 0;
    while (GetTickCount() - start < milliseconds) {
        double sent = SysPreciseMs();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer))
            return false;
        quick = SysPreciseMs() - sent < 50 ? quick + 1 : 0;
        if (quick == 2)
            return true;
        Sleep(20);
    }
    return false;
}

// Double-clicks name in the main window's contact tree and waits for the
// chat window whose title ends with suffix, shown and painted. The time
// taken in ms, or -1.
double OpenFromTree(HWND main, const wchar_t* name, const wchar_t* suffix)
{
    HWND tree = MainContactTree(main);
    HTREEITEM item = tree != NULL ? FindTreeItem(tree, name) : NULL;
    if (item == NULL)
        return -1;
    double start = SysPreciseMs();
    if (!ClickContact(tree, item, true))
        return -1;
    HWND chat = WaitTopWindowEndingWith(suffix, 60000);
    if (chat == NULL || !WaitPainted(chat, 60000))
        return -1;
    return SysPreciseMs() - start;
}

// The working set of window's process in MB, or -1.
double ProcessMemoryMb(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == NULL)
        return -1;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    return ok ? counters.WorkingSetSize / (1024.0 * 1024.0) : -1;
}

// Clicks name's entry in the main window's contact tree once (its groups
// opened first), so that opening it later costs the same double-click for
// every entry. false when it is not there.
bool ClickEntry(HWND main, const wchar_t* name)
{
    HWND tree = MainContactTree(main);
    HTREEITEM item = tree != NULL ? FindTreeItem(tree, name) : NULL;
    return item != NULL && ClickContact(tree, item, false);
}

// One client run as alice in folder: the figures of its chats.
struct ChatRun {
    double first = -1;  // bob's chat: once idle (warm), or 3 s after the main window showed
    double next = -1;   // carol's chat after it (warm runs only)
    double memory = -1; // MB once idle after the chats
};

// afterLogin 0: bob's chat once the client answers at once, then carol's;
// otherwise bob's chat afterLogin ms after the main window showed.
bool RunChats(ClientFolder& folder, DWORD afterLogin, ChatRun* run)
{
    ClientJob job;
    HWND logon = StartedLogon(job, folder);
    if (logon == NULL)
        return false;
    TypeLogon(logon, L"alice@vantri.test", L"alice-pw");
    HWND main = WaitShown(kMainTitle, CLIENT_E2E_WAIT_MS);
    double shown = SysPreciseMs();
    if (main == NULL || !WaitPainted(main, CLIENT_E2E_WAIT_MS))
        return false;
    if (afterLogin == 0) {
        if (!ClickEntry(main, kCarolName) || !ClickEntry(main, kBobName) || !WaitAnswering(main, 60000))
            return false;
        run->first = OpenFromTree(main, kBobName, L"(bob@vantri.test)");
        run->next = OpenFromTree(main, kCarolName, L"(carol@vantri.test)");
    } else {
        double wait = afterLogin - (SysPreciseMs() - shown);
        if (wait > 0)
            Sleep((DWORD)wait);
        run->first = OpenFromTree(main, kBobName, L"(bob@vantri.test)");
    }
    if (WaitAnswering(main, 120000))
        run->memory = ProcessMemoryMb(main);
    PostMessageW(main, WM_COMMAND, 32797, 0); // exit, as the menu does
    job.WaitNoProcesses();
    return run->first >= 0 && (afterLogin != 0 || run->next >= 0);
}

// bob's account makes count discussion groups with alice in them (the
// server keeps them and hands them to alice at her next login).
bool MakeRooms(const ProsodyServer& server, int count)
{
    if (!HeadlessClient::Start(server.port))
        return false;
    HeadlessClient::RegisterCallbacks();
    if (HeadlessClient::Login("bob@vantri.test", "bob-pw") != 0 ||
        !HeadlessClient::WaitEvent(XMPP_EV_ROSTER_LOADED, CLIENT_E2E_WAIT_MS))
        return false;
    for (int i = 0; i < count; i++) {
        char jid[64], name[32];
        snprintf(jid, sizeof(jid), "benchroom%03d%08lx@vantri.test", i, GetTickCount());
        snprintf(name, sizeof(name), "room %d", i);
        ListNode* members = ListAppend(NULL, RoomNewMemberItem("bob@vantri.test", "owner", "moderator"));
        ListAppend(members, RoomNewMemberItem("alice@vantri.test", "member", "participant"));
        ListAppend(members, RoomNewMemberItem("carol@vantri.test", "member", "participant"));
        RoomAdd(jid, name, "bob@vantri.test", members, 1);
    }
    // The line closes after what was queued on it.
    return HeadlessClient::GoOffline(CLIENT_E2E_WAIT_MS);
}

int Chats(const ProsodyServer& server, int runs)
{
    ClientFolder folder("client_bench_chats");
    if (!folder.Ready() || !folder.WriteConfig(server.port))
        return 4;
    // A first login makes the user's folders and databases; not counted.
    ChatRun warm;
    if (!RunChats(folder, 0, &warm))
        return 5;
    std::vector<double> first, next, noRooms, noRoomsMemory, rooms, roomsMemory;
    for (int i = 0; i < runs; i++) {
        ChatRun run;
        if (!RunChats(folder, 0, &run))
            return 5;
        first.push_back(run.first);
        next.push_back(run.next);
        if (!RunChats(folder, 3000, &run))
            return 5;
        noRooms.push_back(run.first);
        noRoomsMemory.push_back(run.memory);
    }
    if (!MakeRooms(server, 100))
        return 6;
    for (int i = 0; i < runs; i++) {
        ChatRun run;
        if (!RunChats(folder, 3000, &run))
            return 7;
        rooms.push_back(run.first);
        roomsMemory.push_back(run.memory);
    }
    Figure("first_chat", Median(first), "ms");
    Figure("next_chat", Median(next), "ms");
    Figure("first_chat_ratio", Median(first) / Median(next), "x");
    Figure("chat_3s_after_login_no_rooms", Median(noRooms), "ms");
    Figure("chat_3s_after_login_100_rooms", Median(rooms), "ms");
    Figure("chat_3s_after_login_ratio", Median(rooms) / Median(noRooms), "x");
    Figure("client_memory_no_rooms", Median(noRoomsMemory), "MB");
    Figure("client_memory_100_rooms", Median(roomsMemory), "MB");
    Figure("client_memory_ratio", Median(roomsMemory) / Median(noRoomsMemory), "x");
    return 0;
}

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

int BareLoop()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"VantriBareLoop";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"VantriBareLoop", L"bare loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                  600, NULL, NULL, windowClass.hInstance, NULL);
    if (window == NULL)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "login";
    if (strcmp(mode, "bare-loop") == 0)
        return BareLoop();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    ProsodyServer server;
    if (!server.Read()) {
        fprintf(stderr, "%s\n", server.why.c_str());
        return 2;
    }
    if (strcmp(mode, "idle") == 0 && argc > 3)
        return HeadlessClient::EndProcess(Idle(server, argv[2], argv[3]));
    if (strcmp(mode, "chats") == 0) {
        int runs = argc > 2 ? atoi(argv[2]) : 3;
        return HeadlessClient::EndProcess(Chats(server, runs > 0 ? runs : 3));
    }
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    return HeadlessClient::EndProcess(Login(server, runs > 0 ? runs : 5));
}
