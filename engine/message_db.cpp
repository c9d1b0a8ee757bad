// Message database: opening messagelog.db with its schema, and the inserts of
// chat-log rows, headlines and bulletins (each in its own transaction, every
// value bound). UI thread only.
#include "engine/message_db.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <sqlite3.h>

#include "engine/client_context.h"
#include "engine/message_db_internal.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// The schema, exactly as old files were made (they must keep opening).
static const char kCreateMessageLog[] =
    "create table messagelog(tfrom varchar(128),tfrom_resource varchar(128),tto varchar(128),"
    "tto_resource varchar(128),tsessionid varchar(64),ttime INTEGER,txml text,tbody text,tbodytype int,"
    "ttype varchar(32))";
static const char kCreateMessageLogIndex[] = "CREATE INDEX i1 ON messagelog(tfrom,tto)";
static const char kCreateHeadline[] =
    "create table headline(sno varchar(128),tfrom varchar(128),tsubtype varchar(128),tmbtype varchar(128),"
    "tmsgid varchar(128),tcontent text,tparam1 varchar(128),tparam2 varchar(128),tparam3 varchar(128),"
    "ttime INTEGER)";
static const char kCreateHeadlineIndex[] = "CREATE INDEX hl1 ON headline(tfrom)";
static const char kCreateBulletin[] =
    "create table bulletin(sno varchar(128),tfrom varchar(128),tsendtime varchar(128),tsubject text,"
    "tcontent text,turl varchar(256),tparam1 varchar(128),tparam2 varchar(128),tparam3 varchar(128),"
    "ttime INTEGER)";
static const char kCreateBulletinIndex[] = "CREATE INDEX bl1 ON bulletin(tfrom)";
// Serves the conversation pages and searches: both directions of a
// conversation are read in time order from this index instead of sorting the
// whole conversation, and a search tests the text held in the index instead of
// reading every row of the conversation from the table (whose rows lie
// scattered over the file among all other conversations). Made after the
// schema above, on new and old files alike.
static const char kCreatePageIndex[] = "CREATE INDEX IF NOT EXISTS i3 ON messagelog(tfrom,tto,ttime,txml)";
// Files made by earlier builds of the client carry i2 (tfrom,tto,ttime), which
// i3 replaces; left in place it would only cost space and insert time, and the
// planner could prefer it for searches.
static const char kDropOldPageIndex[] = "DROP INDEX IF EXISTS i2";

static const char kMessageInsertHead[] =
    "INSERT INTO messagelog(tfrom,tfrom_resource,tto,tto_resource,tsessionid,ttime,txml,tbody,tbodytype,ttype)";
static const char kMessageInsertValues[] = " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
static const char kHeadlineInsertHead[] =
    "INSERT INTO headline(sno,tfrom,tsubtype,tmbtype,tmsgid ,tcontent,tparam1,tparam2,tparam3,ttime)";
static const char kBulletinInsertHead[] =
    "INSERT INTO bulletin(sno,tfrom,tsendtime,tsubject,tcontent,turl,tparam1,tparam2,tparam3,ttime)";
static const char kNoticeInsertValues[] = " VALUES(?,?, ?, ?, ?, ?, ?, ?, ?, ?)";

static void LogDbError(int code, const char* format, int sqliteCode)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), code, format, sqliteCode);
}

// Runs one statement without rows; returns SQLite's result code.
static int ExecSimple(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, NULL, NULL, NULL); }

// Opens the file through its wide name (the GBK path, which SQLite's narrow
// open would take as UTF-8).
static int OpenDatabaseFile(const char* path, sqlite3** db)
{
    wchar_t* wide = GbkToWide(path, -1);
    if (wide == NULL)
        return SQLITE_NOMEM;
    int rc = sqlite3_open16(wide, db);
    free(wide);
    // A file made by the wide open would store its texts as UTF-16 and turn
    // the code-page bytes of headlines and bulletins into replacement
    // characters; a new file keeps every text's bytes as given. An existing
    // file keeps its own encoding.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "PRAGMA encoding = \"UTF-8\"", NULL, NULL, NULL);
    // Another reader of the file (the history window's, a backup, a viewer)
    // holds it for a moment: a row waits for it instead of being lost.
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(*db, MESSAGE_LOG_BUSY_WAIT_MS);
    return rc;
}

void MessageLogClose(MessageLogDb* database)
{
    if (database == NULL)
        return;
    if (database->db != NULL)
        sqlite3_close(database->db);
    free(database->messageInsertSql);
    free(database->headlineInsertSql);
    free(database->bulletinInsertSql);
    free(database->path);
    memset(database, 0, sizeof(*database));
}

