// End-to-end helpers (see client_e2e_support.h).
#include "shell/tests/app/client_e2e_support.h"

#include <stdio.h>
#include <wchar.h>

#include <commctrl.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "tests/support/screen_capture.h"

namespace {

// sqlite3_exec callback: one row's columns joined by "|" into the vector.
int AppendRow(void* out, int columns, char** values, char**)
{
    // Joins the columns with "|", with a NULL column giving an empty field: the values 1, NULL, x
    // give "1||x". Returning 0 lets sqlite3_exec go on to the next row.
    std::string row;
    for (int i = 0; i < columns; i++)
        row += std::string(i > 0 ? "|" : "") + (values[i] != NULL ? values[i] : "");
    ((std::vector<std::string>*)out)->push_back(row);
    return 0;
}

std::string TestFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string folder(path, length);
    // Keeps everything up to and including the last backslash; with no backslash, npos + 1 wraps
    // to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string ProgramsFolder()
{
    // VT_PROGRAMS_FROM_TESTS is relative to the test folder and uses forward slashes, which become
    // backslashes here.
    std::string relative = VT_PROGRAMS_FROM_TESTS;
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    return TestFolder() + relative + "\\";
}

std::wstring Wide(const std::string& gbk)
{
    // Code page 936 is GBK. The length counts the terminating zero, which the resize drops again.
    int length = MultiByteToWideChar(936, 0, gbk.c_str(), -1, NULL, 0);
    std::wstring wide((size_t)length, L'\0');
    MultiByteToWideChar(936, 0, gbk.c_str(), -1, &wide[0], length);
    wide.resize((size_t)length - 1);
    return wide;
}

// Removes path with everything below it (no error when missing).
void RemoveTree(const std::wstring& path)
{
    // Depth first: every file and subfolder is removed before RemoveDirectoryW is called on path
    // itself. Failures are not reported.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// Copies the folder from into to (made), with everything below it.
bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    // CreateDirectoryW fails when to already exists; the copy goes on into it anyway.
    CreateDirectoryW(to.c_str(), NULL);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
        else
            ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

// The whole file, read while the client may hold it open for writing.
std::string ReadWhole(const std::string& path)
{
    // The share modes let this open a file that the client has open for writing or deleting; a
    // file that cannot be opened gives an empty string.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, NULL) && got > 0)
        content.append(chunk, got);
    CloseHandle(file);
    return content;
}

// Appends the bytes of every file below folder in enumeration order, with no separator between
// files; a folder that cannot be listed adds nothing.
void CollectFiles(const std::string& folder, std::string* all)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + "\\" + name, all);
        else
            *all += ReadWhole(folder + "\\" + name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// The filter and the results of one EnumWindows pass over the top-level windows.
struct WindowSearch {
    HANDLE job;
    const wchar_t* title;     // NULL: any
    const wchar_t* className; // NULL: any
    std::vector<HWND> found;
    bool hiddenToo = false;
};

// IsProcessInJob needs PROCESS_QUERY_INFORMATION; a process that cannot be opened counts as
// outside the job.
bool InJob(HANDLE job, HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process == NULL) {
        return false;
    }
    BOOL inJob = FALSE;
    IsProcessInJob(process, job, &inJob);
    CloseHandle(process);
    return inJob != FALSE;
}

// Always returns TRUE, so every top-level window is checked. Titles and class names are compared
// exactly, as far as the 256 and 64 characters read.
BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam)
{
    WindowSearch* search = (WindowSearch*)lParam;
    if (!search->hiddenToo && !IsWindowVisible(window))
        return TRUE;
    if (search->title != NULL) {
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        if (wcscmp(title, search->title) != 0)
            return TRUE;
    }
    if (search->className != NULL) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (wcscmp(name, search->className) != 0)
            return TRUE;
    }
    if (InJob(search->job, window))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> JobWindows(HANDLE job, const wchar_t* title, const wchar_t* className, bool hiddenToo = false)
{
    WindowSearch search = {job, title, className, {}, hiddenToo};
    EnumWindows(CollectWindow, (LPARAM)&search);
    return search.found;
}

struct DescendantSearch {
    int id;
    const wchar_t* className;
    HWND found;
};

// The first descendant with the id whose class matches case-insensitively; returning FALSE ends
// the enumeration there.
BOOL CALLBACK MatchDescendant(HWND child, LPARAM lParam)
{
    DescendantSearch* search = (DescendantSearch*)lParam;
    if (GetDlgCtrlID(child) != search->id)
        return TRUE;
    if (search->className != NULL) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (_wcsicmp(name, search->className) != 0)
            return TRUE;
    }
    search->found = child;
    return FALSE;
}

// The pair is the text to look for and whether some child's text contains it.
BOOL CALLBACK ChildHasText(HWND child, LPARAM lParam)
{
    std::pair<const wchar_t*, bool>* look = (std::pair<const wchar_t*, bool>*)lParam;
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (wcsstr(text, look->first) != NULL) {
        look->second = true;
        return FALSE;
    }
    return TRUE;
}

