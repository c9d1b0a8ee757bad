// Helpers shared by the message database's files (not for other modules).
#ifndef VANTRI_ENGINE_MESSAGE_DB_INTERNAL_H
#define VANTRI_ENGINE_MESSAGE_DB_INTERNAL_H

#include <sqlite3.h>

#include "engine/message_db.h"

// One bound value of a query: a text (NULL binds NULL) or an integer.
struct SqlValue {
    const char* text;
    long long number;
    bool isNumber;
};

// Runs sql with the values bound in order and passes every row to callback in
// sqlite3_exec form (values as text, NULL for NULL). A callback result other
// than 0 stops the walk. Returns the number of rows passed, or -1 on failure
// with SQLite's message copied into *errorText (heap text the caller frees;
// may be NULL).
int MessageDbQuery(sqlite3* db, const char* sql, const SqlValue* values, int valueCount,
                   MessageDbRowCallback callback, void* userData, char** errorText);

#endif
