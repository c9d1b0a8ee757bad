// The message database on real SQLite files: schema, inserts and their
// failures, conversation pages with and without search, headlines, bulletins,
// and files that are corrupt, read-only or lack a table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <windows.h>

#include "engine/message_db.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/lagging_map_vfs.h"
#include "foundation/foundation.h"

namespace {

// Holds the six of the ten message columns that the tests check, as text.
struct Row {
    std::string tfrom, tto, txml, tbody, tbodytype, ttype;
};

// Row callback in the sqlite3_exec style: column positions 0, 2, 6, 7, 8 and 9 are tfrom, tto,
// txml, tbody, tbodytype and ttype in the messagelog schema, and a NULL value becomes an empty
// string.
int CollectRows(void* userData, int columns, char** values, char**)
{
    std::vector<Row>* rows = (std::vector<Row>*)userData;
    EXPECT_EQ(10, columns);
    Row row;
    row.tfrom = values[0] ? values[0] : "";
    row.tto = values[2] ? values[2] : "";
    row.txml = values[6] ? values[6] : "";
    row.tbody = values[7] ? values[7] : "";
    row.tbodytype = values[8] ? values[8] : "";
    row.ttype = values[9] ? values[9] : "";
    rows->push_back(row);
    // Returning 0 lets the query go on to the next row; a nonzero value would stop it.
    return 0;
}

// Keeps only the first column of each row, with NULL stored as an empty string.
int CollectFirstColumn(void* userData, int, char** values, char**)
{
    ((std::vector<std::string>*)userData)->push_back(values[0] ? values[0] : "");
    return 0;
}

// Each test works on a messagelog.db inside its own temporary folder.
class MessageDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        // Zeroing db_ means that tests which never open a database, or fail to, still pass
        // TearDown's close a zeroed struct.
        memset(&db_, 0, sizeof(db_));
    }
    void TearDown() override { MessageLogClose(&db_); }

    // The entry lists, in order, sender, its resource, receiver, its resource, session, text, body
    // and type; the body defaults to a minimal RTF and the type to 1.
    int Insert(const char* from, const char* to, const char* text, const char* body = "{\\rtf1}", int type = 1)
    {
        MessageLogEntry e = {from, "res", to, "res2", "session", text, body, type};
        return MessageLogInsert(&e, &db_);
    }

    // MessageLogLoadPage takes the sender before the database and the receiver after the callback;
    // its return value is dropped here and only the collected rows are used.
    std::vector<Row> Page(int page, const char* from, const char* to, const char* search = nullptr)
    {
        std::vector<Row> rows;
        MessageLogLoadPage(page, from, &db_, &rows, CollectRows, to, search);
        return rows;
    }

    // Raw SQL on the same file (checks and fault setup).
    void RawExec(const char* sql)
    {
        // A failed ASSERT inside this void helper returns only from the helper, so the calling
        // test keeps running after a failed statement.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db_.db, sql, nullptr, nullptr, nullptr)) << sql;
    }

    TempFolder folder_;
    MessageLogDb db_;
};

} // namespace

TEST_F(MessageDb, NewFileGetsTheThreeTablesAndTheirIndexes)
{
    // Opening takes the folder, not the file; the file name messagelog.db is chosen by the open
    // call.
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_TRUE(TestPathExists(folder_.file("messagelog.db")));
    std::vector<std::string> names;
    sqlite3_exec(db_.db, "select name from sqlite_master order by name", CollectFirstColumn, &names, nullptr);
    // The three tables messagelog, headline and bulletin, along with the indexes i1, hl1, bl1 and
    // i3, must all be present.
    for (const char* expected : {"messagelog", "i1", "headline", "hl1", "bulletin", "bl1", "i3"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected)) << expected;
    EXPECT_TRUE(MessageLogTableExists("headline", &db_));
    EXPECT_TRUE(MessageLogTableExists("bulletin", &db_));
    // A name that carries quotes must match no table, so the name is compared as a value and never
    // becomes part of the SQL.
    EXPECT_FALSE(MessageLogTableExists("messagelog' or '1'='1", &db_));
}

