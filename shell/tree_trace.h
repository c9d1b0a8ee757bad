/*
 * tree_trace.h - the contact tree's guarded sections: an optional mutex wait
 * with the three trace lines the detail-trace switch asks for ("SysLockMutex
 * N b" before entering, "SysLockMutex N" once in, "SysLockMutex N end" on
 * leaving; level 2, code 47777).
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

#endif
