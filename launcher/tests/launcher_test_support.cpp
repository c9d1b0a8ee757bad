// Helpers of the launcher tests (see launcher_test_support.h).
#include "launcher/tests/launcher_test_support.h"

#include "launcher/client_window.h"
#include "tests/support/wait.h"

#include <stdio.h>

namespace {

// A number that makes names unique within this test process.
LONG NextSerial()
{
    // One counter serves both LauncherFolder and Receiver, so the names they build within this
    // process never repeat. InterlockedIncrement returns the new value, so the first serial is 1.
    static LONG serial = 0;
    return InterlockedIncrement(&serial);
}

// GetTempPathW returns the folder with a trailing backslash, and its result leaves out the
// terminator, so the string ends exactly at that backslash.
std::wstring TempFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length);
}

// Works in two passes: the first call measures, the second converts. Empty or unconvertible input
// gives a measured length of 0, so the result is an empty string.
std::wstring WideOfUtf8(const std::string& text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], length);
    return wide;
}

// EnumWindows passes the collecting vector through LPARAM. Returning TRUE every time keeps the
// enumeration going over every top-level window. Windows with no title, or a title
// LauncherIsClientTitle rejects, are skipped.
BOOL CALLBACK CollectClientTitles(HWND window, LPARAM found)
{
    wchar_t title[LAUNCHER_TITLE_CHARS];
    if (GetWindowTextW(window, title, LAUNCHER_TITLE_CHARS) > 0 && LauncherIsClientTitle(title))
        ((std::vector<std::wstring>*)found)->push_back(title);
    return TRUE;
}

bool ReadWholeFile(const std::wstring& path, std::string* content)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    content->clear();
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, NULL) && got > 0)
        content->append(chunk, got);
    CloseHandle(file);
    return true;
}

// Takes only the lower-case digits the receiver writes with "%02x". For example, '7' gives 7 and
// 'c' gives 12.
int HexValue(char digit)
{
    return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

} // namespace

