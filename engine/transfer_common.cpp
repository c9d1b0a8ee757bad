// The pieces every transfer file uses: the owner operations, reports handed
// to the chat window, the account's values, the log and the registry's tables.
#include "engine/transfer_internal.h"

#include <stdarg.h>
#include <stdlib.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"

// Holds the shared services of the transfer code: the owner callbacks, the tunable waits, reports
// passed to the owner, account values, logging and the locked registry tables. Reports are heap
// objects whose ownership passes to the owner's report callback; when no callback takes one,
// TransferPostReport frees it. Records are added and looked up under g_transferRegistry.mutex.
// Incoming offers are keyed by the sender's bare JID plus the transfer id, and outgoing transfers
// by the id alone. Finishing a record first unregisters it and then hands it to DeferRelease with
// the matching free function.
static TransferOwnerOps s_ownerOps;
// These waits start at the header defaults and change only through the setters below; the transfer
// threads read them through the getters.
static DWORD s_acceptWait = TRANSFER_ACCEPT_WAIT_MS;
static DWORD s_senderEndPause = TRANSFER_END_PAUSE_MS;
static DWORD s_receiverClosePause = TRANSFER_CLOSE_PAUSE_MS;
static int s_receiverAnswerWait = TRANSFER_END_ANSWER_SECONDS;

void TransferSetOwnerOps(const TransferOwnerOps* ops)
{
    // A NULL argument clears every callback. Describe then returns false, reports are freed
    // unshown, and no send panel opens.
    if (ops != NULL)
        s_ownerOps = *ops;
    else
        ZeroMemory(&s_ownerOps, sizeof(s_ownerOps));
}

void TransferSetAcceptWait(DWORD milliseconds)
{
    s_acceptWait = milliseconds;
}

DWORD TransferAcceptWait(void)
{
    return s_acceptWait;
}

void TransferSetEndPauses(DWORD senderEndPause, DWORD receiverClosePause)
{
    s_senderEndPause = senderEndPause;
    s_receiverClosePause = receiverClosePause;
}

DWORD TransferSenderEndPause(void)
{
    return s_senderEndPause;
}

DWORD TransferReceiverClosePause(void)
{
    return s_receiverClosePause;
}

void TransferSetReceiverAnswerWait(int seconds)
{
    s_receiverAnswerWait = seconds;
}

int TransferReceiverAnswerWait(void)
{
    return s_receiverAnswerWait;
}

bool TransferChat(TransferOwner* owner, TransferChatInfo* info)
{
    // info is zeroed even when no owner or callback answers, so callers never read stale fields.
    ZeroMemory(info, sizeof(*info));
    return owner != NULL && s_ownerOps.describe != NULL && s_ownerOps.describe(owner, info);
}

void TransferLog(int level, int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* line = StrVPrintf(format, args);
    va_end(args);
    if (line == NULL) return;
    // Passing the finished text through "%s" keeps any "%" inside it from being read as a format a
    // second time.
    LogWrite(&g_moduleLog, level, EngineLogSession(), code, "%s", line);
    free(line);
}

void TransferReportFree(TransferReport* report)
{
    if (report == NULL) return;
    free(report->transferId);
    free(report->text);
    free(report->targetPath);
    free(report);
}

void TransferPostReport(TransferOwner* owner, TransferReport* report)
{
    if (report == NULL) return;
    // A callback that returns true keeps the report and must free it later; in every other case
    // the report is freed here.
    if (owner == NULL || s_ownerOps.report == NULL || !s_ownerOps.report(owner, report)) TransferReportFree(report);
}

void TransferPost(TransferOwner* owner, int kind, bool incoming, const char* transferId, const char* text)
{
    TransferReport* report = (TransferReport*)calloc(1, sizeof(TransferReport));
    if (report == NULL) {
        SetError(ERR_MEMORY, NULL);
        return;
    }
    report->kind = kind;
    report->incoming = incoming;
    // A failed copy leaves the field NULL, and the report is still posted.
    report->transferId = transferId ? StrDup(transferId) : NULL;
    report->text = text ? StrDup(text) : NULL;
    TransferPostReport(owner, report);
}