bool StartIn(HANDLE job, const std::string& program, const std::string& arguments, PROCESS_INFORMATION* process)
{
    // The program path is quoted, so a folder with spaces still parses; CreateProcessA may write
    // to the command line, hence the writable buffer.
    std::string line = "\"" + program + "\"";
    if (!arguments.empty())
        line += " " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // The program's own folder becomes its working directory.
    std::string folder = program.substr(0, program.find_last_of('\\'));
    // Wine answers a start its own process set-up failed (the program never
    // ran) with ERROR_INTERNAL_ERROR: seen once in hundreds of runs; that
    // start is tried again, any other failure is the test's.
    for (int attempt = 1;; attempt++) {
        // Created suspended so that it joins the job before running any code; processes it starts
        // later then belong to the job too.
        if (CreateProcessA(program.c_str(), buffer.data(), NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, folder.c_str(),
                           &startup, process))
            break;
        DWORD error = GetLastError();
        fprintf(stderr, "%s could not be started (error %lu)\n", program.c_str(), error);
        // At most three attempts, and only ERROR_INTERNAL_ERROR is tried again.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            return false;
    }
    AssignProcessToJobObject(job, process->hProcess);
    ResumeThread(process->hThread);
    // The thread handle is closed here; hProcess is left for the caller to close.
    CloseHandle(process->hThread);
    return true;
}

}  // namespace

ClientFolder::ClientFolder(const std::string& name, const std::string& programsFolder)
{
    std::string root = TestFolder() + "client_e2e";
    CreateDirectoryA(root.c_str(), NULL);
    path_ = root + "\\" + name + "\\";
    // Any folder of that name from an earlier run is removed, so each client starts from fresh
    // copies with no old logs or users.
    RemoveTree(Wide(root + "\\" + name));
    if (!CreateDirectoryA(path_.c_str(), NULL)) {
        fprintf(stderr, "client folder %s could not be made (error %lu)\n", path_.c_str(), GetLastError());
        return;
    }
    std::string programs = programsFolder.empty() ? ProgramsFolder() : programsFolder;
    // The copies stop at the first failure, leaving ready_ false.
    ready_ = CopyFileA((programs + "VantriClient.exe").c_str(), (path_ + "VantriClient.exe").c_str(), FALSE) &&
             CopyFileA((programs + "VTRActive.exe").c_str(), (path_ + "VTRActive.exe").c_str(), FALSE) &&
             CopyFileA((programs + "Blinkface.dll").c_str(), (path_ + "Blinkface.dll").c_str(), FALSE) &&
             CopyTree(Wide(programs + "themes"), Wide(path_ + "themes"));
    // The folders an installed client has beside it.
    for (const char* sub : {"conf", "logs", "users", "temp", "module"})
        ready_ = ready_ && CreateDirectoryA((path_ + sub).c_str(), NULL);
    if (!ready_)
        fprintf(stderr, "client folder %s: copying the programs failed (%lu)\n", path_.c_str(), GetLastError());
}

bool ClientFolder::WriteConfig(int port)
{
    // Makes conf again in case it is missing; for a folder the constructor set up, it already
    // exists and the call just fails.
    CreateDirectoryA((path_ + "conf").c_str(), NULL);
    // The process's g_clientConfig is put back afterwards, so writing this client's file leaves
    // the test process's own configuration as it was.
    ClientConfig saved = g_clientConfig;
    ClientConfig* config = SetConfigDefaults();
    config->defaultServer = (char*)"127.0.0.1";
    config->defaultPort = port;
    int result = SaveClientConfig(config, (path_ + "conf\\VantriClient.xml").c_str());
    g_clientConfig = saved;
    if (result != 0)
        fprintf(stderr, "client folder %s: the configuration could not be written (%d)\n", path_.c_str(), result);
    return result == 0;
}

std::string ClientFolder::ConfigText() const
{
    return ReadWhole(path_ + "conf\\VantriClient.xml");
}

// Only the first "<name>" and first "</name>" are used, and attributes are not matched. With text
// "<a>5</a>" and name a: open 0, start 3, close 4, giving "5". Missing tags, or a close before the
// open, give an empty string.
std::string ElementValue(const std::string& text, const std::string& name)
{
    size_t open = text.find("<" + name + ">");
    size_t close = text.find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    size_t start = open + name.size() + 2;
    return text.substr(start, close - start);
}

std::string ClientFolder::Logs() const
{
    std::string all;
    CollectFiles(path_ + "logs", &all);
    return all;
}

std::string ClientFolder::LogTail(int lines) const
{
    // The trees' lock traces (three lines a paint) would fill any tail.
    const std::string trace = "\t[" + std::to_string(LOG_CODE_TREE_TRACE) + "]\t";
    std::string all = Logs();
    std::vector<std::string> kept;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (line.find(trace) == std::string::npos)
            kept.push_back(line);
        start = end + 1;
    }
    std::string tail;
    for (size_t i = kept.size() > (size_t)lines ? kept.size() - lines : 0; i < kept.size(); i++)
        tail += kept[i] + "\n";
    return tail;
}

bool ClientFolder::WaitLogCount(const std::string& text, int count, DWORD milliseconds) const
{
    // Each poll reads every log file again and counts from scratch.
    return PumpUntil([&]() { return CountLog(text) >= count; }, milliseconds);
}

bool ClientFolder::WaitLog(const std::string& text, DWORD milliseconds) const
{
    return PumpUntil([&]() { return Logs().find(text) != std::string::npos; }, milliseconds);
}

// Counts occurrences that do not overlap: "aa" is found once in "aaa".
int ClientFolder::CountLog(const std::string& text) const
{
    std::string logs = Logs();
    int count = 0;
    for (size_t at = logs.find(text); at != std::string::npos; at = logs.find(text, at + text.size()))
        count++;
    return count;
}

ClientJob::ClientJob()
{
    job_ = CreateJobObjectW(NULL, NULL);
}

ClientJob::~ClientJob()
{
    if (job_ == NULL)
        return;
    // Ends every process of the job, then waits for them all to be gone before the handle is
    // closed.
    TerminateJobObject(job_, 0);
    PumpUntil([&]() { return ActiveProcesses() == 0; }, CLIENT_E2E_WAIT_MS);
    CloseHandle(job_);
}

