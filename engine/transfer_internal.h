// What the transfer files share: reports to the chat window, the registry's
// take-and-release of finished records, the account's values and the log.
#ifndef VANTRI_ENGINE_TRANSFER_INTERNAL_H
#define VANTRI_ENGINE_TRANSFER_INTERNAL_H

#include "engine/transfer.h"

// Log codes of the transfer threads.

// Writes a line to the client log.
void TransferLog(int level, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Fills info for owner through the owner operations; false (info zeroed)
// when none.
bool TransferChat(TransferOwner* owner, TransferChatInfo* info);

// Hands a report of kind to owner's window; text is copied (NULL allowed).
// Nothing happens when the window is gone.
void TransferPost(TransferOwner* owner, int kind, bool incoming, const char* transferId, const char* text);
// Hands over a finished report (it becomes the window's; freed when not).
void TransferPostReport(TransferOwner* owner, TransferReport* report);
// Tells record's window that its offer went out (the send panel); false
// when it cannot.
bool TransferShowSendPanel(OutgoingTransfer* record);
// Posts the total bytes so far of a transfer of size bytes.
void TransferPostProgress(TransferOwner* owner, bool incoming, const char* transferId, long long total, int size);
// Paces the progress reports of one transfer thread. Progress comes after
// every block, thousands a second on a fast line; posted one by one they
// fill the window's queue, which keeps its timers (the panel's speed
// refresh) from running and slows the transfer. The window gets the first
// report, then at most one every TRANSFER_PROGRESS_INTERVAL_MS, and always
// the one that reaches the size.
#define TRANSFER_PROGRESS_INTERVAL_MS 100
struct TransferProgressPace {
    bool posted;       // a report went out
    DWORD lastPosted;  // GetTickCount of the last one
};
// Posts total as TransferPostProgress when the pace allows; pace starts zeroed.
void TransferPaceProgress(TransferProgressPace* pace, TransferOwner* owner, bool incoming, const char* transferId,
                          long long total, int size);
// The sender's next block size after a block of current bytes took
// elapsedMs from read to sent: doubled while blocks go quickly
// (TRANSFER_BLOCK_QUICK_MS or less), halved when one took longer than
// TRANSFER_BLOCK_SLOW_MS, within TRANSFER_SEND_BLOCK_MIN..MAX. Large blocks
// keep the calls per byte few on a fast line; smaller ones keep progress
// coming on a slow one.
#define TRANSFER_BLOCK_QUICK_MS 20
#define TRANSFER_BLOCK_SLOW_MS 200
int TransferNextSendBlock(int current, DWORD elapsedMs);
// Formats a GBK text with StrPrintf and posts it as kind.
void TransferPostf(TransferOwner* owner, int kind, bool incoming, const char* transferId, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// The own bare jid, the account's local port and its largest file in MB
// (-1 when there is no settings record).
const char* TransferOwnJid(void);
int TransferLocalPort(void);
int TransferMaxFileMb(void);

// Puts record into the table under transferId; 0, or ERR_TIMEOUT/ERR_MEMORY.
int TransferRegister(HashTable* table, const char* transferId, void* record);
// Takes the record of transferId out of the table when it is still record.
void TransferUnregister(HashTable* table, const char* transferId, void* record);
// The incoming table's key of the offer transferId from senderJid: the bare
// jid, a space (which no jid holds) and the id. New heap text; NULL for a
// NULL jid or id, or with ERR_MEMORY recorded.
char* TransferOfferKey(const char* senderJid, const char* transferId);
// Puts an offer (senderJid and offer set) into the incoming table; 0, or
// ERR_TIMEOUT/ERR_MEMORY.
int TransferRegisterOffer(IncomingTransfer* record);
// Takes an offer out of the incoming table when it is still there.
void TransferUnregisterOffer(IncomingTransfer* record);

// Take the record out of its table (when registered) and free it through the
// deferred-release queue.
void TransferFinishOutgoing(OutgoingTransfer* record);
void TransferFinishIncoming(IncomingTransfer* record);
// Free a record at once (never registered).
void TransferFreeOutgoing(void* record);
void TransferFreeIncoming(void* record);

// Thread bodies.
int TransferSendThread(void* record);
int TransferReceiveThread(void* record);
// The current accept wait in ms.
DWORD TransferAcceptWait(void);
// The current end pauses in ms (TransferSetEndPauses).
DWORD TransferSenderEndPause(void);
DWORD TransferReceiverClosePause(void);
// The receiver's wait for the sender's end byte in seconds
// (TransferSetReceiverAnswerWait).
int TransferReceiverAnswerWait(void);

#endif