TEST_F(MessageDb, InsertStoresTheRowWithUtf8TextAndTheMessageType)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // "你好" in GBK.
    ASSERT_EQ(MESSAGE_DB_OK, Insert("a@x", "b@x", "\xC4\xE3\xBA\xC3 it's", "{\\rtf1 body}", 1));
    std::vector<Row> rows = Page(1, "a@x", "b@x");
    ASSERT_EQ(1u, rows.size());
    // The stored text is the UTF-8 form of the GBK input, with the apostrophe kept.
    EXPECT_EQ("\xE4\xBD\xA0\xE5\xA5\xBD it's", rows[0].txml);
    EXPECT_EQ("{\\rtf1 body}", rows[0].tbody);
    EXPECT_EQ("1", rows[0].tbodytype);
    // Type 1 is read back as the string "message".
    EXPECT_EQ("message", rows[0].ttype);
    // The count takes its two addresses in the opposite order from the insert and still finds the
    // row.
    EXPECT_EQ(1, MessageLogCount("b@x", "a@x", &db_));
}

TEST_F(MessageDb, PagesRunOldestFirstWithThePartialPageFirst)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // 120 rows in both directions, and noise from another conversation; all
    // rows share one second, so insertion order decides.
    RawExec("PRAGMA synchronous=OFF");
    for (int i = 0; i < 120; i++) {
        std::string text = "m" + std::to_string(i);
        if (i % 2 == 0)
            ASSERT_EQ(0, Insert("a@x", "b@x", text.c_str()));
        else
            ASSERT_EQ(0, Insert("b@x", "a@x", text.c_str()));
        // Each loop adds one row to a@x and c@x, so 120 rows belong to other conversations and
        // must never appear in a page.
        ASSERT_EQ(0, Insert("a@x", "c@x", "noise"));
    }
    EXPECT_EQ(120, MessageLogCount("b@x", "a@x", &db_));
    // Only whole pages are counted: 120 rows divided by 50 gives 2, and the 20 left over are not
    // counted.
    EXPECT_EQ(2, MessageLogCountPages(&db_, "a@x", "b@x", nullptr));

    struct Case {
        int page;
        size_t rows;
        int first;
    } cases[] = {{1, 20, 0}, {2, 50, 20}, {3, 50, 70}, {7, 50, 70}, {0, 20, 0}, {-3, 20, 0}};
    for (const Case& c : cases) {
        std::vector<Row> rows = Page(c.page, "a@x", "b@x");
        ASSERT_EQ(c.rows, rows.size()) << "page " << c.page;
        for (size_t i = 0; i < rows.size(); i++)
            EXPECT_EQ("m" + std::to_string(c.first + (int)i), rows[i].txml) << "page " << c.page;
    }
    // Either argument order reads the same conversation.
    EXPECT_EQ("m119", Page(3, "b@x", "a@x").back().txml);
}

TEST_F(MessageDb, ExactlyOneHundredRowsMakeTwoFullPages)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    RawExec("PRAGMA synchronous=OFF");
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(0, Insert("a@x", "b@x", ("r" + std::to_string(i)).c_str()));
    // One hundred rows leave no remainder, so both pages are full and an empty search string
    // counts like no search.
    EXPECT_EQ(2, MessageLogCountPages(&db_, "a@x", "b@x", ""));
    std::vector<Row> first = Page(1, "a@x", "b@x");
    std::vector<Row> second = Page(2, "a@x", "b@x");
    ASSERT_EQ(50u, first.size());
    ASSERT_EQ(50u, second.size());
    EXPECT_EQ("r0", first.front().txml);
    EXPECT_EQ("r50", second.front().txml);
    // A conversation with no rows gives an empty page.
    EXPECT_EQ(0u, Page(1, "a@x", "nobody@x").size());
}

TEST_F(MessageDb, RowsOfEqualTimeKeepInsertionOrderAcrossDirections)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // Later rows with earlier times sort before; equal times keep insert order.
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) VALUES('b@x','a@x',5,'t5-first')");
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) VALUES('a@x','b@x',5,'t5-second')");
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) VALUES('a@x','b@x',3,'t3')");
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) VALUES('b@x','a@x',9,'t9')");
    std::vector<Row> rows = Page(1, "a@x", "b@x");
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("t3", rows[0].txml);
    EXPECT_EQ("t5-first", rows[1].txml);
    EXPECT_EQ("t5-second", rows[2].txml);
    EXPECT_EQ("t9", rows[3].txml);
}

