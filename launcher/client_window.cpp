/*
 * client_window.cpp - the client window search and the WM_COPYDATA hand-over
 * (see client_window.h).
 */
#include "launcher/client_window.h"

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
    answer = SendMessageW(client, WM_COPYDATA, 0, (LPARAM)&data);
    HeapFree(GetProcessHeap(), 0, copy);
    return answer;
}

BOOL CALLBACK FindRunningClient(HWND window, LPARAM state)
{
    LauncherState* launcher = (LauncherState*)state;
    wchar_t title[LAUNCHER_TITLE_CHARS];
    HWND client;

    if (GetWindowTextW(window, title, LAUNCHER_TITLE_CHARS) <= 0 || !LauncherIsClientTitle(title))
        return TRUE;
    client = FindWindowW(NULL, LAUNCHER_CLIENT_TITLE);
    if (client != NULL && launcher->commandLine[0] != '\0')
        LauncherSendCommandLine(client, launcher->commandLine);
    launcher->found = TRUE;
    return TRUE;
}
