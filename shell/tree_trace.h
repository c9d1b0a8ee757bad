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
    BOOL Entered() const { return m_entered; }

private:
    int m_number;
    HANDLE m_mutex;
    BOOL m_entered;
};

// Enters a fill as section number: its first two lines (none when a fill
// is already open on this thread), the wait for mutex (seconds -1: no
// limit; NULL: none). FALSE after a failed wait (ERR_TIMEOUT recorded; the
// fill is not open then). Until the matching TreeTraceFillLeave the
// sections of this thread write no lines. Pairs nest.
BOOL TreeTraceFillEnter(int number, HANDLE mutex, int seconds);
// Leaves the fill entered with the same number: releases mutex (when not
// NULL) and writes the last line when the outermost fill ends.
void TreeTraceFillLeave(int number, HANDLE mutex);

#endif