TEST_F(MessageDb, EveryPageHoldsTheRowsOfThePlainOrderedQuery)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // 237 rows in both directions whose times repeat and run against the
    // insertion order, every fourth holding "key", and another conversation
    // in between.
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
            "SELECT i+1 FROM n WHERE i<236) SELECT CASE WHEN i%3=0 THEN 'b@x' ELSE 'a@x' END,"
            " CASE WHEN i%3=0 THEN 'a@x' ELSE 'b@x' END, (i*37)%50,"
            " 'm'||i||CASE WHEN i%4=0 THEN ' key' ELSE '' END FROM n");
    // A copy of every row is placed in a@x/c@x, so both the search and the pages must exclude it.
    RawExec("INSERT INTO messagelog(tfrom,tto,ttime,txml) SELECT 'a@x','c@x',ttime,txml FROM messagelog");
    for (const char* search : {(const char*)nullptr, "key"}) {
        std::string sql = "SELECT txml FROM messagelog WHERE ((tfrom='a@x' AND tto='b@x') OR "
                          "(tfrom='b@x' AND tto='a@x'))";
        if (search != nullptr)
            sql += " AND txml LIKE '%key%'";
        // The reference query orders by ttime and then rowid, which is the order every page must
        // follow.
        sql += " ORDER BY ttime, rowid";
        std::vector<std::string> all;
        sqlite3_exec(db_.db, sql.c_str(), CollectFirstColumn, &all, nullptr);
        int count = (int)all.size();
        ASSERT_GT(count, 50);
        int remainder = count % 50;
        // Works out the expected paging by hand: for 237 rows the remainder is 37, giving 5 pages;
        // for the 60 key rows the remainder is 10, giving 2 pages.
        int pages = count / 50 + (remainder > 0 ? 1 : 0);
        // The page count is the number of whole pages only: 237/50 is 4 and 60/50 is 1.
        EXPECT_EQ(count / 50, MessageLogCountPages(&db_, "a@x", "b@x", search));
        for (int page = 1; page <= pages; page++) {
            int limit = page == 1 && remainder > 0 ? remainder : 50;
            // Page 1 holds the remainder; later pages start after it. Page 3 of the 237 rows, for
            // example, starts at offset 1*50+37 = 87.
            int offset = page == 1 ? 0 : (remainder > 0 ? (page - 2) * 50 + remainder : (page - 1) * 50);
            // The reversed address order must give the same pages.
            std::vector<Row> rows = Page(page, "b@x", "a@x", search);
            ASSERT_EQ((size_t)limit, rows.size()) << "page " << page << (search ? " with search" : "");
            for (int i = 0; i < limit; i++)
                EXPECT_EQ(all[offset + i], rows[i].txml) << "page " << page << (search ? " with search" : "");
        }
    }
}

TEST_F(MessageDb, OlderFileGetsThePageIndexAndKeepsItsRows)
{
    // A file as earlier builds left it: the schema, a row, and index i2.
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.file("messagelog.db").c_str(), &raw));
    // Builds the schema directly, with the extra index i2, so that MessageLogOpen meets an
    // existing file.
    for (const char* sql :
         {"create table messagelog(tfrom varchar(128),tfrom_resource varchar(128),tto varchar(128),"
          "tto_resource varchar(128),tsessionid varchar(64),ttime INTEGER,txml text,tbody text,tbodytype int,"
          "ttype varchar(32))",
          "CREATE INDEX i1 ON messagelog(tfrom,tto)", "CREATE INDEX i2 ON messagelog(tfrom,tto,ttime)",
          "INSERT INTO messagelog(tfrom,tto,ttime,txml) VALUES('a@x','b@x',1,'old row')"})
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, sql, nullptr, nullptr, nullptr)) << sql;
    sqlite3_close(raw);
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    std::vector<std::string> indexes;
    sqlite3_exec(db_.db, "select name from sqlite_master where tbl_name='messagelog' and type='index' order by name",
                 CollectFirstColumn, &indexes, nullptr);
    // After opening, the messagelog table has exactly i1 and i3: i2 is gone and i3 has been added.
    EXPECT_EQ((std::vector<std::string>{"i1", "i3"}), indexes);
    // The search "old" still finds the row that was there before the open.
    std::vector<Row> rows = Page(1, "a@x", "b@x", "old");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("old row", rows[0].txml);
}