int SqlCountCallback(void* userData, int columns, char** values, char** names)
{
    (void)names;
    if (userData != NULL && columns > 0 && values[0] != NULL)
        *(int*)userData = atoi(values[0]);
    return 0;
}

bool MessageLogTableExists(const char* name, MessageLogDb* database)
{
    // Only the two fixed names are ever asked for; anything else is no table.
    const char* table = NULL;
    if (name != NULL && strcmp(name, "headline") == 0)
        table = "headline";
    else if (name != NULL && strcmp(name, "bulletin") == 0)
        table = "bulletin";
    if (table == NULL || database == NULL || database->db == NULL)
        return false;
    char* sql = StrPrintf("SELECT COUNT(*) FROM sqlite_master where type='table' and name='%s'", table);
    if (sql == NULL)
        return false;
    int count = 0;
    sqlite3_exec(database->db, sql, SqlCountCallback, &count, NULL);
    free(sql);
    return count > 0;
}

int MessageLogOpen(const char* folder, MessageLogDb* database)
{
    if (database == NULL)
        return 1;
    MessageLogClose(database);
    if (folder == NULL)
        return 1;
    database->path = StrPrintf("%s\\%s", folder, "messagelog.db");
    if (database->path == NULL)
        return 1;
    bool existed = FileAttributes(database->path) != INVALID_FILE_ATTRIBUTES;
    sqlite3* db = NULL;
    int rc = OpenDatabaseFile(database->path, &db);
    if (rc == SQLITE_OK) {
        // SQLite opens lazily: a file that is not a database shows itself only
        // at the first read. Such a file is left untouched and not used.
        rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", NULL, NULL, NULL);
    }
    if (rc != SQLITE_OK) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_MESSAGE_DB_OPEN,
                 "fail to open messagelog(%s): %s", database->path, db != NULL ? sqlite3_errmsg(db) : "out of memory");
        if (db != NULL)
            sqlite3_close(db);
        free(database->path);
        database->path = NULL;
        return 1;
    }
    database->db = db;
    // Pages are read through the file, never through a memory map of it: on a
    // file system whose maps lag behind its writes (a network share, some
    // virtual disks, where Wine copies the file instead of mapping it) a map
    // shows rows missing, and the next insert writes the stale page back.
    ExecSimple(db, "PRAGMA mmap_size=0");
    if (!existed) {
        ExecSimple(db, kCreateMessageLog);
        ExecSimple(db, kCreateMessageLogIndex);
    }
    if (!MessageLogTableExists("headline", database)) {
        ExecSimple(db, kCreateHeadline);
        ExecSimple(db, kCreateHeadlineIndex);
    }
    if (!MessageLogTableExists("bulletin", database)) {
        ExecSimple(db, kCreateBulletin);
        ExecSimple(db, kCreateBulletinIndex);
    }
    // Both fail harmlessly on a file without messagelog or one we may not
    // write; the pages are then read through i1.
    if (ExecSimple(db, kCreatePageIndex) == SQLITE_OK)
        ExecSimple(db, kDropOldPageIndex);
    database->messageInsertSql = StrPrintf("%s%s", kMessageInsertHead, kMessageInsertValues);
    database->headlineInsertSql = StrPrintf("%s%s", kHeadlineInsertHead, kNoticeInsertValues);
    database->bulletinInsertSql = StrPrintf("%s%s", kBulletinInsertHead, kNoticeInsertValues);
    return 0;
}

// Binds a text or NULL.
static void BindText(sqlite3_stmt* statement, int index, const char* text)
{
    if (text == NULL)
        sqlite3_bind_null(statement, index);
    else
        sqlite3_bind_text(statement, index, text, -1, SQLITE_TRANSIENT);
}

