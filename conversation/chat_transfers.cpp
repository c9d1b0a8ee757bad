// A chat window's side of file transfer (chat_transfers.h).
#include "conversation/chat_transfers.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include "conversation/conversation_messages.h"
#include "conversation/ole_rich_edit.h"
#include "conversation/transfer_panels.h"
#include "engine/client_context.h"
#include "engine/stanza_records.h"
#include "engine/transfer_internal.h"
#include "engine/transfer_texts.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// printf format for the offer line; ShowOffer fills it with the offered file name.
#define TEXT_OFFER_LINE "\xBD\xD3\xCA\xD5\xCE\xC4\xBC\xFE\xA3\xBA" "%s " // "接收文件：%s "

// With save FALSE the dialog is an open dialog. Cancelling or an empty path gives FALSE, and *path
// is left alone on cancel.
static BOOL ChooseFileWithDialog(HWND owner, BOOL save, LPCWSTR defaultName, CString* path)
{
    CFileDialog dialog(!save, NULL, defaultName, OFN_HIDEREADONLY, L"(*.*)|*.*|All Files (*.*)|*.*||",
                       CWnd::FromHandle(owner));
    if (dialog.DoModal() != IDOK)
        return FALSE;
    *path = dialog.GetPathName();
    return !path->IsEmpty();
}

static INT_PTR OpenWithShell(LPCWSTR verb, LPCWSTR path)
{
    // ShellExecuteW returns a value above 32 on success; OpenLinkPath treats 32 or less as
    // failure.
    return (INT_PTR)ShellExecuteW(NULL, verb, path, NULL, NULL, SW_SHOWNORMAL);
}

static void ShowBox(HWND owner, LPCWSTR text)
{
    ::MessageBoxW(owner, text, L"Vantri", MB_OK | MB_ICONINFORMATION);
}

// The dialog, shell and message box calls go through s_hooks so they can be replaced;
// ChatSetTransferHooks(NULL) restores the real ones.
static const ChatTransferHooks kRealHooks = {ChooseFileWithDialog, OpenWithShell, ShowBox};
static ChatTransferHooks s_hooks = kRealHooks;

void ChatSetTransferHooks(const ChatTransferHooks* hooks)
{
    s_hooks = hooks != NULL ? *hooks : kRealHooks;
}

// Set by ChatTransfersRegister; while it is null no owner has a window.
static HWND (*s_ownerWindow)(TransferOwner* owner);

HWND ChatTransferOwnerWindow(TransferOwner* owner)
{
    HWND window = owner != NULL && s_ownerWindow != NULL ? s_ownerWindow(owner) : NULL;
    // A handle whose window is gone is reported as NULL, like a missing owner.
    return window != NULL && ::IsWindow(window) ? window : NULL;
}

// Posts message with record to owner's window; false when it cannot.
static bool PostToOwner(TransferOwner* owner, UINT message, void* record)
{
    HWND window = ChatTransferOwnerWindow(owner);
    // False when there is no live window or PostMessageA fails.
    return window != NULL && ::PostMessageA(window, message, 0, (LPARAM)record);
}

static bool PostReport(TransferOwner* owner, TransferReport* report)
{
    return PostToOwner(owner, WM_TRANSFER_REPORT, report);
}

static bool PostSendPanel(TransferOwner* owner, OutgoingTransfer* record)
{
    return PostToOwner(owner, WM_TRANSFER_SENDPANEL, record);
}

void ChatTransfersRegister(bool (*describe)(TransferOwner* owner, TransferChatInfo* info),
                           HWND (*window)(TransferOwner* owner))
{
    s_ownerWindow = window;
    TransferOwnerOps ops = {describe, PostReport, PostSendPanel};
    // Registering without describe clears the owner operations instead of installing them.
    TransferSetOwnerOps(describe != NULL ? &ops : NULL);
}

int ChatTransfersSignal(TransferOwner* owner, const SendDataRecord* record)
{
    return TransferHandleSignal(owner, record);
}

void ChatTransfersDropReport(LPARAM report)
{
    TransferReportFree((TransferReport*)report);
}

void CChatTransfers::Box(const char* text)
{
    // Texts arrive in GBK and are converted before the hook shows them, owned by the transfer
    // window.
    s_hooks.messageBox(m_view->TransferWindow(), CString::FromGbk(text));
}

void CChatTransfers::AppendPlain(const char* text)
{
    COleRichEditCtrl* view = m_view->ConversationView();
    if (view != NULL && text != NULL)
        view->AppendRtf(text, (int)strlen(text), TRUE);
}

