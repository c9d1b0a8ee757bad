// The main window's handling of what the engine's dispatcher threads post:
// chat messages (message log, automatic reply, chat windows or the sender's
// pending list), presences (contact states, trees, notices, discussion
// groups), headlines (notifiers, the headline and bulletin tables), file
// signals (the chat window's transfers) and the requests to open chats.
// What each record changes and where it goes is decided by the plain units
// inbound_message.h, inbound_route.h, inbound_presence.h and
// inbound_headline.h; the handlers here show it. UI thread only; each
// handler owns the record it gets.
#include <stdlib.h>
#include <string.h>

#include "docformat/rtf_picture_marks.h"
#include "docformat/rtf_transform.h"
#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/iq_dispatcher.h"
#include "engine/jid.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"
#include "shell/call_offer.h"
#include "shell/chat_bring_up.h"
#include "shell/chat_directory.h"
#include "shell/inbound_backlog.h"
#include "shell/inbound_headline.h"
#include "shell/inbound_message.h"
#include "shell/inbound_presence.h"
#include "shell/inbound_route.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/main_presence.h"
#include "shell/rtc_invitation.h"
#include "shell/user_tree_ctrl.h"
#include "shell/waiting_messages.h"
#include "uikit/ie_notifier.h"
#include "uikit/taskbar_notifier.h"
#include "shell/webmail_key_task.h"

// Streams rtf (pictures taken out) into the hidden rich edit, indents its
// paragraphs 250 twips and reads the RTF back (NULL when nothing came);
// the edit is emptied again.
static char* IndentInEdit(CWnd* edit, const char* rtf)
{
    // The last 5 bytes close the document; appending without them keeps the
    // text one paragraph run.
    g_mainChatHooks.appendRtf(edit, rtf, (int)strlen(rtf) - 5);
    edit->SendMessage(EM_SETSEL, 0, -1);
    PARAFORMAT2 format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = 250;
    edit->SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&format);
    char* out = NULL;
    int length = 0;
    g_mainChatHooks.getRtf(edit, &out, &length);
    edit->SetWindowText(L"");
    char* text = out != NULL ? (char*)SysAllocZero(length + 1) : NULL;
    if (text != NULL)
        memcpy(text, out, length);
    free(out);
    return text;
}

char* CMAINDlg::IndentRtf(const char* rtf)
{
    if (rtf == NULL || strlen(rtf) < 5)
        return NULL;
    // The rich edit writes no picture into its RTF (nor what follows one):
    // the pictures wait aside as marks meanwhile.
    RtfPictureMarks pictures;
    RtfPictureMarksInit(&pictures, ::GetTickCount());
    char* marked = RtfTakePictures(rtf, &pictures);
    const char* source = marked != NULL ? marked : rtf;
    // Indented on the text where it can be: the rich edit (Wine's) writes a
    // start indent back as a first-line indent, which leaves the lines a
    // paragraph wraps onto unindented.
    int length = 0;
    char* text = RtfIndentParagraphs(source, (int)strlen(source), 250, &length);
    if (text == NULL && (m_hiddenRichEdit != NULL || CreateHiddenRichEdit()))
        text = IndentInEdit(m_hiddenRichEdit, source);
    free(marked);
    char* whole = pictures.count > 0 && text != NULL ? RtfPutPictures(text, &pictures) : NULL;
    RtfPictureMarksClear(&pictures);
    if (whole != NULL) {
        free(text);
        text = whole;
    }
    return text;
}

// Opens a chat window for the waiting messages: hidden for a message, the
// user's when the user asked (the tray).
static ChatWindowRef* OpenChatForWaiting(void* owner, const char* jid, const char*, const char*, BOOL, RoomRecord*,
                                         BOOL show)
{
    return static_cast<CMAINDlg*>(owner)->ChatFor(jid, show ? CHAT_FOR_USER : CHAT_FOR_WAITING);
}

void CMAINDlg::ShowPendingMessages(const char* senderJid, const char* path, const char* name)
{
    WaitingSender sender = {senderJid, path, name, FALSE, NULL};
    ShowWaitingMessages(&sender, FALSE, OpenChatForWaiting, this);
}

BOOL CMAINDlg::ShowFirstWaitingMessages()
{
    return ShowFirstWaitingSender(OpenChatForWaiting, this);
}

