// The per-sender lists of chat messages waiting for a chat window. Filled and
// drained by the main window on the UI thread; the mutexes guard against its
// timer and tray handlers. The map's mutex is taken before an entry's.
#include "engine/pending_messages.h"

#include <stdlib.h>
#include <string.h>
#include "engine/stanza_records.h"
#include "foundation/list.h"
#include "foundation/mutex_guard.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// The process-wide map; FindEntry reads it directly rather than through a parameter.
PendingMessageMap g_pendingMessages;

int PendingListInit(PendingMessageList* list, const char* senderJid)
{
    // Zeroing first leaves records, tail and count empty and the mutex NULL when StrDup fails, so
    // a cleanup can test each pointer.
    memset(list, 0, sizeof(*list));
    list->senderJid = StrDup(senderJid ? senderJid : "");
    if (!list->senderJid) return ERR_MEMORY;
    list->mutex = SysCreateMutex();
    return 0;
}

int PendingListAppend(PendingMessageList* list, MessageRecord* record)
{
    SysMutexGuard guard(-1, list->mutex);
    if (!guard.held()) return guard.result();
    // Appending after the tail avoids walking the list; on the first record both records and tail
    // are NULL, the new node becomes head and tail, and count becomes 1.
    ListNode* node = ListAppend(list->tail ? list->tail : list->records, record);
    if (!node) return ERR_MEMORY;
    if (!list->records) list->records = node;
    list->tail = node;
    list->count++;
    return 0;
}

int PendingMapInit(PendingMessageMap* map)
{
    map->entries = NULL;
    map->tail = NULL;
    map->mutex = SysCreateMutex();
    return map->mutex ? 0 : ERR_CREATE_MUTEX;
}

// The entry of senderJid (map mutex held), or NULL.
static PendingMessageList* FindEntry(const char* senderJid)
{
    for (ListNode* node = g_pendingMessages.entries; node; node = node->next) {
        PendingMessageList* list = (PendingMessageList*)node->value;
        // The comparison ignores case, so one JID written in different cases shares one entry.
        if (StrICompare(list->senderJid, senderJid) == 0) return list;
    }
    return NULL;
}

int AddPendingMessage(const char* senderJid, MessageRecord* record)
{
    // A NULL sender or record stores nothing and returns 0.
    if (!senderJid || !record) return 0;
    SysMutexGuard guard(-1, g_pendingMessages.mutex);
    if (!guard.held()) return guard.result();
    int result = 0;
    // Lookup and creation happen under the map mutex, so two callers cannot make two entries for
    // one sender.
    PendingMessageList* list = FindEntry(senderJid);
    if (!list) {
        list = (PendingMessageList*)calloc(1, sizeof(PendingMessageList));
        ListNode* node = NULL;
        if (list && PendingListInit(list, senderJid) == 0)
            node = ListAppend(g_pendingMessages.tail ? g_pendingMessages.tail : g_pendingMessages.entries, list);
        if (node) {
            if (!g_pendingMessages.entries) g_pendingMessages.entries = node;
            g_pendingMessages.tail = node;
        } else {
            // list came from calloc, so its mutex and senderJid are NULL unless PendingListInit
            // made them, and only what was made is released.
            if (list) {
                if (list->mutex) CloseHandle(list->mutex);
                free(list->senderJid);
            }
            free(list);
            list = NULL;
            SetError(ERR_MEMORY, NULL);
            result = ERR_MEMORY;
        }
    }
    // The entry's mutex is taken here while the map's is still held, keeping the map-before-entry
    // order.
    if (list) result = PendingListAppend(list, record);
    return result;
}

PendingMessageList* FindPendingList(const char* senderJid)
{
    if (!senderJid) return NULL;
    SysMutexGuard guard(-1, g_pendingMessages.mutex);
    return guard.held() ? FindEntry(senderJid) : NULL;
}

ListNode* TakePendingMessages(const char* senderJid)
{
    if (!senderJid) return NULL;
    SysMutexGuard guard(-1, g_pendingMessages.mutex);
    PendingMessageList* list = guard.held() ? FindEntry(senderJid) : NULL;
    if (!list) return NULL;
    SysMutexGuard listGuard(-1, list->mutex);
    if (!listGuard.held()) return NULL;
    // The whole chain is detached in one step; the entry stays in the map, empty, for later
    // messages.
    ListNode* records = list->records;
    list->records = NULL;
    list->tail = NULL;
    list->count = 0;
    return records;
}

int PendingMessageTotal(void)
{
    SysMutexGuard guard(-1, g_pendingMessages.mutex);
    if (!guard.held()) return 0;
    int total = 0;
    for (ListNode* node = g_pendingMessages.entries; node; node = node->next)
        total += ((PendingMessageList*)node->value)->count;
    return total;
}

char* PendingFirstSender(void)
{
    SysMutexGuard guard(-1, g_pendingMessages.mutex);
    if (!guard.held()) return NULL;
    // Entries are searched in creation order, so if A's entry was made before B's and both hold
    // records, A is returned even when B's records arrived first.
    for (ListNode* node = g_pendingMessages.entries; node; node = node->next) {
        PendingMessageList* list = (PendingMessageList*)node->value;
        if (list->count > 0) return StrDup(list->senderJid);
    }
    return NULL;
}
