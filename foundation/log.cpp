/*
 * log.cpp - the log writer: day files, the line format, the level filter,
 * the synchronous path used by the client and the queued path with its
 * writer thread, and the one-shot clean-up of old day files.
 *
 * Threads: LogWrite runs on every thread; the ModuleLog's mutex serialises
 * every file write, reopening and queue change. The writer thread (started
 * by the first LogOpenFile) runs until QuitFlag is set; the clean-up thread
 * (started with it) makes one pass and ends.
 */
#include "foundation/log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include "foundation/client_config.h"
#include "foundation/mutex_guard.h"
#include "foundation/quit_flag.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// Day files and every other time of the program count past 2038 in the 32-bit
// build too (the build asks mingw for a 64-bit time_t).
static_assert(sizeof(time_t) == 8, "time_t must hold 64 bits");

ModuleLog g_moduleLog;

static const char* LevelText(int level)
{
    switch (level) {
    case LOG_LEVEL_ERROR: return "ERROR";
    case LOG_LEVEL_LOWLEVEL: return "LOWLEVEL";
    case LOG_LEVEL_DEBUG: return "DEBUG";
    default: return "MESSAGE";
    }
}

/* Folder and file-name word of a log module. */
static const char* LogModuleWord(const ModuleLog* log)
{
    return log->moduleId == LOG_MODULE_CLIENT ? "imclient" : "DEFAULT";
}

/* New heap text "<programDir>\logs\<word>" (freed by the caller). */
static char* LogFolderPath(const ModuleLog* log)
{
    return StrPrintf("%s\\logs\\%s", log->programDir, LogModuleWord(log));
}

void LogInit(void)
{
    LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
}

void LogInitModule(ModuleLog* log, int moduleId)
{
    memset(log, 0, sizeof(*log));
    log->mutex = SysCreateMutex();
    log->moduleId = moduleId;
    log->queue.next = &log->queue;
    log->queue.prev = &log->queue;
    log->event = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (log->event == NULL) SetError(ERR_CREATE_EVENT, NULL);
    /* the program folder: the executable's path cut at its last backslash */
    ProgramFolder(log->programDir, (int)sizeof(log->programDir));
}

/* Opens today's file with the mutex held. Returns 0 or 1. */
static int OpenDayFile(ModuleLog* log)
{
    FileClose(log->file);
    log->file = NULL;
    SYSTEMTIME now;
    GetLocalTime(&now);
    log->year = now.wYear - 1900;
    log->month = now.wMonth - 1;
    log->day = now.wDay;

    char* folder = LogFolderPath(log);
    if (folder == NULL) return 1;
    DWORD attributes = FileAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!FolderMake(folder)) {
            SetError(ERR_DIR_CREATE, NULL);
            free(folder);
            return 1;
        }
    }
    char* path = StrPrintf("%s%s%s%d-%02d-%02d.log", folder, "\\", LogModuleWord(log), now.wYear, now.wMonth,
                           now.wDay);
    free(folder);
    if (path == NULL) return 1;
    log->file = FileOpen(path, true, false);
    free(path);
    return log->file != NULL ? 0 : 1;
}

int LogOpenFile(ModuleLog* log)
{
    {
        SysMutexGuard guard(-1, log->mutex);
        if (guard.held() && OpenDayFile(log) != 0) return 1;
    }
    if (InterlockedCompareExchange(&log->threadsStarted, 1, 0) == 0) {
        HANDLE writer = SysStartThread(LogWriterProc, log);
        if (writer != NULL) CloseHandle(writer);
        HANDLE cleanup = SysStartThread(LogCleanupProc, log);
        if (cleanup != NULL) CloseHandle(cleanup);
    }
    return 0;
}

bool LogDateChanged(ModuleLog* log)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear - 1900 != log->year || now.wMonth - 1 != log->month || now.wDay != log->day;
}

/* Writes one ready line and CRLF, then flushes; the mutex is held. */
static void WriteLineLocked(ModuleLog* log, const char* text, int length)
{
    if (log->file == NULL) return;
    FileWrite(length, log->file, text);
    FileWrite(2, log->file, "\r\n");
    FileFlush(log->file);
}