// Uses code page 936 by number, so GBK is decoded the same way whatever the system's ANSI code
// page is. It converts in the same two passes as WideOfUtf8.
std::wstring WideOfGbk(const std::string& gbk)
{
    int length = MultiByteToWideChar(936, 0, gbk.data(), (int)gbk.size(), NULL, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(936, 0, gbk.data(), (int)gbk.size(), &wide[0], length);
    return wide;
}

// Cuts the path after the last slash or backslash. If there is no separator, npos + 1 wraps to 0
// and the result is empty.
std::wstring TestFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// VT_LAUNCHER_FROM_TESTS is GBK relative to the test folder. Any forward slash in it is turned
// into a backslash, so the path has one separator style.
std::wstring LauncherBuiltPath()
{
    std::wstring launcher = TestFolder() + WideOfGbk(VT_LAUNCHER_FROM_TESTS);
    for (wchar_t& c : launcher)
        if (c == L'/')
            c = L'\\';
    return launcher;
}

std::vector<std::wstring> ClientTitledWindows()
{
    std::vector<std::wstring> found;
    EnumWindows(CollectClientTitles, (LPARAM)&found);
    return found;
}

LauncherFolder::LauncherFolder(const std::wstring& suffix)
{
    wchar_t name[64];
    // Process id plus serial keeps folders distinct across tests and across test processes running
    // at once, e.g. vt_launcher_4120_3.
    swprintf(name, 64, L"vt_launcher_%lu_%ld", GetCurrentProcessId(), NextSerial());
    path_ = TempFolder() + name + suffix + L"\\";
    // The && chain stops at the first failure, leaving ready_ false and the later copies undone.
    // CreateDirectoryW also fails if the folder already exists.
    ready_ = CreateDirectoryW(path_.c_str(), NULL) &&
             CopyFileW(LauncherBuiltPath().c_str(), LauncherPath().c_str(), FALSE) &&
             CopyFileW((TestFolder() + L"launcher_standin_client.exe").c_str(), ClientPath().c_str(), FALSE);
}

LauncherFolder::~LauncherFolder()
{
    // Only plain files are deleted; subfolders are left alone. If anything remains, including a
    // file still held open, RemoveDirectoryW fails, and that failure is ignored.
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((path_ + entry.cFileName).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
}

LauncherRun RunLauncher(const LauncherFolder& folder, const std::string& arguments)
{
    LauncherRun run;
    // The launcher path is quoted so spaces in the temporary folder or the suffix cannot split it.
    // CreateProcessW needs a writable buffer, hence the copy with its terminator.
    std::wstring command = L"\"" + folder.LauncherPath() + L"\"";
    if (!arguments.empty())
        command += L" " + WideOfGbk(arguments);
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(L'\0');

    // If the job cannot be made, the run is returned with job NULL and finished false.
    run.job = CreateJobObjectA(NULL, NULL);
    if (run.job == NULL)
        return run;
    // Whatever is left when the job is closed is ended with it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // With this limit, closing the job handle in WaitForJobEmpty ends any process still in the
    // job.
    SetInformationJobObject(run.job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));

    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    // The launcher starts suspended so it is already in the job before it can start anything; what
    // it starts then joins the job too. If assignment fails, the launcher is ended with 99, and
    // the wait then sees that code.
    if (!CreateProcessW(NULL, buffer.data(), NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &startup, &process))
        return run;
    if (AssignProcessToJobObject(run.job, process.hProcess))
        ResumeThread(process.hThread);
    else
        TerminateProcess(process.hProcess, 99);
    // exitCode is read even on a timeout, and then holds STILL_ACTIVE.
    run.finished = WaitForSingleObject(process.hProcess, LAUNCHER_TEST_WAIT_MS) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    // TotalProcesses counts every process ever in the job, ended ones included: the launcher plus
    // a started client gives 2.
    if (QueryInformationJobObject(run.job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting), NULL))
        run.processes = accounting.TotalProcesses;
    return run;
}

bool WaitForJobEmpty(LauncherRun& run)
{
    // No job means there is nothing to wait for.
    if (run.job == NULL)
        return true;
    bool empty = false;
    // empty is set only after a successful query. A failed query ends the wait, but the function
    // then returns false.
    PumpUntil([&] {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        if (!QueryInformationJobObject(run.job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                       NULL))
            return true; // no answer: nothing more to wait for
        empty = accounting.ActiveProcesses == 0;
        return empty;
    }, LAUNCHER_TEST_WAIT_MS);
    // Closing the job ends any process left in it. Setting job to NULL makes a second call return
    // true at once.
    CloseHandle(run.job);
    run.job = NULL;
    return empty;
}

bool WaitForFile(const std::wstring& path, std::string* content)
{
    // Until it can be read: a file just renamed into place may still be
    // held for a moment.
    return PumpUntil([&] { return ReadWholeFile(path, content); }, LAUNCHER_TEST_WAIT_MS);
}

bool ParseStartedFile(const std::string& content, StartedClient* started)
{
    size_t newline = content.find('\n');
    if (newline == std::string::npos)
        return false;
    started->show = atoi(content.substr(0, newline).c_str());
    started->commandLine = WideOfUtf8(content.substr(newline + 1));
    return true;
}

