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
    bool rewritten;    // given up: written once more since
};

// A list of entries, oldest first, with an index by message id.
struct OutboxList {
    OutboxEntry* head;
    OutboxEntry* tail;
    int count;
    HashTable* byId;   // message id -> its entry (keys copied, values the list's)
};

// A report about a message, made after the lock is left.
struct GivenUp {
    GivenUp* next;
    char* peer;
    char* id;
    char* body;        // GBK, as the window sent it
    char* condition;
};

std::atomic<DWORD> g_chatOutboxReceiptWaitMs(CHAT_OUTBOX_RECEIPT_WAIT_MS);
std::atomic<DWORD> g_chatOutboxPresenceGraceMs(CHAT_OUTBOX_PRESENCE_GRACE_MS);

static SysOnceLock s_outboxLock = SYS_ONCE_LOCK_INIT;
static OutboxList s_kept;      // written or queued, receipt awaited
static OutboxList s_givenUp;   // given up (the window was told), kept for a late receipt
static OutboxList s_reached;   // ids whose receipt came (texts freed): a repeat is known
static std::atomic<int> s_rewritesPending(0); // given-up entries not yet written once more
// The receipts this client wrote last (a ring, oldest overwritten): a line
// that died may have swallowed them as it swallows messages.
static char* s_receipts[CHAT_OUTBOX_RECEIPTS_KEPT];
static DWORD s_receiptsAt[CHAT_OUTBOX_RECEIPTS_KEPT];
static int s_receiptNext;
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

// Unlinks entry from list and its index; the lock is held. The caller frees
// it or links it elsewhere.
static void Unlink(OutboxList* list, OutboxEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        list->head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        list->tail = entry->prev;
    entry->next = entry->prev = NULL;
    if (list->byId && HashFind(list->byId, entry->id) == entry) HashRemove(list->byId, entry->id, list->byId->flags);
    list->count--;
    if (list == &s_givenUp && !entry->rewritten) s_rewritesPending--;
}

// Links entry at the end of list; false when memory ran out (entry is then
// the caller's). The lock is held.
static bool Append(OutboxList* list, OutboxEntry* entry)
{
    if (!list->byId) list->byId = HashCreate(256);
    if (!list->byId || !HashPut(list->byId, entry->id, entry, list->byId->flags)) {
        SetError(ERR_MEMORY, NULL);
        return false;
    }
    entry->next = NULL;
    entry->prev = list->tail;
    if (list->tail)
        list->tail->next = entry;
    else
        list->head = entry;
    list->tail = entry;
    list->count++;
    if (list == &s_givenUp && !entry->rewritten) s_rewritesPending++;
    return true;
}

// Moves entry from where it is into list, dropping list's oldest beyond
// limit; an entry that does not fit is freed. The lock is held.
static void MoveTo(OutboxList* from, OutboxEntry* entry, OutboxList* list, int limit)
{
    Unlink(from, entry);
    if (list == &s_reached) {
        free(entry->text);   // only the id is needed to know a repeat
        entry->text = NULL;
    }
    if (!Append(list, entry)) {
        FreeOutboxEntry(entry);
        return;
    }
    while (list->count > limit) {
        OutboxEntry* oldest = list->head;
        Unlink(list, oldest);
        FreeOutboxEntry(oldest);
    }
}

// The entry of message id in list, or NULL; the lock is held.
static OutboxEntry* Find(const OutboxList* list, const char* id)
{
    return list->byId ? (OutboxEntry*)HashFind(list->byId, id) : NULL;
}

// Moves a kept entry to the given-up ones and notes it for the report made
// after the lock is left.
static void GiveUp(OutboxEntry* entry, const char* condition, GivenUp** reports)
{
    GivenUp* report = (GivenUp*)calloc(1, sizeof(GivenUp));
    char* body = ChatStanzaBody(entry->text);
    if (report) {
        report->peer = StrDup(entry->peer);
        report->id = StrDup(entry->id);
        report->body = body;
        report->condition = condition ? StrDup(condition) : NULL;
        report->next = *reports;
        *reports = report;
    } else {
        free(body);
        SetError(ERR_MEMORY, NULL);
    }
    MoveTo(&s_kept, entry, &s_givenUp, CHAT_OUTBOX_LIMIT);
}