void LogWrite(ModuleLog* log, int level, const char* session, int code, const char* format, ...)
{
    if (log == NULL || log->file == NULL || format == NULL) return;
    if (level > g_clientConfig.logLevel) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const char* levelText = LevelText(level);
    if (session == NULL) session = "0";
    static const char HEADER[] = "%04d-%02d-%02d %02d:%02d:%02d\t[%s]\t[%s]\t[%d]\t";

    va_list args;
    va_start(args, format);
    if (g_clientConfig.syncLogging) {
        /* the first line of a new day opens that day's file */
        if (LogDateChanged(log)) LogOpenFile(log);
        SysMutexGuard guard(-1, log->mutex);
        if (guard.held() && log->file != NULL) {
            FilePrintf(log->file, HEADER, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                       session, levelText, code);
            FileVPrintf(format, log->file, args);
            FileWrite(2, log->file, "\r\n");
            FileFlush(log->file);
        }
    } else {
        char header[2048];
        SysSnprintf(header, sizeof(header), HEADER, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                    now.wSecond, session, levelText, code);
        char* message = StrVPrintf(format, args);
        char* line = message != NULL ? StrDup(header) : NULL;
        char* joined = line != NULL ? StrAppend(line, message) : NULL;
        if (joined != NULL) LogQueueLine(joined, log);
        free(joined != NULL ? joined : line);
        free(message);
    }
    va_end(args);
}

int LogQueueLine(const char* line, ModuleLog* log)
{
    if (line == NULL) return 0;
    SysMutexGuard guard(-1, log->mutex);
    if (!guard.held()) return ERR_TIMEOUT;
    LogQueueNode* node = (LogQueueNode*)SysAllocZero(sizeof(LogQueueNode));
    char* text = node != NULL ? StrDup(line) : NULL;
    if (text == NULL) {
        free(node);
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    node->text = text;
    node->length = (int)strlen(text);
    node->prev = log->queue.prev;
    node->next = &log->queue;
    log->queue.prev->next = node;
    log->queue.prev = node;
    log->queued++;
    if (log->event != NULL) SetEvent(log->event);
    return 0;
}

/* Writes every queued line, oldest first. */
static void WriteQueuedLines(ModuleLog* log)
{
    for (;;) {
        SysMutexGuard guard(-1, log->mutex);
        if (!guard.held()) return;
        LogQueueNode* node = log->queue.next;
        if (node == &log->queue) return;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (--log->queued == 0 && log->event != NULL) ResetEvent(log->event);
        /* the file is written under the same mutex that reopening takes,
         * so a new day's file never replaces it mid-write */
        if (LogDateChanged(log)) LogOpenFile(log);
        WriteLineLocked(log, node->text, node->length);
        guard.Release();
        free(node->text);
        free(node);
    }
}

int LogWriterProc(void* moduleLog)
{
    ModuleLog* log = moduleLog != NULL ? (ModuleLog*)moduleLog : &g_moduleLog;
    while (!QuitFlag) {
        DWORD wait = log->event != NULL ? WaitForSingleObject(log->event, 60000) : WAIT_FAILED;
        if (wait == WAIT_TIMEOUT) {
            SetError(ERR_TIMEOUT, "wait event timeout");
            continue;
        }
        if (wait != WAIT_OBJECT_0) Sleep(60000); /* without an event, look every 60 s */
        WriteQueuedLines(log);
    }
    return 0;
}

int LogCleanupProc(void* moduleLog)
{
    ModuleLog* log = moduleLog != NULL ? (ModuleLog*)moduleLog : &g_moduleLog;
    char* folder = LogFolderPath(log);
    if (folder == NULL) return 0;
    char name[FILE_PATH_MAX];
    DirHandle* dir = DirOpen(folder, name);
    if (dir == NULL) {
        free(folder);
        return 0;
    }
    const char* word = LogModuleWord(log);
    size_t wordLength = strlen(word);
    long long keep = (long long)g_clientConfig.logRetentionDays * 86400;
    long long now = (long long)time(NULL);
    do {
        const char* entry = dir->name;
        if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0) continue;
        if (strncmp(entry, word, wordLength) != 0) continue;
        /* the date between the word and the first "." after it, as local midnight */
        char date[FILE_PATH_MAX];
        SysSnprintf(date, sizeof(date), "%s", entry + wordLength);
        char* dot = strchr(date, '.');
        if (dot != NULL) *dot = '\0';
        struct tm day = {};
        ParseDateTime(date, &day);
        time_t midnight = mktime(&day);
        if (midnight == (time_t)-1) continue; /* no date that the calendar knows: not a day file */
        if ((long long)midnight + keep < now) {
            char* path = StrPrintf("%s\\%s", folder, entry);
            if (path != NULL) FileDelete(path);
            free(path);
        }
    } while (DirNext(dir));
    DirClose(dir);
    free(folder);
    return 0;
}
