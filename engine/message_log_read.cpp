// Reading the chat log: conversation counts, page counts and one page of a
// conversation, optionally restricted to rows whose text holds a search text.
// UI thread only (chat window and history viewer).
//
// A conversation is both directions between two jids. Pages run oldest first:
// page 1 is the partial page (count mod 50 rows), every later page holds 50.
// A page is found by merging the (ttime, rowid) pairs of both directions, read
// in order from index i3, and then fetching only its rows; rows of equal time
// keep their insertion order. A page in the newer half is counted from the
// newest row, so the merge passes over the fewer rows. A search tests the
// text kept in i3 and reads no table row outside the page.
#include <stdlib.h>
#include <string.h>

#include "engine/client_context.h"
#include "engine/message_db_internal.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

static const char kRowColumns[] = "tfrom,tfrom_resource,tto,tto_resource,tsessionid,ttime,txml,tbody,tbodytype,ttype";

int MessageDbQuery(sqlite3* db, const char* sql, const SqlValue* values, int valueCount,
                   MessageDbRowCallback callback, void* userData, char** errorText)
{
    if (errorText != NULL)
        *errorText = NULL;
    sqlite3_stmt* statement = NULL;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, NULL);
    if (rc != SQLITE_OK) {
        if (errorText != NULL)
            *errorText = StrDup(sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < valueCount; i++) {
        if (values[i].isNumber)
            sqlite3_bind_int64(statement, i + 1, values[i].number);
        else if (values[i].text == NULL)
            sqlite3_bind_null(statement, i + 1);
        else
            sqlite3_bind_text(statement, i + 1, values[i].text, -1, SQLITE_TRANSIENT);
    }
    int columns = sqlite3_column_count(statement);
    char* rowValues[32];
    char* rowNames[32];
    if (columns > 32)
        columns = 32;
    int rows = 0;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; c++) {
            rowValues[c] = (char*)sqlite3_column_text(statement, c);
            rowNames[c] = (char*)sqlite3_column_name(statement, c);
        }
        rows++;
        if (callback != NULL && callback(userData, columns, rowValues, rowNames) != 0) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        if (errorText != NULL)
            *errorText = StrDup(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return -1;
    }
    sqlite3_finalize(statement);
    return rows;
}

// LIKE pattern "%text%" of a GBK search text, in UTF-8, with the LIKE
// wildcards of the text itself escaped by "\" so they match literally. NULL
// when there is no search text (or it cannot be converted).
static char* SearchPattern(const char* search)
{
    if (search == NULL || search[0] == '\0')
        return NULL;
    char* utf8 = GbkToUtf8(search);
    if (utf8 == NULL)
        return NULL;
    size_t length = strlen(utf8);
    char* pattern = (char*)SysAllocZero((int)(length * 2 + 3));
    if (pattern != NULL) {
        char* out = pattern;
        *out++ = '%';
        for (size_t i = 0; i < length; i++) {
            if (utf8[i] == '%' || utf8[i] == '_' || utf8[i] == '\\')
                *out++ = '\\';
            *out++ = utf8[i];
        }
        *out = '%';
    }
    free(utf8);
    return pattern;
}

// Rows of the conversation, optionally those whose txml matches pattern.
static int CountConversation(MessageLogDb* database, const char* tfrom, const char* tto, const char* pattern)
{
    if (database == NULL || database->db == NULL)
        return 0;
    // One count per direction, each read from an index alone; the second
    // direction is skipped for a conversation with oneself.
    const char* sql = pattern == NULL
                          ? "SELECT (SELECT COUNT(*) FROM messagelog WHERE tfrom=?1 AND tto=?2)"
                            " + (SELECT COUNT(*) FROM messagelog WHERE tfrom=?2 AND tto=?1 AND ?1<>?2)"
                          : "SELECT (SELECT COUNT(*) FROM messagelog WHERE tfrom=?1 AND tto=?2"
                            " AND txml LIKE ?3 ESCAPE '\\')"
                            " + (SELECT COUNT(*) FROM messagelog WHERE tfrom=?2 AND tto=?1 AND ?1<>?2"
                            " AND txml LIKE ?3 ESCAPE '\\')";
    SqlValue values[3] = {{tfrom, 0, false}, {tto, 0, false}, {pattern, 0, false}};
    int count = 0;
    char* error = NULL;
    if (MessageDbQuery(database->db, sql, values, pattern == NULL ? 2 : 3, SqlCountCallback, &count, &error) < 0) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_MESSAGE_LOG_READ,
                 "fail to get chat recored(err:%s)", error != NULL ? error : "");
        count = 0;
    }
    free(error);
    return count;
}

