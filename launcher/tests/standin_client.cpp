/*
 * standin_client.cpp - stands in for VantriClient.exe in the launcher tests.
 * Copied beside a copy of the launcher as "VantriClient.exe"; when started it
 * writes "started.txt" into its own folder: the show command it was given, a
 * newline, then its whole command line in UTF-8 (taken wide, so that nothing
 * of it is lost to the system's code page). The file is written under another
 * name and then renamed, so it appears complete.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wchar_t folder[MAX_PATH * 2];
    wchar_t partial[MAX_PATH * 2 + 32];
    wchar_t final[MAX_PATH * 2 + 32];
    char show[32];
    static char commandLine[65536];
    STARTUPINFOW startup;
    DWORD length = GetModuleFileNameW(NULL, folder, MAX_PATH * 2);
    int commandLength;
    HANDLE file;
    DWORD written;
    wchar_t* slash;

    if (length == 0 || length >= MAX_PATH * 2)
        return 1;
    slash = wcsrchr(folder, L'\\');
    if (slash == NULL)
        return 1;
    slash[1] = L'\0';
    swprintf(partial, MAX_PATH * 2 + 32, L"%lsstarted.part", folder);
    swprintf(final, MAX_PATH * 2 + 32, L"%lsstarted.txt", folder);

    GetStartupInfoW(&startup);
    snprintf(show, sizeof(show), "%d\n", (startup.dwFlags & STARTF_USESHOWWINDOW) ? (int)startup.wShowWindow : -1);
    commandLength = WideCharToMultiByte(CP_UTF8, 0, GetCommandLineW(), -1, commandLine, sizeof(commandLine), NULL, NULL);
    if (commandLength <= 0)
        return 1;

    file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    WriteFile(file, show, (DWORD)strlen(show), &written, NULL);
    WriteFile(file, commandLine, (DWORD)commandLength - 1, &written, NULL);
    CloseHandle(file);
    return MoveFileExW(partial, final, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
