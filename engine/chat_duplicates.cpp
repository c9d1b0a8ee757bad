// Remembered chat messages (see chat_duplicates.h): a ring of "sender id"
// keys in the order they came (the oldest is forgotten first) and a hash
// table of the same keys for the lookup, under one critical section made
// once.
#include "engine/chat_duplicates.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/hash_table.h"
#include "foundation/threads.h"

static SysOnceLock s_duplicatesLock = SYS_ONCE_LOCK_INIT;
static char* s_ring[CHAT_DUPLICATES_REMEMBERED];
static int s_next = 0;
static HashTable* s_seen = NULL;   // the keys of the ring (values unused)

// "sender id" with the sender's ASCII letters in lower case and without a
// resource; NULL when memory runs out.
static char* MakeKey(const char* sender, const char* id)
{
    size_t senderLength = strcspn(sender, "/");
    size_t idLength = strlen(id);
    char* key = (char*)malloc(senderLength + 1 + idLength + 1);
    if (!key) return NULL;
    for (size_t i = 0; i < senderLength; i++) {
        char c = sender[i];
        key[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
    key[senderLength] = ' ';
    memcpy(key + senderLength + 1, id, idLength + 1);
    return key;
}

bool ChatMessageSeenBefore(const char* sender, const char* id)
{
    if (!sender || !sender[0] || !id || !id[0]) return false;
    char* key = MakeKey(sender, id);
    if (!key) return false;
    SysOnceLockEnter(&s_duplicatesLock);
    if (!s_seen) {
        s_seen = HashCreate(CHAT_DUPLICATES_REMEMBERED / 4);
        if (s_seen) s_seen->compare = strcmp;   // ids differing in case are different messages
    }
    bool seen = s_seen && HashFind(s_seen, key) != NULL;
    if (!seen && s_seen && HashPut(s_seen, key, (void*)1, s_seen->flags)) {
        if (s_ring[s_next]) HashRemove(s_seen, s_ring[s_next], s_seen->flags);
        free(s_ring[s_next]);
        s_ring[s_next] = key;
        s_next = (s_next + 1) % CHAT_DUPLICATES_REMEMBERED;
        key = NULL;
    }
    SysOnceLockLeave(&s_duplicatesLock);
    free(key);
    return seen;
}
