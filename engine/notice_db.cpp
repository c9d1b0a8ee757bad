// Reading headlines and bulletins back: the newest of each for their lists,
// single rows by serial number, and the bulletin before or after a time for the
// bulletin viewer. UI thread only.
#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db_internal.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// Reads and deletes headline and bulletin rows in the account's message database through
// MessageDbQuery. The recent-list loaders hand each row to the caller's callback, newest ttime
// first, and that callback can turn a row into a record with HeadlineRowToRecord or
// BulletinRowToRecord. The single-row loaders fill one heap record through this file's own row
// callbacks, and the caller frees it with HeadlineRecordFree or BulletinRecordFree. Both column
// lists fix the order the converters read by index, sno at 0 to ttime at 9, so a column added or
// moved here must be matched there. The caller's sno and ttime are bound as parameters rather than
// printed into the statement.
static const char kHeadlineColumns[] = "sno,tfrom,tsubtype,tmbtype,tmsgid ,tcontent,tparam1,tparam2,tparam3,ttime";
static const char kBulletinColumns[] = "sno,tfrom,tsendtime,tsubject,tcontent,turl,tparam1,tparam2,tparam3,ttime";

// Every failure in this file is logged through here, deletes included; a NULL error text becomes
// "" so the single %s in format always receives a string.
static void LogReadFailure(int code, const char* format, const char* error)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), code, format, error != NULL ? error : "");
}

// Runs one query for the newest NOTICE_RECENT_ROWS headlines by ttime and passes userData and each
// row to rowCallback; nothing happens without an open database or when the SQL text cannot be
// built, and a failed query is only logged.
void HeadlineLoadRecent(MessageLogDb* database, void* userData, MessageDbRowCallback rowCallback)
{
    if (database == NULL || database->db == NULL)
        return;
    char* sql = StrPrintf("select %s from headline order by ttime desc limit %d offset %d", kHeadlineColumns,
                          NOTICE_RECENT_ROWS, 0);
    if (sql == NULL)
        return;
    char* error = NULL;
    if (MessageDbQuery(database->db, sql, NULL, 0, rowCallback, userData, &error) < 0)
        LogReadFailure(LOG_CODE_HEADLINE_LIST_READ, "fail to get chat recored(err:%s)", error);
    free(error);
    free(sql);
}

// Copy of a column text; "" for NULL (ERR_MEMORY leaves NULL).
static char* ColumnCopy(const char* text) { return StrDup(text != NULL ? text : ""); }

// Frees the nine texts and sets them to NULL, so the record can be filled again or freed without a
// double free; every field must be NULL or a heap text when this runs.
static void HeadlineRecordClear(HeadlineRecord* record)
{
    char** texts[] = {&record->sno,     &record->tfrom,    &record->tsubtype, &record->tmbtype, &record->tmsgid,
                      &record->tcontent, &record->tparam1, &record->tparam2,  &record->tparam3};
    for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); i++) {
        free(*texts[i]);
        *texts[i] = NULL;
    }
    record->ttime = 0;
}

int HeadlineRowToRecord(HeadlineRecord* record, int columns, char** values)
{
    // Fewer than ten columns leave the record untouched and return -1.
    if (record == NULL || columns < 10)
        return -1;
    // Clearing first lets one record take row after row without leaking the texts of the previous
    // row.
    HeadlineRecordClear(record);
    record->sno = ColumnCopy(values[0]);
    record->tfrom = ColumnCopy(values[1]);
    record->tsubtype = ColumnCopy(values[2]);
    record->tmbtype = ColumnCopy(values[3]);
    record->tmsgid = ColumnCopy(values[4]);
    record->tcontent = ColumnCopy(values[5]);
    record->tparam1 = ColumnCopy(values[6]);
    record->tparam2 = ColumnCopy(values[7]);
    record->tparam3 = ColumnCopy(values[8]);
    // A NULL or non-numeric ttime text gives 0 through atoi; "1234" gives 1234.
    record->ttime = values[9] != NULL ? atoi(values[9]) : 0;
    return 0;
}

// Fills the HeadlineRecord passed as userData; the conversion's result is ignored, so a row with
// fewer than ten columns leaves the record as it was.
static int HeadlineRowCallback(void* userData, int columns, char** values, char** names)
{
    (void)names;
    HeadlineRowToRecord((HeadlineRecord*)userData, columns, values);
    return 1; // one row is enough
}

