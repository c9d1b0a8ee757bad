/*
 * client_window.cpp - the client window search and the WM_COPYDATA hand-over
 * (see client_window.h).
 */
#include "launcher/client_window.h"

#include <psapi.h>
#include <string.h>

BOOL LauncherIsClientTitle(const wchar_t* title)
{
    return title != NULL && lstrcmpiW(title, LAUNCHER_CLIENT_TITLE) == 0;
}

LRESULT LauncherSendCommandLine(HWND client, const char* commandLine)
{
    size_t length = strlen(commandLine);
    COPYDATASTRUCT data;
    LRESULT answer;
    char* copy = (char*)HeapAlloc(GetProcessHeap(), 0, length + 1);

    if (copy == NULL)
        return 0;
    memcpy(copy, commandLine, length + 1);
    data.dwData = 0;
    data.cbData = (DWORD)(length + 1);
    data.lpData = copy;
    // SendMessageW returns only after the client's window procedure has handled WM_COPYDATA, so
    // the copy stays valid while the client reads it and is freed right after.
    answer = SendMessageW(client, WM_COPYDATA, 0, (LPARAM)&data);
    HeapFree(GetProcessHeap(), 0, copy);
    return answer;
}

BOOL LauncherPathIsImage(const wchar_t* path, const wchar_t* image)
{
    const wchar_t* name = path;

    if (path == NULL || image == NULL)
        return FALSE;
    // The name starts after the last "\" or "/": "\Device\HarddiskVolume2\Apps\VantriClient.exe"
    // leaves "VantriClient.exe". A path ending in a separator leaves an empty name.
    for (const wchar_t* at = path; *at != L'\0'; at++)
        if (*at == L'\\' || *at == L'/')
            name = at + 1;
    return lstrcmpiW(name, image) == 0;
}

BOOL LauncherWindowRunsImage(HWND window, const wchar_t* image)
{
    DWORD processId = 0;
    wchar_t path[MAX_PATH * 2];
    DWORD length = MAX_PATH * 2;
    HANDLE process;
    BOOL named;

    if (GetWindowThreadProcessId(window, &processId) == 0 || processId == 0)
        return FALSE;
    // The limited query right is asked for first; the full query right is the fallback when it is
    // refused.
    process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == NULL)
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == NULL)
        return FALSE;
    named = QueryFullProcessImageNameW(process, 0, path, &length);
    // QueryFullProcessImageNameW gives a normal path; GetProcessImageFileNameW gives a device
    // path. Both end in the same file name, which is all LauncherPathIsImage compares.
    if (!named)
        named = GetProcessImageFileNameW(process, path, MAX_PATH * 2) > 0;
    CloseHandle(process);
    return named && LauncherPathIsImage(path, image);
}

BOOL CALLBACK FindRunningClient(HWND window, LPARAM state)
{
    LauncherState* launcher = (LauncherState*)state;
    wchar_t title[LAUNCHER_TITLE_CHARS];

    // Untitled windows (length 0) and those whose title is not the client's are skipped before any
    // process is opened.
    if (GetWindowTextW(window, title, LAUNCHER_TITLE_CHARS) <= 0 || !LauncherIsClientTitle(title))
        return TRUE;
    if (!LauncherWindowRunsImage(window, launcher->clientImage))
        return TRUE;
    if (launcher->commandLine[0] != '\0')
        LauncherSendCommandLine(window, launcher->commandLine);
    launcher->found = TRUE;
    // FALSE ends EnumWindows, so only the first matching window receives the command line.
    return FALSE;
}