void TransferPostProgress(TransferOwner* owner, bool incoming, const char* transferId, long long total, int size)
{
    TransferReport* report = (TransferReport*)calloc(1, sizeof(TransferReport));
    // When allocation fails, the progress update is simply dropped, since the next one supersedes
    // it.
    if (report == NULL) return;
    report->kind = TRANSFER_REPORT_PROGRESS;
    report->incoming = incoming;
    report->transferId = StrDup(transferId);
    report->total = total;
    report->size = size;
    TransferPostReport(owner, report);
}

bool TransferShowSendPanel(OutgoingTransfer* record)
{
    return record != NULL && record->chatWindow != NULL && s_ownerOps.sendPanel != NULL &&
           s_ownerOps.sendPanel(record->chatWindow, record);
}

void TransferPaceProgress(TransferProgressPace* pace, TransferOwner* owner, bool incoming, const char* transferId,
                          long long total, int size)
{
    DWORD now = GetTickCount();
    // The first post and the final one (total reaching size) always go out. Between them, calls
    // inside the interval since the last post are dropped. The unsigned DWORD subtraction stays
    // correct when GetTickCount wraps.
    if (pace->posted && total < size && now - pace->lastPosted < TRANSFER_PROGRESS_INTERVAL_MS) return;
    pace->posted = true;
    pace->lastPosted = now;
    TransferPostProgress(owner, incoming, transferId, total, size);
}

int TransferNextSendBlock(int current, DWORD elapsedMs)
{
    int next = current;
    // A fast block doubles the size and a slow one halves it, while a time in between keeps it;
    // for example, 4096 becomes 8192 or 2048 before the clamp.
    if (elapsedMs <= TRANSFER_BLOCK_QUICK_MS) next = current * 2;
    if (elapsedMs > TRANSFER_BLOCK_SLOW_MS) next = current / 2;
    if (next > TRANSFER_SEND_BLOCK_MAX) next = TRANSFER_SEND_BLOCK_MAX;
    if (next < TRANSFER_SEND_BLOCK_MIN) next = TRANSFER_SEND_BLOCK_MIN;
    return next;
}

void TransferPostf(TransferOwner* owner, int kind, bool incoming, const char* transferId, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = StrVPrintf(format, args);
    va_end(args);
    // If formatting fails, an empty text is still posted, so the report itself is not lost.
    TransferPost(owner, kind, incoming, transferId, text ? text : "");
    free(text);
}

static Account* CurrentAccount(void)
{
    // The context is absent before login, so every account getter falls back: NULL, port 0, or -1
    // for the size limit.
    return g_clientContext ? g_clientContext->account : NULL;
}

const char* TransferOwnJid(void)
{
    Account* account = CurrentAccount();
    return account && account->jidParts ? account->jidParts->bareJid : NULL;
}

int TransferLocalPort(void)
{
    Account* account = CurrentAccount();
    return account ? account->localPort : 0;
}

int TransferMaxFileMb(void)
{
    Account* account = CurrentAccount();
    return account && account->settings ? account->settings->maxFileMb : -1;
}

int TransferRegister(HashTable* table, const char* transferId, void* record)
{
    int result = SysLockMutex(-1, g_transferRegistry.mutex);
    // A failed lock returns its code unchanged and stores nothing.
    if (result < 0) return result;
    // A NULL from HashPut is reported as out of memory, and the mutex is still released below.
    if (HashPut(table, transferId, record, table->flags) == NULL) {
        result = ERR_MEMORY;
        SetError(result, NULL);
    }
    ReleaseMutex(g_transferRegistry.mutex);
    return result;
}

void TransferUnregister(HashTable* table, const char* transferId, void* record)
{
    if (transferId == NULL || SysLockMutex(-1, g_transferRegistry.mutex) < 0) return;
    // Removing only when the key still maps to this record keeps a finished record from dropping a
    // newer one registered under the same key.
    if (HashFind(table, transferId) == record) HashRemove(table, transferId, table->flags);
    ReleaseMutex(g_transferRegistry.mutex);
}

