/*
 * standin_client.cpp - stands in for VantriClient.exe in the launcher tests.
 * Copied beside a copy of the launcher as "VantriClient.exe"; when started it
 * writes "started.txt" into its own folder: the show command it was given, a
 * newline, then its whole ANSI command line byte for byte. The file is
 * written under another name and then renamed, so it appears complete.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char folder[MAX_PATH * 2];
    char partial[MAX_PATH * 2 + 32];
    char final[MAX_PATH * 2 + 32];
    char show[32];
    STARTUPINFOA startup;
    DWORD length = GetModuleFileNameA(NULL, folder, sizeof(folder));
    const char* commandLine = GetCommandLineA();
    HANDLE file;
    DWORD written;
    char* slash;

    if (length == 0 || length >= sizeof(folder))
        return 1;
    slash = strrchr(folder, '\\'); /* the test folders' last separator is a plain '\' */
    if (slash == NULL)
        return 1;
    slash[1] = '\0';
    snprintf(partial, sizeof(partial), "%sstarted.part", folder);
    snprintf(final, sizeof(final), "%sstarted.txt", folder);

    GetStartupInfoA(&startup);
    snprintf(show, sizeof(show), "%d\n", (startup.dwFlags & STARTF_USESHOWWINDOW) ? (int)startup.wShowWindow : -1);

    file = CreateFileA(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    WriteFile(file, show, (DWORD)strlen(show), &written, NULL);
    WriteFile(file, commandLine, (DWORD)strlen(commandLine), &written, NULL);
    CloseHandle(file);
    return MoveFileExA(partial, final, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