int HeadlineLoadBySno(const char* sno, MessageLogDb* database, HeadlineRecord* record)
{
    if (sno == NULL || database == NULL || database->db == NULL || record == NULL)
        return -1;
    char* sql = StrPrintf("select %s from headline where sno=?", kHeadlineColumns);
    if (sql == NULL)
        return -1;
    SqlValue value = {sno, 0, false};
    char* error = NULL;
    int rows = MessageDbQuery(database->db, sql, &value, 1, HeadlineRowCallback, record, &error);
    if (rows < 0)
        LogReadFailure(LOG_CODE_HEADLINE_READ, "fail to get chat recored(err:%s)", error);
    free(error);
    free(sql);
    // A negative query result gives -1, a positive one 0 with the record filled, and zero gives 1,
    // meaning no headline has that sno; HeadlineGet treats both -1 and 1 as failure.
    return rows < 0 ? -1 : (rows > 0 ? 0 : 1);
}

// Loads from the current account's message database; NULL without a context or account, on
// allocation failure, on a failed query or when no row matches, the record being freed first.
HeadlineRecord* HeadlineGet(const char* sno)
{
    if (g_clientContext == NULL || g_clientContext->account == NULL)
        return NULL;
    HeadlineRecord* record = (HeadlineRecord*)SysAllocZero(sizeof(HeadlineRecord));
    if (record == NULL)
        return NULL;
    if (HeadlineLoadBySno(sno, &g_clientContext->account->messageDb, record) != 0) {
        HeadlineRecordFree(record);
        return NULL;
    }
    return record;
}

// NULL is accepted, so callers can free a result without testing it.
void HeadlineRecordFree(HeadlineRecord* record)
{
    if (record == NULL)
        return;
    HeadlineRecordClear(record);
    free(record);
}

// Same shape as HeadlineLoadRecent for the bulletin table; rowCallback receives the columns in
// kBulletinColumns' order.
void BulletinLoadRecent(MessageLogDb* database, void* userData, MessageDbRowCallback rowCallback)
{
    if (database == NULL || database->db == NULL)
        return;
    char* sql = StrPrintf("select %s from bulletin order by ttime desc limit %d offset %d", kBulletinColumns,
                          NOTICE_RECENT_ROWS, 0);
    if (sql == NULL)
        return;
    char* error = NULL;
    if (MessageDbQuery(database->db, sql, NULL, 0, rowCallback, userData, &error) < 0)
        LogReadFailure(LOG_CODE_BULLETIN_LIST_READ, "fail to get bulletin recored(err:%s)", error);
    free(error);
    free(sql);
}

// Frees the seven texts that NewEmptyBulletin and BulletinRowToRecord set, then zeroes ttime.
static void BulletinRecordClear(BulletinRecord* record)
{
    char** texts[] = {&record->tfrom, &record->tsendtime, &record->tsubject, &record->tcontent,
                      &record->turl,  &record->sno,       &record->tparam1};
    for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); i++) {
        free(*texts[i]);
        *texts[i] = NULL;
    }
    record->ttime = 0;
}

int BulletinRowToRecord(BulletinRecord* record, int columns, char** values)
{
    if (record == NULL || columns < 10)
        return -1;
    // Clearing first frees the empty texts NewEmptyBulletin made, so filling a new record leaks
    // nothing.
    BulletinRecordClear(record);
    record->sno = ColumnCopy(values[0]);
    record->tfrom = ColumnCopy(values[1]);
    record->tsendtime = ColumnCopy(values[2]);
    record->tsubject = ColumnCopy(values[3]);
    record->tcontent = ColumnCopy(values[4]);
    record->turl = ColumnCopy(values[5]);
    record->tparam1 = ColumnCopy(values[6]);
    record->ttime = values[9] != NULL ? atoi(values[9]) : 0;
    return 0;
}

// Like HeadlineRowCallback, returns 1 after filling the BulletinRecord passed as userData.
static int BulletinRowCallback(void* userData, int columns, char** values, char** names)
{
    (void)names;
    BulletinRowToRecord((BulletinRecord*)userData, columns, values);
    return 1;
}

