// A chat window's side of file transfer: the send command, the reports of
// the transfer threads (panels, notices, result lines with their links), the
// panels' buttons (cancel, receive, save as, refuse), the result links (open
// the file, open its folder) and the peer's signals. The chat window owns one
// CChatTransfers and forwards its transfer messages to it; what it needs of
// the window goes through ChatTransferView. UI thread only.
#ifndef VANTRI_CONVERSATION_CHAT_TRANSFERS_H
#define VANTRI_CONVERSATION_CHAT_TRANSFERS_H

#include <map>
#include <string>
#include <utility>

#include "classlib/classlib.h"
#include "engine/transfer.h"

class CChat;
class CSendFileCtrl;
class COleRichEditCtrl;
struct LinkRecord;

// Log codes of the chat window's transfer handlers.

// The transfer code's handle of a chat window, and the chat window of one:
// below the windows a chat window is only the opaque owner of its transfers.
inline TransferOwner* ChatTransferOwner(CChat* chat) { return reinterpret_cast<TransferOwner*>(chat); }
inline CChat* TransferOwnerChat(TransferOwner* owner) { return reinterpret_cast<CChat*>(owner); }

// Registers with the transfer code the operations that reach the chat window
// of an owner: describe fills its peer, window gives its handle (NULL when it
// is gone). Reports and send panels are posted to that handle, and so are
// the panels' buttons. The chat window module registers its own at start-up;
// tests register their stand-ins'. NULLs clear the registration.
void ChatTransfersRegister(bool (*describe)(TransferOwner* owner, TransferChatInfo* info),
                           HWND (*window)(TransferOwner* owner));
// The window handle of owner as registered; NULL when none or gone.
HWND ChatTransferOwnerWindow(TransferOwner* owner);

// A peer's signal for a chat window that has no transfer side: handled by
// the transfer code alone (0 handled, 2 ignored).
int ChatTransfersSignal(TransferOwner* owner, const SendDataRecord* record);
// Frees a transfer report (lparam of WM_TRANSFER_REPORT) that no transfer
// side shows.
void ChatTransfersDropReport(LPARAM report);

// What the transfer side needs of its chat window.
class ChatTransferView {
public:
    virtual ~ChatTransferView() {}
    virtual HWND TransferWindow() = 0;                  // owner of boxes and dialogs
    virtual CSendFileCtrl* TransferList() = 0;          // the panel host (NULL: none)
    virtual COleRichEditCtrl* ConversationView() = 0;   // where result lines go
    virtual void AppendTransferNotice(const char* text) = 0; // GBK notice with the current time
    virtual void AppendOwnHeader() = 0;                  // own header, now, no history flag
    virtual void AppendPeerHeader() = 0;                 // peer header, now, no history flag
    virtual void AppendOwnBody(const char* text) = 0;    // GBK text escaped into the body template
    virtual void ShowTransferTab() = 0;                  // side area wide, transfer tab
    virtual void ShowHistoryTab() = 0;                   // history tab; a wide side goes narrow
};

// What the transfer side asks of the user and the shell; tests replace it.
struct ChatTransferHooks {
    // The open dialog (save FALSE) or the save dialog with defaultName;
    // TRUE with *path when the user chose a file.
    BOOL (*chooseFile)(HWND owner, BOOL save, LPCWSTR defaultName, CString* path);
    // ShellExecuteW of path with verb ("open" or "explore"); the shell's result.
    INT_PTR (*shellOpen)(LPCWSTR verb, LPCWSTR path);
    // A message box with text.
    void (*messageBox)(HWND owner, LPCWSTR text);
};
// Replaces the hooks (copied); NULL restores the dialogs, shell and boxes.
void ChatSetTransferHooks(const ChatTransferHooks* hooks);

class CChatTransfers {
public:
    // chat: the owner the transfer registry knows the window by.
    CChatTransfers(TransferOwner* chat, ChatTransferView* view) : m_chat(chat), m_view(view) {}

    // Element 15000: checks the account may send, asks for a file and starts
    // the send thread.
    void OnSendFile();
    // A peer's signal delivered to this window: 0 handled, 2 ignored. An
    // offer also flashes the window's caption.
    int OnTransferSignal(const SendDataRecord* record);
    // WM_TRANSFER_REPORT: frees the report.
    LRESULT OnReport(WPARAM wParam, LPARAM lParam);
    // WM_TRANSFER_SENDPANEL (lparam the OutgoingTransfer): the send panel.
    LRESULT OnSendPanel(WPARAM wParam, LPARAM lParam);
    // Panel buttons (lparam a transfer id text).
    LRESULT OnCancelSend(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelReceive(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefuse(WPARAM wParam, LPARAM lParam);
    LRESULT OnReceive(WPARAM wParam, LPARAM lParam); // receive and save as alike
    // Result links (lparam the LinkRecord).
    LRESULT OnOpenFileLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenFolderLink(WPARAM wParam, LPARAM lParam);
    // The transfer list ran empty.
    LRESULT OnListEmpty(WPARAM wParam, LPARAM lParam);

    // The panel key of a transfer this window shows (an offer of the peer
    // when incoming, else a sending of ours), or 0.
    int PanelKey(bool incoming, const char* transferId) const;

private:
    void ShowOffer(const TransferReport* report);
    void ShowReceiveResult(const TransferReport* report);
    void AppendPlain(const char* text);
    void Box(const char* text);
    TransferOwner* m_chat;
    ChatTransferView* m_view;
    // (incoming, transfer id) -> panel key: the peer's ids and ours are
    // picked apart, so the same id may stand for one of each.
    std::map<std::pair<bool, std::string>, int> m_keys;
};

#endif
