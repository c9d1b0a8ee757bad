/*
 * client_window.h - finding the running client's main window and handing it
 * the launcher's command line through WM_COPYDATA.
 *
 * The client's main window is the top-level window titled "Vantri" (its logon
 * dialog has another title). The message is WM_COPYDATA with wparam 0 and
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

/* What the window search works with; the caller owns it. */
struct LauncherState {
    const char* commandLine; /* the bounded command line; empty: send nothing */
    BOOL found;              /* set once a client window was seen */
};

/* TRUE when title is the client's main window title, ignoring case; FALSE for NULL. */
BOOL LauncherIsClientTitle(const wchar_t* title);

/*
 * EnumWindows callback; state is a LauncherState*. For a window whose title is
 * the client's, looks the client window up by that title (FindWindow) and,
 * when the command line is not empty, sends it there; in either case sets
 * found. So every window with the client's title causes one send to the
 * window FindWindow returns. Always TRUE: the enumeration covers all windows.
 */
BOOL CALLBACK FindRunningClient(HWND window, LPARAM state);

/*
 * Sends commandLine to client as WM_COPYDATA from a heap copy with its NUL
 * (freed after the send). Returns the client's answer, or 0 when the copy
 * could not be made (nothing is sent then).
 */
LRESULT LauncherSendCommandLine(HWND client, const char* commandLine);

#endif
