// The four signals a peer sends about a transfer and the user's commands on
// the chat window (send, receive, refuse, cancel). UI thread.
#include "engine/transfer_internal.h"

#include <stdlib.h>

#include <new>

#include "engine/jid.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// Registers a peer's offer as a new incoming record, known by the peer of
// owner's chat and the offer's id: 0, 2 when the offer has no id or this peer
// offered that id already (nothing changes), or a negative ERR_* code.
static int AddOffer(TransferOwner* owner, const SendDataRecord* signal)
{
    TransferChatInfo info;
    TransferOffer* offer = NULL;
    IncomingTransfer* record = NULL;
    int result = 2;
    if (signal->sendId == NULL || !TransferChat(owner, &info) || info.peerJid == NULL)
        goto cleanup;
    if (FindIncomingTransfer(info.peerJid, signal->sendId) != NULL) {
        TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "offer %s of %s again: the first one stands",
                    signal->sendId, info.peerJid);
        goto cleanup;
    }
    offer = (TransferOffer*)calloc(1, sizeof(TransferOffer));
    record = new (std::nothrow) IncomingTransfer();
    if (offer == NULL || record == NULL) {
        result = ERR_MEMORY;
        SetError(ERR_MEMORY, NULL);
        goto cleanup;
    }
    offer->fileName = StrDup(signal->fileName ? signal->fileName : "");
    offer->transferId = StrDup(signal->sendId);
    offer->fileSize = signal->size;
    record->chatWindow = owner;
    record->senderJid = JidBareCopy(info.peerJid);
    record->offer = offer;
    offer = NULL;
    if (record->offer->fileName == NULL || record->offer->transferId == NULL || record->senderJid == NULL) {
        result = ERR_MEMORY;
        SetError(ERR_MEMORY, NULL);
        goto cleanup;
    }
    result = TransferRegisterOffer(record);
    if (result < 0) goto cleanup;
    TransferPost(owner, TRANSFER_REPORT_OFFER, true, signal->sendId, record->offer->fileName);
    record = NULL;
    result = 0;
cleanup:
    free(offer);
    TransferFreeIncoming(record);
    return result;
}

int TransferHandleSignal(TransferOwner* owner, const SendDataRecord* signal)
{
    OutgoingTransfer* outgoing;
    IncomingTransfer* incoming;
    if (signal == NULL) return 2;
    switch (signal->result) {
    case SEND_DATA_ACCEPT:
        outgoing = TransferFindSending(owner, signal->sendId);
        if (outgoing == NULL) return 2;
        outgoing->peerPort = signal->port;
        SetEvent(outgoing->acceptEvent);
        return 0;
    case SEND_DATA_REJECT:
        outgoing = TransferFindSending(owner, signal->sendId);
        if (outgoing == NULL) return 2;
        TransferPostf(owner, TRANSFER_REPORT_NOTICE, false, outgoing->transferId, TEXT_PEER_REFUSED, outgoing->filePath);
        outgoing->cancelled = 1;
        TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, false, outgoing->transferId, NULL);
        return 0;
    case SEND_DATA_START: return AddOffer(owner, signal) == 0 ? 0 : 2;
    case SEND_DATA_CANCEL:
        incoming = TransferFindOffer(owner, signal->sendId);
        if (incoming == NULL) return 2;
        if (incoming->offer)
            TransferPostf(owner, TRANSFER_REPORT_NOTICE, true, signal->sendId, TEXT_PEER_CANCELLED_OFFER,
                          incoming->offer->fileName);
        incoming->cancelledByPeer = 1;
        TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, true, signal->sendId, NULL);
        // An offer nobody started to receive ends here; a running receive
        // ends its own record.
        if (incoming->targetPath == NULL) TransferFinishIncoming(incoming);
        return 0;
    default:
        return 2;
    }
}

// Starts the send of path (GBK), opened by widePath when that is given
// (taken over by the record either way).
static int StartSend(TransferOwner* owner, const char* path, wchar_t* widePath)
{
    OutgoingTransfer* record = NULL;
    HANDLE thread;
    int result = 0;
    if (TransferMaxFileMb() == 0) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, false, NULL, TEXT_SEND_BARRED);
        free(widePath);
        return 2;
    }
    record = new (std::nothrow) OutgoingTransfer();
    if (record != NULL)
        record->widePath = widePath;
    else
        free(widePath);
    if (record == NULL || (record->filePath = StrDup(path ? path : "")) == NULL) {
        result = ERR_MEMORY;
        SetError(ERR_MEMORY, NULL);
        goto cleanup;
    }
    record->chatWindow = owner;
    record->acceptEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (record->acceptEvent == NULL) {
        result = ERR_CREATE_EVENT;
        SetError(ERR_CREATE_EVENT, NULL);
        goto cleanup;
    }
    thread = SysStartThread(TransferSendThread, record);
    if (thread == NULL) {
        result = GetThreadError() ? GetThreadError()->code : ERR_BEGIN_THREAD;
        goto cleanup;
    }
    CloseHandle(thread);
    record = NULL;
