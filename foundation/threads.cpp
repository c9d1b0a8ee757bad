/*
 * threads.cpp - library start-up, thread slots, worker-thread start, mutex
 * helpers and the allocation primitives.
 *
 * The slot table (64 destructor entries) is shared by all threads and guarded
 * by one critical section; each thread's 64 slot values live in thread-local
 * storage and are touched only by their own thread. The thread error record
 * is the one slot the client allocates.
 */
#include "foundation/threads.h"

#include <malloc.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>

#include "foundation/thread_error.h"

namespace {

enum { SLOT_FREE = 0, SLOT_ALLOCATED = 1 };

struct SlotEntry {
    std::atomic<LONG> state;       /* SLOT_FREE or SLOT_ALLOCATED; written under g_slotLock */
    SysSlotDestructor destructor;  /* NULL: nothing to run at thread end */
};

struct ThreadStart {
    SysThreadFunc function;
    void* argument;
};

SlotEntry g_slots[SYS_SLOT_COUNT];
CRITICAL_SECTION g_slotLock;
INIT_ONCE g_slotInitOnce = INIT_ONCE_STATIC_INIT;

/* Clock base, taken once per process. */
INIT_ONCE g_clockInitOnce = INIT_ONCE_STATIC_INIT;
LARGE_INTEGER g_clockStartCount;
long long g_ticksPerMs = 1;
long long g_clockStartSeconds;

__thread void* t_slotValues[SYS_SLOT_COUNT];

BOOL CALLBACK InitSlotTable(PINIT_ONCE, PVOID, PVOID*)
{
    InitializeCriticalSection(&g_slotLock);
    for (int i = 0; i < SYS_SLOT_COUNT; i++) {
        g_slots[i].state = SLOT_FREE;
        g_slots[i].destructor = NULL;
    }
    return TRUE;
}

BOOL CALLBACK InitClock(PINIT_ONCE, PVOID, PVOID*)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&g_clockStartCount);
    g_ticksPerMs = frequency.QuadPart / 1000;
    if (g_ticksPerMs <= 0)
        g_ticksPerMs = 1;
    g_clockStartSeconds = (long long)time(NULL);
    return TRUE;
}

void EnsureSlotTable()
{
    InitOnceExecuteOnce(&g_slotInitOnce, InitSlotTable, NULL, NULL);
}

void EnsureClock()
{
    InitOnceExecuteOnce(&g_clockInitOnce, InitClock, NULL, NULL);
}

bool SlotKeyValid(int key)
{
    return key >= 0 && key < SYS_SLOT_COUNT && g_slots[key].state == SLOT_ALLOCATED;
}

} // namespace

int SysInit(void)
{
    EnsureClock();
    EnsureSlotTable();
    memset(t_slotValues, 0, sizeof(t_slotValues));

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) {
        SetError(ERR_NETWORK, NULL);
        return ERR_NETWORK;
    }
    return 0;
}

int SysAllocSlot(int* key, SysSlotDestructor destructor)
{
    EnsureSlotTable();
    int result = ERR_NO_TLS_KEYS;
    EnterCriticalSection(&g_slotLock);
    for (int i = 0; i < SYS_SLOT_COUNT; i++) {
        if (g_slots[i].state == SLOT_FREE) {
            g_slots[i].destructor = destructor;
            g_slots[i].state = SLOT_ALLOCATED;
            if (key)
                *key = i;
            result = 0;
            break;
        }
    }
    LeaveCriticalSection(&g_slotLock);
    if (result < 0)
        SetError(result, NULL);
    return result;
}

void* SysGetSlotValue(int key)
{
    if (!SlotKeyValid(key))
        return NULL;
    return t_slotValues[key];
}

int SysSetSlotValue(int key, void* value)
{
    if (!SlotKeyValid(key)) {
        SetError(ERR_BAD_TLS_KEY, NULL);
        return ERR_BAD_TLS_KEY;
    }
    t_slotValues[key] = value;
    return 0;
}

void SysRunSlotDestructors(void)
{
    EnsureSlotTable();
    EnterCriticalSection(&g_slotLock);
    for (int i = 0; i < SYS_SLOT_COUNT; i++) {
        if (g_slots[i].state == SLOT_ALLOCATED && g_slots[i].destructor)
            g_slots[i].destructor(t_slotValues[i]);
    }
    memset(t_slotValues, 0, sizeof(t_slotValues));
    LeaveCriticalSection(&g_slotLock);
}

HANDLE SysStartThread(SysThreadFunc function, void* argument)
{
    ThreadStart* start = (ThreadStart*)SysAllocZero(sizeof(ThreadStart));
    if (!start)
        return NULL;
    start->function = function;
    start->argument = argument;

    uintptr_t handle = _beginthreadex(NULL, 0, SysThreadEntry, start, 0, NULL);
    if (handle == 0) {
        free(start);
        SetError(ERR_BEGIN_THREAD, NULL);
        return NULL;
    }
    return (HANDLE)handle;
}

