// SysMutexGuard: the lock pattern of the shared tables as a scope. It waits
// for a table's mutex with SysLockMutex (same time limit, same failure: the
// error record gets ERR_TIMEOUT and the guard does not hold the mutex) and
// releases the mutex when the scope is left, on every return path, so no
// early return can leave it held. A NULL mutex counts as held (the table then
// runs unlocked). The mutexes are Windows mutexes, re-entrant for the thread
// that holds them: a guard may be taken again inside another on the same
// mutex. One guard belongs to one thread. Any thread.
#ifndef VANTRI_FOUNDATION_MUTEX_GUARD_H
#define VANTRI_FOUNDATION_MUTEX_GUARD_H

#include <windows.h>

#include "foundation/threads.h"

class SysMutexGuard {
public:
    // Waits for mutex up to seconds (-1: no limit), as SysLockMutex does.
    SysMutexGuard(int seconds, HANDLE mutex) : mutex_(mutex), result_(SysLockMutex(seconds, mutex)) {}
    // Releases the mutex when this guard holds it.
    ~SysMutexGuard() { Release(); }
    SysMutexGuard(const SysMutexGuard&) = delete;
    SysMutexGuard& operator=(const SysMutexGuard&) = delete;

    // true when the wait succeeded (or the mutex is NULL): the work may run.
    bool held() const { return result_ == 0; }
    // 0 when held, else ERR_TIMEOUT (also in the thread's error record).
    int result() const { return result_; }
    // Releases before the scope ends (the work is done); a second call, and
    // the destructor after it, do nothing.
    void Release()
    {
        if (result_ == 0 && mutex_ != NULL)
            ReleaseMutex(mutex_);
        mutex_ = NULL;
    }

private:
    HANDLE mutex_;
    int result_;
};

#endif
