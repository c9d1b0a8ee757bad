/*
 * launcher_command.cpp - the bounded command line and the client's start
 * command (see launcher_command.h).
 */
#include "launcher/launcher_command.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>

// Code page 936 (GBK) is used for every conversion in this file, whatever the system's ANSI code
// page is, so the bytes handed on do not depend on locale settings.
#define LAUNCHER_GBK 936

/* Bytes of the GBK character at text (2 for a lead byte followed by a trail byte). */
static size_t CharBytes(const char* text)
{
    // A lead byte followed by the terminating NUL counts as one byte, so a lone lead byte at the
    // end of a text is stepped over alone and no walk reads past the NUL.
    return IsDBCSLeadByteEx(LAUNCHER_GBK, (BYTE)text[0]) && text[1] != '\0' ? 2 : 1;
}

char* LauncherGbkCommandLine(const wchar_t* commandLine)
{
    int size;
    char* text;

    if (commandLine == NULL)
        return NULL;
    // Passing -1 converts the NUL too, so size includes the terminator; "?" stands for any
    // character GBK cannot hold. The size query and the conversion below use the same flags and
    // default character, so the buffer fits.
    size = WideCharToMultiByte(LAUNCHER_GBK, 0, commandLine, -1, NULL, 0, "?", NULL);
    // A failed size query still gives a one-byte buffer, which HEAP_ZERO_MEMORY leaves as an empty
    // text instead of NULL.
    if (size <= 0)
        size = 1;
    text = (char*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)size);
    if (text != NULL)
        WideCharToMultiByte(LAUNCHER_GBK, 0, commandLine, -1, text, size, "?", NULL);
    return text;
}

const char* LauncherArguments(const char* commandLine)
{
    const unsigned char* at = (const unsigned char*)commandLine;

    if (at == NULL)
        return "";
    // Inside quotes the walk steps over whole GBK characters, so a trail byte equal to '"' cannot
    // end the program name early. An unclosed quote runs to the end and leaves no arguments.
    if (*at == '"') {
        at++;
        while (*at != '\0' && *at != '"')
            at += CharBytes((const char*)at);
        if (*at == '"')
            at++;
    } else {
        // An unquoted name ends at the first byte at or below a space. Because at is unsigned,
        // bytes 0x80 and above stay in the name and are not taken for blanks.
        while (*at > ' ')
            at++;
    }
    // Skips spaces, tabs and other control bytes after the name. High bytes pass this test as
    // well, so arguments that open with a Chinese character are kept whole. For example,
    // "VTRActive.exe  \t " ends at the NUL and gives "".
    while (*at != '\0' && *at <= ' ')
        at++;
    return (const char*)at;
}

size_t LauncherCopyCommandLine(char* buffer, const char* commandLine)
{
    size_t length = 0;

    // The whole buffer is zeroed first, so the caller's old bytes are gone and the text is always
    // NUL-terminated, even when nothing is copied.
    memset(buffer, 0, LAUNCHER_COMMAND_BUFFER);
    if (commandLine == NULL)
        return 0;
    while (commandLine[length] != '\0') {
        size_t step = CharBytes(commandLine + length);
        // A step that would pass 1023 bytes stops the copy before that character. With 1022 'a'
        // followed by a two-byte character, 1022 + 2 > 1023, so the length stays 1022.
        if (length + step > LAUNCHER_COMMAND_MAX)
            break;
        length += step;
    }
    // length never exceeds LAUNCHER_COMMAND_MAX, so the byte at index length and every byte after
    // it stay zero from the memset.
    memcpy(buffer, commandLine, length);
    return length;
}

size_t LauncherFolderLength(const wchar_t* path)
{
    const wchar_t* slash = path != NULL ? wcsrchr(path, L'\\') : NULL;
    // Adding 1 keeps the backslash in the folder: in "C:\VTRActive.exe" the slash is at index 2,
    // so the length is 3. Only backslashes count; a path with forward slashes only gives 0.
    return slash != NULL ? (size_t)(slash - path) + 1 : 0;
}

