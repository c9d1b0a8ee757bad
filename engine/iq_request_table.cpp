// The pending iq request table: id text -> IqRequest, one mutex. Requests are
// made on the UI, receive and transfer threads and taken by the iq dispatcher
// on the receive thread.
#include "engine/iq_request_table.h"

#include <stdlib.h>

#include "engine/stanza_id.h"
#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

// Zeroed at static start-up, so a NULL table means XMPPInitRequests has not run or failed; every
// function below checks that first and then does nothing, or returns unregistered requests.
IqRequestTable g_iqRequestTable;

int XMPPInitRequests(void)
{
    // A second call keeps the existing table and mutex and returns 0, so nothing is made twice.
    if (g_iqRequestTable.table != NULL)
        return 0;
    HashTable* table = HashCreate(10);
    if (table == NULL) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    g_iqRequestTable.mutex = SysCreateMutex(); // NULL: unlocked
    g_iqRequestTable.table = table;
    return 0;
}

int IqRequestInit(IqRequest* request, int kind, IqRequestCallback callback, void* userData)
{
    // StanzaIdFormat writes the id text into this buffer; StrDup moves it to the heap because the
    // buffer dies on return.
    char text[24];
    request->id = NewId64();
    request->idText = StrDup(StanzaIdFormat(request->id, text));
    request->kind = kind;
    request->callback = callback;
    request->userData = userData;
    // The other fields are filled even when the copy fails, so the request has a NULL idText,
    // which IqRequestClear and IqRequestFree can take.
    return request->idText != NULL ? 0 : ERR_MEMORY;
}

IqRequest* XMPPNewRequest(int kind, IqRequestCallback callback, void* userData)
{
    // Zeroed so that IqRequestFree on a record whose init failed frees only NULL texts.
    IqRequest* request = (IqRequest*)SysAllocZero(sizeof(IqRequest));
    if (request == NULL)
        return NULL;
    if (IqRequestInit(request, kind, callback, userData) != 0) {
        IqRequestFree(request);
        return NULL;
    }
    if (g_iqRequestTable.table == NULL)
        return request; // no table: the answer can never find it
    SysMutexGuard guard(-1, g_iqRequestTable.mutex);
    if (!guard.held())
        return request; // ERR_TIMEOUT recorded; returned unregistered
    // When the put fails the request is still returned, unregistered: its answer then matches no
    // request, and XMPPOnIq treats it as a push.
    if (HashPut(g_iqRequestTable.table, request->idText, request, HASH_CLIENT_FLAGS) == NULL)
        SetError(ERR_MEMORY, NULL);
    return request;
}

IqRequest* IqRequestTake(const char* idText)
{
    if (idText == NULL || g_iqRequestTable.table == NULL)
        return NULL;
    SysMutexGuard guard(-1, g_iqRequestTable.mutex);
    // Removing rather than looking up gives the request to exactly one caller: a second answer
    // with the same id finds nothing.
    return guard.held() ? (IqRequest*)HashRemove(g_iqRequestTable.table, idText, HASH_CLIENT_FLAGS) : NULL;
}

void IqRequestClear(IqRequest* request)
{
    if (request == NULL)
        return;
    free(request->idText);
    // Reset so that a Clear followed by a Free does not free the text twice.
    request->idText = NULL;
}

void IqRequestFree(IqRequest* request)
{
    if (request == NULL)
        return;
    IqRequestClear(request);
    free(request);
}

int IqRequestPendingCount(void)
{
    if (g_iqRequestTable.table == NULL)
        return 0;
    SysMutexGuard guard(-1, g_iqRequestTable.mutex);
    return guard.held() ? g_iqRequestTable.table->entryCount : 0;
}