// The insert pattern shared by the three tables: begin, prepare, bind (through
// bind(statement, context)), step, commit; roll back on any failure so the
// next insert starts cleanly. Log codes: prepare and insert failure.
static int RunInsert(MessageLogDb* database, const char* sql, void (*bind)(sqlite3_stmt*, const void*),
                     const void* context, int prepareCode, const char* prepareText, int insertCode,
                     const char* insertText)
{
    if (database == NULL || database->db == NULL || sql == NULL)
        return MESSAGE_DB_NO_DATABASE;
    sqlite3* db = database->db;
    int rc = ExecSimple(db, "BEGIN TRANSACTION");
    if (rc != SQLITE_OK) {
        LogDbError(insertCode, insertText, rc);
        return MESSAGE_DB_INSERT_FAILED;
    }
    sqlite3_stmt* statement = NULL;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, NULL);
    if (rc != SQLITE_OK) {
        LogDbError(prepareCode, prepareText, rc);
        ExecSimple(db, "ROLLBACK TRANSACTION");
        return MESSAGE_DB_PREPARE_FAILED;
    }
    bind(statement, context);
    rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        LogDbError(insertCode, insertText, rc);
        ExecSimple(db, "ROLLBACK TRANSACTION");
        return MESSAGE_DB_INSERT_FAILED;
    }
    rc = ExecSimple(db, "COMMIT TRANSACTION");
    if (rc != SQLITE_OK) {
        // Not stored after all: report it, and leave no transaction open.
        LogDbError(insertCode, insertText, rc);
        ExecSimple(db, "ROLLBACK TRANSACTION");
        return MESSAGE_DB_INSERT_FAILED;
    }
    return MESSAGE_DB_OK;
}

struct MessageBind {
    const MessageLogEntry* entry;
    const char* utf8Text;
};

static void BindMessage(sqlite3_stmt* statement, const void* context)
{
    const MessageBind* values = (const MessageBind*)context;
    const MessageLogEntry* entry = values->entry;
    BindText(statement, 1, entry->tfrom);
    BindText(statement, 2, entry->tfromResource);
    BindText(statement, 3, entry->tto);
    BindText(statement, 4, entry->ttoResource);
    BindText(statement, 5, entry->tsessionid);
    sqlite3_bind_int64(statement, 6, (sqlite3_int64)_time64(NULL));
    BindText(statement, 7, values->utf8Text);
    BindText(statement, 8, entry->tbody);
    sqlite3_bind_int(statement, 9, entry->tbodytype);
    BindText(statement, 10, "message");
}

int MessageLogInsert(const MessageLogEntry* entry, MessageLogDb* database)
{
    if (database == NULL || database->db == NULL)
        return MESSAGE_DB_NO_DATABASE;
    if (entry == NULL)
        return MESSAGE_DB_INSERT_FAILED;
    MessageBind values;
    values.entry = entry;
    values.utf8Text =
        entry->plainTextUtf8 != NULL ? StrDup(entry->plainTextUtf8) : MessageLogTextUtf8(entry->plainText);
    int result = RunInsert(database, database->messageInsertSql, BindMessage, &values, LOG_CODE_MESSAGE_DB_PREPARE,
                           "fail to prepare messagelog(retcode:%d)", LOG_CODE_MESSAGE_DB_INSERT,
                           "fail to insert messagelog(retcode:%d)");
    free((char*)values.utf8Text);
    return result;
}

struct NoticeBind {
    const char* texts[7];
    int ttime;
};

static void BindNotice(sqlite3_stmt* statement, const void* context)
{
    const NoticeBind* values = (const NoticeBind*)context;
    for (int i = 0; i < 7; i++)
        BindText(statement, i + 1, values->texts[i]);
    sqlite3_bind_null(statement, 8);
    sqlite3_bind_null(statement, 9);
    sqlite3_bind_int(statement, 10, values->ttime);
}

int HeadlineInsert(MessageLogDb* database, const char* sno, const char* tfrom, const char* tsubtype,
                   const char* tmbtype, const char* tmsgid, const char* tcontent, const char* tparam1, int ttime)
{
    if (database == NULL || database->db == NULL)
        return MESSAGE_DB_NO_DATABASE;
    NoticeBind values = {{sno, tfrom, tsubtype, tmbtype, tmsgid, tcontent, tparam1}, ttime};
    return RunInsert(database, database->headlineInsertSql, BindNotice, &values, LOG_CODE_HEADLINE_PREPARE,
                     "fail to prepare headline(retcode:%d)", LOG_CODE_HEADLINE_INSERT,
                     "fail to insert headline(retcode:%d)");
}

int BulletinInsert(MessageLogDb* database, const char* sno, const char* tfrom, const char* tsendtime,
                   const char* tsubject, const char* tcontent, const char* turl, const char* tparam1, int ttime)
{
    if (database == NULL || database->db == NULL)
        return MESSAGE_DB_NO_DATABASE;
    NoticeBind values = {{sno, tfrom, tsendtime, tsubject, tcontent, turl, tparam1}, ttime};
    return RunInsert(database, database->bulletinInsertSql, BindNotice, &values, LOG_CODE_BULLETIN_PREPARE,
                     "fail to prepare bulletin(retcode:%d)", LOG_CODE_BULLETIN_INSERT,
                     "fail to insert bulletin(retcode:%d)");
}