int CChatTransfers::PanelKey(bool incoming, const char* transferId) const
{
    // Keys are looked up by direction and id, so a send and a receive with the same id never
    // collide. Zero means there is no panel, and every key that is kept is positive.
    auto found = transferId != NULL ? m_keys.find({incoming, transferId}) : m_keys.end();
    return found != m_keys.end() ? found->second : 0;
}

void CChatTransfers::OnSendFile()
{
    // A maximum of 0 MB means sending is barred, and no file dialog opens.
    if (TransferMaxFileMb() == 0) {
        Box(TEXT_SEND_BARRED);
        return;
    }
    CString path;
    if (!s_hooks.chooseFile(m_view->TransferWindow(), FALSE, NULL, &path))
        return;
    // The file is opened by its own name, whatever GBK holds of it.
    TransferStartSendFile(m_chat, path);
}

int CChatTransfers::OnTransferSignal(const SendDataRecord* record)
{
    int result = TransferHandleSignal(m_chat, record);
    // The window flashes only when the signal was handled and starts a send.
    if (result == 0 && record->result == SEND_DATA_START)
        ::FlashWindow(m_view->TransferWindow(), TRUE);
    return result;
}

void CChatTransfers::ShowOffer(const TransferReport* report)
{
    IncomingTransfer* record = TransferFindOffer(m_chat, report->transferId);
    if (record == NULL || record->offer == NULL)
        return; // ended before the window saw it
    m_view->AppendPeerHeader();
    char* line = StrPrintf(TEXT_OFFER_LINE, record->offer->fileName);
    AppendPlain(line);
    free(line);
    m_view->ShowTransferTab();
    COleRichEditCtrl* view = m_view->ConversationView();
    if (view != NULL) {
        // A mask of CFM_LINK with no link effect clears the link style at the selection, so text
        // appended later is not a link.
        CHARFORMAT2W format = {};
        format.cbSize = sizeof(format);
        format.dwMask = CFM_LINK;
        view->SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
    }
    CSendFileCtrl* list = m_view->TransferList();
    // -1 stands for a missing list, and like any key that is not positive it is logged instead of
    // recorded.
    int key = list != NULL && list->m_list != NULL
                  ? list->m_list->AddItem(report->transferId, TRANSFER_KIND_RECEIVE,
                                          CString::FromGbk(record->offer->fileName), record->offer->fileSize)
                  : -1;
    if (key > 0) {
        // The key is kept both on the record and in m_keys, which later reports look up.
        record->panelKey = key;
        m_keys[{true, report->transferId}] = key;
    } else {
        TransferLog(LOG_LEVEL_ERROR, LOG_CODE_CHAT_OFFER_PANEL, "fail to add file transport template");
    }
    AppendPlain("\r\n");
}

void CChatTransfers::ShowReceiveResult(const TransferReport* report)
{
    m_view->AppendPeerHeader();
    AppendPlain(report->text);
    COleRichEditCtrl* view = m_view->ConversationView();
    // Open links are added only for state 0 with a target path and a view.
    if (report->state == 0 && report->targetPath != NULL && view != NULL) {
        view->AppendLink(TEXT_LINK_OPEN_FILE, report->targetPath, 2);
        AppendPlain("  ");
        view->AppendLink(TEXT_LINK_OPEN_FOLDER, report->targetPath, 3);
        AppendPlain("\r\n");
    }
}

LRESULT CChatTransfers::OnReport(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    // Every report that arrives here, whatever its kind, is freed at the end; nothing may keep a
    // pointer to it.
    TransferReport* report = (TransferReport*)lParam;
    if (report == NULL)
        return 0;
    CSendFileCtrl* host = m_view->TransferList();
    CCSendFile* list = host != NULL ? host->m_list : NULL;
    // The key is found before the switch; removing a panel also erases its mapping, so later
    // reports for that id find none.
    int key = PanelKey(report->incoming, report->transferId);
    switch (report->kind) {
    case TRANSFER_REPORT_OFFER: ShowOffer(report); break;
    case TRANSFER_REPORT_PROGRESS:
        if (list != NULL && key > 0)
            list->SetProgress(key, report->total);
        break;
    case TRANSFER_REPORT_NOTICE: m_view->AppendTransferNotice(report->text ? report->text : ""); break;
    case TRANSFER_REPORT_MESSAGE_BOX: Box(report->text ? report->text : ""); break;
    case TRANSFER_REPORT_PLAIN_TEXT: AppendPlain(report->text); break;
    case TRANSFER_REPORT_REMOVE_PANEL:
        if (list != NULL && key > 0)
            list->RemoveItem(key);
        if (report->transferId != NULL)
            m_keys.erase({report->incoming, report->transferId});
        break;
    case TRANSFER_REPORT_HIDE_ACCEPT:
        if (list != NULL && key > 0)
            list->HideAcceptButtons(key);
        break;
    case TRANSFER_REPORT_SEND_RESULT:
        m_view->AppendOwnHeader();
        m_view->AppendOwnBody(report->text ? report->text : "");
        break;
    case TRANSFER_REPORT_RECEIVE_RESULT: ShowReceiveResult(report); break;
    default: break;
    }
    TransferReportFree(report);
    return 0;
}

