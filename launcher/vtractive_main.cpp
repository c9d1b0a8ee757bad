/*
 * vtractive_main.cpp - VTRActive.exe, the launcher: what the system starts for
 * a URL of the client's scheme. It hands its command line to the running
 * client's main window, or starts the client from its own folder with that
 * command line. It has no window, shows nothing and always exits with 0.
 */
#include <windows.h>

#include "launcher/client_window.h"
#include "launcher/launcher_command.h"
#include "launcher/launcher_resource.h"

/* The arguments are taken from the whole wide command line rather than from
 * the text the C runtime hands to WinMain: that text is in the system's code
 * page, which holds no Chinese on a Western system, and the runtime's
 * start-up code compares signed bytes and so skips bytes above 0x7F that
 * follow the program name as if they were blanks. */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    wchar_t title[LAUNCHER_STRING_CHARS];
    wchar_t windowClass[LAUNCHER_STRING_CHARS];
    char buffer[LAUNCHER_COMMAND_BUFFER];
    LauncherState state;

    LoadStringW(instance, IDS_APP_TITLE, title, LAUNCHER_STRING_CHARS);
    LoadStringW(instance, IDC_VTRACTIVE, windowClass, LAUNCHER_STRING_CHARS);
    char* commandLine = LauncherGbkCommandLine(GetCommandLineW());
    LauncherCopyCommandLine(buffer, LauncherArguments(commandLine));
    if (commandLine != NULL)
        HeapFree(GetProcessHeap(), 0, commandLine);

    state.commandLine = buffer;
    state.clientImage = LAUNCHER_CLIENT_IMAGE;
    state.found = FALSE;
    EnumWindows(FindRunningClient, (LPARAM)&state);
    if (!state.found)
        LauncherStartClient(buffer);
    return 0;
}
