/*
 * threads.h - the platform layer of the foundation: library start-up (clock
 * base, Winsock, thread-slot table), thread slots with destructors, worker
 * threads started with cleared slots and a random stack shift, the mutex
 * helpers behind every shared table's lock, and the allocation and
 * formatting primitives the rest of the library builds on.
 *
 * The lock pattern of every shared table: when its mutex is not NULL, wait
 * with SysLockMutex(-1, mutex); on failure (ERR_TIMEOUT recorded) skip the
 * operation; otherwise do the work and ReleaseMutex on every way out.
 *
 * Threads: the slot table is guarded by its own lock; slot values are per
 * thread. Everything here may be called from any thread.
 */
#ifndef VANTRI_FOUNDATION_THREADS_H
#define VANTRI_FOUNDATION_THREADS_H

#include <winsock2.h>
#include <windows.h>

#include "foundation/format_check.h"

/* Number of thread slots. */
#define SYS_SLOT_COUNT 64

/* A worker thread's function: its result becomes the thread's exit code. */
typedef int (*SysThreadFunc)(void* argument);
/* A slot destructor; called with the ending thread's value (even NULL). */
typedef void (*SysSlotDestructor)(void* value);

/*
 * Starts the library: takes the clock base, prepares the slot table (first
 * call only), clears the calling thread's slot values and starts Winsock 2.0.
 * Returns 0, or ERR_NETWORK when Winsock cannot be started.
 */
int SysInit(void);

/*
 * Allocates the lowest free thread slot with an optional destructor.
 * Returns 0 and *key, or ERR_NO_TLS_KEYS when all 64 are taken.
 */
int SysAllocSlot(int* key, SysSlotDestructor destructor);

/* Calling thread's value of slot key; NULL when unset or key is not allocated. */
void* SysGetSlotValue(int key);

/* Sets the calling thread's value of slot key. Returns 0, or ERR_BAD_TLS_KEY
 * (recorded) when key is not an allocated slot. */
int SysSetSlotValue(int key, void* value);

/* Runs every allocated slot's destructor on the calling thread's value, then
 * clears the thread's 64 values. */
void SysRunSlotDestructors(void);

/*
 * Starts function(argument) on a new thread through SysThreadEntry (cleared
 * slots, random stack shift, slot destructors at the end). Returns the
 * thread handle (the caller closes or drops it), or NULL with ERR_MEMORY or
 * ERR_BEGIN_THREAD recorded.
 */
HANDLE SysStartThread(SysThreadFunc function, void* argument);

/* Thread start routine used by SysStartThread; startRecord is freed here. */
unsigned __stdcall SysThreadEntry(void* startRecord);

/* Calls function(argument) with the stack moved down by a random 0..2044
 * bytes (multiple of 4); returns the function's result. */
int SysRunWithStackShift(SysThreadFunc function, void* argument);

/* Milliseconds since 1970 (start-up time plus the performance counter). */
long long SysMsClock(void);

/* New unnamed mutex, not owned; NULL with ERR_CREATE_MUTEX on failure. */
HANDLE SysCreateMutex(void);

/*
 * Waits for mutex up to seconds (-1: no limit). A NULL mutex counts as
 * locked. Returns 0 when acquired; otherwise (time-out, abandoned, failure)
 * records and returns ERR_TIMEOUT.
 */
int SysLockMutex(int seconds, HANDLE mutex);

/*
 * A module lock made on first use through the platform's once-initialisation,
 * for locks that must work whichever thread comes first, before any start-up
 * code ran. A zero-filled SysOnceLock (a static one, or SYS_ONCE_LOCK_INIT) is
 * ready to use; it is never destroyed.
 */
typedef struct SysOnceLock {
    INIT_ONCE once;
    CRITICAL_SECTION section; /* initialised by the first Enter */
} SysOnceLock;
#define SYS_ONCE_LOCK_INIT {INIT_ONCE_STATIC_INIT, {}}

/* Enters the lock (re-entrant for the thread that holds it), making its
 * critical section first when needed. Cannot fail. */
void SysOnceLockEnter(SysOnceLock* lock);
/* Leaves a lock entered by the calling thread. */
void SysOnceLockLeave(SysOnceLock* lock);

/*
 * Waits up to milliseconds (INFINITE: no limit) for handle to be signalled.
 * When the calling thread owns windows it keeps dispatching their messages
 * meanwhile (input, painting, messages sent from other threads), so the wait
 * neither freezes a window nor deadlocks with a thread that sends to one.
 * As in any modal loop, a WM_QUIT met meanwhile is posted again for the
 * thread's own loop (from then on only messages sent by other threads are
 * run), and messages posted to the thread rather than to a window are
 * dropped; a window procedure run from here may call into its caller again.
 * A thread without windows simply waits.
 * Returns 0 when the handle was signalled, else ERR_TIMEOUT (recorded: time
 * limit, or a handle that cannot be waited on).
 */
int SysWaitPumping(HANDLE handle, DWORD milliseconds);

/* Zero-filled heap block (free with free()); NULL with ERR_MEMORY. */
void* SysAllocZero(int size);

/* Heap copy of text (NULL for NULL); NULL with ERR_MEMORY on failure. */
char* SysStrDup(const char* text);

/* Bounded printf into buffer; returns the C library's count. */
int SysSnprintf(char* buffer, int size, const char* format, ...) SYS_PRINTF_FORMAT(3, 4);

#endif
