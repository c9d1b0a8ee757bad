// Remembered chat messages (see chat_duplicates.h): a ring of "sender id"
// keys searched newest first, under one critical section made once.
#include "engine/chat_duplicates.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>


static INIT_ONCE s_once = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION s_lock;
static char* s_ring[CHAT_DUPLICATES_REMEMBERED];
static int s_next = 0;

static BOOL CALLBACK InitLock(PINIT_ONCE, PVOID, PVOID*)
{
    InitializeCriticalSection(&s_lock);
    return TRUE;
}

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
    InitOnceExecuteOnce(&s_once, InitLock, NULL, NULL);
    EnterCriticalSection(&s_lock);
    bool seen = false;
    // Newest first: a copy follows its first closely.
    for (int n = 0; n < CHAT_DUPLICATES_REMEMBERED && !seen; n++) {
        int at = (s_next - 1 - n + CHAT_DUPLICATES_REMEMBERED) % CHAT_DUPLICATES_REMEMBERED;
        if (!s_ring[at]) break;
        seen = strcmp(s_ring[at], key) == 0;
    }
    if (!seen) {
        free(s_ring[s_next]);
        s_ring[s_next] = key;
        s_next = (s_next + 1) % CHAT_DUPLICATES_REMEMBERED;
        key = NULL;
    }
    LeaveCriticalSection(&s_lock);
    free(key);
    return seen;
}
