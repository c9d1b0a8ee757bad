// The engine's process-wide globals: the ClientContext pointer, the program
// folder, and the tables that InitClientTables and InitGlobals fill at
// start-up. Kept apart from the ClientContext's construction so that modules
// reading the globals do not pull in the whole client.
#include "engine/client_context.h"

ClientContext* g_clientContext;
char g_exeDir[CLIENT_EXE_DIR_SIZE];

HashTable* ChatWindowTable;
HANDLE ChatWindowTableMutex;
HashTable* RoomTable;
HANDLE RoomTableMutex;

const char* EngineLogSession(void)
{
    ClientContext* context = g_clientContext;
    return context != NULL ? context->sessionId : NULL;
}

Account* EngineCurrentAccount(void)
{
    ClientContext* context = g_clientContext;
    return context != NULL ? context->account : NULL;
}
