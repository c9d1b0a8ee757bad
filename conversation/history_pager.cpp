// The history tab's pager (history_pager.h).
#include "conversation/history_pager.h"

static void SetButtons(HistoryPager* pager)
{
    bool any = pager->page > 0;
    pager->first = pager->previous = any && pager->page > 1;
    pager->next = pager->last = any && pager->page < pager->pageCount;
}

void HistoryPagerOpen(HistoryPager* pager, int rowCount, int fullPages)
{
    pager->rowCount = rowCount > 0 ? rowCount : 0;
    pager->pageCount = fullPages > 0 ? fullPages : 0;
    if (pager->rowCount % HISTORY_PAGE_ROWS > 0 || (pager->rowCount > 0 && pager->pageCount == 0))
        pager->pageCount++;
    pager->page = pager->rowCount > 0 ? pager->pageCount : 0;
    SetButtons(pager);
}

int HistoryPagerGo(HistoryPager* pager, int command, int boxNumber)
{
    if (pager->rowCount <= 0 || pager->pageCount <= 0)
        return 0;
    // A typed number far out of range must not overflow below.
    if (boxNumber < 0)
        boxNumber = 0;
    if (boxNumber > pager->pageCount + 1)
        boxNumber = pager->pageCount + 1;
    int page;
    switch (command) {
    case HISTORY_PAGE_UP: page = boxNumber - 1; break;
    case HISTORY_PAGE_DOWN: page = boxNumber + 1; break;
    case HISTORY_PAGE_FIRST: page = 1; break;
    case HISTORY_PAGE_LAST: page = pager->pageCount; break;
    default: return 0;
    }
    if (page < 1)
        page = 1;
    if (page > pager->pageCount)
        page = pager->pageCount;
    pager->page = page;
    SetButtons(pager);
    return page;
}

HistoryPagerLayout HistoryPagerLayoutFor(int pageCount)
{
    int shift = pageCount < 10 ? 0 : 5;
    HistoryPagerLayout layout;
    layout.boxRight = -101 - shift;
    // The box is as wide with more digits as with one (24 pixels): it
    // begins further left rather than cutting the number off.
    layout.boxLeft = layout.boxRight - 24;
    layout.prefixLabel = RECT{layout.boxLeft - 20, -25, layout.boxLeft - 9, -12};
    layout.pageLabel = RECT{-96 - 2 * shift, -25, -86 - 2 * shift, -12};
    layout.countLabel = RECT{-83 - shift, -25, -55, -12};
    return layout;
}
