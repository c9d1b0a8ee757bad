/*
 * launcher_command.h - the launcher's command line: the bounded copy it
 * forwards, and the command that starts the client from the launcher's folder.
 *
 * The command line is taken wide from the system and carried as GBK (code page
 * 936, whatever the system's own code page is), the form the client reads;
 * cuts and searches step over double-byte characters whole. The launcher's
 * own file name and the client's start command stay wide, so that a folder
 * with any character starts the client.
 *
 * Threads: no shared state; the launcher calls these on its one thread.
 */
#ifndef VANTRI_LAUNCHER_COMMAND_H
#define VANTRI_LAUNCHER_COMMAND_H

#include <stddef.h>

#define LAUNCHER_COMMAND_BUFFER 1024                       /* bytes of the forwarded command line */
#define LAUNCHER_COMMAND_MAX (LAUNCHER_COMMAND_BUFFER - 1) /* longest text kept, before its NUL */
#define LAUNCHER_CLIENT_FILE L"VantriClient.exe"           /* started from the launcher's own folder */

/*
 * The whole wide command line (as GetCommandLineW gives it) in GBK, a
 * character GBK cannot hold as "?". Returns a new text that the caller frees
 * with HeapFree(GetProcessHeap(), 0, text); NULL for NULL or when memory runs
 * out.
 */
char* LauncherGbkCommandLine(const wchar_t* commandLine);

/*
 * The arguments in a whole GBK command line (LauncherGbkCommandLine's):
 * the text after the program name (quoted, or up to the first blank) and the
 * blanks that follow it. Bytes are compared unsigned, so a Chinese character
 * that opens the arguments stays in them. Returns a pointer into commandLine
 * (its end when there are no arguments), or "" for NULL.
 */
const char* LauncherArguments(const char* commandLine);

/*
 * Copies the command line into buffer (LAUNCHER_COMMAND_BUFFER bytes, zero
 * filled first), at most LAUNCHER_COMMAND_MAX bytes; a double-byte character
 * that would straddle the limit is left out whole, so the copy never ends in
 * half a character. NULL commandLine gives an empty text.
 * Returns the number of bytes copied (the length of the text in buffer).
 */
size_t LauncherCopyCommandLine(char* buffer, const char* commandLine);

/*
 * Length of the folder part of a path in characters: up to and including its
 * last backslash. Returns 0 for NULL or a path without a backslash.
 */
size_t LauncherFolderLength(const wchar_t* path);

/*
 * Builds the client's start command for a launcher whose module file is
 * moduleFile: a double quote, the module's folder, LAUNCHER_CLIENT_FILE, a
 * double quote and, when commandLine (GBK) is not empty, a space and
 * commandLine. Returns a new text that the caller frees with
 * HeapFree(GetProcessHeap(), 0, text), or NULL for a NULL moduleFile or when
 * memory runs out.
 */
wchar_t* LauncherBuildStartCommand(const wchar_t* moduleFile, const char* commandLine);

/*
 * Starts the client beside this program with commandLine (GBK), shown
 * normally (SW_SHOW). Returns nonzero when the client started, 0 when this
 * program's file name or the command could not be had or the start failed.
 * Nothing is reported.
 */
unsigned LauncherStartClient(const char* commandLine);

#endif
