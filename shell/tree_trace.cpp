/*
 * tree_trace.cpp - guarded sections with trace lines (tree_trace.h).
 */
#include "shell/tree_trace.h"

#include "foundation/client_config.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/threads.h"

static void Trace(const char* format, int number)
{
    if (number > 0 && g_clientConfig.detailTraces)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, NULL, LOG_CODE_TREE_TRACE, format, number);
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
