// Start-up of the engine's globals (UI thread, once, before anything else of
// the engine runs): InitClientTables, then InitGlobals.
#include <stdlib.h>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_id.h"
#include "engine/transfer_registry.h"
#include "foundation/background_queues.h"
#include "foundation/foundation.h"
#include "foundation/log.h"

int InitClientTables(void)
{
    int result = 0;
    // Each table, mutex and thread is made only while its guarding pointer is still NULL; for each
    // background queue, its mutex is that guard and decides whether its thread is started.
    if (ChatWindowTable == NULL) {
        ChatWindowTable = HashCreate(10);
        if (ChatWindowTable == NULL) {
            SetError(ERR_MEMORY, NULL);
            result = ERR_MEMORY;
        }
        ChatWindowTableMutex = SysCreateMutex(); // NULL: ERR_CREATE_MUTEX recorded, unlocked use
    }
    if (DeferQueueMutex == NULL) {
        DeferQueueMutex = SysCreateMutex();
        SysStartThread(DeferThreadProc, NULL);
    }
    if (TimerQueueMutex == NULL) {
        TimerQueueMutex = SysCreateMutex();
        SysStartThread(TimerThreadProc, NULL);
    }
    // The registry is set up even after the chat table failed, and the table's ERR_MEMORY takes
    // precedence over the registry's result.
    int registry = InitTransferRegistry();
    return result != 0 ? result : registry;
}

// Run through InitOnceExecuteOnce, so across calls both stores are initialised once, main store
// first; TRUE marks the once as done.
static BOOL CALLBACK InitStores(PINIT_ONCE, PVOID, PVOID*)
{
    RosterStoreInit(&MainRosterStore);
    RosterStoreInit(&DepartmentStore);
    return TRUE;
}

int InitGlobals(void)
{
    static INIT_ONCE storesOnce = INIT_ONCE_STATIC_INIT;
    StanzaIdInit();
    InitOnceExecuteOnce(&storesOnce, InitStores, NULL, NULL);
    if (RoomTable == NULL) {
        RoomTable = HashCreate(10);
        if (RoomTable == NULL)
            SetError(ERR_MEMORY, NULL);
        RoomTableMutex = SysCreateMutex();
    }
    LogInit();
    LogOpenFile(&g_moduleLog);
    char* temp = StrPrintf("%s\\temp", g_exeDir);
    // Only the temp wipe decides the result (ERR_MEMORY when the path can't be built); a RoomTable
    // failure is just recorded.
    int result = temp != NULL ? WipeDirectory(temp) : ERR_MEMORY;
    free(temp);
    return result;
}
