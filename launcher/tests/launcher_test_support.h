// Helpers of the launcher tests: a private folder holding copies of the
// launcher and of the stand-in client, a run of the launcher inside a job
// object (so that whatever it starts can be counted and waited for), and the
// stand-in receiver with its record of WM_COPYDATA messages.
// Command lines passed to the launcher and forwarded texts are GBK bytes,
// whatever the system's code page; paths and the command line the stand-in
// client got are wide.
#ifndef VANTRI_LAUNCHER_TEST_SUPPORT_H
#define VANTRI_LAUNCHER_TEST_SUPPORT_H

#include <windows.h>

#include <string>
#include <vector>

// Upper bound for any wait on another program's state; reaching it fails the test.
const DWORD LAUNCHER_TEST_WAIT_MS = 60000;

// GBK text as UTF-16.
std::wstring WideOfGbk(const std::string& gbk);

// The folder of the test program, with a trailing backslash.
std::wstring TestFolder();

// The built VTRActive.exe.
std::wstring LauncherBuiltPath();

// Titles of all top-level windows that the launcher takes for the client's.
std::vector<std::wstring> ClientTitledWindows();

// A fresh folder under the temporary folder, named with suffix (none by
// default), holding
// VTRActive.exe and the stand-in client as VantriClient.exe; removed with
// everything in it by the destructor (after whatever the launcher started has
// ended).
class LauncherFolder {
public:
    explicit LauncherFolder(const std::wstring& suffix = std::wstring());
    ~LauncherFolder();
    bool Ready() const { return ready_; }
    const std::wstring& Path() const { return path_; } // ends with a backslash
    std::wstring LauncherPath() const { return path_ + L"VTRActive.exe"; }
    std::wstring ClientPath() const { return path_ + L"VantriClient.exe"; }
    std::wstring StartedFile() const { return path_ + L"started.txt"; }

private:
    std::wstring path_;
    bool ready_ = false;
};

// How one run of the launcher went.
struct LauncherRun {
    bool finished = false; // the launcher ended within the wait bound
    DWORD exitCode = 0;
    DWORD processes = 0; // processes the job ever held: the launcher and what it started
    HANDLE job = NULL;   // the job (closed by WaitForJobEmpty)
};

// Runs "<folder>VTRActive.exe" with arguments (GBK) appended after a space
// (nothing appended for an empty text) in a new job, and waits for it to end.
LauncherRun RunLauncher(const LauncherFolder& folder, const std::string& arguments);

// Waits until no process of the run's job is left, then closes the job.
// Returns false when processes were still running at the wait bound.
bool WaitForJobEmpty(LauncherRun& run);

// Waits for a file to exist and reads it whole; false at the wait bound.
bool WaitForFile(const std::wstring& path, std::string* content);

// What the stand-in client recorded: its show command and its command line.
struct StartedClient {
    int show = -2;
    std::wstring commandLine;
};
bool ParseStartedFile(const std::string& content, StartedClient* started);

// One WM_COPYDATA as the stand-in receiver recorded it.
struct ReceivedCopy {
    int window = -1; // index of the receiving window's title
    unsigned long long wparam = 0;
    unsigned long long dwData = 0;
    unsigned long cbData = 0;
    std::string bytes; // the cbData bytes
};

// The stand-in receiver: one hidden top-level window per title, in a process
// that runs the program file image (a copy of the stand-in in a folder of
// its own; the client's file name by default), or the stand-in under its own
// name for an empty image (another program with a window of the client's
// title).
class Receiver {
public:
    explicit Receiver(const std::vector<std::wstring>& titles, const std::wstring& image = L"VantriClient.exe");
    ~Receiver();
    bool Ready() const { return ready_; }
    // Ends the program and waits for it; true when it ended within the bound.
    bool Stop();
    // The records so far (complete for every send that has returned).
    std::vector<ReceivedCopy> Records() const;

private:
    std::wstring recordFile_;
    std::wstring copyFolder_; // holds the copy under image; empty when none
    std::wstring copy_;
    PROCESS_INFORMATION process_ = {};
    bool ready_ = false;
};

#endif
