/*
 * tree_trace.h - the contact tree's guarded sections: an optional mutex wait
 * with the three trace lines the detail-trace switch asks for ("SysLockMutex
 * N b" before entering, "SysLockMutex N" once in, "SysLockMutex N end" on
 * leaving; level 2, code 47777).
 *
 * A fill that holds the mutex across many operations is one guarded
 * section: it writes the three lines once, and the sections inside it on
 * the same thread write none (each line is a synchronous, flushed write).
 */
#ifndef VANTRI_SHELL_TREE_TRACE_H
#define VANTRI_SHELL_TREE_TRACE_H

#include <windows.h>

#include "foundation/mutex_guard.h"

class CTreeTraceSection {
public:
    // Enters section number (writing its lines; number 0 writes none);
    // waits for mutex when it is
    // given (seconds -1: no limit). A failed wait records ERR_TIMEOUT and
    // Entered() is FALSE; a NULL mutex counts as entered.
    CTreeTraceSection(int number, HANDLE mutex = NULL, int seconds = -1);
    ~CTreeTraceSection();
    CTreeTraceSection(const CTreeTraceSection&) = delete;
    CTreeTraceSection& operator=(const CTreeTraceSection&) = delete;
    BOOL Entered() const { return m_guard.held() ? TRUE : FALSE; }

private:
    int m_number; // before m_guard: its line goes before the wait
    SysMutexGuard m_guard;
};

// A fill as section number: its lines as a section's (none when a fill is
// already open on this thread), the same wait and failure. While it is open
// the sections of this thread write no lines; the outermost fill writes the
// last line when it ends. Fills nest.
class CTreeTraceFill : public CTreeTraceSection {
public:
    CTreeTraceFill(int number, HANDLE mutex, int seconds);
    ~CTreeTraceFill();
};

#endif
