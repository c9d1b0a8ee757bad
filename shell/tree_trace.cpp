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

// Writes the line before the wait; returns number.
static int TraceBefore(int number)
{
    Trace("SysLockMutex %d b", number);
    return number;
}

CTreeTraceSection::CTreeTraceSection(int number, HANDLE mutex, int seconds)
    : m_number(TraceBefore(number)), m_guard(seconds, mutex)
{
    if (m_guard.held())
        Trace("SysLockMutex %d", number);
}

CTreeTraceSection::~CTreeTraceSection()
{
    if (!m_guard.held())
        return;
    m_guard.Release();
    Trace("SysLockMutex %d end", m_number);
}

CTreeTraceFill::CTreeTraceFill(int number, HANDLE mutex, int seconds) : CTreeTraceSection(number, mutex, seconds)
{
    if (Entered())
        t_fillDepth++;
}

// Runs before the section's end: the outermost fill writes the last line.
CTreeTraceFill::~CTreeTraceFill()
{
    if (Entered() && t_fillDepth > 0)
        t_fillDepth--;
}
