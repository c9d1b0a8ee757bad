// The chat window stand-in and the waits of the file-transfer tests.
#include "engine/tests/transfer/transfer_test_support.h"

#include <stdlib.h>

#include "engine/roster_store.h"
#include "engine/transfer_channels.h"
#include "foundation/foundation.h"

static const wchar_t TRANSFER_TEST_CHAT_CLASS[] = L"VantriTransferTestChat";
// What the stand-in's owner operations post to its window (lparam the
// OutgoingTransfer, the TransferReport), as a chat window's do.
static const UINT TEST_CHAT_SENDPANEL = WM_APP + 38;
static const UINT TEST_CHAT_REPORT = WM_APP + 50;

TestChat::TestChat(const std::string& jid, const std::string& name) : peerJid(jid), peerName(name)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleW(NULL);
        windowClass.lpszClassName = TRANSFER_TEST_CHAT_CLASS;
        RegisterClassW(&windowClass);
        registered = true;
    }
    // HWND_MESSAGE makes a message-only window, never shown, whose posted messages are handled by
    // Procedure on the thread that created it.
    window = CreateWindowW(TRANSFER_TEST_CHAT_CLASS, L"", WS_OVERLAPPED, 0, 0, 10, 10, HWND_MESSAGE, NULL,
                           GetModuleHandleW(NULL), NULL);
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)this);
}

TestChat::~TestChat()
{
    // Reports still on their way are taken and freed with the window.
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    // Once the window is destroyed, IsWindow in PostToTestChat fails for later posts, so they
    // return false instead of being queued.
    DestroyWindow(window);
}

// Returns copies, in arrival order, of the reports of one kind; an empty transferId matches every
// transfer.
std::vector<SeenReport> TestChat::Reports(int kind, const std::string& transferId) const
{
    std::vector<SeenReport> found;
    for (const SeenReport& report : reports)
        if (report.kind == kind && (transferId.empty() || report.transferId == transferId)) found.push_back(report);
    return found;
}

// Posts to the stand-in's window, as a chat window's operations do.
static bool PostToTestChat(TransferOwner* owner, UINT message, void* record)
{
    // The owner pointer must really be a TestChat, since it is only reinterpreted.
    HWND window = reinterpret_cast<TestChat*>(owner)->window;
    // A false result means the record was not queued, so Procedure will neither see nor free it.
    return IsWindow(window) && PostMessageA(window, message, 0, (LPARAM)record);
}

static bool PostReport(TransferOwner* owner, TransferReport* report)
{
    return PostToTestChat(owner, TEST_CHAT_REPORT, report);
}

static bool PostSendPanel(TransferOwner* owner, OutgoingTransfer* record)
{
    return PostToTestChat(owner, TEST_CHAT_SENDPANEL, record);
}

const TransferOwnerOps TestChat::Ops = {TestChat::Lookup, PostReport, PostSendPanel};

bool TestChat::Lookup(TransferOwner* owner, TransferChatInfo* info)
{
    TestChat* test = reinterpret_cast<TestChat*>(owner);
    info->peerJid = test->peerJid.c_str();
    info->peerName = test->peerName.c_str();
    info->peerOffline = test->peerOffline;
    return true;
}

LRESULT CALLBACK TestChat::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    TestChat* test = (TestChat*)GetWindowLongPtrW(window, GWLP_USERDATA);
    // Only the transfer id is kept; the posted record is not freed here.
    if (message == TEST_CHAT_SENDPANEL && test != NULL) {
        OutgoingTransfer* record = (OutgoingTransfer*)lparam;
        test->sendPanels.push_back(record->transferId);
        return 0;
    }
    if (message == TEST_CHAT_REPORT) {
        TransferReport* report = (TransferReport*)lparam;
        if (test != NULL) {
            SeenReport seen = {report->kind,
                               report->incoming,
                               report->transferId ? report->transferId : "",
                               report->total,
                               report->size,
                               report->state,
                               report->text ? report->text : "",
                               report->targetPath ? report->targetPath : ""};
            test->reports.push_back(seen);
        }
        TransferReportFree(report);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void AddRosterPeer(const char* jid, const char* publicAddr)
{
    // A second call with a known jid leaves the existing contact, including its publicAddr, as it
    // was.
    if (RosterFindByJid(jid) != NULL) return;
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->publicAddr = publicAddr ? StrDup(publicAddr) : NULL;
    RosterAddUser(contact);
}

// Same size and seed always give the same bytes. For seed 0, value starts at 1, the first step
// gives 1103527590, shifting by 16 gives 16838, and the char keeps its low byte, 198.
std::string PatternBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned value = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; i++) {
        value = value * 1103515245u + 12345u;
        bytes[i] = (char)(value >> 16);
    }
    return bytes;
}
