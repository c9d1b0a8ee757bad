// The chat outbox (see chat_outbox.h): a doubly linked list, oldest first,
// with an index by message id, and the set of available peers, under one
// critical section made once. Reports of messages that did not arrive are
// gathered under the lock and made after it.
#include "engine/chat_outbox.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "engine/chat_delivery.h"
#include "engine/jid.h"
#include "engine/send_queue.h"
#include "engine/xmpp.h"
#include "foundation/hash_table.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

struct OutboxEntry {
    OutboxEntry* next;
    OutboxEntry* prev;
    char* id;
    char* text;
    char* peer;        // bare jid of the stanza's "to"
    bool written;      // written since it was last queued
    DWORD writtenAt;   // GetTickCount at the last write
    int writes;        // times written
};

// A message given up on, reported after the lock is left.
struct GivenUp {
    GivenUp* next;
    OutboxEntry* entry;   // unlinked, freed after the report
    char* condition;
};

std::atomic<DWORD> g_chatOutboxReceiptWaitMs(CHAT_OUTBOX_RECEIPT_WAIT_MS);
std::atomic<DWORD> g_chatOutboxPresenceGraceMs(CHAT_OUTBOX_PRESENCE_GRACE_MS);

static SysOnceLock s_outboxLock = SYS_ONCE_LOCK_INIT;
static OutboxEntry* s_head = NULL;
static OutboxEntry* s_tail = NULL;
static int s_count = 0;
static HashTable* s_byId = NULL;        // message id -> its entry (keys copied, values the list's)
static HashTable* s_available = NULL;   // bare jids of the available peers (values unused)

static void OutboxLock(void)
{
    SysOnceLockEnter(&s_outboxLock);
}

static void OutboxUnlock(void)
{
    SysOnceLockLeave(&s_outboxLock);
}

static void FreeOutboxEntry(OutboxEntry* entry)
{
    free(entry->id);
    free(entry->text);
    free(entry->peer);
    free(entry);
}

// Unlinks entry from the list and the index; the lock is held. The caller
// frees it.
static void Unlink(OutboxEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        s_head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        s_tail = entry->prev;
    entry->next = entry->prev = NULL;
    if (s_byId && HashFind(s_byId, entry->id) == entry) HashRemove(s_byId, entry->id, s_byId->flags);
    s_count--;
}

// The kept entry of message id, or NULL; the lock is held.
static OutboxEntry* Find(const char* id)
{
    return s_byId ? (OutboxEntry*)HashFind(s_byId, id) : NULL;
}

// Unlinks entry onto the list of messages to report as given up.
static void GiveUp(OutboxEntry* entry, const char* condition, GivenUp** reports)
{
    Unlink(entry);
    GivenUp* report = (GivenUp*)calloc(1, sizeof(GivenUp));
    if (!report) {
        SetError(ERR_MEMORY, NULL);
        FreeOutboxEntry(entry);
        return;
    }
    report->entry = entry;
    report->condition = condition ? StrDup(condition) : NULL;
    report->next = *reports;
    *reports = report;
}

// Reports and frees what GiveUp gathered; the lock is not held.
static void ReportGivenUp(GivenUp* reports)
{
    while (reports) {
        GivenUp* next = reports->next;
        OutboxEntry* e = reports->entry;
        char* body = ChatStanzaBody(e->text);
        ChatDeliveryReport(e->peer, e->id, body, reports->condition, false);
        free(body);
        FreeOutboxEntry(e);
        free(reports->condition);
        free(reports);
        reports = next;
    }
}

// The bare jid of the stanza's "to" attribute (as the builder wrote it), or
// NULL.
static char* StanzaPeer(const char* text)
{
    const char* to = strstr(text, " to=\"");
    if (!to) return NULL;
    to += 5;
    size_t length = strcspn(to, "\"/");
    char* escaped = (char*)calloc(length + 1, 1);
    if (!escaped) return NULL;
    memcpy(escaped, to, length);
    char* peer = XmlUnescape(escaped);
    free(escaped);
    return peer;
}

static bool PeerAvailable(const char* peer)
{
    return peer && s_available && HashFind(s_available, peer) != NULL;
}

DWORD ChatOutboxReceiptWait(int writes)
{
    DWORD wait = g_chatOutboxReceiptWaitMs;
    for (int n = 1; n < writes && wait < 0x40000000; n++) wait *= 2;
    return wait;
}

