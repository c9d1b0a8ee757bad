// The process-wide registry of running file transfers: one mutex, the outgoing
// transfers by transfer id and the incoming offers by their sender and
// transfer id (two peers may pick the same id: each offer is its own). Made at
// start-up by InitClientTables; the transfer code (send and receive threads,
// chat windows) adds and removes records under the mutex. The registry owns its
// records; a finished one is taken out under the mutex and released later
// through the deferred-release queue.
#ifndef VANTRI_ENGINE_TRANSFER_REGISTRY_H
#define VANTRI_ENGINE_TRANSFER_REGISTRY_H

#include <windows.h>

#include <atomic>

struct HashTable;
struct BufferedFile;

// The chat window that owns a transfer. The transfer code never looks inside:
// the chat windows hand it in and get it back through TransferOwnerOps
// (engine/transfer.h); no type of this name is defined.
struct TransferOwner;

// A peer's file offer.
struct TransferOffer {
    char* fileName;    // GBK (heap text)
    char* transferId;  // heap text
    int fileSize;
};

// One file being sent.
struct OutgoingTransfer {
    TransferOwner* chatWindow; // the chat window that sends
    char* filePath;    // ANSI (heap text); what GBK lacks is "_" when widePath is set
    wchar_t* widePath; // the file's own name when GBK cannot hold it (heap text), else NULL
    int fileSize;
    int panelKey;
    char* transferId;  // "%I64X" of NewId64 (heap text)
    HANDLE acceptEvent; // manual reset, set when the peer accepts
    std::atomic<unsigned char> cancelled; // the send was cancelled (read by the transfer thread)
    int peerPort;
};

// One offer received.
struct IncomingTransfer {
    int panelKey;
    TransferOwner* chatWindow; // the chat window that shows the offer
    char* senderJid;           // the bare jid of the peer that offered it (heap text)
    TransferOffer* offer;
    BufferedFile* openFile;
    char* targetPath;  // ANSI (heap text); with wideTargetPath only the result links' path
    wchar_t* wideTargetPath; // the target's own name when GBK cannot hold it (heap text), else NULL
    std::atomic<unsigned char> refused;         // the offer was refused (read by the transfer thread)
    std::atomic<unsigned char> cancelledByPeer; // the peer cancelled (read by the transfer thread)
};

struct TransferRegistry {
    HANDLE mutex;         // NULL when it could not be made (counts as taken at once)
    HashTable* outgoing;  // transfer id -> OutgoingTransfer (10 buckets)
    HashTable* incoming;  // TransferOfferKey of the offer -> IncomingTransfer (10 buckets)
};

extern TransferRegistry g_transferRegistry;

// Creates the mutex (ERR_CREATE_MUTEX recorded when it cannot be made) and the
// two tables. Returns 0, or ERR_MEMORY (recorded).
int InitTransferRegistry(void);

#endif