// Hands record to the window route names (opening it where the route says);
// frees the record unless a pending list holds it.
static void DeliverMessage(CMAINDlg* main, const InboundRoute* route, MessageRecord* record)
{
    ChatWindowRef* chat = route->chat;
    if (route->delivery == INBOUND_TO_OPEN_WINDOW) {
        if (route->restore && g_mainChatHooks.bringUp != NULL)
            g_mainChatHooks.bringUp(chat, CHAT_UP_FOR_PEER);
        ShowInOpenChat(chat, route->key, record);
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                 "message from %s shown in its chat window", route->key);
    } else if (route->delivery == INBOUND_TO_WAITING) {
        main->ShowPendingMessages(route->key, route->path, route->name);
    } else {
        bool opening = chat == NULL;
        chat = main->ChatFor(route->key, CHAT_FOR_PEER_ACTION);
        if (opening && chat != NULL && route->showQueuedOnOpen)
            main->ShowPendingMessages(route->key, route->path, route->name);
        if (chat != NULL && route->showRecord && g_mainChatHooks.showIncomingMessage != NULL)
            g_mainChatHooks.showIncomingMessage(chat, record, FALSE);
    }
    if (!route->queued)
        MessageRecordFree(record);
}

// Frees a waiting record (ChatWaiter).
static void FreeSendData(void* record) { SendDataRecordFree((SendDataRecord*)record); }
static void FreeDeliveryNotice(void* notice) { ChatDeliveryNoticeFree((ChatDeliveryNotice*)notice); }

// The chat windows show received text indented (InboundMessageTake).
static char* IndentForChats(void* owner, const char* rtf)
{
    return static_cast<CMAINDlg*>(owner)->IndentRtf(rtf);
}

LRESULT CMAINDlg::OnChatMessage(WPARAM, LPARAM lParam)
{
    MessageRecord* record = (MessageRecord*)lParam;
    InboundMessage message;
    // A sent line still waiting for its log timer is logged first: the log
    // keeps the order in which the lines were written and shown.
    if (record != NULL && g_mainChatHooks.writePendingLogs != NULL)
        g_mainChatHooks.writePendingLogs();
    // Logged (and answered) before any window shows it.
    if (record == NULL || InboundMessageTake(record, &message, g_clientContext->account, IndentForChats, this) != 0) {
        MessageRecordFree(record);
        return 0;
    }
    if (message.action == INBOUND_ACTION_VIDEO || message.action == INBOUND_ACTION_WHITEBOARD) {
        CallOfferNote(&RtcInvitationFields(), record->from, message.sender,
                      message.action == INBOUND_ACTION_WHITEBOARD);
        m_rtc.OnInvitationAction();
    }
    InboundRoute route;
    InboundRouteFor(&message, record, &route);
    DeliverMessage(this, &route, record);
    InboundMessageClear(&message);
    return 0;
}

// Hands a record of the backlog to its handler, as if just posted.
static void HandleRecord(void* owner, UINT message, LPARAM record)
{
    CMAINDlg* main = static_cast<CMAINDlg*>(owner);
    if (message == WM_IM_MESSAGE)
        main->OnChatMessage(0, record);
    else if (message == WM_IM_PRESENCE)
        main->OnPresence(0, record);
    else if (message == WM_IM_SENDDATA)
        main->OnSendData(0, record);
}

// At the window's end: a waiting message is stored in the message log (the
// history keeps it; no window shows it any more and no automatic reply
// goes out on a line that is closing); a presence or a file signal is let
// go. Each is freed.
static void KeepRecordAtEnd(void* owner, UINT message, LPARAM record)
{
    if (message == WM_IM_MESSAGE) {
        InboundMessage read;
        if (InboundMessageStore((MessageRecord*)record, &read, g_clientContext->account, IndentForChats, owner) == 0)
            InboundMessageClear(&read);
        MessageRecordFree((MessageRecord*)record);
    } else if (message == WM_IM_PRESENCE) {
        PresenceRecordFree((PresenceRecord*)record);
    } else if (message == WM_IM_SENDDATA) {
        SendDataRecordFree((SendDataRecord*)record);
    }
}

void CMAINDlg::TakeIntoBacklog(UINT message, LPARAM record)
{
    if (record == 0)
        return;
    if (InboundBacklogPut(&m_backlog, message, record))
        SetTimer(MAIN_TIMER_INBOUND, INBOUND_BACKLOG_TIMER_MS);
}

LRESULT CMAINDlg::OnMessagePosted(WPARAM, LPARAM lParam)
{
    TakeIntoBacklog(WM_IM_MESSAGE, lParam);
    return 0;
}

LRESULT CMAINDlg::OnPresencePosted(WPARAM, LPARAM lParam)
{
    TakeIntoBacklog(WM_IM_PRESENCE, lParam);
    return 0;
}

