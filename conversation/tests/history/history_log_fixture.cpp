// The million-row message log and the client state of the history tests.
#include "conversation/tests/history/history_log_fixture.h"

#include <windows.h>
#include <sqlite3.h>
#include <stdio.h>
#include <time.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"

namespace {

// Marks a finished file; a file without it (an interrupted run) is made again.
const int kFixtureVersion = 8;

// The length is given, so no terminator is counted and n is the exact byte count.
std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n, NULL, NULL);
    return out;
}

// The same measure-then-convert pattern as Utf8, with code page 936.
std::string Gbk(const std::wstring& text)
{
    int n = WideCharToMultiByte(936, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string out(n, '\0');
    WideCharToMultiByte(936, 0, text.c_str(), (int)text.size(), &out[0], n, NULL, NULL);
    return out;
}

// tm_isdst -1 lets _mktime64 decide daylight saving; the result is seconds since the epoch for
// that local time, so row times depend on the machine's time zone.
long long LocalTime(int year, int month, int day, int hour, int minute)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return (long long)_mktime64(&t);
}

// RTF of a GBK text as the chat window stores it.
std::string RtfOf(const std::string& gbk)
{
    // A NULL escape leaves the body empty; \fs18 is in half-points, giving the same 9-point size
    // as the chat edit.
    char* escaped = RtfHexEscape((int)gbk.size(), gbk.c_str());
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                      "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 ";
    rtf += escaped != NULL ? escaped : "";
    rtf += "\\par}";
    free(escaped);
    return rtf;
}

// One prepared insert is reused for every row; ok turns false at the first failed step and stays
// false.
struct Inserter {
    sqlite3_stmt* statement = NULL;
    bool ok = true;
    // Text of row: txml UTF-8, tbody as stored.
    void Add(const char* from, const char* to, long long when, const std::string& txml, const std::string& tbody,
             int bodyType)
    {
        // Resetting lets the finished statement run again; each bind then replaces the previous
        // row's value.
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, from, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "VantriClient", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, to, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 4, "VantriClient", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 5, "s1", -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 6, when);
        // SQLITE_TRANSIENT makes SQLite copy these texts, which belong to the caller, while the
        // literal columns are bound in place.
        sqlite3_bind_text(statement, 7, txml.c_str(), (int)txml.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 8, tbody.c_str(), (int)tbody.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 9, bodyType);
        sqlite3_bind_text(statement, 10, "message", -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE)
            ok = false;
    }
    // A numbered conversation row: own rows odd, peer rows even; every third
    // row is stored as RTF.
    void AddNumbered(const char* peer, int n, long long when, const std::wstring& extra)
    {
        wchar_t marker[32];
        // The marker is zero-padded to five digits between two '#' signs: row 42 gives "#00042# ",
        // the form HistoryRowNumbers reads back.
        swprintf(marker, 32, L"#%05d# ", n);
        std::wstring text = marker + extra;
        // Row 3 is an own row stored as RTF (body type 1); row 4 is a peer row stored as plain GBK
        // (type 0).
        bool own = n % 2 == 1;
        std::string gbk = Gbk(text);
        if (n % 3 == 0)
            Add(own ? HISTORY_OWN_JID : peer, own ? peer : HISTORY_OWN_JID, when, Utf8(text), RtfOf(gbk), 1);
        else
            Add(own ? HISTORY_OWN_JID : peer, own ? peer : HISTORY_OWN_JID, when, Utf8(text), gbk, 0);
    }
};

