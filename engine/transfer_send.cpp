// The send thread: announces the file, waits for the peer to accept, opens
// the direct or relayed connection and sends the file in blocks, then the
// end byte; the result goes to the chat window as a report.
#include "engine/transfer_internal.h"

#include <stdlib.h>
#include <string.h>

#include "engine/stanza_builders.h"
#include "engine/stanza_id.h"
#include "engine/transfer_channels.h"
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

static const int TRANSFER_SEND_PART_SECONDS = 10;
static const int TRANSFER_SEND_END_ANSWER_SECONDS = 10;

// The data-phase outcome of the sender.
enum SendOutcome { SEND_DONE, SEND_CANCELLED, SEND_FAILED };

// Direct connection to the peer, else through the relay; the socket or a
// negative code.
static int ConnectToReceiver(OutgoingTransfer* record, const char* peerJid)
{
    int sock = P2PConnectPeer(record->transferId, record->peerPort, peerJid);
    if (sock >= 0) {
        TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_SEND_DIRECT_OK, "SendFile success to connect by P2P");
        return sock;
    }
    TransferLog(LOG_LEVEL_ERROR, LOG_CODE_TRANSFER_SEND_RELAY, "SendFile fail to P2P connect,try transproxy ...");
    sock = TransProxy(record->transferId, record->fileSize, true);
    if (sock >= 0)
        TransferLog(LOG_LEVEL_MESSAGE, LOG_CODE_TRANSFER_SEND_RELAY_OK, "SendFile success to connect by transproxy");
    return sock;
}

// Sends the file in blocks until its end, a failure or a cancellation.
static int SendData(OutgoingTransfer* record, BufferedFile* file, int sock)
{
    TransferProgressPace pace = {};
    long long total = 0;
    int blockSize = TRANSFER_SEND_BLOCK_FIRST;
    int outcome = SEND_FAILED;
    int length;
    if (record->fileSize <= 0) return SEND_DONE; // nothing to send but the end byte
    char* block = (char*)malloc(TRANSFER_SEND_BLOCK_MAX);
    if (block == NULL) {
        SetError(ERR_MEMORY, NULL);
        goto done;
    }
    for (;;) {
        DWORD started = GetTickCount();
        length = FileRead(blockSize, file, block);
        if (length < 0) break;
        if (record->cancelled) {
            outcome = SEND_CANCELLED;
            goto done;
        }
        if (length > 0 && SockSendWhole(sock, block, length, TRANSFER_SEND_PART_SECONDS) != length) break;
        total += length;
        TransferPaceProgress(&pace, record->chatWindow, false, record->transferId, total, record->fileSize);
        if (total >= record->fileSize) {
            outcome = SEND_DONE;
            goto done;
        }
        if (length == 0 || FileAtEnd(file)) break; // the file shrank meanwhile
        blockSize = TransferNextSendBlock(blockSize, GetTickCount() - started);
    }
    TransferPost(record->chatWindow, TRANSFER_REPORT_MESSAGE_BOX, false, record->transferId, TEXT_SEND_DATA_ERROR);
done:
    free(block);
    return outcome;
}

// Ends the data phase: after a whole file the end byte and the peer's answer
// byte; after a failure or a cancellation the connection just closes, so the
// peer cannot take the end byte for the file's last byte.
static void EndData(int sock, int outcome)
{
    char answer;
    if (outcome == SEND_DONE) {
        Sleep(TransferSenderEndPause());
        char end = TRANSFER_END_BYTE;
        if (SockSendWait(sock, &end, 1, TRANSFER_SEND_PART_SECONDS) == 1) SockRecvWait(sock, &answer, 1, TRANSFER_SEND_END_ANSWER_SECONDS);
    }
    SockClose(sock);
}

int TransferSendThread(void* argument)
{
    OutgoingTransfer* record = (OutgoingTransfer*)argument;
    TransferOwner* owner = record->chatWindow;
    TransferChatInfo info;
    BufferedFile* file = NULL;
    char* utf8Name = NULL;
    char* peerJid = NULL;
    const char* name = PathFileNamePart(record->filePath);
    long long size;
    int maxMb = TransferMaxFileMb();
    int sock;
    int outcome;
    TransferChat(owner, &info);
    peerJid = StrDup(info.peerJid ? info.peerJid : "");
    file = record->widePath != NULL ? FileOpenReadWide(record->widePath) : FileOpenRead(record->filePath);
    if (file == NULL || peerJid == NULL) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, false, NULL, TEXT_OPEN_FILE_ERROR);
        goto release;
    }
    size = FileSize(file);
    if (size < 0) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, false, NULL, TEXT_OPEN_FILE_ERROR);
        goto release;
    }
    if ((maxMb > 0 && size > (long long)maxMb * 1048576) || size > 0x7FFFFFFF) {
        TransferPostf(owner, TRANSFER_REPORT_MESSAGE_BOX, false, NULL, TEXT_SEND_TOO_LARGE, maxMb);
        goto release;
    }
    record->fileSize = (int)size;
    utf8Name = GbkToUtf8(name);
    record->transferId = StanzaId();
    if (record->transferId == NULL ||
        TransferRegister(g_transferRegistry.outgoing, record->transferId, record) < 0)
        goto release;

    XMPPSendDataStart(record->transferId, peerJid, TransferOwnJid(), utf8Name ? utf8Name : "", record->fileSize);
    if (!TransferShowSendPanel(record)) {
        // Nobody shows the transfer: it cannot be cancelled, so it does not start.
        record->cancelled = 1;
    }
    if (WaitForSingleObject(record->acceptEvent, TransferAcceptWait()) != WAIT_OBJECT_0 || record->cancelled) {
        if (!record->cancelled) {
            SetError(ERR_TIMEOUT, "wait event timeout");
            TransferPostf(owner, TRANSFER_REPORT_NOTICE, false, record->transferId, TEXT_SEND_TIMEOUT, name);
            XMPPSendDataCancel(record->transferId, peerJid, TransferOwnJid());
            TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, false, record->transferId, NULL);
        }
        goto release;
    }

    sock = ConnectToReceiver(record, peerJid);
    if (sock < 0) {
        TransferPost(owner, TRANSFER_REPORT_MESSAGE_BOX, false, record->transferId, TEXT_NO_CHANNEL);
        TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, false, record->transferId, NULL);
        goto release;
    }
    outcome = SendData(record, file, sock);
    if (outcome == SEND_DONE && record->cancelled) outcome = SEND_CANCELLED;
    EndData(sock, outcome);
    if (outcome == SEND_DONE) TransferPostProgress(owner, false, record->transferId, record->fileSize, record->fileSize);
    TransferPostf(owner, TRANSFER_REPORT_SEND_RESULT, false, record->transferId,
                  outcome == SEND_FAILED      ? TEXT_SEND_FAILED
                  : outcome == SEND_CANCELLED ? TEXT_SEND_CANCELLED
                                              : TEXT_SEND_DONE,
                  name);
    TransferPost(owner, TRANSFER_REPORT_REMOVE_PANEL, false, record->transferId, NULL);
release:
    FileClose(file);
    free(utf8Name);
    free(peerJid);
    if (record->transferId != NULL && FindOutgoingTransfer(record->transferId) == record)
        TransferFinishOutgoing(record);
    else
        TransferFreeOutgoing(record);
    return 0;
}
