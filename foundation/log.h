/*
 * log.h - the client's log writer: one text file a day in "logs\imclient"
 * below the program folder, named "imclient" + year-month-day + ".log". Each
 * line carries the local time, the session id, the level text and a fixed
 * message code; a line is written only when its level is at most the
 * configured SYS_LOG_LEVEL. Lines are written synchronously and flushed to
 * disk before LogWrite returns; a queued mode (callers append, a writer
 * thread writes) exists but the configuration never switches it on. A
 * one-shot clean-up thread deletes day files older than the retention
 * (7 days).
 *
 * Threads: LogWrite is called from every thread; the ModuleLog's mutex
 * serialises file writes, reopening at midnight and the queue.
 */
#ifndef VANTRI_FOUNDATION_LOG_H
#define VANTRI_FOUNDATION_LOG_H

#include <winsock2.h>
#include <windows.h>
#include "foundation/files.h"

/* Levels of LogWrite (passed as int); any other value is written as "MESSAGE". */
typedef enum LogLevel {
    LOG_LEVEL_ERROR = 1,    /* "ERROR" */
    LOG_LEVEL_MESSAGE = 2,  /* "MESSAGE" */
    LOG_LEVEL_LOWLEVEL = 3, /* "LOWLEVEL" */
    LOG_LEVEL_DEBUG = 4     /* "DEBUG" */
} LogLevel;

/* The client's log module: selects the folder and file-name word "imclient". */
#define LOG_MODULE_CLIENT 10000
#define LOG_PROGRAM_DIR_SIZE 1024

/* One pending line of the queued mode. */
typedef struct LogQueueNode {
    struct LogQueueNode* next;
    struct LogQueueNode* prev;
    char* text;  /* heap copy of the ready line (no CRLF) */
    int length;
} LogQueueNode;

typedef struct ModuleLog {
    BufferedFile* file;           /* the open day file, NULL when none */
    int year;                     /* local date of the open file: years since 1900 */
    int month;                    /* 0-11 */
    int day;                      /* 1-31 */
    HANDLE mutex;                 /* guards file and queue; NULL runs unlocked */
    int moduleId;                 /* LOG_MODULE_CLIENT */
    LONG threadsStarted;          /* writer and clean-up threads run; set by InterlockedCompareExchange */
    LogQueueNode queue;           /* sentinel of the pending lines */
    HANDLE event;                 /* manual-reset: set while lines are queued */
    int queued;                   /* number of queued lines */
    char programDir[LOG_PROGRAM_DIR_SIZE]; /* folder holding "logs": the executable's folder */
} ModuleLog;

/* The process's one log, passed to every LogWrite. */
extern ModuleLog g_moduleLog;

/* LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT); called once at start-up. */
void LogInit(void);

/*
 * Prepares log: no file, date cleared, a new mutex (ERR_CREATE_MUTEX and NULL
 * on failure), empty queue, threads not started, a reset manual-reset event
 * (ERR_CREATE_EVENT and NULL on failure), programDir set to the executable's
 * folder.
 */
void LogInitModule(ModuleLog* log, int moduleId);

/*
 * Opens today's file "<programDir>\logs\imclient\imclient<Y>-<MM>-<DD>.log"
 * in append mode (creating the "imclient" folder when missing; "logs" must
 * exist) and, the first time, starts the writer and clean-up threads.
 * Returns 0, or 1 when no file could be opened (file stays NULL;
 * ERR_DIR_CREATE recorded when the folder cannot be made).
 */
int LogOpenFile(ModuleLog* log);

/* true when today's local date differs from the open file's date. */
bool LogDateChanged(ModuleLog* log);

/*
 * Writes "YYYY-MM-DD hh:mm:ss\t[session]\t[LEVEL]\t[code]\t" + message + CRLF
 * when a file is open and level <= SYS_LOG_LEVEL. A NULL session writes "0".
 * The first line of a new local date goes to that date's file.
 */
void LogWrite(ModuleLog* log, int level, const char* session, int code, const char* format, ...)
    SYS_PRINTF_FORMAT(5, 6);

/* Queues a heap copy of a ready line and sets the event. 0, ERR_MEMORY or
 * ERR_TIMEOUT (recorded; the line is dropped). */
int LogQueueLine(const char* line, ModuleLog* log);

/* Writer thread (argument: the ModuleLog): writes queued lines until QuitFlag. */
int LogWriterProc(void* moduleLog);

/* Clean-up thread (argument: the ModuleLog): one pass deleting the day files
 * of the log folder older than the configured retention. Returns 0. */
int LogCleanupProc(void* moduleLog);

#endif
