/*
 * launcher_command.cpp - the bounded command line and the client's start
 * command (see launcher_command.h).
 */
#include "launcher/launcher_command.h"

#include <windows.h>
#include <string.h>

/* Bytes of the character at text (2 for a lead byte followed by a trail byte). */
static size_t CharBytes(const char* text)
{
    return IsDBCSLeadByte((BYTE)text[0]) && text[1] != '\0' ? 2 : 1;
}

const char* LauncherArguments(const char* commandLine)
{
    const unsigned char* at = (const unsigned char*)commandLine;

    if (at == NULL)
        return "";
    if (*at == '"') {
        at++;
        while (*at != '\0' && *at != '"')
            at += CharBytes((const char*)at);
        if (*at == '"')
            at++;
    } else {
        while (*at > ' ')
            at++;
    }
    while (*at != '\0' && *at <= ' ')
        at++;
    return (const char*)at;
}

size_t LauncherCopyCommandLine(char* buffer, const char* commandLine)
{
    size_t length = 0;

    memset(buffer, 0, LAUNCHER_COMMAND_BUFFER);
    if (commandLine == NULL)
        return 0;
    while (commandLine[length] != '\0') {
        size_t step = CharBytes(commandLine + length);
        if (length + step > LAUNCHER_COMMAND_MAX)
            break;
        length += step;
    }
    memcpy(buffer, commandLine, length);
    return length;
}

size_t LauncherFolderLength(const char* path)
{
    size_t folder = 0;
    size_t at = 0;

    if (path == NULL)
        return 0;
    while (path[at] != '\0') {
        size_t step = CharBytes(path + at);
        if (step == 1 && path[at] == '\\')
            folder = at + 1;
        at += step;
    }
    return folder;
}

char* LauncherBuildStartCommand(const char* moduleFile, const char* commandLine)
{
    size_t folder, fileLength, argLength, size;
    char* command;
    char* at;

    if (moduleFile == NULL)
        return NULL;
    folder = LauncherFolderLength(moduleFile);
    fileLength = strlen(LAUNCHER_CLIENT_FILE);
    argLength = commandLine != NULL ? strlen(commandLine) : 0;
    /* quote, folder, file, quote, space, command line, NUL */
    size = 1 + folder + fileLength + 1 + (argLength > 0 ? 1 + argLength : 0) + 1;
    command = (char*)HeapAlloc(GetProcessHeap(), 0, size);
    if (command == NULL)
        return NULL;
    at = command;
    *at++ = '"';
    memcpy(at, moduleFile, folder);
    at += folder;
    memcpy(at, LAUNCHER_CLIENT_FILE, fileLength);
    at += fileLength;
    *at++ = '"';
    if (argLength > 0) {
        *at++ = ' ';
        memcpy(at, commandLine, argLength);
        at += argLength;
    }
    *at = '\0';
    return command;
}

/* This program's file name as a new heap text, grown until it fits; NULL on failure. */
static char* OwnModuleFile(void)
{
    DWORD size = MAX_PATH;
    char* name = NULL;

    for (;;) {
        char* bigger =
            (char*)(name == NULL ? HeapAlloc(GetProcessHeap(), 0, size) : HeapReAlloc(GetProcessHeap(), 0, name, size));
        DWORD length;
        if (bigger == NULL)
            goto fail;
        name = bigger;
        length = GetModuleFileNameA(NULL, name, size);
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
    char* moduleFile = OwnModuleFile();
    char* command = NULL;
    unsigned result = 0;

    if (moduleFile == NULL)
        goto done;
    command = LauncherBuildStartCommand(moduleFile, commandLine);
    if (command == NULL)
        goto done;
    result = WinExec(command, SW_SHOW);
done:
    if (command != NULL)
        HeapFree(GetProcessHeap(), 0, command);
    if (moduleFile != NULL)
        HeapFree(GetProcessHeap(), 0, moduleFile);
    return result;
}