// A reader holding the file (the history window, a viewer) while a message
// arrives: the row waits for it instead of being lost.
TEST_F(MessageDb, ARowWaitsForAReaderHoldingTheFile)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    ASSERT_EQ(0, Insert("a@x", "b@x", "before"));
    struct Reader {
        std::string path;
        HANDLE holding, release;
        // Runs on a separate thread with its own connection. Its single step leaves a read open,
        // so the file stays held until release is signalled.
        static DWORD WINAPI Run(void* arg)
        {
            Reader* r = (Reader*)arg;
            sqlite3* raw = nullptr;
            sqlite3_stmt* rows = nullptr;
            sqlite3_open(r->path.c_str(), &raw);
            sqlite3_prepare_v2(raw, "select txml from messagelog", -1, &rows, nullptr);
            sqlite3_step(rows); // a read under way holds the file
            SetEvent(r->holding);
            WaitForSingleObject(r->release, INFINITE);
            sqlite3_finalize(rows);
            sqlite3_close(raw);
            return 0;
        }
    } reader = {folder_.file("messagelog.db"), CreateEventW(NULL, TRUE, FALSE, NULL),
                CreateEventW(NULL, TRUE, FALSE, NULL)};
    HANDLE thread = CreateThread(NULL, 0, Reader::Run, &reader, 0, NULL);
    // Waits until the read is really under way before writing, so the insert cannot run ahead of
    // it.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader.holding, 10000));
    // The reader lets go a moment after the write has begun: a timer in the
    // reader's place, so that the write meets the held file.
    HANDLE timer = CreateWaitableTimerW(NULL, TRUE, NULL);
    LARGE_INTEGER due;
    // A negative due time is relative and counted in 100 ns units: 3,000,000 units are 0.3 s.
    due.QuadPart = -3000000; // 300 ms, well within the write's wait
    SetWaitableTimer(timer, &due, 0, NULL, NULL, FALSE);
    struct Releaser {
        HANDLE timer, release;
        // Waits for the timer and then lets the reader go, while the main thread is blocked inside
        // the insert.
        static DWORD WINAPI Run(void* arg)
        {
            Releaser* r = (Releaser*)arg;
            WaitForSingleObject(r->timer, INFINITE);
            SetEvent(r->release);
            return 0;
        }
    } releaser = {timer, reader.release};
    HANDLE releasing = CreateThread(NULL, 0, Releaser::Run, &releaser, 0, NULL);
    // Success here means the insert waited for the held file instead of giving up.
    EXPECT_EQ(0, Insert("a@x", "b@x", "while read"));
    // release is a manual-reset event, so setting it again does no harm; it makes sure the reader
    // ends even if the insert returned before the timer fired.
    SetEvent(reader.release);
    WaitForSingleObject(releasing, INFINITE);
    WaitForSingleObject(thread, INFINITE);
    for (HANDLE h : {thread, releasing, timer, reader.holding, reader.release})
        CloseHandle(h);
    // Both the row written before the reader and the row written during its read are present.
    EXPECT_EQ(2, MessageLogCount("b@x", "a@x", &db_));
}

