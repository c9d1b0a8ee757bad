/*
 * tree_trace.cpp - guarded sections with trace lines (tree_trace.h).
 */
#include "shell/tree_trace.h"

#include "foundation/client_config.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/threads.h"

// Fills open on this thread: their sections write no lines.
static thread_local int t_fillDepth = 0;

static void Trace(const char* format, int number)
{
    if (number > 0 && t_fillDepth == 0 && g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, NULL, LOG_CODE_TREE_TRACE, format, number);
}

BOOL TreeTraceFillEnter(int number, HANDLE mutex, int seconds)
{
    Trace("SysLockMutex %d b", number);
    if (mutex != NULL && SysLockMutex(seconds, mutex) != 0)
        return FALSE;
    Trace("SysLockMutex %d", number);
    t_fillDepth++;
    return TRUE;
}

void TreeTraceFillLeave(int number, HANDLE mutex)
{
    if (t_fillDepth > 0)
        t_fillDepth--;
    if (mutex != NULL)
        ReleaseMutex(mutex);
    Trace("SysLockMutex %d end", number);
}

CTreeTraceSection::CTreeTraceSection(int number, HANDLE mutex, int seconds)
    : m_number(number), m_mutex(mutex), m_entered(TRUE)
{
    Trace("SysLockMutex %d b", number);
    if (mutex != NULL && SysLockMutex(seconds, mutex) != 0) {
        m_entered = FALSE;
        return;
    }
    Trace("SysLockMutex %d", number);
}

CTreeTraceSection::~CTreeTraceSection()
{
    if (m_entered && m_mutex != NULL)
        ReleaseMutex(m_mutex);
    if (m_entered)
        Trace("SysLockMutex %d end", m_number);
}
