// The pager of a chat window's history tab: which page of the stored
// conversation (pages of 50 rows, page 1 the oldest and partial one) a page
// command shows, which pager buttons stay usable, and where the page labels
// stand for the number of pages. Plain values, no windows; the chat window
// applies them. Any thread.
#ifndef VANTRI_CONVERSATION_HISTORY_PAGER_H
#define VANTRI_CONVERSATION_HISTORY_PAGER_H

#include <windows.h>

#define HISTORY_PAGE_ROWS 50

// The page commands (the pager's element ids).
#define HISTORY_PAGE_UP 14000
#define HISTORY_PAGE_DOWN 14100
#define HISTORY_PAGE_FIRST 14200
#define HISTORY_PAGE_LAST 14300

struct HistoryPager {
    int rowCount;    // rows of the conversation when the tab was filled
    int pageCount;   // full pages, plus one for the rows beyond them
    int page;        // the page shown (0: none)
    bool first, previous, next, last; // pager buttons usable
};

// Where the labels "第" (before the page box), "页" (after it) and "/N页"
// stand and where the page box begins and ends (its frame 4 pixels around
// it), in the chat's skin coordinates (negative: from the right/bottom).
struct HistoryPagerLayout {
    RECT prefixLabel;
    RECT pageLabel;
    RECT countLabel;
    int boxLeft, boxRight;
};

// Fills pager for a conversation of rowCount rows of which fullPages are
// whole pages; it shows the last page. No rows: no page (page 0), every
// button off.
void HistoryPagerOpen(HistoryPager* pager, int rowCount, int fullPages);

// Applies a page command starting from the page number in the page box
// (typed text may hold anything; it is clamped to 1..pageCount). Returns the
// page to load, or 0 when there are no rows (nothing changes) or the command
// is not a page command.
int HistoryPagerGo(HistoryPager* pager, int command, int boxNumber);

// The label places for pageCount pages: from 10 pages on, the count label's
// start and the page box's end stand 5 pixels further left, "页" 10; the box
// keeps its width (room for three digits) by beginning further left, and
// "第" moves with it.
HistoryPagerLayout HistoryPagerLayoutFor(int pageCount);

#endif
