// The per-user message database messagelog.db (SQLite): the chat log, the
// headlines (server notices) and the bulletins. Creates the tables, inserts rows
// (each in its own transaction) and reads them back: the chat log page by page,
// the newest headlines and bulletins, single rows by serial number and the
// bulletin before or after a time. Every outside value is a bound parameter.
// All calls come from the UI thread; the connection is used from that thread.
#ifndef VANTRI_ENGINE_MESSAGE_DB_H
#define VANTRI_ENGINE_MESSAGE_DB_H

struct sqlite3;

// Rows per page of the chat log.
#define MESSAGE_LOG_PAGE_ROWS 50
// Rows of the newest headlines and bulletins lists.
#define NOTICE_RECENT_ROWS 50
// How long a write waits for another reader of the file to let it go.
#define MESSAGE_LOG_BUSY_WAIT_MS 5000

// Result codes of the inserts.
#define MESSAGE_DB_OK 0
#define MESSAGE_DB_PREPARE_FAILED 1
#define MESSAGE_DB_INSERT_FAILED 2
#define MESSAGE_DB_NO_DATABASE 9

// One database (embedded in the Account). Texts are heap copies.
struct MessageLogDb {
    sqlite3* db;               // NULL when no database is open
    char* messageInsertSql;    // messagelog INSERT text
    char* headlineInsertSql;   // headline INSERT text
    char* bulletinInsertSql;   // bulletin INSERT text
    char* path;                // folder + "\messagelog.db"
};

// What a caller stores as one messagelog row.
struct MessageLogEntry {
    const char* tfrom;          // sender bare jid
    const char* tfromResource;
    const char* tto;            // receiver bare jid
    const char* ttoResource;
    const char* tsessionid;
    const char* plainText;      // GBK; stored as UTF-8 in txml
    const char* tbody;          // the RTF body as sent
    int tbodytype;              // 1 when tbody is RTF whose plain text was extracted, else 0
    const char* plainTextUtf8;  // when not NULL, txml as it is (a text GBK cannot hold whole)
};

// One headline read back. Texts are heap copies freed by HeadlineRecordFree.
struct HeadlineRecord {
    char* sno;
    char* tfrom;
    char* tsubtype;
    char* tmbtype;
    char* tmsgid;
    char* tcontent;
    char* tparam1;
    char* tparam2;
    char* tparam3;
    int ttime;
};

// One bulletin read back. Texts are heap copies (empty texts when no row
// matched) freed by BulletinRecordFree.
struct BulletinRecord {
    char* tfrom;
    char* tsendtime;
    int ttime;
    char* tsubject;
    char* tcontent;
    char* turl;
    char* sno;
    char* tparam1;
};

// Row callback in sqlite3_exec form: (user data, column count, values, names)
// -> 0 to go on, non-zero to stop.
typedef int (*MessageDbRowCallback)(void* userData, int columns, char** values, char** names);

// Opens (creating when missing) folder + "\messagelog.db". A new file gets the
// messagelog table and index i1; headline/hl1 and bulletin/bl1 are created when
// missing. Returns 0, or 1 when the database cannot be opened (the handle then
// stays NULL and every other call returns at once). An already open database of
// this record is closed first. A write waits up to MESSAGE_LOG_BUSY_WAIT_MS for
// another connection that holds the file.
int MessageLogOpen(const char* folder, MessageLogDb* database);

// Closes the database and frees the record's texts; the record can be opened
// again.
void MessageLogClose(MessageLogDb* database);

// True when the table "headline" or "bulletin" (only these names are asked)
// exists.
bool MessageLogTableExists(const char* name, MessageLogDb* database);

// sqlite3_exec callback: reads the first column as a decimal integer into the
// int that userData points to.
int SqlCountCallback(void* userData, int columns, char** values, char** names);

// Inserts one chat-log row in its own transaction; ttime = now. Returns
// MESSAGE_DB_OK, _PREPARE_FAILED, _INSERT_FAILED (rolled back) or _NO_DATABASE.
int MessageLogInsert(const MessageLogEntry* entry, MessageLogDb* database);

// The UTF-8 text stored in txml for a row's GBK plain text: converted as
// code page 936; a text that is not valid GBK still gives a text, with the
// platform's default character for each broken sequence. New heap text the
// caller frees; NULL for NULL, and NULL with ERR_MEMORY.
char* MessageLogTextUtf8(const char* plainText);

// Makes the GBK plain text of an RTF chat body: new heap text, NULL on
// failure.
typedef char* (*MessageLogTextOf)(const char* rtf);