LRESULT CChatTransfers::OnSendPanel(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    OutgoingTransfer* record = (OutgoingTransfer*)lParam;
    // The record lives on (deferred release) but may have left the registry.
    if (record == NULL || record->transferId == NULL || FindOutgoingTransfer(record->transferId) != record)
        return 0;
    CSendFileCtrl* host = m_view->TransferList();
    int key = host != NULL && host->m_list != NULL
                  ? host->m_list->AddItem(record->transferId, TRANSFER_KIND_SEND,
                                          CString::FromGbk(PathFileNamePart(record->filePath)), record->fileSize)
                  : -1;
    if (key > 0) {
        record->panelKey = key;
        m_keys[{false, record->transferId}] = key;
    } else {
        TransferLog(LOG_LEVEL_ERROR, LOG_CODE_CHAT_SEND_PANEL, "fail to add file transport template");
    }
    m_view->ShowTransferTab();
    return 0;
}

LRESULT CChatTransfers::OnCancelSend(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    if (lParam != 0)
        TransferCancelSend(m_chat, std::string((const char*)lParam).c_str());
    return 0;
}

LRESULT CChatTransfers::OnCancelReceive(WPARAM wParam, LPARAM lParam)
{
    // A receive panel is cancelled (the peer went offline): the receive
    // stops as if refused rather than waiting for its connection to fail.
    return OnRefuse(wParam, lParam);
}

LRESULT CChatTransfers::OnRefuse(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    if (lParam != 0)
        TransferRefuse(m_chat, std::string((const char*)lParam).c_str());
    return 0;
}

LRESULT CChatTransfers::OnReceive(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    // A null lParam gives an empty id, which TransferFindOffer must reject for the box to show.
    std::string transferId = lParam != 0 ? (const char*)lParam : "";
    IncomingTransfer* record = TransferFindOffer(m_chat, transferId.c_str());
    if (record == NULL || record->offer == NULL) {
        Box(TEXT_RECEIVE_NO_RECORD);
        return 0;
    }
    // The peer's name only suggests the file's name, never its folder.
    char* safeName = TransferSafeFileName(record->offer->fileName);
    CString path;
    // With no safe name, the dialog's default name is empty.
    BOOL chosen = s_hooks.chooseFile(m_view->TransferWindow(), TRUE, safeName ? (LPCWSTR)CString::FromGbk(safeName)
                                                                              : L"",
                                     &path);
    free(safeName);
    if (!chosen)
        return 0;
    TransferStartReceiveFile(m_chat, transferId.c_str(), path);
    return 0;
}

// Opens the link's path (or its folder) with verb; failures are logged.
static void OpenLinkPath(const LinkRecord* link, bool folder)
{
    // For a folder the path is cut at its last backslash: "C:\dl\a.txt" opens "C:\dl"; a path
    // without a backslash opens nothing.
    if (link == NULL || link->payload == NULL || link->payload[0] == 0)
        return;
    std::string path = link->payload;
    if (folder) {
        size_t slash = path.rfind('\\');
        if (slash == std::string::npos)
            return;
        path.resize(slash);
    }
    INT_PTR result = s_hooks.shellOpen(folder ? L"explore" : L"open", CString::FromGbk(path.c_str()));
    if (result <= 32)
        TransferLog(LOG_LEVEL_ERROR, folder ? LOG_CODE_CHAT_OPEN_FOLDER : LOG_CODE_CHAT_OPEN_FILE,
                    "fail to open browser(err:%d)", (int)result);
}

LRESULT CChatTransfers::OnOpenFileLink(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    OpenLinkPath((const LinkRecord*)lParam, false);
    return 0;
}

LRESULT CChatTransfers::OnOpenFolderLink(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    OpenLinkPath((const LinkRecord*)lParam, true);
    return 0;
}

LRESULT CChatTransfers::OnListEmpty(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // When the transfer list becomes empty, the side goes back to the history tab.
    m_view->ShowHistoryTab();
    return 0;
}

#undef TEXT_OFFER_LINE