LRESULT CMAINDlg::OnSendDataPosted(WPARAM, LPARAM lParam)
{
    TakeIntoBacklog(WM_IM_SENDDATA, lParam);
    return 0;
}

void CMAINDlg::WorkBacklog()
{
    // A handler may run this thread's messages (a chat window being made):
    // the tick that comes meanwhile handles nothing, and the timer stays
    // while the slice under way has records left.
    InboundBacklogWork(&m_backlog, INBOUND_BACKLOG_SLICE_MS, SysPreciseMs, HandleRecord, this);
    if (!m_backlog.working && !InboundBacklogWaiting(&m_backlog))
        KillTimer(MAIN_TIMER_INBOUND);
}

void CMAINDlg::EndBacklog()
{
    KillTimer(MAIN_TIMER_INBOUND);
    // What the dispatcher posted and this window has not taken yet joins
    // the backlog first (the messages among themselves in their order; the
    // rest is only let go).
    MSG msg;
    for (UINT message : {WM_IM_MESSAGE, WM_IM_PRESENCE, WM_IM_SENDDATA})
        while (::PeekMessageW(&msg, m_hWnd, message, message, PM_REMOVE))
            InboundBacklogPut(&m_backlog, message, msg.lParam);
    int kept = InboundBacklogDrain(&m_backlog, KeepRecordAtEnd, this);
    if (kept > 0)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                 "%d inbound records waiting at the end: messages logged, the rest let go", kept);
}

static void UpdateMemberOfChat(ChatWindowRef* chat, PresenceRecord* record)
{
    if (g_mainChatHooks.updateMemberState != NULL)
        g_mainChatHooks.updateMemberState(chat, record);
}

// Shows another account's presence: the trees, the notice, the chat windows.
static void ShowContactPresence(CMAINDlg* main, const InboundPresence* presence, PresenceRecord* record)
{
    const char* jid = presence->jid;
    ChatWindowRef* chat = ChatDirectoryFind(jid);
    if (presence->setOwnState)
        main->SetTreeUserState(InboundOwnBare(g_clientContext->account), presence->ownState, presence->ownPresence);
    if (presence->refreshStatusButton)
        main->PostMessage(WM_MAIN_REFRESH_STATUS);
    if (presence->setUserState)
        main->SetTreeUserState(jid, presence->userState, presence->userPresence);
    if (presence->onlineNotice != NULL)
        main->ShowNotifier(1, jid, NULL, presence->onlineNotice);
    if (presence->updateCaption && chat != NULL && g_mainChatHooks.updateCaption != NULL)
        g_mainChatHooks.updateCaption(chat);
    CUserTreeCtrl* panel = main->ContactPanel();
    if (presence->showStatusText && panel != NULL)
        panel->SetItemText(jid, CString::FromGbk(presence->statusText));
    // A discussion group announces itself through its members' presence.
    if (!presence->unavailable)
        InboundPresenceNoteRoom(record, jid);
    if (chat != NULL && g_mainChatHooks.updatePresence != NULL)
        g_mainChatHooks.updatePresence(chat, record);
    BroadcastPresenceToChats(record, UpdateMemberOfChat);
}

// Shows another resource's presence of the own account: the own entry and
// the status text.
static void ShowOwnPresence(CMAINDlg* main, const InboundPresence* presence)
{
    main->SetTreeUserState(presence->jid, presence->userState, presence->userPresence);
    CString text = CString::FromGbk(presence->statusText);
    main->SetOwnStatusText(text);
    // Also our own presence coming back: the user may be typing a new one.
    main->ShowCommittedStatusText(text);
    main->SetOwnTreeIcon();
}

LRESULT CMAINDlg::OnPresence(WPARAM, LPARAM lParam)
{
    PresenceRecord* record = (PresenceRecord*)lParam;
    if (record == NULL)
        return 0;
    InboundPresence presence;
    if (InboundPresenceRead(record, &presence) == 0) {
        if (presence.own)
            ShowOwnPresence(this, &presence);
        else if (!presence.subscription)
            ShowContactPresence(this, &presence, record);
    }
    InboundPresenceClear(&presence);
    PresenceRecordFree(record);
    return 0;
}

// An approval notice waiting for the webmail key.
struct ApprovalNotice {
    char* from;
    char* address; // the mail's webmail address, or NULL
    char* body;
};

static void FreeApprovalNotice(void* context)
{
    ApprovalNotice* notice = (ApprovalNotice*)context;
    free(notice->from);
    free(notice->address);
    free(notice->body);
    free(notice);
}