// Makes and frees the reports gathered under the lock; the lock is not held.
// Given up: the window says it was not delivered; arrived: a given-up one
// was answered after all.
static void Report(GivenUp* reports, bool arrived)
{
    while (reports) {
        GivenUp* next = reports->next;
        if (arrived)
            ChatDeliveryReportArrived(reports->peer, reports->id, reports->body);
        else
            ChatDeliveryReport(reports->peer, reports->id, reports->body, reports->condition, false);
        free(reports->peer);
        free(reports->id);
        free(reports->body);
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
    if (!Append(&s_kept, entry)) {
        OutboxUnlock();
        FreeOutboxEntry(entry);
        return;
    }
    while (s_kept.count > CHAT_OUTBOX_LIMIT) GiveUp(s_kept.head, NULL, &reports);
    OutboxUnlock();
    Report(reports, false);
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

// True for a delivery receipt as XMPPSendMessageReached writes it.
static bool IsReceipt(const char* text)
{
    return strncmp(text, "<iq ", 4) == 0 && strstr(text, "xmlns=\"vt:iq:message_status\"") != NULL;
}

// Keeps a copy of a receipt the send thread wrote, with its time.
static void KeepWrittenReceipt(const char* text, DWORD now)
{
    char* copy = StrDup(text);
    if (!copy) return;
    OutboxLock();
    free(s_receipts[s_receiptNext]);
    s_receipts[s_receiptNext] = copy;
    s_receiptsAt[s_receiptNext] = now;
    s_receiptNext = (s_receiptNext + 1) % CHAT_OUTBOX_RECEIPTS_KEPT;
    OutboxUnlock();
}

void ChatOutboxWritten(const char* text)
{
    char id[128];
    if (!text) return;
    if (IsReceipt(text)) {
        KeepWrittenReceipt(text, GetTickCount());
        return;
    }
    if (!ChatMessageId(text, id, sizeof(id))) return;
    DWORD now = GetTickCount();
    OutboxLock();
    OutboxEntry* e = Find(&s_kept, id);
    if (e) {
        e->written = true;
        e->writtenAt = now;
        e->writes++;
    }
    OutboxUnlock();
}

ChatReceiptKind ChatOutboxReached(const char* id)
{
    if (!id || !id[0]) return CHAT_RECEIPT_UNKNOWN;
    ChatReceiptKind kind = CHAT_RECEIPT_UNKNOWN;
    GivenUp* arrived = NULL;
    OutboxLock();
    OutboxEntry* e = Find(&s_kept, id);
    if (e) {
        kind = CHAT_RECEIPT_FIRST;
        MoveTo(&s_kept, e, &s_reached, CHAT_OUTBOX_REACHED_REMEMBERED);
    } else if ((e = Find(&s_givenUp, id)) != NULL) {
        // Its window said it was not delivered: it says now that it was.
        kind = CHAT_RECEIPT_LATE;
        arrived = (GivenUp*)calloc(1, sizeof(GivenUp));
        if (arrived) {
            arrived->peer = StrDup(e->peer);
            arrived->id = StrDup(e->id);
            arrived->body = ChatStanzaBody(e->text);
        }
        MoveTo(&s_givenUp, e, &s_reached, CHAT_OUTBOX_REACHED_REMEMBERED);
    } else if (Find(&s_reached, id)) {
        kind = CHAT_RECEIPT_REPEAT;
    }
    OutboxUnlock();
    Report(arrived, true);
    return kind;
}

int ChatOutboxResend(XMPPConnection* connection)
{
    DWORD now = GetTickCount();
    int count = 0;
    OutboxLock();
    // Written ones go first in line again, newest queued first so that they
    // end up in their order; each counts as unwritten until written again.
    // Those written before the window are left to the receipt timer.
    OutboxEntry** written = (OutboxEntry**)malloc(sizeof(OutboxEntry*) * (size_t)(s_kept.count > 0 ? s_kept.count : 1));
    if (!written) {
        SetError(ERR_MEMORY, NULL);
        OutboxUnlock();
        return 0;
    }
    for (OutboxEntry* e = s_kept.head; e; e = e->next)
        if (e->written && now - e->writtenAt <= CHAT_OUTBOX_RESEND_WINDOW_MS) written[count++] = e;
    for (int i = count; i-- > 0;) {
        written[i]->written = false;
        XMPPQueueSendFirst(written[i]->text, connection);
    }
    // The receipts written in the window go out again too: without them the
    // peers would give up messages that arrived. A peer drops the repeats.
    for (int i = 0; i < CHAT_OUTBOX_RECEIPTS_KEPT; i++) {
        if (s_receipts[i] && now - s_receiptsAt[i] <= CHAT_OUTBOX_RESEND_WINDOW_MS)
            XMPPQueueSend(s_receipts[i], connection);
        free(s_receipts[i]);   // kept again when written again
        s_receipts[i] = NULL;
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
    for (OutboxEntry* e = s_kept.head; e;) {
        OutboxEntry* next = e->next;
        int writes = e->writes < CHAT_OUTBOX_MAX_WRITES ? e->writes : CHAT_OUTBOX_MAX_WRITES;
        if (e->written && PeerAvailable(e->peer) && now - e->writtenAt >= ChatOutboxReceiptWait(writes)) {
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
    Report(reports, false);
    return count;
}

// Writes once more the given-up messages to bare that were not written again
// since; the lock is held. Returns how many.
static int RewriteGivenUp(const char* bare, XMPPConnection* connection)
{
    int count = 0;
    for (OutboxEntry* e = s_rewritesPending > 0 ? s_givenUp.head : NULL; e; e = e->next) {
        if (!e->rewritten && StrICompare(e->peer, bare) == 0) {
            e->rewritten = true;
            s_rewritesPending--;
            XMPPQueueSend(e->text, connection);
            count++;
        }
    }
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
    // One write beyond the timer's is the presence's: a message whose writes
    // went into the peer's dead line is not given up unseen when the peer is
    // back.
    for (OutboxEntry* e = available ? s_kept.head : NULL; e; e = e->next) {
        if (e->written && e->writes <= CHAT_OUTBOX_MAX_WRITES && StrICompare(e->peer, bare) == 0 &&
            now - e->writtenAt >= g_chatOutboxPresenceGraceMs) {
            e->written = false;
            XMPPQueueSend(e->text, connection);
            count++;
        }
    }
    if (available) count += RewriteGivenUp(bare, connection);
    OutboxUnlock();
    free(bare);
    return count;
}

int ChatOutboxPeerActive(const char* peer, XMPPConnection* connection)
{
    if (!peer || !peer[0] || s_rewritesPending <= 0) return 0;
    char* bare = JidBareCopy(peer);
    if (!bare) return 0;
    OutboxLock();
    int count = RewriteGivenUp(bare, connection);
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
    OutboxEntry* e = Find(&s_kept, id);
    bool kept = e != NULL;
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
    Report(reports, false);
    free(peer);
    free(body);
    return kept;
}

int ChatOutboxCount(void)
{
    OutboxLock();
    int count = s_kept.count;
    OutboxUnlock();
    return count;
}
