// The engine's process-wide globals: the ClientContext pointer, the program
// folder, and the tables that InitClientTables and InitGlobals fill at
// start-up. Kept apart from the ClientContext's construction so that modules
// reading the globals do not pull in the whole client.
#include <string.h>

#include "engine/client_context.h"
#include "engine/session_id.h"

ClientContext* g_clientContext;
char g_exeDir[CLIENT_EXE_DIR_SIZE];

HashTable* ChatWindowTable;
HANDLE ChatWindowTableMutex;
HashTable* RoomTable;
HANDLE RoomTableMutex;

const char* EngineLogSession(void)
{
    // A few buffers in turn: the texts of the last calls on this thread stay
    // readable (two in one log line's arguments, one taken before the session
    // ended).
    static thread_local char copies[4][SESSION_ID_BUFFER_SIZE];
    static thread_local int next = 0;
    char copy[SESSION_ID_BUFFER_SIZE];
    if (SessionIdCopyTo(copy, sizeof(copy))[0] == '\0')
        return NULL;
    char* kept = copies[next];
    next = (next + 1) % 4;
    memcpy(kept, copy, sizeof(copy));
    return kept;
}

Account* EngineCurrentAccount(void)
{
    ClientContext* context = g_clientContext;
    return context != NULL ? context->account : NULL;
}