unsigned __stdcall SysThreadEntry(void* startRecord)
{
    ThreadStart* start = (ThreadStart*)startRecord;
    memset(t_slotValues, 0, sizeof(t_slotValues));
    int result = SysRunWithStackShift(start->function, start->argument);
    SysRunSlotDestructors();
    free(start);
    return (unsigned)result;
}

int SysRunWithStackShift(SysThreadFunc function, void* argument)
{
    srand((unsigned)((unsigned long long)GetCurrentThreadId() * (unsigned long long)SysMsClock()));
    size_t shift = (size_t)(rand() & 0x7FF) & ~(size_t)3;
    /* The shifted block stays live until the function returns, so the
     * function's frame lies below it. */
    volatile char* block = (volatile char*)alloca(shift + 4);
    block[0] = 0;
    int result = function ? function(argument) : 0;
    block[shift] = 0;
    return result;
}

long long SysMsClock(void)
{
    EnsureClock();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return g_clockStartSeconds * 1000 + (now.QuadPart - g_clockStartCount.QuadPart) / g_ticksPerMs;
}

HANDLE SysCreateMutex(void)
{
    HANDLE mutex = CreateMutexW(NULL, FALSE, NULL);
    if (!mutex)
        SetError(ERR_CREATE_MUTEX, NULL);
    return mutex;
}

int SysLockMutex(int seconds, HANDLE mutex)
{
    if (!mutex)
        return 0;
    DWORD wait = seconds < 0 ? INFINITE : (DWORD)seconds * 1000;
    DWORD result = WaitForSingleObject(mutex, wait);
    if (result == WAIT_OBJECT_0)
        return 0;
    if (result == WAIT_ABANDONED) {
        /* The wait made this thread the owner of a mutex whose holder died;
         * the operation is skipped, so hand ownership back or every other
         * thread would block on it for ever. */
        ReleaseMutex(mutex);
    }
    SetError(ERR_TIMEOUT, NULL);
    return ERR_TIMEOUT;
}

static BOOL CALLBACK InitOnceLock(PINIT_ONCE, PVOID lock, PVOID*)
{
    InitializeCriticalSection(&((SysOnceLock*)lock)->section);
    return TRUE;
}

void SysOnceLockEnter(SysOnceLock* lock)
{
    InitOnceExecuteOnce(&lock->once, InitOnceLock, lock, NULL);
    EnterCriticalSection(&lock->section);
}

void SysOnceLockLeave(SysOnceLock* lock)
{
    LeaveCriticalSection(&lock->section);
}

static BOOL CALLBACK NoteWindow(HWND, LPARAM found)
{
    *(bool*)found = true;
    return FALSE;
}

static bool ThreadOwnsWindows(void)
{
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), NoteWindow, (LPARAM)&found);
    return found;
}

/* Dispatches what waits in the thread's queue. false when WM_QUIT came (it is
 * posted again for the thread's own loop, which ends on it). */
static bool DispatchWaitingMessages(void)
{
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

int SysWaitPumping(HANDLE handle, DWORD milliseconds)
{
    /* A handle that is free already is taken before the thread's windows are
     * looked for: that look walks every top-level window of the desktop. */
    if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
        return 0;
    bool pumping = ThreadOwnsWindows();
    bool quitSeen = false; /* after WM_QUIT only messages sent by other threads are run */
    ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            ULONGLONG spent = GetTickCount64() - start;
            remaining = spent >= milliseconds ? 0 : (DWORD)(milliseconds - spent);
        }
        DWORD wait = !pumping ? WaitForSingleObject(handle, remaining)
                              : MsgWaitForMultipleObjectsEx(1, &handle, remaining,
                                                            quitSeen ? QS_SENDMESSAGE : QS_ALLINPUT,
                                                            MWMO_INPUTAVAILABLE);
        if (wait == WAIT_OBJECT_0)
            return 0;
        if (!pumping || wait != WAIT_OBJECT_0 + 1)
            break;
        if (quitSeen) {
            MSG message;
            PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else {
            quitSeen = !DispatchWaitingMessages();
        }
        if (remaining == 0 && WaitForSingleObject(handle, 0) != WAIT_OBJECT_0)
            break;
    }
    SetError(ERR_TIMEOUT, NULL);
    return ERR_TIMEOUT;
}

void* SysAllocZero(int size)
{
    void* block = size >= 0 ? calloc(1, (size_t)size + (size == 0 ? 1 : 0)) : NULL;
    if (!block)
        SetError(ERR_MEMORY, NULL);
    return block;
}

char* SysStrDup(const char* text)
{
    if (!text)
        return NULL;
    size_t length = strlen(text);
    char* copy = (char*)calloc(1, length + 1);
    if (!copy) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    memcpy(copy, text, length);
    return copy;
}

int SysSnprintf(char* buffer, int size, const char* format, ...)
{
    if (!buffer || size <= 0 || !format)
        return -1;
    va_list args;
    va_start(args, format);
    int count = vsnprintf(buffer, (size_t)size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return count;
}