// On a file system whose maps lag behind its writes (a network share, some
// virtual disks under Wine) every row stays and is read back: the log reads
// its pages through the file, never through a map of it. Through a map,
// rows written since the map was taken were missing from reads, and a later
// insert wrote a stale page back over them.
TEST_F(MessageDb, RowsStayOnAFileSystemWhoseMapsLagBehindItsWrites)
{
    // Mounts the test file system that serves stale mapped pages and counts page reads made
    // through a map.
    ASSERT_TRUE(LaggingMapVfsInstall());
    struct Removal {
        // The destructor removes the file system even when an ASSERT leaves the test early.
        ~Removal() { LaggingMapVfsRemove(); }
    } removal;
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    std::string body(300, 'x'); // a few rows a page, and pages added now and then
    for (int i = 1; i <= 60; i++) {
        std::string text = "row " + std::to_string(i);
        ASSERT_EQ(MESSAGE_DB_OK, Insert("a@x", "b@x", text.c_str(), ("{\\rtf1 " + body + "}").c_str()));
        // The count must grow by exactly one after each insert; a stale page written back would
        // lose rows.
        ASSERT_EQ(i, MessageLogCount("b@x", "a@x", &db_)) << "after " << text;
        std::vector<std::string> newest;
        // The row with the highest rowid must be the one just inserted.
        sqlite3_exec(db_.db, "select txml from messagelog order by rowid desc limit 1", CollectFirstColumn, &newest,
                     nullptr);
        ASSERT_EQ(1u, newest.size());
        EXPECT_EQ(text, newest[0]);
    }
    // Reopening reads everything back from the file with a fresh connection.
    MessageLogClose(&db_);
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_EQ(60, MessageLogCount("b@x", "a@x", &db_));
    // Any page read through a map is counted by the file system and fails this check.
    EXPECT_EQ(0, LaggingMapVfsFetches()) << "pages read through a map";
}

TEST_F(MessageDb, ConversationWithOneselfCountsEachRowOnce)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(0, Insert("me@x", "me@x", "note"));
    // The row matches both directions, yet it is counted and paged only once.
    EXPECT_EQ(3, MessageLogCount("me@x", "me@x", &db_));
    EXPECT_EQ(3u, Page(1, "me@x", "me@x").size());
}

TEST_F(MessageDb, SearchFindsQuotesAndMatchesWildcardsLiterally)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    const char* texts[] = {"it's fine", "plain", "100% sure", "snake_case", "\xC4\xE3\xBA\xC3", "x'); DROP TABLE messagelog;--"};
    for (const char* t : texts)
        ASSERT_EQ(0, Insert("a@x", "b@x", t));
    struct Case {
        const char* search;
        size_t hits;
    } cases[] = {{"'", 2}, {"it's", 1}, {"%", 1}, {"_", 1}, {"\xC4\xE3", 1}, {"'); DROP TABLE messagelog;--", 1},
                 {"absent", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.hits, Page(1, "a@x", "b@x", c.search).size()) << c.search;
    }
    EXPECT_EQ(6, MessageLogCount("b@x", "a@x", &db_)); // the table is still there
    // Two hits are less than one whole page of 50, so no pages are counted.
    EXPECT_EQ(0, MessageLogCountPages(&db_, "a@x", "b@x", "'"));
}

TEST_F(MessageDb, FailedInsertRollsBackAndTheNextInsertIsStored)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // A real SQLite failure in the middle of an insert.
    RawExec("CREATE TRIGGER refuse BEFORE INSERT ON messagelog WHEN NEW.tbody = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(MESSAGE_DB_INSERT_FAILED, Insert("a@x", "b@x", "one", "bad"));
    EXPECT_TRUE(sqlite3_get_autocommit(db_.db)) << "no transaction may stay open";
    // The connection is still usable after the failure, and only the good row is stored.
    EXPECT_EQ(MESSAGE_DB_OK, Insert("a@x", "b@x", "two", "good"));
    std::vector<Row> rows = Page(1, "a@x", "b@x");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("two", rows[0].txml);
}

