// The file-transfer registry's creation at start-up (UI thread). The transfer
// code uses its tables under its mutex.
#include "engine/transfer_registry.h"

#include "foundation/foundation.h"

TransferRegistry g_transferRegistry;

int InitTransferRegistry(void)
{
    if (g_transferRegistry.outgoing != NULL)
        return 0;
    g_transferRegistry.mutex = SysCreateMutex(); // NULL: ERR_CREATE_MUTEX recorded
    g_transferRegistry.outgoing = HashCreate(10);
    g_transferRegistry.incoming = HashCreate(10);
    if (g_transferRegistry.outgoing == NULL || g_transferRegistry.incoming == NULL) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    return 0;
}