bool Exec(sqlite3* db, const char* sql, std::string* why)
{
    char* error = NULL;
    // On failure, why receives the SQL and SQLite's message; sqlite3_free accepts NULL.
    if (sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        *why = std::string(sql) + ": " + (error != NULL ? error : "");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Only a file whose fixture table holds the current version counts as finished; a missing table,
// an empty new file or an old version all give false. finalize and close also accept the NULL
// handles left after a failure.
bool FileIsFinished(const std::wstring& path)
{
    sqlite3* db = NULL;
    bool finished = false;
    if (sqlite3_open16(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* s = NULL;
        if (sqlite3_prepare_v2(db, "SELECT version FROM fixture", -1, &s, NULL) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            finished = sqlite3_column_int(s, 0) == kFixtureVersion;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return finished;
}

// Writes every row in one transaction through one prepared insert, then the
// index i1 (the client's own open adds its other index).
bool MakeLog(const std::wstring& path, std::string* why)
{
    // Any leftover file, finished or not, is removed so the rows are written from scratch.
    DeleteFileW(path.c_str());
    sqlite3* db = NULL;
    if (sqlite3_open16(path.c_str(), &db) != SQLITE_OK) {
        *why = "cannot create the database";
        return false;
    }
    // A file opened by its wide name would be UTF-16 inside, and bytes that
    // are no UTF-8 (the GBK bodies) would not survive the conversion.
    bool ok = Exec(db, "PRAGMA encoding='UTF-8'", why) && Exec(db, "PRAGMA journal_mode=OFF", why) && Exec(db, "PRAGMA synchronous=OFF", why) &&
              Exec(db,
                   "create table messagelog(tfrom varchar(128),tfrom_resource varchar(128),tto varchar(128),"
                   "tto_resource varchar(128),tsessionid varchar(64),ttime INTEGER,txml text,tbody text,"
                   "tbodytype int,ttype varchar(32))",
                   why) &&
              Exec(db, "BEGIN TRANSACTION", why);
    Inserter in;
    if (ok && sqlite3_prepare_v2(db,
                                 "INSERT INTO messagelog(tfrom,tfrom_resource,tto,tto_resource,tsessionid,ttime,"
                                 "txml,tbody,tbodytype,ttype) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &in.statement, NULL) != SQLITE_OK) {
        *why = "prepare failed";
        ok = false;
    }
    if (ok) {
        // nextSpecial only moves forward, so the special rows must be in ascending order; a
        // special row takes precedence over the weekly and smiley texts.
        const std::vector<HistorySearchRow>& special = HistorySearchRows();
        size_t nextSpecial = 0;
        int written = 0;
        for (int n = 1; n <= HISTORY_BIG_ROWS; n++) {
            std::wstring extra = L"消息";
            // With a smiley interval of 10, rows 5, 15, 25 and so on get ";wx".
            if (nextSpecial < special.size() && special[nextSpecial].row == n)
                extra = special[nextSpecial++].text;
            else if (n % HISTORY_WEEKLY_EVERY == 0)
                extra = L"本周周报";
            else if (n % HISTORY_SMILEY_EVERY == HISTORY_SMILEY_EVERY / 2)
                extra = L"消息 ;wx";
            in.AddNumbered(HISTORY_BIG_PEER, n, HistoryBigRowTime(n), extra);
            written++;
        }
        // written counts every row so far, so the filler loop below stops at exactly
        // HISTORY_TOTAL_ROWS.
        for (int n = 1; n <= HISTORY_SMALL_ROWS; n++, written++)
            in.AddNumbered(HISTORY_SMALL_PEER, n, HistorySmallRowTime(n), L"小会话");
        static const wchar_t* kChinese[] = {L"明天上午九点在三楼会议室开项目评审会，请准时参加。",
                                            L"好的;wx，我会带上测试报告和上周的缺陷统计。",
                                            L"客户那边对新版本的界面很满意，希望下个月能上线。",
                                            L"收到，我把部署方案整理好后发到群里。"};
        // kChinese[n % 4] cycles through the texts: row 1 gets the second and row 4 the first.
        for (int n = 1; n <= 80; n++, written++)
            in.AddNumbered(HISTORY_CHINESE_PEER, n, HistoryBigRowTime(n), kChinese[n % 4]);
        for (int n = 1; n <= 3; n++, written++)
            in.AddNumbered(HISTORY_UNKNOWN_PEER, n, HistoryBigRowTime(n), L"陌生人");
        std::wstring longText;
        // The text grows in lines of 79 characters plus a newline, so its length is a multiple of
        // 80 and at least HISTORY_LONG_CHARS.
        while (longText.size() < HISTORY_LONG_CHARS)
            longText += std::wstring(79, L'长') + L"\n";
        for (int n = 1; n <= HISTORY_LONG_ROWS; n++, written++)
            in.AddNumbered(HISTORY_LONG_PEER, n, HistoryBigRowTime(n), longText);
        // The rest: conversations of other pairs (some with the texts the
        // searches look for, which must not leak into the user's results).
        long long base = LocalTime(2025, 1, 1, 8, 0);
        // Senders cycle through 997 users; every fifth row goes to the user, and when i is also
        // even (every tenth) the pair is swapped so the user sends it. Every thousandth row holds
        // the search texts, and the rest hold "x", with the same text in txml and tbody. Each row
        // is one second later than the previous one.
        for (int i = 0; written < HISTORY_TOTAL_ROWS; i++, written++) {
            char from[48], to[48];
            snprintf(from, sizeof from, "user%d@vantri.test", i % 997);
            if (i % 5 == 0)
                snprintf(to, sizeof to, "%s", HISTORY_OWN_JID);
            else
                snprintf(to, sizeof to, "user%d@vantri.test", (i * 7 + 1) % 991);
            if (i % 5 == 0 && i % 2 == 0)
                std::swap(from, to);
            std::string text = (i % 1000 == 0) ? Utf8(L"周报 100% a_b it's \"q\"") : "x";
            in.Add(from, to, base + i, text, text, 0);
        }
    }
    // Finalizing also runs when preparing failed, since finalize accepts NULL.
    sqlite3_finalize(in.statement);
    // The commit runs only if every insert stepped; both indexes are built once, after all rows
    // are in.
    ok = ok && in.ok && Exec(db, "COMMIT TRANSACTION", why) &&
         Exec(db, "CREATE INDEX i1 ON messagelog(tfrom,tto)", why) &&
         Exec(db, "CREATE INDEX IF NOT EXISTS i3 ON messagelog(tfrom,tto,ttime,txml)", why);
    // The version row is written last, so only a complete build passes FileIsFinished.
    char version[64];
    snprintf(version, sizeof version, "CREATE TABLE fixture(version); INSERT INTO fixture VALUES(%d)", kFixtureVersion);
    ok = ok && Exec(db, version, why);
    sqlite3_close(db);
    // Covers failures that left no message, such as a failed insert step.
    if (!ok && why->empty())
        *why = "insert failed";
    return ok;
}

// Departments 研发部 (张三, 李四; 测试组 with 王芳; the empty 空组) and
// 市场部 (大会话 = big, 小会话 = small); friends: the user, 赵六 outside the
// departments and 张三 (a department user, so not under 其他部门).
void FillStore()
{
    // The roster is filled once per process; later calls return at once.
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    struct Person {
        const char* jid;
        const wchar_t* name;
        const wchar_t* path;
    };
    const Person people[] = {
        {HISTORY_CHINESE_PEER, L"张三", L"研发部"},
        {"lisi@vantri.test", L"李四", L"研发部"},
        {"wangfang@vantri.test", L"王芳", L"研发部/测试组"},
        {HISTORY_BIG_PEER, L"大会话", L"市场部"},
        {HISTORY_SMALL_PEER, L"小会话", L"市场部"},
    };
    for (const Person& p : people) {
        RosterContact* c = RosterNewContact();
        c->jid = StrDup(p.jid);
        c->name = StrDup(Gbk(p.name).c_str());
        c->groupPath = StrDup(Gbk(p.path).c_str());
        c->state = 2;
        RosterAddContactToGroup(c);
        RosterAddUser(c);
    }
    // An empty group path is added directly, since no contact belongs to it.
    RosterAddGroupPath(Gbk(L"研发部/空组").c_str(), &MainRosterStore);
    RosterContact* me = RosterNewContact();
    me->jid = StrDup(HISTORY_OWN_JID);
    me->name = StrDup(Gbk(L"我自己").c_str());
    RosterAddFriend(me);
    RosterContact* friendOutside = RosterNewContact();
    friendOutside->jid = StrDup("zhaoliu@vantri.test");
    friendOutside->name = StrDup(Gbk(L"赵六").c_str());
    RosterAddFriend(friendOutside);
    // The Chinese peer, already added as a department user above, becomes a friend too.
    RosterAddFriend(RosterFindByJid(HISTORY_CHINESE_PEER));
}

} // namespace

// (No special row is a multiple of HISTORY_WEEKLY_EVERY: those hold "周报".)
const std::vector<HistorySearchRow>& HistorySearchRows()
{
    // The rows come in ascending order, and each pair differs in one character a search must take
    // literally (%, _, ', ", \): "a_b" beside "axb".
    static const std::vector<HistorySearchRow> rows = {
        {100, L"完成100%了"}, {101, L"1000个"},   {200, L"a_b"},         {201, L"axb"},
        {300, L"it's"},       {301, L"its"},      {410, L"say \"hi\""},  {411, L"say hi"},
        {500, L"back\\slash"}, {501, L"backslash"}, {600, L"50%_off"},   {601, L"50x off"},
    };
    return rows;
}

long long HistoryBigRowTime(int n)
{
    // Big rows are a minute apart, starting at 09:00 local time: row 1 is at 09:01 and row 60 at
    // 10:00.
    return LocalTime(2026, 3, 10, 9, 0) + 60LL * n;
}

long long HistorySmallRowTime(int n)
{
    // Rows 1 to 60 fall on the first day; later rows move to the next day, keeping their minute
    // offset: row 61 is at 11:01 there.
    return n <= 60 ? LocalTime(2026, 4, 1, 10, 0) + 60LL * n : LocalTime(2026, 4, 2, 10, 0) + 60LL * n;
}

bool HistoryFixtureSetUp(const std::wstring& folder, std::string* why)
{
    std::wstring data = folder + L"\\data";
    // CreateDirectoryW fails harmlessly when a folder exists; a finished log from an earlier run
    // is reused.
    CreateDirectoryW(folder.c_str(), NULL);
    CreateDirectoryW(data.c_str(), NULL);
    std::wstring path = data + L"\\messagelog.db";
    if (!FileIsFinished(path) && !MakeLog(path, why))
        return false;
    // The context, the account identity and the opened log are each set up only while still
    // missing, so repeated set-ups keep the first ones.
    if (g_clientContext == NULL) {
        g_clientContext = new ClientContext();
        InitGlobals();
    }
    Account* account = g_clientContext->account;
    if (account->jidParts == NULL) {
        account->jid = StrDup(HISTORY_OWN_JID);
        account->jidParts = JidParse(HISTORY_OWN_JID);
        account->name = StrDup(Gbk(L"我自己").c_str());
    }
    if (account->messageDb.db == NULL) {
        std::string folderAnsi(data.begin(), data.end());
        if (MessageLogOpen(folderAnsi.c_str(), &account->messageDb) != 0) {
            *why = "MessageLogOpen failed";
            return false;
        }
    }
    FillStore();
    return true;
}

// At each '#', five digits followed by another '#' six places on count as a row number; after a
// match the scan moves past the closing '#' so it is not taken as an opening one. For example,
// "#00042# x #12#" gives {42}.
std::vector<int> HistoryRowNumbers(const std::wstring& text)
{
    std::vector<int> rows;
    for (size_t at = text.find(L'#'); at != std::wstring::npos; at = text.find(L'#', at + 1)) {
        if (at + 6 < text.size() && text[at + 6] == L'#') {
            bool digits = true;
            for (size_t i = at + 1; i < at + 6; i++)
                digits = digits && iswdigit(text[i]);
            if (digits) {
                rows.push_back(_wtoi(text.substr(at + 1, 5).c_str()));
                at += 6;
            }
        }
    }
    return rows;
}
