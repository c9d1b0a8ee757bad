// A real message log for the history viewer's tests and benchmark: one
// messagelog.db of a million rows, among them the user's conversations
// with a few peers whose rows carry their number ("#00042#") so a test can
// tell which rows a page shows, and the client state the viewer reads (the
// account with its database, the contact store with departments, users and
// friends).
#ifndef VT_CONVERSATION_TESTS_HISTORY_LOG_FIXTURE_H
#define VT_CONVERSATION_TESTS_HISTORY_LOG_FIXTURE_H

#include <string>
#include <vector>

#define HISTORY_OWN_JID "me@vantri.test"
#define HISTORY_BIG_PEER "big@vantri.test"        // 10,000 rows
#define HISTORY_SMALL_PEER "small@vantri.test"    // 120 rows over two days
#define HISTORY_CHINESE_PEER "zhang@vantri.test"  // 80 rows of Chinese text
#define HISTORY_UNKNOWN_PEER "stranger@elsewhere.test"  // 3 rows, in no store
// HISTORY_LONG_ROWS rows of HISTORY_LONG_CHARS characters (lines of 80)
// after their number: together beyond a rich edit's default limit.
#define HISTORY_LONG_PEER "long@vantri.test"
#define HISTORY_LONG_ROWS 5
#define HISTORY_LONG_CHARS 8000
#define HISTORY_TOTAL_ROWS 1000000
#define HISTORY_BIG_ROWS 10000
#define HISTORY_SMALL_ROWS 120

// Rows of the big conversation holding texts a search must match literally.
struct HistorySearchRow {
    int row;              // 1-based row number of the big conversation
    const wchar_t* text;  // its text
};
const std::vector<HistorySearchRow>& HistorySearchRows();
// Every HISTORY_WEEKLY_EVERY-th row of the big conversation holds "周报".
#define HISTORY_WEEKLY_EVERY 80
// Rows n of the big conversation with n % 10 == 5 end with the face code
// ";wx"; so do the rows n % 4 == 1 of the Chinese one.
#define HISTORY_SMILEY_EVERY 10

// Time of row n (1-based) of the big conversation: 2026-03-10 09:00 local
// time plus n minutes. Rows of the small one: day one 10:00 + n minutes for
// n <= 60, day two 10:00 + n minutes after that.
long long HistoryBigRowTime(int n);
long long HistorySmallRowTime(int n);

// Makes (once per folder: a finished file is reused) folder\data\messagelog.db
// and opens it as the account's database; builds the client context, the
// account (HISTORY_OWN_JID, named "我自己") and the contact store. Returns
// false with a reason in *why.
bool HistoryFixtureSetUp(const std::wstring& folder, std::string* why);

// The row numbers "#nnnnn#" found in text, in order.
std::vector<int> HistoryRowNumbers(const std::wstring& text);

#endif
