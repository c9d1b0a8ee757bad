// The PendingMessageList: incoming chat messages kept per sender while no chat
// window shows them. The main window fills it and later takes each sender's
// records in order; entries are made on first use and never removed.
// Threads: the UI thread; the mutexes guard against the main window's timer
// and tray handlers. The map's mutex is taken before an entry's.
#ifndef VANTRI_ENGINE_PENDING_MESSAGES_H
#define VANTRI_ENGINE_PENDING_MESSAGES_H

#include <windows.h>

struct ListNode;
struct MessageRecord;

// The records of one sender.
struct PendingMessageList {
    ListNode* records;   // MessageRecord list, oldest first (freed with MessageRecordFree)
    HANDLE mutex;        // NULL when it could not be made
    char* senderJid;     // heap copy
    int count;
    ListNode* tail;      // last node of records
};

// The map of senders.
struct PendingMessageMap {
    HANDLE mutex;        // NULL when it could not be made
    ListNode* entries;   // PendingMessageList list in creation order
    ListNode* tail;
};

// The one map of the process (made by InitDispatchQueues).
extern PendingMessageMap g_pendingMessages;

// Empty entry for senderJid (copied) with its own mutex. Returns 0, or
// ERR_MEMORY; a mutex that cannot be made records ERR_CREATE_MUTEX and the
// entry runs unlocked.
int PendingListInit(PendingMessageList* list, const char* senderJid);

// Under the entry's mutex appends record and counts it. Returns 0, or the
// recorded ERR_TIMEOUT / ERR_MEMORY (the record then stays the caller's).
int PendingListAppend(PendingMessageList* list, MessageRecord* record);

// Empty map with its mutex. Returns 0; ERR_CREATE_MUTEX is recorded when the
// mutex cannot be made (the map then runs unlocked).
int PendingMapInit(PendingMessageMap* map);

// Finds the entry of senderJid (ignoring case; the first match) or makes it,
// then appends record to it. Returns 0, or ERR_TIMEOUT / ERR_MEMORY (the
// record then stays the caller's).
int AddPendingMessage(const char* senderJid, MessageRecord* record);

// The entry of senderJid (ignoring case) or NULL. The entry lives for the
// whole run; take its mutex before reading or changing its list.
PendingMessageList* FindPendingList(const char* senderJid);

// Takes all records of senderJid's entry out, oldest first, as a list the
// caller owns (free with ListFree(list, MessageRecordFree)); the entry's
// count becomes 0. NULL when there is none or a wait fails.
ListNode* TakePendingMessages(const char* senderJid);

// Number of records waiting in all entries (the tray blinks while it is not 0).
int PendingMessageTotal(void);

// A heap copy of the sender of the first entry, in the order the entries
// were made, that holds records (the one a tray double-click shows); the
// caller frees it. NULL when no record waits, when a wait fails, or with
// ERR_MEMORY recorded.
char* PendingFirstSender(void);

#endif