// New record with empty texts; NULL with ERR_MEMORY.
static BulletinRecord* NewEmptyBulletin(void)
{
    BulletinRecord* record = (BulletinRecord*)SysAllocZero(sizeof(BulletinRecord));
    if (record == NULL)
        return NULL;
    // Each text starts as a heap "" so a viewer given a record with no row still reads strings,
    // and BulletinRecordClear frees them like any other text.
    char* empty[7];
    for (int i = 0; i < 7; i++)
        empty[i] = StrDup("");
    record->tfrom = empty[0];
    record->tsendtime = empty[1];
    record->tsubject = empty[2];
    record->tcontent = empty[3];
    record->turl = empty[4];
    record->sno = empty[5];
    record->tparam1 = empty[6];
    return record;
}

// One bulletin row of sql (values bound) into a new record; empty when none.
static BulletinRecord* LoadOneBulletin(MessageLogDb* database, const char* sql, const SqlValue* values, int count)
{
    BulletinRecord* record = NewEmptyBulletin();
    // The empty record comes back even without a database or SQL text, and a failed query leaves
    // it empty after logging, so the result is NULL only when the record itself could not be made.
    if (record == NULL || database == NULL || database->db == NULL || sql == NULL)
        return record;
    char* error = NULL;
    if (MessageDbQuery(database->db, sql, values, count, BulletinRowCallback, record, &error) < 0)
        LogReadFailure(LOG_CODE_BULLETIN_READ, "fail to get bulletin recored(err:%s)", error);
    free(error);
    return record;
}

BulletinRecord* BulletinLoadNewest(MessageLogDb* database)
{
    // The newest bulletin by ttime, or an empty record when the table has none.
    char* sql = StrPrintf("select %s from bulletin order by ttime desc limit 1", kBulletinColumns);
    BulletinRecord* record = LoadOneBulletin(database, sql, NULL, 0);
    free(sql);
    return record;
}

BulletinRecord* BulletinLoadBySno(const char* sno, MessageLogDb* database)
{
    // A NULL sno gives NULL, while a sno that matches no row gives an empty record.
    if (sno == NULL)
        return NULL;
    char* sql = StrPrintf("select %s from bulletin where sno=?", kBulletinColumns);
    SqlValue value = {sno, 0, false};
    BulletinRecord* record = LoadOneBulletin(database, sql, &value, 1);
    free(sql);
    return record;
}

BulletinRecord* BulletinLoadAdjacent(int ttime, MessageLogDb* database, bool next)
{
    // next picks the smallest ttime above the given one, otherwise the largest below it; with
    // bulletins at 100, 200 and 300, ttime 200 gives 300 or 100, and 300 with next gives an empty
    // record. The comparisons are strict, so another bulletin with the very same ttime is never
    // reached this way.
    char* sql = next ? StrPrintf("select %s from bulletin where ttime > ? order by ttime  limit 1", kBulletinColumns)
                     : StrPrintf("select %s from bulletin where ttime < ? order by ttime desc limit 1",
                                 kBulletinColumns);
    SqlValue value = {NULL, ttime, true};
    BulletinRecord* record = LoadOneBulletin(database, sql, &value, 1);
    free(sql);
    return record;
}

// NULL is accepted, so callers can free a result without testing it.
void BulletinRecordFree(BulletinRecord* record)
{
    if (record == NULL)
        return;
    BulletinRecordClear(record);
    free(record);
}

// Deletes every row of table whose sno equals the text, as one statement with
// the sno bound. 0, or -1 without a database or on failure (logged).
static int DeleteNoticeBySno(MessageLogDb* database, const char* sql, const char* sno)
{
    if (database == NULL || database->db == NULL || sno == NULL)
        return -1;
    SqlValue value = {sno, 0, false};
    char* error = NULL;
    // No row callback is passed, and any non-negative query result maps to 0.
    int result = MessageDbQuery(database->db, sql, &value, 1, NULL, NULL, &error) < 0 ? -1 : 0;
    if (result < 0)
        LogReadFailure(LOG_CODE_NOTICE_DELETE, "fail to delete notice(err:%s)", error);
    free(error);
    return result;
}

int HeadlineDeleteBySno(MessageLogDb* database, const char* sno)
{
    // The statement text is fixed and sno is bound, so any characters in sno reach the database
    // only as a value.
    return DeleteNoticeBySno(database, "delete from headline where sno=?", sno);
}

int BulletinDeleteBySno(MessageLogDb* database, const char* sno)
{
    return DeleteNoticeBySno(database, "delete from bulletin where sno=?", sno);
}
