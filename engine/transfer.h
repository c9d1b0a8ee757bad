// File transfer between two clients: the registry operations on the
// process-wide TransferRegistry, the four transfer signals a peer sends, the
// user's commands (send, receive, refuse, cancel) and the send and receive
// threads with the data phase over a direct or relayed connection.
// Threads: the signal and command functions run on the UI thread; each
// transfer then runs on its own thread. The transfer code knows the chat
// window that owns a transfer only as an opaque TransferOwner: it reaches
// that window through the TransferOwnerOps the chat windows register (which
// post window messages, as engine/engine_ui.h asks of every hook).
#ifndef VANTRI_ENGINE_TRANSFER_H
#define VANTRI_ENGINE_TRANSFER_H

#include <windows.h>

#include "engine/transfer_registry.h"

struct SendDataRecord;

// The data phase moves the file in blocks as large as serve the speed: each
// block costs calls into the system and a wait of its own, so small ones
// bound the rate far below the line's. The block size is not on the wire
// (the receiver knows the file size from the offer, the sender ends with
// TRANSFER_END_BYTE), so the peer sees the same bytes whatever it is.
// The sender's blocks start at TRANSFER_SEND_BLOCK_FIRST and adapt to the
// line (TransferNextSendBlock) so that progress still comes several times a
// second on a slow one; a receive takes what has arrived, up to
// TRANSFER_RECEIVE_BLOCK.
#define TRANSFER_SEND_BLOCK_MIN 4096
#define TRANSFER_SEND_BLOCK_FIRST 65536
#define TRANSFER_SEND_BLOCK_MAX 1048576
#define TRANSFER_RECEIVE_BLOCK 1048576
// How long the sender waits for the peer to accept, in ms.
#define TRANSFER_ACCEPT_WAIT_MS 60000
// The byte that ends the data phase (and any byte answers it).
#define TRANSFER_END_BYTE 'E'

// What the chat window does with a report.
enum TransferReportKind {
    TRANSFER_REPORT_OFFER = 1,     // a peer's offer was registered: show it (text = file name)
    TRANSFER_REPORT_PROGRESS,      // total bytes so far of the transfer's panel
    TRANSFER_REPORT_NOTICE,        // text as a notice with the current time
    TRANSFER_REPORT_MESSAGE_BOX,   // text in a message box
    TRANSFER_REPORT_PLAIN_TEXT,    // text appended as plain text
    TRANSFER_REPORT_REMOVE_PANEL,  // the transfer's panel goes
    TRANSFER_REPORT_HIDE_ACCEPT,   // the receive panel's receive and save-as buttons go
    TRANSFER_REPORT_SEND_RESULT,   // own header, then text as the body
    TRANSFER_REPORT_RECEIVE_RESULT // peer header, then text; state 0 adds the links to targetPath
};

// One report of a transfer to its chat window.
struct TransferReport {
    int kind;           // TransferReportKind
    bool incoming;      // the receive side's panel (else the send side's)
    char* transferId;   // heap text
    long long total;    // PROGRESS: bytes so far
    int size;           // the file's size
    int state;          // RECEIVE_RESULT: 0 done, 1 error, 2 and 4 peer cancelled, 3 refused
    char* text;         // heap text (GBK) or NULL
    char* targetPath;   // RECEIVE_RESULT state 0: the received file (heap text)
};

// Frees a report and its texts; NULL is ignored.
void TransferReportFree(TransferReport* report);

// What the transfer code needs of a chat window: the peer's full jid and the
// name it shows for the peer (GBK).
struct TransferChatInfo {
    const char* peerJid;
    const char* peerName;
    bool peerOffline; // the peer went offline
};

// The operations through which the transfer code reaches the chat window
// that owns a transfer. The chat window module registers them at start-up
// (tests register their own); they are called on the UI thread and on the
// transfer threads, so they may only post to the window (engine/engine_ui.h).
struct TransferOwnerOps {
    // Fills info for owner; false when owner is not a live chat window.
    bool (*describe)(TransferOwner* owner, TransferChatInfo* info);
    // Hands report to owner's window, which frees it; false when it cannot
    // (the report then stays the caller's).
    bool (*report)(TransferOwner* owner, TransferReport* report);
    // Tells owner's window that record's offer went out (it adds the send
    // panel); false when it cannot. The record stays the registry's.
    bool (*sendPanel)(TransferOwner* owner, OutgoingTransfer* record);
};
// Sets the operations (copied; NULL clears them). Not thread-safe: set them
// before transfers start.
void TransferSetOwnerOps(const TransferOwnerOps* ops);

// The outgoing record of transferId, under the registry mutex; NULL when none
// or when the lock failed (ERR_TIMEOUT recorded).
OutgoingTransfer* FindOutgoingTransfer(const char* transferId);
// The offer transferId of the peer senderJid (a bare or full jid: its bare
// form counts), as FindOutgoingTransfer; NULL for a NULL jid or id too.
IncomingTransfer* FindIncomingTransfer(const char* senderJid, const char* transferId);

// The outgoing record of transferId when owner's window sends it, else NULL.
OutgoingTransfer* TransferFindSending(TransferOwner* owner, const char* transferId);
// The offer transferId of owner's peer when owner's window shows it, else
// NULL (also when owner describes no live window).
IncomingTransfer* TransferFindOffer(TransferOwner* owner, const char* transferId);