char* TransferOfferKey(const char* senderJid, const char* transferId)
{
    if (senderJid == NULL || transferId == NULL)
        return NULL;
    char* bare = JidBareCopy(senderJid);
    // The key joins the bare sender JID, a space and the id; for example, "a@b" and "t1" give "a@b
    // t1".
    char* key = bare != NULL ? StrPrintf("%s %s", bare, transferId) : NULL;
    free(bare);
    return key;
}

int TransferRegisterOffer(IncomingTransfer* record)
{
    char* key = TransferOfferKey(record->senderJid, record->offer ? record->offer->transferId : NULL);
    // A NULL key, whether from a missing sender, a missing offer id or a failed allocation, is
    // returned as ERR_MEMORY and nothing is registered.
    int result = key != NULL ? TransferRegister(g_transferRegistry.incoming, key, record) : ERR_MEMORY;
    free(key);
    return result;
}

void TransferUnregisterOffer(IncomingTransfer* record)
{
    char* key = TransferOfferKey(record->senderJid, record->offer ? record->offer->transferId : NULL);
    // A NULL key makes TransferUnregister return before it locks.
    TransferUnregister(g_transferRegistry.incoming, key, record);
    free(key);
}

// The value of transferId in table under the registry mutex.
static void* FindTransfer(HashTable* table, const char* transferId)
{
    void* record = NULL;
    if (table == NULL || transferId == NULL || SysLockMutex(-1, g_transferRegistry.mutex) < 0) return NULL;
    record = HashFind(table, transferId);
    ReleaseMutex(g_transferRegistry.mutex);
    return record;
}

OutgoingTransfer* FindOutgoingTransfer(const char* transferId)
{
    return (OutgoingTransfer*)FindTransfer(g_transferRegistry.outgoing, transferId);
}

IncomingTransfer* FindIncomingTransfer(const char* senderJid, const char* transferId)
{
    char* key = TransferOfferKey(senderJid, transferId);
    IncomingTransfer* record = (IncomingTransfer*)FindTransfer(g_transferRegistry.incoming, key);
    free(key);
    return record;
}

OutgoingTransfer* TransferFindSending(TransferOwner* owner, const char* transferId)
{
    OutgoingTransfer* record = FindOutgoingTransfer(transferId);
    // A record is returned only to the chat window that owns it; any other owner gets NULL for the
    // same id.
    return record != NULL && record->chatWindow == owner ? record : NULL;
}

IncomingTransfer* TransferFindOffer(TransferOwner* owner, const char* transferId)
{
    TransferChatInfo info;
    // The peer JID comes from the owner's describe callback; without that callback, no offer can
    // be found.
    if (!TransferChat(owner, &info))
        return NULL;
    IncomingTransfer* record = FindIncomingTransfer(info.peerJid, transferId);
    return record != NULL && record->chatWindow == owner ? record : NULL;
}

void TransferFreeOutgoing(void* target)
{
    OutgoingTransfer* record = (OutgoingTransfer*)target;
    if (record == NULL) return;
    if (record->acceptEvent) CloseHandle(record->acceptEvent);
    free(record->filePath);
    free(record->widePath);
    free(record->transferId);
    // Records are made with new, so they are freed with delete after their heap strings.
    delete record;
}

void TransferFreeIncoming(void* target)
{
    IncomingTransfer* record = (IncomingTransfer*)target;
    if (record == NULL) return;
    if (record->openFile) FileClose(record->openFile);
    free(record->senderJid);
    if (record->offer) {
        free(record->offer->fileName);
        free(record->offer->transferId);
        free(record->offer);
    }
    free(record->targetPath);
    free(record->wideTargetPath);
    delete record;
}

void TransferFinishOutgoing(OutgoingTransfer* record)
{
    if (record == NULL) return;
    // Unregistering comes before the deferred free, so no later lookup can return a record that is
    // about to be freed.
    TransferUnregister(g_transferRegistry.outgoing, record->transferId, record);
    DeferRelease(record, TransferFreeOutgoing);
}

void TransferFinishIncoming(IncomingTransfer* record)
{
    if (record == NULL) return;
    TransferUnregisterOffer(record);
    DeferRelease(record, TransferFreeIncoming);
}