bool ClientJob::StartClient(const ClientFolder& folder, const std::string& arguments)
{
    PROCESS_INFORMATION process = {};
    // Does not wait for the client to come up; only the process start is checked.
    if (!StartIn(job_, folder.Path() + "VantriClient.exe", arguments, &process))
        return false;
    CloseHandle(process.hProcess);
    return true;
}

bool ClientJob::RunLauncher(const ClientFolder& folder, const std::string& arguments, DWORD* exitCode)
{
    PROCESS_INFORMATION process = {};
    if (!StartIn(job_, folder.Path() + "VTRActive.exe", arguments, &process))
        return false;
    // The exit code is read even when the wait ran out; a process still running then gives
    // STILL_ACTIVE.
    bool ended = WaitForSingleObject(process.hProcess, CLIENT_E2E_WAIT_MS) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hProcess);
    return ended;
}

// All processes the job has ever held, ended ones included; ActiveProcesses counts only those
// still running.
DWORD ClientJob::TotalProcesses() const
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof(info), NULL);
    return info.TotalProcesses;
}

DWORD ClientJob::ActiveProcesses() const
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof(info), NULL);
    return info.ActiveProcesses;
}

int ClientJob::CountWindows(const wchar_t* title) const
{
    return (int)JobWindows(job_, title, NULL).size();
}

// The first visible top-level window of the job with exactly this title, in the order the
// enumeration gives.
HWND ClientJob::WaitWindow(const wchar_t* title, DWORD milliseconds) const
{
    HWND found = NULL;
    PumpUntil(
        [&]() {
            std::vector<HWND> windows = JobWindows(job_, title, NULL);
            found = windows.empty() ? NULL : windows[0];
            return found != NULL;
        },
        milliseconds);
    return found;
}

HWND ClientJob::WaitWindowEvenHidden(const wchar_t* title, DWORD milliseconds) const
{
    HWND found = NULL;
    PumpUntil(
        [&]() {
            std::vector<HWND> windows = JobWindows(job_, title, NULL, true);
            found = windows.empty() ? NULL : windows[0];
            return found != NULL;
        },
        milliseconds);
    return found;
}

bool ClientJob::WaitNoWindow(const wchar_t* title, DWORD milliseconds) const
{
    return PumpUntil([&]() { return JobWindows(job_, title, NULL).empty(); }, milliseconds);
}

