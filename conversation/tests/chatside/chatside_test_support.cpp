#include "conversation/tests/chatside/chatside_test_support.h"

#include <stdlib.h>

#include "conversation/chat_transfers.h"
#include "conversation/transfer_panels.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/transfer_internal.h"
#include "foundation/foundation.h"

#include <algorithm>

// Entries are in construction order; each destructor erases its own entry, and the last one to go
// clears the registered callbacks.
static std::vector<ChatStandIn*> s_live; // the stand-ins the lookup knows

// Runs its body once per process: the first call creates the global client context only if none
// exists yet and initialises the transfer registry; later calls return at once, so the registry is
// never initialised twice.
static void EnsureProcessState()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (g_clientContext == NULL)
        g_clientContext = new ClientContext(); // lives for the whole run, as in the client
    InitTransferRegistry();
}

ChatStandIn::ChatStandIn(const std::string& peer, const std::string& name) : peerJid(peer), peerName(name)
{
    EnsureProcessState();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"ChatSideStandIn";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"chat stand-in", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 300, 260, NULL,
                             NULL, wc.hInstance, NULL);
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)this);
    s_live.push_back(this);
    ChatTransfersRegister(Lookup, Window);
}

ChatStandIn::~ChatStandIn()
{
    // Each record is unregistered before it is freed, so the registry is not left holding a freed
    // pointer.
    for (OutgoingTransfer* record : outgoing_) {
        TransferUnregister(g_transferRegistry.outgoing, record->transferId, record);
        TransferFreeOutgoing(record);
    }
    for (IncomingTransfer* record : incoming_) {
        TransferUnregisterOffer(record);
        TransferFreeIncoming(record);
    }
    DestroyWindow(window);
    s_live.erase(std::find(s_live.begin(), s_live.end(), this));
    if (s_live.empty())
        ChatTransfersRegister(NULL, NULL);
}

// The stand-in of owner when it is still alive.
static ChatStandIn* LiveStandIn(TransferOwner* owner)
{
    // The pointer is only compared, never dereferenced, until it is found in s_live.
    ChatStandIn* self = reinterpret_cast<ChatStandIn*>(owner);
    return std::find(s_live.begin(), s_live.end(), self) != s_live.end() ? self : NULL;
}

HWND ChatStandIn::Window(TransferOwner* owner)
{
    ChatStandIn* self = LiveStandIn(owner);
    return self != NULL ? self->window : NULL;
}

bool ChatStandIn::Lookup(TransferOwner* owner, TransferChatInfo* info)
{
    ChatStandIn* self = LiveStandIn(owner);
    if (self == NULL)
        return false;
    info->peerJid = self->peerJid.c_str();
    info->peerName = self->peerName.c_str();
    return true;
}

LRESULT CALLBACK ChatStandIn::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ChatStandIn* self = (ChatStandIn*)GetWindowLongPtrW(window, GWLP_USERDATA);
    // A route that returns true consumes the message, and it is then not recorded.
    if (self != NULL && self->route && self->route(message, wparam, lparam))
        return 0;
    // Recorded: messages numbered from WM_TRANSFER_CANCEL_SEND to WM_TRANSFER_RECEIVE inclusive,
    // plus the list-empty notice; all others go to the default procedure.
    if (self != NULL && ((message >= WM_TRANSFER_CANCEL_SEND && message <= WM_TRANSFER_RECEIVE) ||
                         message == WM_TRANSFER_LIST_EMPTY)) {
        SeenMessage seen = {message, wparam, "", lparam};
        // For transfer messages a nonzero lparam is read as a transfer id string and copied on
        // arrival; the list-empty notice and a zero lparam leave text empty.
        if (message != WM_TRANSFER_LIST_EMPTY && lparam != 0)
            seen.text = (const char*)lparam;
        self->seen.push_back(seen);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Returns copies of the matching entries, in arrival order; the result is empty when none matched.
std::vector<SeenMessage> ChatStandIn::Seen(UINT message) const
{
    std::vector<SeenMessage> out;
    for (const SeenMessage& m : seen)
        if (m.message == message)
            out.push_back(m);
    return out;
}

OutgoingTransfer* ChatStandIn::AddOutgoing(const char* transferId)
{
    OutgoingTransfer* record = new OutgoingTransfer();
    record->chatWindow = chat();
    record->transferId = StrDup(transferId);
    // Every outgoing record gets the same fixed file path; only the id differs between records.
    record->filePath = StrDup("C:\\files\\report.doc");
    TransferRegister(g_transferRegistry.outgoing, transferId, record);
    outgoing_.push_back(record);
    return record;
}

IncomingTransfer* ChatStandIn::AddIncoming(const char* transferId, const char* fileName, int size)
{
    IncomingTransfer* record = new IncomingTransfer();
    record->chatWindow = chat();
    record->senderJid = JidBareCopy(peerJid.c_str());
    // calloc zeroes the offer, so every field not set below starts as zero or NULL.
    record->offer = (TransferOffer*)calloc(1, sizeof(TransferOffer));
    record->offer->transferId = StrDup(transferId);
    record->offer->fileName = StrDup(fileName);
    record->offer->fileSize = size;
    // Registered through the record itself; the destructor undoes this with
    // TransferUnregisterOffer.
    TransferRegisterOffer(record);
    incoming_.push_back(record);
    return record;
}