void ChatOutboxAdd(const char* id, const char* text)
{
    if (!id || !id[0] || !text || !text[0]) return;
    OutboxEntry* entry = (OutboxEntry*)calloc(1, sizeof(OutboxEntry));
    char* idCopy = StrDup(id);
    char* textCopy = StrDup(text);
    char* peer = StanzaPeer(text);
    if (!entry || !idCopy || !textCopy || !peer) {
        free(entry);
        free(idCopy);
        free(textCopy);
        free(peer);
        SetError(ERR_MEMORY, NULL);   // StrDup records it too; calloc does not
        return;
    }
    entry->id = idCopy;
    entry->text = textCopy;
    entry->peer = peer;
    GivenUp* reports = NULL;
    OutboxLock();
    if (!s_byId) s_byId = HashCreate(256);
    if (!s_byId || !HashPut(s_byId, id, entry, s_byId->flags)) {
        OutboxUnlock();
        FreeOutboxEntry(entry);
        SetError(ERR_MEMORY, NULL);
        return;
    }
    entry->prev = s_tail;
    if (s_tail)
        s_tail->next = entry;
    else
        s_head = entry;
    s_tail = entry;
    s_count++;
    while (s_count > CHAT_OUTBOX_LIMIT) GiveUp(s_head, NULL, &reports);
    OutboxUnlock();
    ReportGivenUp(reports);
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
    OutboxLock();
    OutboxEntry* e = Find(id);
    if (e) {
        e->written = true;
        e->writtenAt = now;
        e->writes++;
    }
    OutboxUnlock();
}

void ChatOutboxReached(const char* id)
{
    if (!id) return;
    OutboxLock();
    OutboxEntry* e = Find(id);
    if (e) {
        Unlink(e);
        FreeOutboxEntry(e);
    }
    OutboxUnlock();
}

int ChatOutboxResend(XMPPConnection* connection)
{
    DWORD now = GetTickCount();
    int count = 0;
    OutboxLock();
    // Written ones go first in line again, newest queued first so that they
    // end up in their order; each counts as unwritten until written again.
    // Those written before the window are left to the receipt timer.
    OutboxEntry** written = (OutboxEntry**)malloc(sizeof(OutboxEntry*) * (size_t)(s_count > 0 ? s_count : 1));
    if (!written) {
        SetError(ERR_MEMORY, NULL);
        OutboxUnlock();
        return 0;
    }
    for (OutboxEntry* e = s_head; e; e = e->next)
        if (e->written && now - e->writtenAt <= CHAT_OUTBOX_RESEND_WINDOW_MS) written[count++] = e;
    for (int i = count; i-- > 0;) {
        written[i]->written = false;
        XMPPQueueSendFirst(written[i]->text, connection);
    }
    OutboxUnlock();
    free(written);
    return count;
}

int ChatOutboxResendOverdue(XMPPConnection* connection)
{
    // With no stream up the copies would be dropped and the messages taken
    // for queued; they wait for the next line.
    if (!connection || !connection->queueOpen) return 0;
    DWORD now = GetTickCount();
    int count = 0;
    GivenUp* reports = NULL;
    OutboxLock();
    for (OutboxEntry* e = s_head; e;) {
        OutboxEntry* next = e->next;
        if (e->written && PeerAvailable(e->peer) && now - e->writtenAt >= ChatOutboxReceiptWait(e->writes)) {
            if (e->writes >= CHAT_OUTBOX_MAX_WRITES) {
                GiveUp(e, NULL, &reports);   // the peer does not answer
            } else {
                e->written = false;
                XMPPQueueSend(e->text, connection);
                count++;
            }
        }
        e = next;
    }
    OutboxUnlock();
    ReportGivenUp(reports);
    return count;
}

int ChatOutboxPeerPresence(const char* peer, bool available, XMPPConnection* connection)
{
    if (!peer || !peer[0]) return 0;
    char* bare = JidBareCopy(peer);
    if (!bare) return 0;
    DWORD now = GetTickCount();
    int count = 0;
    OutboxLock();
    if (!s_available) s_available = HashCreate(64);
    if (s_available) {
        if (available)
            HashPut(s_available, bare, (void*)1, s_available->flags);
        else
            HashRemove(s_available, bare, s_available->flags);
    }
    for (OutboxEntry* e = available ? s_head : NULL; e; e = e->next) {
        if (e->written && e->writes < CHAT_OUTBOX_MAX_WRITES && StrICompare(e->peer, bare) == 0 &&
            now - e->writtenAt >= g_chatOutboxPresenceGraceMs) {
            e->written = false;
            XMPPQueueSend(e->text, connection);
            count++;
        }
    }
    OutboxUnlock();
    free(bare);
    return count;
}

void ChatOutboxForgetPresences(void)
{
    OutboxLock();
    HashDestroy(s_available);
    s_available = NULL;
    OutboxUnlock();
}

bool ChatOutboxFailed(const char* id, const char* condition)
{
    if (!id || !id[0]) return false;
    GivenUp* reports = NULL;
    char* peer = NULL;
    char* body = NULL;
    OutboxLock();
    OutboxEntry* e = Find(id);
    if (e && e->writes >= CHAT_OUTBOX_MAX_WRITES) {
        GiveUp(e, condition, &reports);
    } else if (e) {
        // Kept as written: the next try comes with the receipt timer or the
        // peer's next available presence.
        peer = StrDup(e->peer);
        body = ChatStanzaBody(e->text);
    }
    OutboxUnlock();
    if (peer) ChatDeliveryReport(peer, id, body, condition, true);
    ReportGivenUp(reports);
    free(peer);
    free(body);
    return e != NULL;
}

int ChatOutboxCount(void)
{
    OutboxLock();
    int count = s_count;
    OutboxUnlock();
    return count;
}