// Any dialog-class window of the job that has a child whose text contains text, not only a message
// box.
HWND ClientJob::WaitMessageBox(const wchar_t* text, DWORD milliseconds) const
{
    HWND found = NULL;
    PumpUntil(
        [&]() {
            for (HWND box : JobWindows(job_, NULL, L"#32770")) {
                std::pair<const wchar_t*, bool> look(text, false);
                EnumChildWindows(box, ChildHasText, (LPARAM)&look);
                if (look.second) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

bool TypeLogon(HWND logon, const wchar_t* account, const wchar_t* password)
{
    HWND accountEdit = GetDlgItem(logon, 1015);
    HWND passwordEdit = GetDlgItem(logon, 1016);
    if (accountEdit == NULL || passwordEdit == NULL)
        return false;
    // Sent, not posted, so both texts are in place before the Enter below reaches the password
    // box.
    SendMessageW(accountEdit, WM_SETTEXT, 0, (LPARAM)account);
    SendMessageW(passwordEdit, WM_SETTEXT, 0, (LPARAM)password);
    // The lParam values give a repeat count of 1 and the Enter key's scan code 0x1C; the key-up
    // also sets the previous-state and transition bits.
    PostMessageW(passwordEdit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(passwordEdit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    return true;
}

std::string Gbk(const wchar_t* text)
{
    int size = WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    // A size of 1 or less means an empty text or a failed conversion, both giving an empty string.
    if (size <= 1)
        return std::string();
    std::string bytes((size_t)size, '\0');
    WideCharToMultiByte(936, 0, text, -1, &bytes[0], size, NULL, NULL);
    bytes.resize((size_t)size - 1);
    return bytes;
}

std::string Utf8(const wchar_t* text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    // 0 means the conversion failed; an empty text gives 1, which the resize turns into an empty
    // string.
    if (length <= 0)
        return std::string();
    std::string bytes((size_t)length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], length, NULL, NULL);
    bytes.resize((size_t)length - 1);
    return bytes;
}

bool CloseMessageBox(HWND box)
{
    // Posted as a click on the OK button; the wait ends once the box has been destroyed.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return PumpUntil([&]() { return !IsWindow(box); }, CLIENT_E2E_WAIT_MS);
}

bool WaitWindowText(HWND window, const wchar_t* text, DWORD milliseconds)
{
    return PumpUntil(
        [&]() {
            wchar_t current[256] = {};
            GetWindowTextW(window, current, 256);
            // Exact match, as far as the 255 characters read.
            return wcscmp(current, text) == 0;
        },
        milliseconds);
}

namespace {

struct SuffixSearch {
    const wchar_t* suffix;
    HWND found;
};

// EnumWindows callback (a named function: the callback is stdcall on i686).
BOOL CALLBACK MatchTitleSuffix(HWND window, LPARAM data)
{
    SuffixSearch* s = (SuffixSearch*)data;
    wchar_t title[256] = {};
    if (!IsWindowVisible(window) || GetWindowTextW(window, title, 256) == 0)
        return TRUE;
    size_t length = wcslen(title), tail = wcslen(s->suffix);
    if (length >= tail && wcscmp(title + length - tail, s->suffix) == 0) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND WaitTopWindowEndingWith(const wchar_t* suffix, DWORD milliseconds)
{
    // found keeps its value between polls, so the loop ends on the first match.
    SuffixSearch search = {suffix, NULL};
    PumpUntil(
        [&]() {
            EnumWindows(MatchTitleSuffix, (LPARAM)&search);
            return search.found != NULL;
        },
        milliseconds);
    return search.found;
}

// The text of window (of any process), asked with WM_GETTEXT: GetWindowText
// does not ask a window of another process. Empty when it does not answer.
std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    // Both requests time out after 2 seconds, so a window that does not answer gives an empty
    // string and does not stop the test.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 2000, &length))
        return std::wstring();
    // A rich edit's length can fall short of what it copies (line breaks,
    // objects): room for twice as much, and never less than 64 K.
    std::wstring text((std::max)((size_t)length * 2 + 1, (size_t)65536), L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), (LPARAM)&text[0], SMTO_NORMAL, 2000, &copied))
        return std::wstring();
    // Cut to the count WM_GETTEXT reports as copied.
    text.resize(copied);
    return text;
}

namespace {

struct ChildTextSearch {
    int id;
    const wchar_t* text;
    bool found;
};

// EnumChildWindows callback (named: stdcall on i686).
BOOL CALLBACK MatchChildText(HWND child, LPARAM data)
{
    // Stops the enumeration once a child with the id holds the text. found is not reset between
    // polls, and once it is true the wait ends.
    ChildTextSearch* s = (ChildTextSearch*)data;
    if (GetDlgCtrlID(child) == s->id && TextOf(child).find(s->text) != std::wstring::npos)
        s->found = true;
    return !s->found;
}

}  // namespace

bool WaitChildTextContains(HWND window, int id, const wchar_t* text, DWORD milliseconds)
{
    ChildTextSearch search = {id, text, false};
    return PumpUntil(
        [&]() {
            EnumChildWindows(window, MatchChildText, (LPARAM)&search);
            return search.found;
        },
        milliseconds);
}

// GetDlgItem finds only direct children of window.
bool ControlVisible(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    return control != NULL && IsWindowVisible(control);
}

bool InputViewShown(HWND logon)
{
    // The account and password boxes and two more controls must be visible, and the window must be
    // exactly 340 by 245.
    for (int id : {1015, 1016, 1014, 1000})
        if (!ControlVisible(logon, id))
            return false;
    RECT window;
    GetWindowRect(logon, &window);
    return window.right - window.left == 340 && window.bottom - window.top == 245;
}

bool WaitInputView(HWND logon)
{
    return PumpUntil([&]() { return InputViewShown(logon); }, CLIENT_E2E_WAIT_MS);
}

namespace {

const int kRemoteTreeChars = 256;

// Reads the items from item on, and their children, into texts.
// handles, when given, gets each item's handle beside its text.
void ReadTreeTexts(const RemoteTreeReader& reader, HWND tree, HTREEITEM item, int depth,
                   std::vector<std::wstring>* texts, std::vector<HTREEITEM>* handles = NULL)
{
    for (; item != NULL; item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        // Two spaces of indent per level, so the texts show the tree's shape; the order is depth
        // first, each item before its children.
        texts->push_back(std::wstring((size_t)depth * 2, L' ') + reader.Text(item));
        if (handles != NULL)
            handles->push_back(item);
        // TreeNext may open and close a department to make it load its children, so reading the
        // tree can change what it holds.
        ReadTreeTexts(reader, tree, TreeNext(tree, TVGN_CHILD, item), depth + 1, texts, handles);
    }
}

}  // namespace

// TVM_GETITEM writes through pointers in the tree's own process, so the reader allocates one block
// there holding a TVITEMW and then a text buffer of 257 characters.
RemoteTreeReader::RemoteTreeReader(HWND tree) : tree_(tree)
{
    DWORD pid = 0;
    if (tree == NULL || GetWindowThreadProcessId(tree, &pid) == 0)
        return;
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ == NULL)
        return;
    SIZE_T size = sizeof(TVITEMW) + (kRemoteTreeChars + 1) * sizeof(wchar_t);
    // block_ stays NULL when the process cannot be opened or the allocation fails, and Text then
    // returns empty strings.
    block_ = (char*)VirtualAllocEx(process_, NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteTreeReader::~RemoteTreeReader()
{
    if (block_ != NULL)
        VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    if (process_ != NULL)
        CloseHandle(process_);
}

std::wstring RemoteTreeReader::Text(HTREEITEM item) const
{
    if (block_ == NULL || item == NULL)
        return std::wstring();
    TVITEMW request = {};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    // pszText points into the same remote block, just past the TVITEMW.
    request.pszText = (LPWSTR)(block_ + sizeof(TVITEMW));
    request.cchTextMax = kRemoteTreeChars;
    // One character more than is read back, so the copy always ends in a zero.
    wchar_t text[kRemoteTreeChars + 1] = {};
    DWORD_PTR answer = 0;
    // Writes the request, has the tree fill the block, and reads the text back only when the tree
    // says it succeeded; otherwise the result stays empty. SMTO_ABORTIFHUNG keeps a hung client
    // from blocking the test.
    if (WriteProcessMemory(process_, block_, &request, sizeof(request), NULL) &&
        SendMessageTimeoutW(tree_, TVM_GETITEMW, 0, (LPARAM)block_, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer) !=
            0 &&
        answer != 0)
        ReadProcessMemory(process_, block_ + sizeof(TVITEMW), text, kRemoteTreeChars * sizeof(wchar_t), NULL);
    return text;
}

std::vector<std::wstring> TreeItemTexts(HWND tree)
{
    std::vector<std::wstring> texts;
    RemoteTreeReader reader(tree);
    if (reader.Ready())
        ReadTreeTexts(reader, tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, &texts);
    return texts;
}

// Returns the first item, depth first, whose text after its indent equals text exactly. An empty
// text has no indent position and is never matched.
HTREEITEM FindTreeItem(HWND tree, const wchar_t* text)
{
    std::vector<std::wstring> texts;
    std::vector<HTREEITEM> handles;
    RemoteTreeReader reader(tree);
    if (reader.Ready())
        ReadTreeTexts(reader, tree, (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, &texts,
                      &handles);
    for (size_t i = 0; i < texts.size() && i < handles.size(); i++) {
        size_t indent = texts[i].find_first_not_of(L' ');
        if (indent != std::wstring::npos && texts[i].compare(indent, std::wstring::npos, text) == 0)
            return handles[i];
    }
    return NULL;
}

void Click(HWND window, int element)
{
    // The element id itself is posted as the message number, with 1 in both parameters.
    PostMessageW(window, element, 1, 1);
}

void Command(HWND window, int command)
{
    // Notification code 0 and no control handle, as a menu command arrives.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void MouseClick(HWND window, int x, int y)
{
    // Posted in client coordinates; the real cursor does not move and no move message comes first.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// One mouse event of real input; an absolute move when flags say so.
static void SendMouseInput(DWORD flags, int x = 0, int y = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute coordinates run from 0 to 65535 across the screen. On a 1024-pixel-wide screen
        // x = 512 gives (33554432 + 65535) / 1024 = 32831.
        input.mi.dx = (x * 65536 + 65535) / GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = (y * 65536 + 65535) / GetSystemMetrics(SM_CYSCREEN);
    }
    SendInput(1, &input, sizeof(input));
}

void RealMouseMove(int x, int y)
{
    // The cursor is placed first, and the absolute move then makes a real input event at the same
    // point.
    SetCursorPos(x, y);
    SendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}

void RealClick(int x, int y, bool right, bool twice)
{
    RealMouseMove(x, y);
    // twice sends two down and up pairs at the same point.
    for (int i = 0; i < (twice ? 2 : 1); i++) {
        SendMouseInput(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        SendMouseInput(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    }
}

void RealKey(WORD key)
{
    // Key-down and key-up go in one SendInput call, so no other input can come between them.
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void RealType(const char* text)
{
    for (const char* c = text; *c != 0; c++) {
        // Lowercase letters map to the uppercase letter's virtual-key code ('a' gives 0x41), space
        // maps to VK_SPACE, and every other byte is used as a virtual-key code as it is, which
        // fits digits and uppercase letters.
        WORD key = *c == ' ' ? (WORD)VK_SPACE : (WORD)(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        RealKey(key);
    }
}

void RealTypeText(const std::wstring& text)
{
    for (wchar_t c : text) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the character goes in wScan and wVk stays 0; each UTF-16 unit is
        // sent on its own, so a surrogate pair takes two events.
        input[0].ki.wScan = input[1].ki.wScan = c;
        input[0].ki.dwFlags = KEYEVENTF_UNICODE;
        input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

HWND FocusOfThreadOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    DWORD thread = GetWindowThreadProcessId(window, NULL);
    // The keyboard focus of window's thread; NULL when the thread is unknown or GetGUIThreadInfo
    // fails.
    return thread != 0 && GetGUIThreadInfo(thread, &info) ? info.hwndFocus : NULL;
}

bool TrayIconCentre(POINT* centre)
{
    HWND tray = FindWindowW(NULL, L"Wine System Tray");
    if (tray == NULL || !IsWindowVisible(tray))
        return false;
    RECT client;
    GetClientRect(tray, &client);
    // The centre of the tray's first cell, taken as a small icon plus 4 pixels wide: with 16-pixel
    // icons the cell is 20 wide and x is 10, at half the client height.
    int cell = GetSystemMetrics(SM_CXSMICON) + 4;
    POINT p = {cell / 2, (client.bottom - client.top) / 2};
    ClientToScreen(tray, &p);
    *centre = p;
    return true;
}

// The first visible pop-up menu window into *found.
static BOOL CALLBACK FindPopupMenu(HWND window, LPARAM found)
{
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    // "#32768" is the system class of pop-up menu windows; windows of any process count.
    if (wcscmp(name, L"#32768") == 0 && IsWindowVisible(window)) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisiblePopupMenu()
{
    HWND found = NULL;
    EnumWindows(FindPopupMenu, (LPARAM)&found);
    return found;
}

HWND WaitPopupMenu(DWORD milliseconds)
{
    HWND menu = NULL;
    // menu is set inside the predicate, so it holds the menu found at the last poll.
    PumpUntil([&] { return (menu = VisiblePopupMenu()) != NULL; }, milliseconds);
    return menu;
}

// Adds a visible window of the notifiers' size (237 x 160) to *found.
static BOOL CALLBACK CollectNotifierWindow(HWND window, LPARAM found)
{
    RECT r;
    // Windows of any process count, as long as their outer size is exactly this.
    if (IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == 237 && r.bottom - r.top == 160)
        ((std::set<HWND>*)found)->insert(window);
    return TRUE;
}

std::set<HWND> NotifierWindows()
{
    std::set<HWND> found;
    EnumWindows(CollectNotifierWindow, (LPARAM)&found);
    return found;
}

HWND NewNotifierWindow(const std::set<HWND>& before)
{
    // The set is ordered by handle value, so with several new notifiers this gives the lowest
    // handle, not the newest window.
    for (HWND window : NotifierWindows())
        if (before.count(window) == 0)
            return window;
    return NULL;
}

bool WaitNotifierInThenOut(HWND notice, const char* shotName)
{
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // In when the window's bottom edge is at or above the work area's bottom.
    bool in = PumpUntil([&] {
        RECT r;
        return GetWindowRect(notice, &r) && r.bottom <= work.bottom;
    });
    if (in)
        SaveWindowShot(notice, shotName);
    // Out once the window has been destroyed or hidden; neither wait starts unless the window came
    // in.
    return in && PumpUntil([&] { return !IsWindow(notice) || !IsWindowVisible(notice); });
}

POINT ChildCentre(HWND window, HWND child)
{
    RECT box;
    GetWindowRect(child, &box);
    // The centre of child's screen rectangle, turned into window's client coordinates.
    POINT point = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ScreenToClient(window, &point);
    return point;
}

std::string WindowSketch(HWND window)
{
    if (window == NULL)
        return "none";
    char name[64] = "";
    GetClassNameA(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // For example, a class name, the UTF-8 text in quotes and "pid" with the window's process id.
    return std::string(name) + " \"" + Utf8(TextOf(window).c_str()) + "\" pid " + std::to_string(process);
}

namespace {

// Activates window and raises it above the others, as a hand on the mouse
// does with its first click.
void BringToHand(HWND window)
{
    SetForegroundWindow(window);
    // Made topmost without changing the activation; RealClick takes the topmost state off again
    // when it is done.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void BringToFront(HWND window)
{
    SetForegroundWindow(window);
}

// Brings window up with bring, and again every half second while holds()
// does not: another program may take the activation back while its own,
// from before, is still on its way (one program's Enter on a screen the
// clients share). false when holds() never answers true at the bound.
bool BringUpUntil(HWND window, void (*bring)(HWND), const std::function<bool()>& holds)
{
    bring(window);
    DWORD broughtAt = GetTickCount();
    return PumpUntil([&] {
        if (holds())
            return true;
        // Unsigned subtraction, so the 500 ms check holds across a wrap of the tick count.
        if (GetTickCount() - broughtAt >= 500) {
            bring(window);
            broughtAt = GetTickCount();
        }
        return false;
    });
}

}  // namespace

bool Activate(HWND window, const std::function<bool()>& done)
{
    // Holds only when window is in the foreground and done() is true at the same poll.
    bool reached = BringUpUntil(window, BringToFront, [&] { return GetForegroundWindow() == window && done(); });
    if (!reached) {
        printf("Activate failed: wanted %s; foreground %s; its focus %s\n", WindowSketch(window).c_str(),
               WindowSketch(GetForegroundWindow()).c_str(), WindowSketch(FocusOfThreadOf(window)).c_str());
        fflush(stdout);
    }
    return reached;
}

bool RealClick(HWND window, int x, int y, const std::function<bool()>& done)
{
    // x and y are window's client coordinates, turned into screen coordinates for the real input.
    POINT point = {x, y};
    if (!ClientToScreen(window, &point))
        return false;
    // Active first: a click that activates a window is not a click on it.
    bool reached = BringUpUntil(window, BringToHand, [&] {
        // The root window under the point must be window itself, so nothing else covers the spot
        // that is clicked.
        return GetForegroundWindow() == window && GetAncestor(WindowFromPoint(point), GA_ROOT) == window;
    });
    const char* stage = "activation";
    if (reached) {
        // A hand arrives in a few steps: a skinned window takes the first
        // move over an element as a non-client one and the next ones as its
        // own.
        SetCursorPos(point.x - 4, point.y);
        // The cursor starts 4 pixels to the left, and four absolute moves follow at x - 3 to x.
        for (int step = 3; step >= 0; step--)
            SendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, point.x - step, point.y);
        SendMouseInput(MOUSEEVENTF_LEFTDOWN);
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        // The window takes the input from its queue later: it stays on top
        // until the click did what it does.
        reached = PumpUntil(done, CLIENT_E2E_WAIT_MS);
        stage = "click";
    }
    // The topmost state set by BringToHand is taken off whether the click worked or not.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!reached) {
        POINT cursor = {-1, -1};
        GetCursorPos(&cursor);
        printf("RealClick at %ld,%ld failed at the %s: wanted %s; foreground %s; at the point %s; its focus %s; "
               "cursor at %ld,%ld over %s\n",
               point.x, point.y, stage, WindowSketch(window).c_str(), WindowSketch(GetForegroundWindow()).c_str(),
               WindowSketch(GetAncestor(WindowFromPoint(point), GA_ROOT)).c_str(),
               WindowSketch(FocusOfThreadOf(window)).c_str(), cursor.x, cursor.y,
               WindowSketch(WindowFromPoint(cursor)).c_str());
        fflush(stdout);
    }
    return reached;
}

HTREEITEM TreeNext(HWND tree, UINT code, HTREEITEM item)
{
    HTREEITEM next = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, code, (LPARAM)item);
    // Only the child lookup of an item that is closed and shows no children gets the
    // open-and-close; any other lookup returns the tree's answer as it is.
    if (next != NULL || code != TVGN_CHILD || item == NULL || Expanded(tree, item))
        return next;
    // A department of the contact tree gets its user items when it is first
    // opened: opened and closed again, it has them (nothing happens to an
    // item without children).
    DWORD_PTR answer = 0;
    // When the expand times out or the tree answers 0, the item has no children to load and NULL
    // is returned.
    if (SendMessageTimeoutW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)item, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS,
                            &answer) == 0 ||
        answer == 0)
        return NULL;
    SendMessageTimeoutW(tree, TVM_EXPAND, TVE_COLLAPSE, (LPARAM)item, SMTO_ABORTIFHUNG, CLIENT_E2E_WAIT_MS, &answer);
    return (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
}

bool Expanded(HWND tree, HTREEITEM item)
{
    return (SendMessageW(tree, TVM_GETITEMSTATE, (WPARAM)item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

namespace {

// Sets *top to target's row among the items from first on and the items of
// expanded parents below them (depth first); false when it is not shown.
bool ContactRowTop(HWND tree, HTREEITEM first, HTREEITEM target, int* top)
{
    // *top grows by each row passed: 25 for an item with children, 35 for one without. With an
    // open group A holding p1 and p2, p2's top is 25 + 35 = 60. The sum keeps growing on a miss,
    // so callers start it at 0.
    for (HTREEITEM item = first; item != NULL; item = TreeNext(tree, TVGN_NEXT, item)) {
        if (item == target)
            return true;
        // Asked through TreeNext, so a closed department still has its children loaded and counts
        // as a group.
        HTREEITEM child = TreeNext(tree, TVGN_CHILD, item);
        *top += child != NULL ? 25 : 35;
        if (child != NULL && Expanded(tree, item) && ContactRowTop(tree, child, target, top))
            return true;
    }
    return false;
}

}  // namespace

namespace {

const int kFileNameCombo = 1148; // a file dialog's name box
const int kFileNameEdit = 1152;  // its edit in the older dialog

struct FoundDialog {
    DWORD process;
    HWND found;
};

// EnumWindows callback (named: stdcall on i686).
BOOL CALLBACK MatchFileDialog(HWND window, LPARAM lParam)
{
    // A visible dialog-class window of owner's process that has either name box.
    FoundDialog* search = (FoundDialog*)lParam;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == search->process && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0 &&
        (GetDlgItem(window, kFileNameCombo) != NULL || GetDlgItem(window, kFileNameEdit) != NULL)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FileNameBox(HWND dialog)
{
    // The combo box is taken when present, else the older dialog's edit; NULL when neither exists.
    HWND box = GetDlgItem(dialog, kFileNameCombo);
    return box != NULL ? box : GetDlgItem(dialog, kFileNameEdit);
}

} // namespace

HWND WaitFileDialog(HWND owner)
{
    FoundDialog search = {0, NULL};
    GetWindowThreadProcessId(owner, &search.process);
    PumpUntil(
        [&]() {
            // Reset each poll, so only a dialog still shown at that poll is returned.
            search.found = NULL;
            EnumWindows(MatchFileDialog, (LPARAM)&search);
            return search.found != NULL;
        },
        CLIENT_E2E_WAIT_MS);
    return search.found;
}

std::wstring FileDialogName(HWND dialog)
{
    HWND box = FileNameBox(dialog);
    return box != NULL ? TextOf(box) : std::wstring();
}

bool ChooseInFileDialog(HWND dialog, const std::string& path)
{
    // Each char becomes one wide character as it is.
    return ChooseInFileDialog(dialog, std::wstring(path.begin(), path.end()));
}

bool ChooseInFileDialog(HWND dialog, const std::wstring& path)
{
    HWND box = FileNameBox(dialog);
    if (box == NULL)
        return false;
    // Sent, so the name is in the box before the OK click is posted; the result does not wait for
    // the dialog to close.
    SendMessageW(box, WM_SETTEXT, 0, (LPARAM)path.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
    return true;
}

// The client rectangle of item's row: the full width, 25 pixels high for a
// group, 35 for a person.
static bool ContactRowRect(HWND tree, HTREEITEM item, RECT* row)
{
    int top = 0;
    RECT client;
    // Rows are counted from the first root item, and the item must be on an open path.
    if (item == NULL || !GetClientRect(tree, &client) || !ContactRowTop(tree, TreeNext(tree, TVGN_ROOT), item, &top))
        return false;
    *row = RECT{0, top, client.right, top + (TreeNext(tree, TVGN_CHILD, item) != NULL ? 25 : 35)};
    return true;
}

bool ContactPictureRect(HWND tree, HTREEITEM item, RECT* picture)
{
    RECT row;
    if (!ContactRowRect(tree, item, &row))
        return false;
    // 16 pixels of indent, plus 16 for each parent. One level down in a 35-high row at top 25:
    // left 32, top 25 + 4 = 29, giving the picture 33,30 to 58,55.
    int left = 16;
    for (HTREEITEM up = TreeNext(tree, TVGN_PARENT, item); up != NULL; up = TreeNext(tree, TVGN_PARENT, up))
        left += 16;
    int top = row.top + (row.bottom - row.top - 27) / 2;
    *picture = RECT{left + 1, top + 1, left + 26, top + 26};
    return true;
}

bool ClickContact(HWND tree, HTREEITEM item, bool twice)
{
    std::vector<HTREEITEM> parents;
    // Outermost parent first, so each department is opened before the one inside it is looked for.
    for (HTREEITEM up = TreeNext(tree, TVGN_PARENT, item); up != NULL; up = TreeNext(tree, TVGN_PARENT, up))
        parents.insert(parents.begin(), up);
    for (HTREEITEM parent : parents) {
        if (Expanded(tree, parent))
            continue;
        int top = 0;
        if (!ContactRowTop(tree, TreeNext(tree, TVGN_ROOT), parent, &top))
            return false;
        // A closed parent is clicked 60 pixels in and 10 below its row's top, then waited for
        // until it shows as open.
        MouseClick(tree, 60, top + 10);
        if (!PumpUntil([&] { return Expanded(tree, parent); }))
            return false;
    }
    int top = 0;
    if (!ContactRowTop(tree, TreeNext(tree, TVGN_ROOT), item, &top))
        return false;
    MouseClick(tree, 60, top + 10);
    if (twice) {
        // After the first down and up, a double-click message and a second up follow, the order of
        // a real double click.
        PostMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, top + 10));
        PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(60, top + 10));
    }
    return true;
}

namespace {

// EnumChildWindows callback (named: stdcall on i686).
BOOL CALLBACK MatchTreeView(HWND child, LPARAM lParam)
{
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    // The first descendant of the tree view class, depth first.
    if (wcscmp(name, WC_TREEVIEWW) != 0)
        return TRUE;
    *(HWND*)lParam = child;
    return FALSE;
}

}  // namespace

HWND TreeViewIn(HWND window)
{
    wchar_t name[64] = {};
    if (window == NULL)
        return NULL;
    GetClassNameW(window, name, 64);
    // A window that is itself a tree view is returned as it is.
    if (wcscmp(name, WC_TREEVIEWW) == 0)
        return window;
    HWND found = NULL;
    EnumChildWindows(window, MatchTreeView, (LPARAM)&found);
    return found;
}

std::vector<std::string> QueryRows(const std::string& path, const char* sql)
{
    std::vector<std::string> rows;
    sqlite3* db = NULL;
    // Opened read only; the handle is closed even when the open fails, since a handle can be
    // allocated then.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    // While the client holds a lock, the query retries for up to 10 seconds instead of failing at
    // once.
    sqlite3_busy_timeout(db, 10000);
    // Errors are not checked; the rows read before one are returned.
    sqlite3_exec(db, sql, AppendRow, &rows, NULL);
    sqlite3_close(db);
    return rows;
}

void SaveWindowShot(HWND window, const char* name)
{
    const char* folder = getenv("VANTRI_SHOT_DIR");
    if (folder == NULL || folder[0] == 0 || window == NULL)
        return;
    // Above the other windows, so that the picture is the window's own.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Let the window finish painting: a message sent to it returns once its
    // queue has been worked through up to here.
    DWORD_PTR answer = 0;
    // Once before the redraw, so pending work is done; once after, so the new paint has been
    // handled.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    RECT r;
    GetWindowRect(window, &r);
    // The outer rectangle on the screen, so whatever lies above the window at that moment is in
    // the picture too.
    SaveScreenShot(r, Wide(name).c_str());
}

// The screen's pixels over the screen rectangle r, row by row.
static std::vector<DWORD> ScreenPixelsIn(const RECT& r) { return CaptureScreen(r).pixels; }

std::vector<DWORD> ScreenPixelsOf(HWND window)
{
    RECT r;
    if (window == NULL || !GetWindowRect(window, &r))
        return {};
    return ScreenPixelsIn(r);
}

std::vector<DWORD> ScreenPixelsOf(HWND window, const RECT& part)
{
    // part is in window's client coordinates; both corners are turned into screen coordinates.
    POINT from = {part.left, part.top}, to = {part.right, part.bottom};
    if (window == NULL || !ClientToScreen(window, &from) || !ClientToScreen(window, &to))
        return {};
    RECT r = {from.x, from.y, to.x, to.y};
    return ScreenPixelsIn(r);
}

std::vector<DWORD> PaintedPixelsOf(HWND window, const RECT& part)
{
    HWND top = GetAncestor(window, GA_ROOT);
    // The top-level window is raised first so that what is read is its own paint.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, CLIENT_E2E_WAIT_MS, &answer);
    std::vector<DWORD> last, now;
    // Settled when two captures in a row are the same and not empty; when that never happens the
    // result is empty.
    bool settled = PumpUntil(
        [&] {
            now = ScreenPixelsOf(window, part);
            bool same = !now.empty() && now == last;
            last = now;
            return same;
        },
        CLIENT_E2E_WAIT_MS);
    return settled ? now : std::vector<DWORD>();
}

bool WaitScreenPixels(HWND window, bool same, const std::vector<DWORD>& reference)
{
    // With same true this waits for the window's pixels to equal reference, with false for them to
    // differ.
    return PumpUntil([&] { return (ScreenPixelsOf(window) == reference) == same; }, CLIENT_E2E_WAIT_MS);
}

HWND ClientJob::WaitWindowWithChild(int id, DWORD milliseconds) const
{
    HWND found = NULL;
    PumpUntil(
        [&]() {
            // Visible top-level windows of the job that have a direct child with the id.
            for (HWND window : JobWindows(job_, NULL, NULL))
                if (GetDlgItem(window, id) != NULL) {
                    found = window;
                    return true;
                }
            return false;
        },
        milliseconds);
    return found;
}

HWND ClientJob::WaitWindowSized(int width, int height, DWORD milliseconds) const
{
    HWND found = NULL;
    PumpUntil(
        [&]() {
            for (HWND window : JobWindows(job_, NULL, NULL)) {
                RECT r;
                // The outer size must be exact, in both directions.
                if (GetWindowRect(window, &r) && r.right - r.left == width && r.bottom - r.top == height) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

bool ClientJob::WaitNoProcesses(DWORD milliseconds) const
{
    return PumpUntil([&]() { return ActiveProcesses() == 0; }, milliseconds);
}

HWND FindDescendant(HWND window, int id, const wchar_t* className)
{
    // A NULL className accepts any class.
    DescendantSearch search = {id, className, NULL};
    EnumChildWindows(window, MatchDescendant, (LPARAM)&search);
    return search.found;
}

std::string FileBytes(const std::string& path)
{
    // Empty both for a missing file and for an empty one.
    return ReadWhole(path);
}