// A new notice of record with address (taken over); NULL with ERR_MEMORY.
static ApprovalNotice* NewApprovalNotice(const MessageRecord* record, char* address)
{
    ApprovalNotice* notice = (ApprovalNotice*)SysAllocZero(sizeof(ApprovalNotice));
    if (notice == NULL) {
        free(address);
        return NULL;
    }
    notice->from = record->from != NULL ? StrDup(record->from) : NULL;
    notice->address = address;
    notice->body = record->body != NULL ? StrDup(record->body) : NULL;
    return notice;
}

// Shows the approval notifier once the key fetch ended: with the address only
// when a key could be had.
static void ShowApprovalNotice(void* context, const char* key)
{
    ApprovalNotice* notice = (ApprovalNotice*)context;
    CMAINDlg* main =
        g_clientContext != NULL && g_clientContext->uiReady ? MainDlgOf(g_clientContext->mainWindow.load()) : NULL;
    if (main != NULL && main->m_hWnd != NULL)
        main->ShowNotifier(3, notice->from, key != NULL ? notice->address : NULL, notice->body);
}

// The approval notice waits for the webmail key, fetched off this thread;
// it takes the headline's address.
static void ShowApprovalNoticeLater(const MessageRecord* record, InboundHeadline* headline)
{
    ApprovalNotice* notice = NewApprovalNotice(record, headline->url);
    headline->url = NULL;
    if (notice != NULL)
        WebmailFetchKeyLater(ShowApprovalNotice, FreeApprovalNotice, notice);
}

LRESULT CMAINDlg::OnHeadline(WPARAM, LPARAM lParam)
{
    MessageRecord* record = (MessageRecord*)lParam;
    if (record == NULL)
        return 0;
    InboundHeadline headline;
    InboundHeadlineStore(record, g_clientContext->account, &headline);
    if (headline.show == HEADLINE_SHOW_MAIL) {
        ShowNotifier(2, record->from, headline.url, record->body);
        WebmailStartNewMailCheck();
    } else if (headline.show == HEADLINE_SHOW_APPROVAL) {
        ShowApprovalNoticeLater(record, &headline);
    } else if (headline.show == HEADLINE_SHOW_HTML_URL) {
        ShowHtmlNotifierUrl(headline.url);
    } else if (headline.show == HEADLINE_SHOW_HTML_TEXT) {
        ShowHtmlNotifierHtml(record->body);
    } else if (headline.show == HEADLINE_SHOW_BULLETIN) {
        // The pane shows the new bulletin at once.
        if (headline.bulletinId != NULL)
            m_bulletinPane.ShowBulletin(headline.bulletinId);
    } else {
        ShowNotifier(headline.notifierKind, headline.url, record->from, record->body);
    }
    InboundHeadlineClear(&headline);
    MessageRecordFree(record);
    return 0;
}

// A new slide-in notice of window with the text colours and the click kind,
// or NULL when it cannot be made.
static CTaskbarNotifier* NewTextNotifier(CWnd* window, int kind)
{
    CTaskbarNotifier* notifier = new CTaskbarNotifier;
    if (!notifier->Create(window)) {
        delete notifier;
        return NULL;
    }
    notifier->CreateTextFonts();
    notifier->SetTextColours(RGB(0, 0, 0), RGB(0, 0, 200));
    notifier->SetClickKind(kind);
    notifier->SetOpenChatMessage(WM_IM_OPENCHAT);
    return notifier;
}

void CMAINDlg::ShowNotifier(int kind, const char* first, const char* second, const char* body)
{
    if (kind == 2 && m_mailNotifier != NULL) {
        // Every mail of the shared notifier carries its address as link.
        m_mailNotifier->AddMessage(body != NULL ? body : "", second);
        m_mailNotifier->Show(FALSE);
        return;
    }
    CTaskbarNotifier* notifier = NewTextNotifier(this, kind);
    if (notifier == NULL)
        return;
    if (kind == 2) {
        notifier->SetTitle(L"您有新邮件");
        notifier->SetTextRect(CRect(10, 35, CTaskbarNotifier::WIDTH - 10, CTaskbarNotifier::HEIGHT - 29));
        notifier->CreatePagerButtons();
        notifier->SetOwnerReference(&m_mailNotifier);
        m_mailNotifier = notifier;
        ShowNotifier(kind, first, second, body);
        return;
    }
    notifier->SetTitle(kind == 1 ? L"上线通知" : kind == 3 ? L"您有待审核邮件" : L"提示");
    notifier->SetTextRect(CRect(10, 40, CTaskbarNotifier::WIDTH - 10, CTaskbarNotifier::HEIGHT - 25));
    notifier->SetFirstLink(CString::FromGbk(first));
    notifier->SetSecondLink(CString::FromGbk(second));
    notifier->SetText(CString::FromGbk(body));
    notifier->Show(kind == 1);
}

