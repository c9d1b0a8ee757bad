// The chat log's plain-text column (txml): the UTF-8 form of a row's text at
// insert, which never fails for text that is not valid GBK, and the filling
// of rows that earlier builds left without it (their conversion failed on
// the euro sign and on bytes of other code pages, so search never found
// them). UI thread, as the rest of the message database.
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "engine/client_context.h"
#include "engine/message_db_internal.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

char* MessageLogTextUtf8(const char* plainText)
{
    if (plainText == NULL)
        return NULL;
    char* utf8 = GbkToUtf8(plainText);
    if (utf8 != NULL)
        return utf8;
    // Not valid GBK: the platform's decoding puts its default character for
    // each broken sequence, and the rest of the text stays searchable.
    wchar_t* wide = GbkToWide(plainText, -1);
    utf8 = wide != NULL ? WideToCodePage(CP_UTF8, wide, -1) : NULL;
    free(wide);
    return utf8;
}

// The rowids of the rows without text, in a growing array.
struct MissingRows {
    long long* rowids;
    int count;
    int capacity;
};

static int CollectRow(void* userData, int columns, char** values, char** names)
{
    (void)names;
    MissingRows* rows = (MissingRows*)userData;
    if (columns < 1 || values[0] == NULL)
        return 0;
    if (rows->count == rows->capacity) {
        int capacity = rows->capacity > 0 ? rows->capacity * 2 : 64;
        long long* grown = (long long*)realloc(rows->rowids, (size_t)capacity * sizeof(long long));
        if (grown == NULL)
            return 1;
        rows->rowids = grown;
        rows->capacity = capacity;
    }
    rows->rowids[rows->count++] = _atoi64(values[0]);
    return 0;
}

// The text of one row's body: the maker's for RTF, the body itself else.
static char* BodyText(const char* body, MessageLogTextOf textOf)
{
    if (body == NULL)
        return StrDup("");
    if (strncmp(body, "{\\rtf", 5) == 0)
        return textOf(body);
    return StrDup(body);
}

// Fills one row's txml from its tbody; false when the row could not be read
// or written.
static bool FillRow(sqlite3* db, sqlite3_stmt* read, sqlite3_stmt* write, long long rowid, MessageLogTextOf textOf)
{
    (void)db;
    sqlite3_reset(read);
    sqlite3_bind_int64(read, 1, rowid);
    if (sqlite3_step(read) != SQLITE_ROW)
        return false;
    char* text = BodyText((const char*)sqlite3_column_text(read, 0), textOf);
    char* utf8 = MessageLogTextUtf8(text != NULL ? text : "");
    free(text);
    if (utf8 == NULL)
        return false;
    sqlite3_reset(write);
    sqlite3_bind_text(write, 1, utf8, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(write, 2, rowid);
    int rc = sqlite3_step(write);
    free(utf8);
    return rc == SQLITE_DONE;
}

int MessageLogFillMissingText(MessageLogDb* database, MessageLogTextOf textOf)
{
    if (database == NULL || database->db == NULL || textOf == NULL)
        return -1;
    sqlite3* db = database->db;
    MissingRows rows = {NULL, 0, 0};
    char* error = NULL;
    int filled = 0;
    sqlite3_stmt* read = NULL;
    sqlite3_stmt* write = NULL;
    bool began = false;
    if (MessageDbQuery(db, "SELECT rowid FROM messagelog WHERE txml IS NULL", NULL, 0, CollectRow, &rows, &error) < 0)
        goto failed;
    if (rows.count == 0)
        goto done;
    // One transaction for all rows: one write of the file, not one a row.
    if (sqlite3_exec(db, "BEGIN TRANSACTION", NULL, NULL, NULL) != SQLITE_OK)
        goto failed;
    began = true;
    if (sqlite3_prepare_v2(db, "SELECT tbody FROM messagelog WHERE rowid=?", -1, &read, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "UPDATE messagelog SET txml=? WHERE rowid=?", -1, &write, NULL) != SQLITE_OK)
        goto failed;
    for (int i = 0; i < rows.count; i++) {
        if (!FillRow(db, read, write, rows.rowids[i], textOf))
            goto failed;
        filled++;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    read = write = NULL;
    if (sqlite3_exec(db, "COMMIT TRANSACTION", NULL, NULL, NULL) != SQLITE_OK)
        goto failed;
    goto done;
failed:
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_MESSAGE_LOG_READ,
             "fail to fill chat record text(err:%s)", error != NULL ? error : sqlite3_errmsg(db));
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    if (began)
        sqlite3_exec(db, "ROLLBACK TRANSACTION", NULL, NULL, NULL);
    filled = -1;
done:
    free(error);
    free(rows.rowids);
    return filled;
}