TEST_F(MessageDb, WithoutDatabaseEveryCallReturnsAtOnce)
{
    MessageLogDb none;
    // A zeroed struct has no connection, and every call must return without touching SQLite.
    memset(&none, 0, sizeof(none));
    MessageLogEntry e = {"a", nullptr, "b", nullptr, nullptr, "t", nullptr, 0};
    EXPECT_EQ(MESSAGE_DB_NO_DATABASE, MessageLogInsert(&e, &none));
    EXPECT_EQ(MESSAGE_DB_NO_DATABASE, HeadlineInsert(&none, "1", "f", "s", "m", "i", "c", "p", 1));
    EXPECT_EQ(MESSAGE_DB_NO_DATABASE, BulletinInsert(&none, "1", "f", "t", "s", "c", "u", "p", 1));
    EXPECT_EQ(0, MessageLogCount("a", "b", &none));
    EXPECT_EQ(0, MessageLogCountPages(&none, "a", "b", "x"));
    std::vector<Row> rows;
    EXPECT_EQ(0, MessageLogLoadPage(1, "a", &none, &rows, CollectRows, "b", nullptr));
    // Even without a database a record comes back, with empty strings, and it must still be freed.
    BulletinRecord* newest = BulletinLoadNewest(&none);
    ASSERT_NE(nullptr, newest);
    EXPECT_STREQ("", newest->sno);
    BulletinRecordFree(newest);
}

TEST_F(MessageDb, CorruptFileIsNotOpenedAndStaysUntouched)
{
    // Filler bytes after a text header that is not SQLite's, long enough to span several pages.
    std::string garbage(8192, '\x5A');
    memcpy(&garbage[0], "not a database at all", 21);
    ASSERT_TRUE(WriteTestFile(folder_.file("messagelog.db"), garbage));
    // A return of 1 means the open failed; the connection stays null and inserts report that there
    // is no database.
    EXPECT_EQ(1, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_EQ(nullptr, db_.db);
    EXPECT_EQ(MESSAGE_DB_NO_DATABASE, Insert("a@x", "b@x", "t"));
    // The file must keep its exact bytes, so nothing is written into a corrupt file.
    EXPECT_EQ(garbage, ReadTestFile(folder_.file("messagelog.db")));
}

TEST_F(MessageDb, MissingFolderCannotBeOpened)
{
    // A folder that does not exist gives the same failure code and leaves no connection.
    EXPECT_EQ(1, MessageLogOpen(folder_.file("no\\such\\folder").c_str(), &db_));
    EXPECT_EQ(nullptr, db_.db);
}

TEST_F(MessageDb, ReadOnlyFileKeepsItsRowsAndRefusesInserts)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    ASSERT_EQ(0, Insert("a@x", "b@x", "kept"));
    MessageLogClose(&db_);
    // Read-only for this process: the attribute, and another handle that
    // refuses writers (which holds even for an administrator).
    std::string path = folder_.file("messagelog.db");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // This handle shares only reading, so no other opener can gain write access while it is held.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    // Opening still succeeds on the read-only file; only writing is refused.
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_EQ(MESSAGE_DB_INSERT_FAILED, Insert("a@x", "b@x", "refused"));
    std::vector<Row> rows = Page(1, "a@x", "b@x");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("kept", rows[0].txml);
    MessageLogClose(&db_);
    CloseHandle(reader);
    // Clears the read-only attribute, because Windows refuses to delete a read-only file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(MessageDb, ExistingFileWithoutMessageLogGetsOnlyTheNoticeTables)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.file("messagelog.db").c_str(), &raw));
    sqlite3_exec(raw, "create table other(x)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // The open adds headline and bulletin to a foreign file but does not create messagelog.
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_TRUE(MessageLogTableExists("headline", &db_));
    EXPECT_TRUE(MessageLogTableExists("bulletin", &db_));
    int count = 0;
    sqlite3_exec(db_.db, "select count(*) from sqlite_master where name='messagelog'", SqlCountCallback, &count,
                 nullptr);
    EXPECT_EQ(0, count);
    // Without the table the insert fails while its statement is being prepared, and no transaction
    // is left open.
    EXPECT_EQ(MESSAGE_DB_PREPARE_FAILED, Insert("a@x", "b@x", "t"));
    EXPECT_TRUE(sqlite3_get_autocommit(db_.db));
    EXPECT_EQ(MESSAGE_DB_OK, HeadlineInsert(&db_, "1", "f", "s", "m", "i", "c", "p", 1));
}

TEST_F(MessageDb, HeadlinesComeBackNewestFirstAndBySerialNumber)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    ASSERT_EQ(0, HeadlineInsert(&db_, "s1", "srv", "html", "new", "m1", "<b>first</b>", "p", 100));
    ASSERT_EQ(0, HeadlineInsert(&db_, "it's", "srv", "text", "new", "m2", "second", nullptr, 300));
    // The times 100, 300 and 200 give the newest-first order "it's", s3, s1.
    ASSERT_EQ(0, HeadlineInsert(&db_, "s3", "srv", "text", "new", "m3", "third", "q", 200));
    std::vector<std::string> snos;
    HeadlineLoadRecent(&db_, &snos, CollectFirstColumn);
    ASSERT_EQ(3u, snos.size());
    EXPECT_EQ("it's", snos[0]);
    EXPECT_EQ("s3", snos[1]);
    EXPECT_EQ("s1", snos[2]);

    HeadlineRecord record;
    memset(&record, 0, sizeof(record));
    // A serial number that contains a quote is still found.
    ASSERT_EQ(0, HeadlineLoadBySno("it's", &db_, &record));
    EXPECT_STREQ("second", record.tcontent);
    // The null argument and the unset parameter both read back as empty strings, not as null.
    EXPECT_STREQ("", record.tparam1);
    EXPECT_STREQ("", record.tparam2);
    EXPECT_EQ(300, record.ttime);
    // A return of 1 means no match; the quoted text is compared as a value.
    EXPECT_EQ(1, HeadlineLoadBySno("s1' or '1'='1", &db_, &record));
    // The loaded record is moved into a calloc'd block, which is what HeadlineRecordFree is given.
    HeadlineRecord* copy = (HeadlineRecord*)calloc(1, sizeof(HeadlineRecord));
    *copy = record;
    HeadlineRecordFree(copy);
}