int MessageLogCount(const char* tto, const char* tfrom, MessageLogDb* database)
{
    return CountConversation(database, tfrom, tto, NULL);
}

int MessageLogCountPages(MessageLogDb* database, const char* tfrom, const char* tto, const char* search)
{
    char* pattern = SearchPattern(search);
    int count = CountConversation(database, tfrom, tto, pattern);
    free(pattern);
    return count / MESSAGE_LOG_PAGE_ROWS;
}

int MessageLogCountMatching(MessageLogDb* database, const char* tfrom, const char* tto, const char* search)
{
    char* pattern = SearchPattern(search);
    int count = CountConversation(database, tfrom, tto, pattern);
    free(pattern);
    return count;
}

int MessageLogLoadPage(int page, const char* tfrom, MessageLogDb* database, void* userData,
                       MessageDbRowCallback rowCallback, const char* tto, const char* search)
{
    if (database == NULL || database->db == NULL)
        return 0;
    char* pattern = SearchPattern(search);
    int count = CountConversation(database, tfrom, tto, pattern);
    if (count == 0) {
        free(pattern);
        return 0;
    }
    int remainder = count % MESSAGE_LOG_PAGE_ROWS;
    int pages = count / MESSAGE_LOG_PAGE_ROWS + (remainder > 0 ? 1 : 0);
    if (page < 1)
        page = 1;
    if (page > pages)
        page = pages;
    int limit, offset;
    if (page == 1) {
        offset = 0;
        limit = remainder > 0 ? remainder : MESSAGE_LOG_PAGE_ROWS;
    } else {
        limit = MESSAGE_LOG_PAGE_ROWS;
        offset = remainder > 0 ? (page - 2) * MESSAGE_LOG_PAGE_ROWS + remainder : (page - 1) * MESSAGE_LOG_PAGE_ROWS;
    }
    // (ttime, rowid) orders the conversation completely, so the page's rows
    // are the same whether they are counted from the oldest or the newest row.
    const char* order = "";
    int skipFromNewest = count - offset - limit;
    if (skipFromNewest < offset) {
        order = " DESC";
        offset = skipFromNewest;
    }
    // The inner compound merges the two directions, each in time order in
    // index i3, and stops after the page; only the page's rows are then read
    // from the table.
    const char* match = pattern != NULL ? " AND txml LIKE ?5 ESCAPE '\\'" : "";
    char* sql = StrPrintf("SELECT %s FROM messagelog WHERE rowid IN (SELECT r FROM ("
                          "SELECT rowid AS r, ttime AS t FROM messagelog WHERE tfrom=?1 AND tto=?2%s"
                          " UNION ALL "
                          "SELECT rowid AS r, ttime AS t FROM messagelog WHERE tfrom=?2 AND tto=?1 AND ?1<>?2%s"
                          " ORDER BY 2%s, 1%s LIMIT ?3 OFFSET ?4)) ORDER BY ttime, rowid",
                          kRowColumns, match, match, order, order);
    int rows = -1;
    if (sql != NULL) {
        SqlValue values[5] = {{tfrom, 0, false}, {tto, 0, false}, {NULL, limit, true}, {NULL, offset, true},
                              {pattern, 0, false}};
        char* error = NULL;
        rows = MessageDbQuery(database->db, sql, values, pattern != NULL ? 5 : 4, rowCallback, userData, &error);
        if (rows < 0)
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_MESSAGE_LOG_READ,
                     "fail to get chat recored(err:%s)", error != NULL ? error : "");
        free(error);
        free(sql);
    }
    free(pattern);
    return rows;
}
