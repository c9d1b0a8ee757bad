// The main window's backlog of engine records, worked through in slices
// (inbound_backlog.h). UI thread only.
#include "shell/inbound_backlog.h"

// InboundBacklogPut appends a record and tells the caller whether the queue was empty, so the
// timer is started only once. InboundBacklogWork hands out records from the front until its time
// budget is spent. InboundBacklogDrain hands out everything at once, ignoring time and the working
// flag.
BOOL InboundBacklogPut(InboundBacklog* backlog, UINT message, LPARAM record)
{
    bool wasEmpty = backlog->items.empty();
    backlog->items.push_back({message, record});
    return wasEmpty;
}

int InboundBacklogWork(InboundBacklog* backlog, double budgetMs, InboundBacklogClock clock,
                       InboundBacklogHandler handle, void* owner)
{
    if (backlog->working)
        return 0;
    backlog->working = true;
    double start = clock();
    int handled = 0;
    do {
        if (backlog->items.empty())
            break;
        // The item is copied and popped before its handler runs. Records the handler puts
        // therefore land behind those still waiting, and a nested call never hands out the same
        // record again.
        InboundBacklogItem item = backlog->items.front();
        backlog->items.pop_front();
        handle(owner, item.message, item.record);
        handled++;
    } while (clock() - start < budgetMs);
    backlog->working = false;
    return handled;
}

int InboundBacklogDrain(InboundBacklog* backlog, InboundBacklogHandler take, void* owner)
{
    int count = 0;
    while (!backlog->items.empty()) {
        InboundBacklogItem item = backlog->items.front();
        backlog->items.pop_front();
        take(owner, item.message, item.record);
        count++;
    }
    return count;
}