TEST_F(MessageDb, BulletinsNewestBySerialAndNeighbours)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    // An empty table still gives a record, with empty strings and time 0.
    BulletinRecord* empty = BulletinLoadNewest(&db_);
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty->tsubject);
    EXPECT_EQ(0, empty->ttime);
    BulletinRecordFree(empty);

    ASSERT_EQ(0, BulletinInsert(&db_, "b1", "srv", "2012-01-01", "one", "c1", "http://u/1", "p", 10));
    ASSERT_EQ(0, BulletinInsert(&db_, "b2", "srv", "2012-01-02", "two", "c2", "http://u/2", "p", 20));
    ASSERT_EQ(0, BulletinInsert(&db_, "b3", "srv", "2012-01-03", "three", "c3", "http://u/3", "p", 30));

    BulletinRecord* newest = BulletinLoadNewest(&db_);
    EXPECT_STREQ("b3", newest->sno);
    EXPECT_STREQ("three", newest->tsubject);
    EXPECT_STREQ("http://u/3", newest->turl);
    EXPECT_EQ(30, newest->ttime);
    BulletinRecordFree(newest);

    struct Case {
        int ttime;
        bool next;
        const char* sno;
    } cases[] = {{20, true, "b3"}, {20, false, "b1"}, {30, true, ""}, {10, false, ""}, {0, true, "b1"}};
    for (const Case& c : cases) {
        BulletinRecord* r = BulletinLoadAdjacent(c.ttime, &db_, c.next);
        ASSERT_NE(nullptr, r);
        EXPECT_STREQ(c.sno, r->sno) << c.ttime << (c.next ? " next" : " previous");
        BulletinRecordFree(r);
    }

    BulletinRecord* bySno = BulletinLoadBySno("b2", &db_);
    EXPECT_STREQ("c2", bySno->tcontent);
    BulletinRecordFree(bySno);
    BulletinRecord* none = BulletinLoadBySno("nope", &db_);
    // An unknown serial number gives an empty record, but a null one gives no record at all.
    EXPECT_STREQ("", none->tcontent);
    BulletinRecordFree(none);
    EXPECT_EQ(nullptr, BulletinLoadBySno(nullptr, &db_));

    std::vector<std::string> snos;
    BulletinLoadRecent(&db_, &snos, CollectFirstColumn);
    ASSERT_EQ(3u, snos.size());
    // The recent list starts with the newest bulletin.
    EXPECT_EQ("b3", snos[0]);
}