cleanup:
    TransferFreeOutgoing(record);
    return result;
}

int TransferStartSend(TransferOwner* owner, const char* path)
{
    return StartSend(owner, path, NULL);
}

int TransferStartSendFile(TransferOwner* owner, const wchar_t* path)
{
    char* gbk = NULL;
    wchar_t* wide = NULL;
    int result = TransferLocalPathOf(path, &gbk, &wide);
    if (result == 0)
        result = StartSend(owner, gbk, wide);
    else
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, false, NULL, TEXT_OPEN_FILE_ERROR);
    free(gbk);
    return result;
}

int TransferCancelSend(TransferOwner* owner, const char* transferId)
{
    TransferChatInfo info;
    OutgoingTransfer* record = TransferFindSending(owner, transferId);
    if (record == NULL) return 2;
    TransferChat(owner, &info);
    XMPPSendDataCancel(record->transferId, info.peerJid, TransferOwnJid());
    record->cancelled = 1;
    TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, false, record->transferId, NULL);
    TransferPostf(owner, TRANSFER_REPORT_NOTICE, false, record->transferId,
                  info.peerOffline ? TEXT_PEER_OFFLINE_CANCEL : TEXT_OWN_CANCEL, record->filePath);
    // The sender may still wait for an accept: it ends at once.
    SetEvent(record->acceptEvent);
    return 0;
}

int TransferRefuse(TransferOwner* owner, const char* transferId)
{
    TransferChatInfo info;
    IncomingTransfer* record = TransferFindOffer(owner, transferId);
    TransferChat(owner, &info);
    if (record == NULL) {
        TransferPostf(owner, TRANSFER_REPORT_NOTICE, true, transferId, TEXT_REFUSE_NO_RECORD,
                      info.peerName ? info.peerName : "", "");
        return 2;
    }
    record->refused = 1;
    TransferPostf(owner, TRANSFER_REPORT_NOTICE, true, transferId, TEXT_REFUSE_NOTICE, info.peerName ? info.peerName : "",
                  record->offer->fileName);
    XMPPSendDataReject(record->offer->transferId, info.peerJid, TransferOwnJid());
    TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, true, transferId, NULL);
    if (record->targetPath == NULL) TransferFinishIncoming(record);
    return 0;
}

// Starts receiving into targetPath (GBK), opened by wideTarget when that is
// given (then targetPath only names it for the result links); wideTarget is
// taken over either way.
static int StartReceive(TransferOwner* owner, const char* transferId, const char* targetPath, wchar_t* wideTarget)
{
    IncomingTransfer* record = TransferFindOffer(owner, transferId);
    HANDLE thread;
    char* path;
    DWORD existing = wideTarget != NULL ? GetFileAttributesW(wideTarget) : FileAttributes(targetPath);
    // The offer ended while the user chose where to save it (the sender
    // cancelled or gave up waiting): its end's notice said all there is.
    if (record == NULL) {
        free(wideTarget);
        return 2;
    }
    if (targetPath == NULL || existing != INVALID_FILE_ATTRIBUTES) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, true, transferId, TEXT_TARGET_EXISTS);
        free(wideTarget);
        return 2;
    }
    if (record->targetPath != NULL) { // already receiving
        free(wideTarget);
        return 2;
    }
    path = StrDup(targetPath);
    if (path == NULL) {
        free(wideTarget);
        return ERR_MEMORY;
    }
    record->targetPath = path;
    record->wideTargetPath = wideTarget;
    thread = SysStartThread(TransferReceiveThread, record);
    if (thread == NULL) {
        record->targetPath = NULL;
        record->wideTargetPath = NULL;
        free(path);
        free(wideTarget);
        return GetThreadError() ? GetThreadError()->code : ERR_BEGIN_THREAD;
    }
    CloseHandle(thread);
    return 0;
}

int TransferStartReceive(TransferOwner* owner, const char* transferId, const char* targetPath)
{
    return StartReceive(owner, transferId, targetPath, NULL);
}

int TransferStartReceiveFile(TransferOwner* owner, const char* transferId, const wchar_t* targetPath)
{
    char* gbk = NULL;
    wchar_t* wide = NULL;
    int result = TransferLocalPathOf(targetPath, &gbk, &wide);
    if (result != 0) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, true, transferId, TEXT_OPEN_FILE_ERROR);
        return result;
    }
    if (wide == NULL) {
        // A deep folder shortens the name so that the path stays within
        // what the file layer opens.
        TransferFitSavePath(gbk, FILE_PATH_MAX - 1);
    } else {
        // The result's links open the file through its short form where the
        // volume has one.
        char* shortForm = FilePathFromWide(wide);
        if (shortForm != NULL) {
            free(gbk);
            gbk = shortForm;
        }
    }
    result = StartReceive(owner, transferId, gbk, wide);
    free(gbk);
    return result;
}
