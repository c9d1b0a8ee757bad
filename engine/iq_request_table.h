// The table of pending iq requests. Every iq the client sends and that expects
// an answer is registered here under its id text before the stanza is queued;
// the iq dispatcher takes it out when the answer arrives and runs the handler of
// the request's kind. Requests are made on the UI, receive and transfer threads
// and taken on the receive thread; the table's mutex serialises them.
#ifndef VANTRI_ENGINE_IQ_REQUEST_TABLE_H
#define VANTRI_ENGINE_IQ_REQUEST_TABLE_H

#include <windows.h>

struct HashTable;

enum IqRequestKind {
    IQ_AUTH_FIELDS = 1,
    IQ_AUTH = 2,
    IQ_DISCO_ITEMS = 3,
    IQ_ROSTER = 4,
    IQ_VCARD_GET = 5,
    IQ_GROUP_TREE = 6,
    IQ_ALL_USERS = 7,
    IQ_VCARD_SET = 8,
    IQ_MODULE_LIST = 9,
    IQ_SEND_DATA = 10,
    IQ_USER_CONFIG = 11,
    IQ_ALL_GROUPS = 12,
    IQ_GROUP_USERS = 13,
    IQ_SET_USER_ROSTER = 14,
    IQ_ROSTER_REFRESH = 15,
    IQ_DEL_USER_ROSTER = 16
};

// Callback of a request: (user data, argument) -> int; requests always pass
// no argument (NULL).
typedef int (*IqRequestCallback)(void* userData, void* argument);

struct IqRequest {
    unsigned __int64 id;         // a NewId64 value
    char* idText;                // "%I64X" of id (heap text)
    int kind;                    // IqRequestKind
    IqRequestCallback callback;  // may be NULL
    void* userData;
};

struct IqRequestTable {
    HashTable* table; // id text -> IqRequest (10 buckets)
    HANDLE mutex;     // NULL when it could not be made: the table runs unlocked
};

// The one table of the process, made by XMPPInitRequests.
extern IqRequestTable g_iqRequestTable;

// Creates the table and its mutex (once, at start-up). Returns 0, or ERR_MEMORY
// (recorded) when the table cannot be allocated; a mutex that cannot be made
// records ERR_CREATE_MUTEX and the table runs unlocked.
int XMPPInitRequests(void);

// Fills a request: a new id from NewId64, its text, the kind, callback and
// user data. Returns 0, or ERR_MEMORY (recorded) when the text cannot be made.
int IqRequestInit(IqRequest* request, int kind, IqRequestCallback callback, void* userData);

// Makes a request and registers it under its id text. Returns the request,
// which the table owns until IqRequestTake hands it out; NULL with ERR_MEMORY.
// When the mutex wait fails ERR_TIMEOUT is recorded and the request is returned
// unregistered (then the caller may free it with IqRequestFree).
IqRequest* XMPPNewRequest(int kind, IqRequestCallback callback, void* userData);

// Looks the id text up and removes it, under the mutex. Returns the request
// (now owned by the caller) or NULL for an unknown or NULL id, or a failed wait
// (ERR_TIMEOUT recorded).
IqRequest* IqRequestTake(const char* idText);

// Frees the request's texts (the record itself stays).
void IqRequestClear(IqRequest* request);

// IqRequestClear and free of the record; NULL is ignored.
void IqRequestFree(IqRequest* request);

// Number of pending requests (under the mutex); 0 when the table does not
// exist or the wait fails.
int IqRequestPendingCount(void);

#endif