wchar_t* LauncherBuildStartCommand(const wchar_t* moduleFile, const char* commandLine)
{
    size_t folder, fileLength, size;
    int argLength;
    wchar_t* command;
    wchar_t* at;

    if (moduleFile == NULL)
        return NULL;
    folder = LauncherFolderLength(moduleFile);
    fileLength = wcslen(LAUNCHER_CLIENT_FILE);
    // The -1 length counts the NUL, so 1 is taken off to leave only the characters of commandLine.
    // A NULL or empty commandLine gives no argument part.
    argLength = commandLine != NULL && commandLine[0] != '\0'
                    ? MultiByteToWideChar(LAUNCHER_GBK, 0, commandLine, -1, NULL, 0) - 1
                    : 0;
    // A failed conversion returns 0, which gives -1 here; clamping it builds the command without
    // arguments.
    if (argLength < 0)
        argLength = 0;
    /* quote, folder, file, quote, space, command line, NUL */
    size = 1 + folder + fileLength + 1 + (argLength > 0 ? 1 + (size_t)argLength : 0) + 1;
    // Worked size for "C:\app\VTRActive.exe" and "x": 1 + 7 + 16 + 1 + (1 + 1) + 1 = 28
    // characters, which is the 27 of "\"C:\app\VantriClient.exe\" x" plus the NUL.
    command = (wchar_t*)HeapAlloc(GetProcessHeap(), 0, size * sizeof(wchar_t));
    if (command == NULL)
        return NULL;
    at = command;
    *at++ = L'"';
    memcpy(at, moduleFile, folder * sizeof(wchar_t));
    at += folder;
    memcpy(at, LAUNCHER_CLIENT_FILE, fileLength * sizeof(wchar_t));
    at += fileLength;
    *at++ = L'"';
    if (argLength > 0) {
        *at++ = L' ';
        // The room given is argLength + 1, the count the size query reported, so the conversion
        // also writes its NUL. The store after the branch puts the NUL at that same spot.
        MultiByteToWideChar(LAUNCHER_GBK, 0, commandLine, -1, at, argLength + 1);
        at += argLength;
    }
    *at = L'\0';
    return command;
}

/* This program's file name as a new heap text, grown until it fits; NULL on failure. */
static wchar_t* OwnModuleFile(void)
{
    DWORD size = MAX_PATH;
    wchar_t* name = NULL;

    // GetModuleFileNameW returns size itself when the name was cut, so only a length below size is
    // a whole name. The buffer doubles from MAX_PATH, and the loop gives up once a try with 32768
    // or more characters still falls short.
    for (;;) {
        wchar_t* bigger = (wchar_t*)(name == NULL ? HeapAlloc(GetProcessHeap(), 0, size * sizeof(wchar_t))
                                                  : HeapReAlloc(GetProcessHeap(), 0, name, size * sizeof(wchar_t)));
        DWORD length;
        if (bigger == NULL)
            goto fail;
        // name is updated before the call, so the fail path frees the grown block. A failed
        // HeapReAlloc leaves the old block in name, and that block is freed too.
        name = bigger;
        length = GetModuleFileNameW(NULL, name, size);
        if (length == 0)
            goto fail;
        if (length < size)
            return name;
        if (size >= 32768)
            goto fail;
        size *= 2;
    }
fail:
    if (name != NULL)
        HeapFree(GetProcessHeap(), 0, name);
    return NULL;
}

unsigned LauncherStartClient(const char* commandLine)
{
    // command starts as NULL, so the done path frees only what was allocated.
    wchar_t* moduleFile = OwnModuleFile();
    wchar_t* command = NULL;
    unsigned result = 0;
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;

    if (moduleFile == NULL)
        goto done;
    command = LauncherBuildStartCommand(moduleFile, commandLine);
    if (command == NULL)
        goto done;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    // STARTF_USESHOWWINDOW makes the client use wShowWindow, so it opens shown (SW_SHOW).
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    // command is a writable heap text, which CreateProcessW requires for its command-line
    // argument. With no application name given, the first quoted token names the program.
    if (CreateProcessW(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        // Both handles are closed at once: the launcher does not wait for the client and only
        // reports that it started.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        result = 1;
    }
done:
    if (command != NULL)
        HeapFree(GetProcessHeap(), 0, command);
    if (moduleFile != NULL)
        HeapFree(GetProcessHeap(), 0, moduleFile);
    return result;
}
