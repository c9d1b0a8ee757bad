/*
 * Atomic process-wide flag that appends set and one call reads and clears.
 */
#include "conversation/history_flag.h"

#include <atomic>

static std::atomic<bool> g_historyAppended;

void MarkHistoryAppended()
{
    g_historyAppended = true;
}

bool TakeHistoryAppended()
{
    return g_historyAppended.exchange(false);
}