// Handles a peer's signal delivered to owner's window, the chat with the
// signal's sender: accepted (the peer port is stored and the sender woken),
// refused, offered (a new incoming record known by that peer and the id, and
// a TRANSFER_REPORT_OFFER) or cancelled by the sender. Returns 0 when
// handled, 2 when ignored (unknown transfer, one of another chat window, an
// offer of an id this peer already offered, no record). The record stays the
// caller's.
int TransferHandleSignal(TransferOwner* owner, const SendDataRecord* record);

// The send command of owner's window for the file at path (ANSI): checks the account's
// limit, makes the record and starts the send thread. Returns 0 when the
// thread runs, 2 when the account may not send files (a message box report
// says so), else a negative ERR_* code (recorded).
int TransferStartSend(TransferOwner* owner, const char* path);

// The send command for the file the user chose by its wide name: the file is
// opened by that name, and the offer and the texts name it in GBK with "_"
// for each character GBK lacks (so that earlier builds read the offer).
// Results as TransferStartSend; an empty name or no memory for its forms
// also reports "打开文件错误" in a message box and returns the ERR_* code.
int TransferStartSendFile(TransferOwner* owner, const wchar_t* path);

// The user cancels the sending of transferId (a send panel's cancel button).
// Returns 0, or 2 when there is no such transfer of owner.
int TransferCancelSend(TransferOwner* owner, const char* transferId);

// The user refuses the offer transferId (also while receiving it). Returns 0,
// or 2 when there is no such offer (a notice says so).
int TransferRefuse(TransferOwner* owner, const char* transferId);

// The user chose targetPath (ANSI) for the offer transferId: starts the
// receive thread. Returns 0 when it runs; 2 when there is no such offer of
// owner any more (it ended meanwhile, and its end was told: nothing is
// reported) or the path exists (a message box report says so; the offer
// stays); a negative ERR_* code (recorded) when the thread could not start.
int TransferStartReceive(TransferOwner* owner, const char* transferId, const char* targetPath);

// The user chose targetPath (a wide name, from the save dialog): receives
// into the file of that name. A name GBK holds is shortened to what the file
// layer opens (TransferFitSavePath) and taken as TransferStartReceive takes
// it; another is opened by its wide name. Results as TransferStartReceive;
// an empty name or no memory also reports "打开文件错误" in a message box.
int TransferStartReceiveFile(TransferOwner* owner, const char* transferId, const wchar_t* targetPath);

// text in GBK with "_" for each character GBK lacks (a surrogate pair is one
// character). New heap text; NULL for NULL, and NULL with ERR_MEMORY.
char* TransferGbkName(const wchar_t* text);

// The forms of a local path for a transfer: *gbk its GBK form
// (TransferGbkName), *wide a copy of path when GBK cannot hold it (NULL when
// *gbk names the file exactly). Both new heap texts the caller frees. 0, or
// ERR_FILE_OPEN for a NULL or empty path and ERR_MEMORY (both NULL then).
int TransferLocalPathOf(const wchar_t* path, char** gbk, wchar_t** wide);

// A file name for the save dialog made from a name a peer offered: only its
// last path part, with separators, drive colons and control characters
// replaced by "_", and names that the system would take for a device or for
// a folder step ("..", "CON", "nul.txt") prefixed with "_". Dots and spaces
// that end the name are dropped (the system would drop them when saving:
// "evil.exe. . ." is saved as "evil.exe"), and a name longer than
// TRANSFER_NAME_MAX bytes is shortened (TransferFitSavePath's rule), the
// checks made again on the shortened name. New heap
// text (never empty: "_" stands for nothing) or NULL (ERR_MEMORY recorded).
#define TRANSFER_NAME_MAX 128
char* TransferSafeFileName(const char* offered);

// Shortens the last part of path (GBK, changed in place) so that the whole
// path has at most limit bytes: the name's stem loses whole characters from
// its end, its extension (from the last dot, when it is at most 16 bytes)
// stays. A cut name is then checked as TransferSafeFileName checks: dots and
// spaces that end it go, and a device name or an empty one gets "_" in front
// (path's buffer must hold its original length + 1). 0 when the path fits
// (shortened or not); -1 when even a stem of one character does not fit
// (path unchanged, or cut but still too long after a "_" went in front).
int TransferFitSavePath(char* path, int limit);

// Test hook: the time the sender waits for an accept, in ms (default
// TRANSFER_ACCEPT_WAIT_MS).
void TransferSetAcceptWait(DWORD milliseconds);

// The pauses that end a data phase: the sender's before its end byte and the
// receiver's before it closes the channel.
#define TRANSFER_END_PAUSE_MS 1000
#define TRANSFER_CLOSE_PAUSE_MS 2000

// Test hook: both pauses, in ms (defaults above).
void TransferSetEndPauses(DWORD senderEndPause, DWORD receiverClosePause);

// How long the receiver, having answered the end of the data, waits for the
// sender's end byte when it has not come yet.
#define TRANSFER_END_ANSWER_SECONDS 1

// Test hook: that wait, in seconds (default above).
void TransferSetReceiverAnswerWait(int seconds);

#endif
