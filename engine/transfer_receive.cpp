// The receive thread: creates the target file, accepts the offer, waits for
// the sender directly or meets it at the relay, and writes the received
// blocks until the offered size arrived; any other end deletes the partial
// file. The result goes to the chat window as a report.
#include "engine/transfer_internal.h"

#include <stdlib.h>

#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/transfer_channels.h"
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

static const int TRANSFER_RECEIVE_SECONDS = 5;

// How a receive ended (the result line's choice).
enum ReceiveState {
    RECEIVE_DONE = 0,
    RECEIVE_ERROR = 1,
    RECEIVE_CLOSED = 2,
    RECEIVE_REFUSED = 3,
    RECEIVE_PEER_CANCELLED = 4
};

// Waits for the sender directly on listener (the socket P2PListen gave, or
// its failure), else meets it at the relay.
static int ConnectToSender(IncomingTransfer* record, int listener)
{
    TransferOffer* offer = record->offer;
    int sock = listener >= 0 ? P2PAcceptOn(listener, offer->transferId) : listener;
    if (sock >= 0) {
        TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "RecvFile success to connect by P2P");
        return sock;
    }
    TransferLog(LOG_LEVEL_ERROR, LOG_CODE_TRANSFER_RECV_DIRECT_FAIL, "RecvFile fail to connect by P2P");
    sock = TransProxy(offer->transferId, offer->fileSize, false);
    if (sock >= 0)
        TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "RecvFile success to connect by transproxy");
    return sock;
}

// Receives into the open file until the offered size arrived (then the end
// byte is answered) or the transfer ends otherwise.
static int ReceiveData(IncomingTransfer* record, int sock)
{
    TransferProgressPace pace = {};
    long long total = 0;
    long long size = record->offer->fileSize;
    int state = RECEIVE_ERROR;
    char* block = (char*)malloc(TRANSFER_RECEIVE_BLOCK);
    if (block == NULL) {
        SetError(ERR_MEMORY, NULL);
        return RECEIVE_ERROR;
    }
    for (;;) {
        int received = SockRecvSome(sock, block, TRANSFER_RECEIVE_BLOCK, TRANSFER_RECEIVE_SECONDS);
        if (received == 0 || received == ERR_NET_EMPTY) {
            state = RECEIVE_CLOSED;
            break;
        }
        if (received < 0) break;
        if (total + received >= size) {
            int rest = (int)(size - total);
            // The sender's end byte may have come in the same read as the
            // last block: then it is not waited for again.
            bool answered = received > rest;
            if (rest > 0 && FileWrite(rest, record->openFile, block) < 0) break;
            if (FileFlush(record->openFile) < 0) break;
            TransferPostProgress(record->chatWindow, true, record->offer->transferId, size, (int)size);
            TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "RecvFile 1");
            char end = TRANSFER_END_BYTE;
            if (SockSendWait(sock, &end, 1, TRANSFER_RECEIVE_SECONDS) == 1 && !answered)
                SockRecvWait(sock, block, 1, TransferReceiverAnswerWait());
            state = RECEIVE_DONE;
            break;
        }
        total += received;
        TransferPaceProgress(&pace, record->chatWindow, true, record->offer->transferId, total, (int)size);
        if (FileWrite(received, record->openFile, block) < 0) break;
        if (record->refused) {
            TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "RecvFile 2");
            state = RECEIVE_REFUSED;
            break;
        }
        if (record->cancelledByPeer) {
            TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_RECV, "RecvFile 3");
            state = RECEIVE_PEER_CANCELLED;
            break;
        }
    }
    free(block);
    return state;
}

// The result line of state with the offered name and size.
static void PostResult(IncomingTransfer* record, int state)
{
    static const char* const formats[] = {TEXT_RECEIVE_DONE, TEXT_RECEIVE_ERROR, TEXT_RECEIVE_PEER_CANCELLED,
                                          TEXT_RECEIVE_REFUSED, TEXT_RECEIVE_PEER_CANCELLED};
    TransferOffer* offer = record->offer;
    TransferReport* report = (TransferReport*)calloc(1, sizeof(TransferReport));
    if (report == NULL) return;
    report->kind = TRANSFER_REPORT_RECEIVE_RESULT;
    report->incoming = true;
    report->transferId = StrDup(offer->transferId);
    report->size = offer->fileSize;
    report->state = state;
    report->text = StrPrintf(formats[state], offer->fileName, (long)offer->fileSize);
    if (state == RECEIVE_DONE) report->targetPath = StrDup(record->targetPath);
    TransferPostReport(record->chatWindow, report);
}

// Deletes the (partly) received file by the name it was opened with.
static void DeleteTarget(IncomingTransfer* record)
{
    if (record->wideTargetPath != NULL)
        FileDeleteWide(record->wideTargetPath);
    else
        FileDelete(record->targetPath);
}

int TransferReceiveThread(void* argument)
{
    IncomingTransfer* record = (IncomingTransfer*)argument;
    TransferOwner* owner = record->chatWindow;
    TransferChatInfo info;
    const char* ownJid = TransferOwnJid();
    int listener;
    int sock;
    int state;
    TransferChat(owner, &info);
    if (record->offer == NULL || ownJid == NULL || RosterFindByJid(ownJid) == NULL) goto keep_offer;
    record->openFile = record->wideTargetPath != NULL ? FileOpenWide(record->wideTargetPath, false, true)
                                                      : FileOpen(record->targetPath, false, true);
    if (record->openFile == NULL) {
        free(record->targetPath);
        record->targetPath = NULL;
        free(record->wideTargetPath);
        record->wideTargetPath = NULL;
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, true, record->offer->transferId, TEXT_OPEN_FILE_ERROR);
        return 0;
    }
    // The port listens before the accept names it: a sender connects as soon
    // as the accept arrives, and a slow receiver (the 32-bit client under
    // emulation) was not listening yet.
    listener = P2PListen(TransferLocalPort());
    XMPPSendDataAccept(record->offer->transferId, info.peerJid ? info.peerJid : "", ownJid, TransferLocalPort());
    TransferPost(owner, TRANSFER_REPORT_HIDE_ACCEPT, true, record->offer->transferId, NULL);

    sock = ConnectToSender(record, listener);
    if (sock < 0) {
        TransferPost(owner, TRANSFER_REPORT_PLAIN_TEXT, true, record->offer->transferId, TEXT_NO_CHANNEL "\r\n");
        FileClose(record->openFile);
        record->openFile = NULL;
        DeleteTarget(record);
        TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, true, record->offer->transferId, NULL);
        TransferFinishIncoming(record);
        return 0;
    }
    state = ReceiveData(record, sock);
    Sleep(TransferReceiverClosePause());
    SockClose(sock);
    FileClose(record->openFile);
    record->openFile = NULL;
    if (state != RECEIVE_DONE) DeleteTarget(record);
    PostResult(record, state);
    TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, true, record->offer->transferId, NULL);
    TransferFinishIncoming(record);
    return 0;

keep_offer:
    // The offer stays and can be tried again with another target.
    free(record->targetPath);
    record->targetPath = NULL;
    free(record->wideTargetPath);
    record->wideTargetPath = NULL;
    return 0;
}
