// The chat outbox (see chat_outbox.h): a list, oldest first, under one
// critical section made once.
#include "engine/chat_outbox.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "engine/send_queue.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

struct OutboxEntry {
    OutboxEntry* next;
    char* id;
    char* text;
    bool written;      // written since it was last queued
    DWORD writtenAt;   // GetTickCount at the last write
    int writes;        // times written
};

volatile DWORD g_chatOutboxReceiptWaitMs = CHAT_OUTBOX_RECEIPT_WAIT_MS;

static INIT_ONCE s_once = INIT_ONCE_STATIC_INIT;
static CRITICAL_SECTION s_lock;
static OutboxEntry* s_head = NULL;
static OutboxEntry* s_tail = NULL;
static int s_count = 0;

static BOOL CALLBACK InitLock(PINIT_ONCE, PVOID, PVOID*)
{
    InitializeCriticalSection(&s_lock);
    return TRUE;
}

static void Lock(void)
{
    InitOnceExecuteOnce(&s_once, InitLock, NULL, NULL);
    EnterCriticalSection(&s_lock);
}

static void Unlock(void)
{
    LeaveCriticalSection(&s_lock);
}

static void FreeEntry(OutboxEntry* entry)
{
    free(entry->id);
    free(entry->text);
    free(entry);
}

// Unlinks entry (prev is the one before it or NULL); the lock is held.
static void Unlink(OutboxEntry* prev, OutboxEntry* entry)
{
    if (prev)
        prev->next = entry->next;
    else
        s_head = entry->next;
    if (s_tail == entry) s_tail = prev;
    s_count--;
    FreeEntry(entry);
}

void ChatOutboxAdd(const char* id, const char* text)
{
    if (!id || !id[0] || !text || !text[0]) return;
    OutboxEntry* entry = (OutboxEntry*)calloc(1, sizeof(OutboxEntry));
    char* idCopy = StrDup(id);
    char* textCopy = StrDup(text);
    if (!entry || !idCopy || !textCopy) {
        free(entry);
        free(idCopy);
        free(textCopy);
        SetError(ERR_MEMORY, NULL);   // StrDup records it too; calloc does not
        return;
    }
    entry->id = idCopy;
    entry->text = textCopy;
    Lock();
    if (s_tail)
        s_tail->next = entry;
    else
        s_head = entry;
    s_tail = entry;
    s_count++;
    while (s_count > CHAT_OUTBOX_LIMIT) Unlink(NULL, s_head);
    Unlock();
}

// The id of a chat message stanza as the builder writes it, copied into id
// (size bytes); false for any other text.
static bool ChatMessageId(const char* text, char* id, size_t size)
{
    static const char prefix[] = "<message type=\"chat\" id=\"";
    if (strncmp(text, prefix, sizeof(prefix) - 1) != 0) return false;
    const char* start = text + sizeof(prefix) - 1;
    const char* end = strchr(start, '"');
    if (!end || (size_t)(end - start) >= size) return false;
    memcpy(id, start, (size_t)(end - start));
    id[end - start] = 0;
    return true;
}

void ChatOutboxWritten(const char* text)
{
    char id[128];
    if (!text || !ChatMessageId(text, id, sizeof(id))) return;
    DWORD now = GetTickCount();
    Lock();
    for (OutboxEntry* e = s_head; e; e = e->next) {
        if (strcmp(e->id, id) == 0) {
            e->written = true;
            e->writtenAt = now;
            e->writes++;
            break;
        }
    }
    Unlock();
}

void ChatOutboxReached(const char* id)
{
    if (!id) return;
    Lock();
    OutboxEntry* prev = NULL;
    for (OutboxEntry* e = s_head; e; prev = e, e = e->next) {
        if (strcmp(e->id, id) == 0) {
            Unlink(prev, e);
            break;
        }
    }
    Unlock();
}

int ChatOutboxResend(XMPPConnection* connection)
{
    DWORD now = GetTickCount();
    int count = 0;
    Lock();
    // Forget what is too old to have been swallowed by this drop.
    OutboxEntry* prev = NULL;
    for (OutboxEntry* e = s_head; e;) {
        OutboxEntry* next = e->next;
        if (e->written && now - e->writtenAt > CHAT_OUTBOX_RESEND_WINDOW_MS)
            Unlink(prev, e);
        else
            prev = e;
        e = next;
    }
    // Written ones go first in line again, newest queued first so that they
    // end up in their order; each counts as unwritten until written again.
    OutboxEntry* written[CHAT_OUTBOX_LIMIT];
    for (OutboxEntry* e = s_head; e; e = e->next)
        if (e->written) written[count++] = e;
    for (int i = count; i-- > 0;) {
        written[i]->written = false;
        XMPPQueueSendFirst(written[i]->text, connection);
    }
    Unlock();
    return count;
}

int ChatOutboxResendOverdue(XMPPConnection* connection)
{
    DWORD now = GetTickCount();
    DWORD wait = g_chatOutboxReceiptWaitMs;
    int count = 0;
    Lock();
    OutboxEntry* prev = NULL;
    for (OutboxEntry* e = s_head; e;) {
        OutboxEntry* next = e->next;
        if (e->written && now - e->writtenAt >= wait) {
            if (e->writes >= CHAT_OUTBOX_MAX_WRITES) {
                Unlink(prev, e);   // the peer does not answer: give up
                e = next;
                continue;
            }
            e->written = false;
            XMPPQueueSend(e->text, connection);
            count++;
        }
        prev = e;
        e = next;
    }
    Unlock();
    return count;
}

int ChatOutboxCount(void)
{
    Lock();
    int count = s_count;
    Unlock();
    return count;
}