// Gives every chat-log row without text (txml NULL, as earlier builds stored
// rows whose text they could not convert) the text of its body: textOf's for
// an RTF body, the body itself else, empty without one. One transaction;
// the schema stays, so earlier builds still read the file. Returns the
// number of rows filled, or -1 without a database or textOf and when
// reading or writing failed (logged; nothing is changed then).
int MessageLogFillMissingText(MessageLogDb* database, MessageLogTextOf textOf);

// Inserts one headline (tparam2, tparam3 NULL). Result codes as MessageLogInsert.
int HeadlineInsert(MessageLogDb* database, const char* sno, const char* tfrom, const char* tsubtype,
                   const char* tmbtype, const char* tmsgid, const char* tcontent, const char* tparam1, int ttime);

// Inserts one bulletin (tparam2, tparam3 NULL). Result codes as MessageLogInsert.
int BulletinInsert(MessageLogDb* database, const char* sno, const char* tfrom, const char* tsendtime,
                   const char* tsubject, const char* tcontent, const char* turl, const char* tparam1, int ttime);

// Rows of the conversation between the two bare jids (either direction); 0
// without a database or on failure.
int MessageLogCount(const char* tto, const char* tfrom, MessageLogDb* database);

// Full 50-row pages of the conversation, restricted to rows whose text contains
// search (GBK) when it is not empty; 0 without a database.
int MessageLogCountPages(MessageLogDb* database, const char* tfrom, const char* tto, const char* search);

// Rows of the conversation whose text contains search (GBK; every row when
// search is NULL or empty): the count MessageLogLoadPage pages through. 0
// without a database or on failure (logged).
int MessageLogCountMatching(MessageLogDb* database, const char* tfrom, const char* tto, const char* search);

// Calls rowCallback(userData, ...) for each row of one page of the
// conversation, oldest first. Page 1 holds the oldest (partial) page, the last
// page the newest 50 rows; the page is clamped to the existing pages. Columns:
// tfrom, tfrom_resource, tto, tto_resource, tsessionid, ttime, txml, tbody,
// tbodytype, ttype. Returns the number of rows passed, or -1 on failure (logged).
int MessageLogLoadPage(int page, const char* tfrom, MessageLogDb* database, void* userData,
                       MessageDbRowCallback rowCallback, const char* tto, const char* search);

// The newest 50 headlines, newest first, each row (sno, tfrom, tsubtype,
// tmbtype, tmsgid, tcontent, tparam1, tparam2, tparam3, ttime) to rowCallback.
void HeadlineLoadRecent(MessageLogDb* database, void* userData, MessageDbRowCallback rowCallback);

// Fills record (whose texts must be NULL or owned) with the headline whose sno
// equals the text. Returns 0 when a row was found, 1 when none, -1 on failure.
int HeadlineLoadBySno(const char* sno, MessageLogDb* database, HeadlineRecord* record);

// Copies the ten columns of a headline row into the record; needs at least 10
// columns (returns -1 otherwise, else 0).
int HeadlineRowToRecord(HeadlineRecord* record, int columns, char** values);

// New HeadlineRecord of the current account's database; NULL when no row
// matched or there is no account/database.
HeadlineRecord* HeadlineGet(const char* sno);

// Frees the record's texts and the record; NULL is ignored.
void HeadlineRecordFree(HeadlineRecord* record);

// The newest 50 bulletins, newest first, each row (sno, tfrom, tsendtime,
// tsubject, tcontent, turl, tparam1, tparam2, tparam3, ttime) to rowCallback.
void BulletinLoadRecent(MessageLogDb* database, void* userData, MessageDbRowCallback rowCallback);

// New BulletinRecord of the newest bulletin; all fields empty when there is
// none or no database. NULL only on ERR_MEMORY.
BulletinRecord* BulletinLoadNewest(MessageLogDb* database);

// New BulletinRecord of the bulletin whose sno equals the text; empty fields
// when none. NULL for a NULL sno.
BulletinRecord* BulletinLoadBySno(const char* sno, MessageLogDb* database);

// New BulletinRecord of the first bulletin after ttime (next true) or the last
// one before it (next false); empty fields when none.
BulletinRecord* BulletinLoadAdjacent(int ttime, MessageLogDb* database, bool next);

// Copies sno, tfrom, tsendtime, tsubject, tcontent, turl, tparam1 and ttime of
// a bulletin row (column order of the bulletin selects) into the record.
// Returns 0, or -1 for fewer than 10 columns.
int BulletinRowToRecord(BulletinRecord* record, int columns, char** values);

// Frees the record's texts and the record; NULL is ignored.
void BulletinRecordFree(BulletinRecord* record);

// Delete every headline (bulletin) row whose sno equals the text, as one
// statement with the sno bound. 0, or -1 for a NULL sno, no database or a
// failed statement (logged).
int HeadlineDeleteBySno(MessageLogDb* database, const char* sno);
int BulletinDeleteBySno(MessageLogDb* database, const char* sno);

#endif
