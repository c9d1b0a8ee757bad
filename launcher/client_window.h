/*
 * client_window.h - finding the running client's main window and handing it
 * the launcher's command line through WM_COPYDATA.
 *
 * The client's main window is the first top-level window titled "Vantri" (its
 * logon dialog has another title) whose process runs VantriClient.exe: other
 * programs' windows may carry the same title (Explorer on a folder named
 * "Vantri"), and the main window is a plain dialog, so its class does not
 * tell it apart either. The message is WM_COPYDATA with wparam 0 and
 * {dwData 0, cbData = length + 1, lpData = the ANSI text with its NUL}, sent
 * synchronously, so the launcher ends only after the client has handled it.
 *
 * Threads: the launcher's one thread; the state record is the caller's.
 */
#ifndef VANTRI_LAUNCHER_CLIENT_WINDOW_H
#define VANTRI_LAUNCHER_CLIENT_WINDOW_H

#include <windows.h>

#define LAUNCHER_CLIENT_TITLE L"Vantri" /* title of the client's main window */
#define LAUNCHER_TITLE_CHARS 1024       /* characters of a window title read */
#define LAUNCHER_CLIENT_IMAGE L"VantriClient.exe" /* the client's program file name */

/* What the window search works with; the caller owns it. */
struct LauncherState {
    const char* commandLine;   /* the bounded command line; empty: send nothing */
    const wchar_t* clientImage; /* program file name of the client's process (LAUNCHER_CLIENT_IMAGE) */
    BOOL found;                /* set once a client window was seen */
};

/* TRUE when title is the client's main window title, ignoring case; FALSE for NULL. */
BOOL LauncherIsClientTitle(const wchar_t* title);

/*
 * TRUE when the file name at the end of path (a full path, a device path or a
 * bare name; "\" and "/" separate) is image, ignoring case; FALSE for NULL.
 */
BOOL LauncherPathIsImage(const wchar_t* path, const wchar_t* image);

/*
 * TRUE when the process that owns window runs the program file image. The
 * process's image name comes from QueryFullProcessImageNameW, else from its
 * device path (GetProcessImageFileNameW, which Windows 7 and Wine have too);
 * FALSE when the process cannot be asked.
 */
BOOL LauncherWindowRunsImage(HWND window, const wchar_t* image);

/*
 * EnumWindows callback; state is a LauncherState*. The first window whose
 * title is the client's and whose process runs state->clientImage is the
 * client: when the command line is not empty it is sent there; found is set
 * and the enumeration stops (FALSE). TRUE for every other window.
 */
BOOL CALLBACK FindRunningClient(HWND window, LPARAM state);

/*
 * Sends commandLine to client as WM_COPYDATA from a heap copy with its NUL
 * (freed after the send). Returns the client's answer, or 0 when the copy
 * could not be made (nothing is sent then).
 */
LRESULT LauncherSendCommandLine(HWND client, const char* commandLine);

#endif