Receiver::Receiver(const std::vector<std::wstring>& titles, const std::wstring& image)
{
    wchar_t temp[MAX_PATH];
    wchar_t name[96];
    // One serial names the record file, the event and the copy folder, so all three belong
    // together.
    LONG serial = NextSerial();
    GetTempPathW(MAX_PATH, temp);
    swprintf(name, 96, L"vt_launcher_records_%lu_%ld.txt", GetCurrentProcessId(), serial);
    recordFile_ = std::wstring(temp) + name;
    // Removes any stale record file, so Records sees only this receiver's messages.
    DeleteFileW(recordFile_.c_str());
    swprintf(name, 96, L"Local\\vt_launcher_ready_%lu_%ld", GetCurrentProcessId(), serial);
    // A manual-reset event, unsignalled at first, named in the Local namespace. The receiver opens
    // it by name and sets it once its windows exist.
    HANDLE ready = CreateEventW(NULL, TRUE, FALSE, name);
    if (ready == NULL)
        return;

    wchar_t folder[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, folder, MAX_PATH);
    std::wstring program(folder, length);
    program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"launcher_standin_receiver.exe";
    // The copy runs under the given image name, e.g. VantriClient.exe, in its own folder. If the
    // copy fails, no process is started and ready_ stays false.
    if (!image.empty()) {
        wchar_t copyName[96];
        swprintf(copyName, 96, L"vt_launcher_receiver_%lu_%ld\\", GetCurrentProcessId(), serial);
        copyFolder_ = std::wstring(temp) + copyName;
        copy_ = copyFolder_ + image;
        if (!CreateDirectoryW(copyFolder_.c_str(), NULL) || !CopyFileW(program.c_str(), copy_.c_str(), FALSE)) {
            CloseHandle(ready);
            return;
        }
        program = copy_;
    }
    // name was reused for the event name, so the receiver gets the record file, the event name,
    // then each title, each in quotes.
    std::wstring command = L"\"" + program + L"\" \"" + recordFile_ + L"\" \"" + name + L"\"";
    for (const std::wstring& title : titles)
        command += L" \"" + title + L"\"";
    std::vector<wchar_t> buffer(command.begin(), command.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {sizeof(startup)};
    if (CreateProcessW(NULL, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process_)) {
        // ready_ is true only when the event is signalled first. If the receiver exits early (its
        // codes 2 to 5), the process handle wins the wait instead and ready_ stays false.
        HANDLE waits[2] = {ready, process_.hProcess};
        ready_ = WaitForMultipleObjects(2, waits, FALSE, LAUNCHER_TEST_WAIT_MS) == WAIT_OBJECT_0;
    }
    CloseHandle(ready);
}

Receiver::~Receiver()
{
    Stop();
    // hProcess is still NULL when no process was started, because process_ is zero-initialized.
    if (process_.hProcess != NULL) {
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    DeleteFileW(recordFile_.c_str());
    if (!copyFolder_.empty()) {
        DeleteFileW(copy_.c_str());
        RemoveDirectoryW(copyFolder_.c_str());
    }
}

bool Receiver::Stop()
{
    if (process_.hProcess == NULL)
        return true;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0)
        return true;
    // WM_QUIT ends the receiver's GetMessageW loop. If it does not end within the bound, it is
    // terminated with 1 and the result is false.
    PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process_.hProcess, LAUNCHER_TEST_WAIT_MS) == WAIT_OBJECT_0)
        return true;
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, LAUNCHER_TEST_WAIT_MS);
    return false;
}

// Each line is "index wparam dwData cbData hex". For cbData 0 there is no hex field, so sscanf
// gives 4 and bytes stays empty. Lines with fewer fields are skipped. Hex pairs decode as "4142"
// to "AB"; a lone last digit is dropped. At most 8191 digits are read, so at most 4095 bytes.
std::vector<ReceivedCopy> Receiver::Records() const
{
    std::vector<ReceivedCopy> records;
    std::string content;
    if (!ReadWholeFile(recordFile_, &content))
        return records;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(at, end - at);
        at = end + 1;
        ReceivedCopy copy;
        char hex[8192] = "";
        int fields = sscanf(line.c_str(), "%d %llu %llu %lu %8191s", &copy.window, &copy.wparam, &copy.dwData,
                            &copy.cbData, hex);
        if (fields < 4)
            continue;
        for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
            copy.bytes += (char)(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
        records.push_back(copy);
    }
    return records;
}
