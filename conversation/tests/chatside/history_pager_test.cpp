// The history tab's pager: page counts, the page each command shows, the
// buttons left usable and the label places, as tables of cases.
#include <gtest/gtest.h>

#include <climits>

#include "conversation/history_pager.h"

namespace {

// Each case opens a pager with a row count and a count of full pages and expects it on its last
// page; pages is fullPages plus one when rows leave a remainder, e.g. 120 rows with 2 full pages
// gives 3 pages, 100 with 2 gives 2, and 0 rows gives 0 pages and page 0.
TEST(HistoryPager, OpeningShowsTheLastPage)
{
    struct Case {
        int rows, fullPages, pages;
        bool first, next;
    } cases[] = {
        {0, 0, 0, false, false},   {1, 0, 1, false, false},   {49, 0, 1, false, false},
        {50, 1, 1, false, false},  // exactly one page: page-up and first stay off
        {51, 1, 2, true, false},   {120, 2, 3, true, false},  {100, 2, 2, true, false},
        {5000, 100, 100, true, false},
    };
    for (const Case& c : cases) {
        HistoryPager pager;
        HistoryPagerOpen(&pager, c.rows, c.fullPages);
        EXPECT_EQ(c.pages, pager.pageCount) << c.rows;
        EXPECT_EQ(c.pages, pager.page) << c.rows;
        // first and previous are expected to match, as do next and last: on the last page only the
        // backward pair can be on, and only when there is more than one page.
        EXPECT_EQ(c.first, pager.first) << c.rows;
        EXPECT_EQ(c.first, pager.previous) << c.rows;
        EXPECT_EQ(c.next, pager.next) << c.rows;
        EXPECT_EQ(c.next, pager.last) << c.rows;
    }
}

// Every case starts from 120 rows, which is 3 pages with page 3 shown, and box is the number typed
// in the page box. Up shows box minus one and down shows box plus one, held within 1..3 with no
// overflow at the int limits: up from 3 gives 2, up from -7 gives 1, down from INT_MAX gives 3,
// and down from INT_MIN gives 1.
TEST(HistoryPager, CommandsMoveWithinThePages)
{
    struct Case {
        int command, box, page;
        bool first, next;
    } cases[] = {
        {HISTORY_PAGE_UP, 3, 2, true, true},    {HISTORY_PAGE_UP, 2, 1, false, true},
        {HISTORY_PAGE_UP, 1, 1, false, true},   {HISTORY_PAGE_UP, 0, 1, false, true},
        {HISTORY_PAGE_UP, -7, 1, false, true},  {HISTORY_PAGE_UP, INT_MAX, 3, true, false},
        {HISTORY_PAGE_DOWN, 1, 2, true, true},  {HISTORY_PAGE_DOWN, 2, 3, true, false},
        {HISTORY_PAGE_DOWN, 3, 3, true, false}, {HISTORY_PAGE_DOWN, INT_MAX, 3, true, false},
        {HISTORY_PAGE_DOWN, INT_MIN, 1, false, true},
        {HISTORY_PAGE_FIRST, 2, 1, false, true}, {HISTORY_PAGE_LAST, 1, 3, true, false},
    };
    for (const Case& c : cases) {
        HistoryPager pager;
        HistoryPagerOpen(&pager, 120, 2);
        EXPECT_EQ(c.page, HistoryPagerGo(&pager, c.command, c.box)) << c.command << " " << c.box;
        EXPECT_EQ(c.page, pager.page);
        EXPECT_EQ(c.first, pager.first && pager.previous) << c.command << " " << c.box;
        EXPECT_EQ(c.next, pager.next && pager.last) << c.command << " " << c.box;
    }
    // With no pages, every command answers 0 and the page stays 0.
    HistoryPager empty;
    HistoryPagerOpen(&empty, 0, 0);
    for (int command : {HISTORY_PAGE_UP, HISTORY_PAGE_DOWN, HISTORY_PAGE_FIRST, HISTORY_PAGE_LAST})
        EXPECT_EQ(0, HistoryPagerGo(&empty, command, 1));
    EXPECT_EQ(0, empty.page);
    HistoryPager pager;
    HistoryPagerOpen(&pager, 120, 2);
    // An unknown command answers 0 and leaves the shown page as it was.
    EXPECT_EQ(0, HistoryPagerGo(&pager, 12345, 1)); // not a page command
    EXPECT_EQ(3, pager.page);
}

// At 10 pages the page label moves 10 pixels left (-96 to -106), while the count label's left edge
// and the box's right edge each move 5 pixels left.
TEST(HistoryPager, LabelsMakeRoomForTwoDigits)
{
    HistoryPagerLayout small = HistoryPagerLayoutFor(9);
    EXPECT_EQ(-96, small.pageLabel.left);
    EXPECT_EQ(-86, small.pageLabel.right);
    EXPECT_EQ(-83, small.countLabel.left);
    EXPECT_EQ(-101, small.boxRight);
    HistoryPagerLayout wide = HistoryPagerLayoutFor(10);
    EXPECT_EQ(-106, wide.pageLabel.left);
    EXPECT_EQ(-96, wide.pageLabel.right);
    EXPECT_EQ(-88, wide.countLabel.left);
    EXPECT_EQ(-55, wide.countLabel.right);
    EXPECT_EQ(-106, wide.boxRight);
}

// The page box keeps its width when the labels make room for two digits
// and more: it begins further left, and "第" with it.
TEST(HistoryPager, ThePageBoxKeepsRoomForItsDigits)
{
    const struct {
        int pages;
        int prefixLeft, prefixRight, boxLeft, boxRight, pageLeft, countLeft;
    } cases[] = {
        {1, -145, -134, -125, -101, -96, -83},
        {9, -145, -134, -125, -101, -96, -83},
        {10, -150, -139, -130, -106, -106, -88},
        {200, -150, -139, -130, -106, -106, -88},
    };
    // Only the step from 9 to 10 pages changes the layout; 1 and 9 match, as do 10 and 200. The
    // prefix label and the box both shift 5 left, so the box stays 24 wide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        HistoryPagerLayout layout = HistoryPagerLayoutFor(c.pages);
        EXPECT_EQ(c.prefixLeft, layout.prefixLabel.left);
        EXPECT_EQ(c.prefixRight, layout.prefixLabel.right);
        EXPECT_EQ(c.boxLeft, layout.boxLeft);
        EXPECT_EQ(c.boxRight, layout.boxRight);
        EXPECT_EQ(c.pageLeft, layout.pageLabel.left);
        EXPECT_EQ(c.countLeft, layout.countLabel.left);
        // The count label's right edge is -55 in every case.
        EXPECT_EQ(-55, layout.countLabel.right);
        // The page-up button ends at -157.
        EXPECT_GE(layout.prefixLabel.left, -157);
    }
}

} // namespace