// A new HTML notifier of window, skinned, or NULL when it cannot be made.
static CIENotifier* NewHtmlNotifier(CWnd* window)
{
    CIENotifier* notifier = new CIENotifier;
    if (!notifier->Create(window)) {
        delete notifier;
        return NULL;
    }
    notifier->LoadSkin();
    return notifier;
}

void CMAINDlg::ShowHtmlNotifierUrl(const char* url)
{
    CIENotifier* notifier = url != NULL ? NewHtmlNotifier(this) : NULL;
    if (notifier == NULL)
        return;
    notifier->Navigate(CString::FromGbk(url));
    notifier->Show();
}

void CMAINDlg::ShowHtmlNotifierHtml(const char* html)
{
    CIENotifier* notifier = NewHtmlNotifier(this);
    if (notifier == NULL)
        return;
    notifier->SetHtml(html != NULL ? html : "");
    notifier->Show();
}

LRESULT CMAINDlg::OnSendData(WPARAM, LPARAM lParam)
{
    SendDataRecord* record = (SendDataRecord*)lParam;
    if (record == NULL)
        return 0;
    ChatDecision decision;
    ChatDirectoryDecide(record->from, CHAT_FOR_FILE_SIGNAL, &decision);
    if (decision.step == CHAT_STEP_WAIT) {
        // Its window is on its way (for the sender's message): the signal
        // waits for it rather than being lost.
        ChatDirectoryKeepWaiting(decision.key.c_str(), {WM_IM_SENDDATA, lParam, FreeSendData});
        return 0;
    }
    ChatWindowRef* chat = CarryOut(decision);
    // The chat window's transfer side shows the offer and flashes.
    if (chat != NULL && g_mainChatHooks.transferSignal != NULL)
        g_mainChatHooks.transferSignal(chat, record);
    if (chat == NULL)
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                 "file signal %d from %s: no chat window", record->result, decision.key.c_str());
    SendDataRecordFree(record);
    return 0;
}

LRESULT CMAINDlg::OnNotifierOpenChat(WPARAM, LPARAM lParam)
{
    char* jid = (char*)lParam;
    ChatFor(jid, CHAT_FOR_NOTIFIER);
    free(jid);
    return 0;
}

// A message of ours did not get through to a peer whose chat window is
// closed: the chat opens as for a message from the peer and shows the notice,
// so that the sender is told. The window owns the notice once it has it.
LRESULT CMAINDlg::OnDeliveryFailed(WPARAM, LPARAM lParam)
{
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)lParam;
    if (notice == NULL)
        return 0;
    ChatDecision decision;
    ChatDirectoryDecide(notice->peer, CHAT_FOR_FAILED_DELIVERY, &decision);
    if (decision.step == CHAT_STEP_WAIT) {
        ChatDirectoryKeepWaiting(decision.key.c_str(), {WM_IM_MSGFAILED, lParam, FreeDeliveryNotice});
        return 0;
    }
    ChatWindowRef* chat = CarryOut(decision);
    ChatWindowPoster post = g_postToChatWindow;
    if (chat == NULL || post == NULL || !post(chat, WM_IM_MSGFAILED, 0, lParam))
        ChatDeliveryNoticeFree(notice);
    return 0;
}

LRESULT CMAINDlg::OnOpenRoom(WPARAM, LPARAM lParam)
{
    ChatDecision decision;
    ChatDirectoryDecide((const char*)lParam, CHAT_FOR_ROOM_SEEN, &decision);
    // Listed under "讨论组" at once; its window waits until it is needed.
    if (decision.room != NULL)
        AddRoomEntry(decision.room->roomJid, decision.room);
    CarryOut(decision);
    return 0;
}

LRESULT CMAINDlg::OnRosterRefresh(WPARAM, LPARAM)
{
    // The refreshed roster is stored: the trees are built from it again (a
    // friend added or deleted shows at once).
    BuildContactTrees(FALSE);
    CUserTreeCtrl* panel = ContactPanel();
    if (panel != NULL) {
        panel->m_tree.RecountFriendsRoot(TRUE);
        panel->m_tree.ReloadAvatars();
        panel->m_tree.Invalidate();
    }
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "roster refreshed");
    return 0;
}
