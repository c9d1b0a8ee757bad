// The main window's handling of what the engine's dispatcher threads post:
// chat messages (message log, automatic reply, chat windows or the sender's
// pending list), presences (contact states, trees, notices, discussion
// groups), headlines (notifiers, the headline and bulletin tables), file
// signals (the chat window's transfers) and the requests to open chats.
// UI thread only; each handler owns the record it gets.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "shell/chat_log_text.h"
#include "docformat/rtf_picture_marks.h"
#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/pending_messages.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_id.h"
#include "engine/stanza_records.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_dlg.h"
#include "shell/main_presence.h"
#include "shell/online_notice.h"
#include "shell/tree_defs.h"
#include "shell/user_tree_ctrl.h"
#include "shell/waiting_messages.h"
#include "shell/vantri_client_app.h"
#include "uikit/ie_notifier.h"
#include "uikit/taskbar_notifier.h"
#include "uikit/webmail_key_task.h"
#include "foundation/log_codes.h"

// The mail system's own sender of "mail" and "approve" headline rows.
static const char kMailSystemSender[] = "postmaster@mailsystem";
// Texts in GBK, as the message log and the chat windows take them.
static const char kShakeNotice[] = // "给您发送一个窗口振动"
    "\xb8\xf8\xc4\xfa\xb7\xa2\xcb\xcd\xd2\xbb\xb8\xf6\xb4\xb0\xbf\xda\xd5\xf1\xb6\xaf";
// The rich edit that indents incoming messages.

static const char kRtfHead[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
static const char kRtfGreen[] = "{\\colortbl ;\\red0\\green128\\blue0;}";
static const char kRtfGray[] = "{\\colortbl ;\\red128\\green128\\blue128;}";
static const char kRtfBody[] = "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18";
static const char kRtfTail[] = "\\cf0\\f1\\par}";

// The plain-text (green) or notice (gray) wrapper around text's bytes as RTF
// hex escapes; NULL with ERR_MEMORY.
static char* WrapPlainText(const char* text, bool notice)
{
    char* escaped = RtfHexEscape((int)strlen(text), text);
    if (escaped == NULL)
        return NULL;
    std::string rtf = std::string(kRtfHead) + (notice ? kRtfGray : kRtfGreen) + kRtfBody + escaped + kRtfTail;
    free(escaped);
    return StrDup(rtf.c_str());
}

static bool IsAction(const MessageRecord* record, const char* action)
{
    return record->actionType != NULL && strcmp(record->actionType, action) == 0;
}

// An action message of the vtraction element (shake, video, whiteboard and
// their ends and refusals).
static bool IsActionMessage(const MessageRecord* record)
{
    return record->actionType != NULL && record->actionType[0] != 0;
}

// New heap copy of jid's bare part (the whole text when it has no "/").
static char* BareOf(const char* jid)
{
    if (jid == NULL)
        return NULL;
    char* bare = StrDup(jid);
    char* slash = bare != NULL ? strchr(bare, '/') : NULL;
    if (slash != NULL)
        *slash = 0;
    return bare;
}

static const char* OwnBare(void)
{
    Account* account = g_clientContext->account;
    return account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
}

// The invitation fields of a video or whiteboard offer from sender.
static void NoteInvitation(const MessageRecord* record, const char* senderBare, bool whiteboard)
{
    CVantriClientApp* app = VantriApp();
    if (app == NULL)
        return;
    RosterContact* contact = RosterFindByJid(senderBare);
    CString peer = CString::FromGbk(record->from);
    if (contact != NULL)
        peer = CString::FromGbk(contact->name != NULL ? contact->name : contact->jid) + L"(" +
               CString::FromGbk(contact->jid) + L")";
    app->m_whiteboard = whiteboard ? 1 : 0;
    if (!whiteboard)
        app->m_inviteWaitingText = L"正在与" + peer + L"视频";
    app->m_invitePeerLabel = peer;
    free(app->m_invitePeerJid);
    app->m_invitePeerJid = StrDup(contact != NULL ? contact->jid : record->from);
}

char* CMAINDlg::IndentRtf(const char* rtf)
{
    if (rtf == NULL || strlen(rtf) < 5)
        return NULL;
    if (m_hiddenRichEdit == NULL && !CreateHiddenRichEdit())
        return NULL;
    // The rich edit writes no picture into its RTF (nor what follows one):
    // the pictures wait aside as marks meanwhile.
    RtfPictureMarks pictures;
    RtfPictureMarksInit(&pictures, ::GetTickCount());
    char* marked = RtfTakePictures(rtf, &pictures);
    const char* in = marked != NULL ? marked : rtf;
    // The last 5 bytes close the document; appending without them keeps the
    // text one paragraph run.
    g_mainChatHooks.appendRtf(m_hiddenRichEdit, in, (int)strlen(in) - 5);
    free(marked);
    m_hiddenRichEdit->SendMessage(EM_SETSEL, 0, -1);
    PARAFORMAT2 format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = 250;
    m_hiddenRichEdit->SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&format);
    char* out = NULL;
    int length = 0;
    g_mainChatHooks.getRtf(m_hiddenRichEdit, &out, &length);
    m_hiddenRichEdit->SetWindowText(L"");
    char* text = out != NULL ? (char*)SysAllocZero(length + 1) : NULL;
    if (text != NULL)
        memcpy(text, out, length);
    free(out);
    char* whole = pictures.count > 0 ? RtfPutPictures(text, &pictures) : NULL;
    RtfPictureMarksClear(&pictures);
    if (whole != NULL) {
        free(text);
        text = whole;
    }
    return text;
}

// Opens a chat window for the waiting messages (the main window's OpenChat).
static CChat* OpenChatForWaiting(void* owner, const char* jid, const char* path, const char* name, BOOL isRoom,
                                 RoomRecord* room, BOOL show)
{
    CMAINDlg* main = static_cast<CMAINDlg*>(owner);
    return main->OpenChat(jid, main, path, name, isRoom, room, show);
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

LRESULT CMAINDlg::OnChatMessage(WPARAM, LPARAM lParam)
{
    MessageRecord* record = (MessageRecord*)lParam;
    if (record == NULL)
        return 0;
    Account* account = g_clientContext->account;
    char* sender = BareOf(record->from);
    if (sender == NULL) {
        MessageRecordFree(record);
        return 0;
    }
    bool shake = IsAction(record, "shake");
    bool video = IsAction(record, "video");
    bool whiteboard = IsAction(record, "whiteboard");
    if (video || whiteboard) {
        NoteInvitation(record, sender, whiteboard);
        m_rtc.OnInvitationAction();
    }

    // The body: RTF as it came, plain text wrapped; its plain text for the log
    // (as the sender's log holds it: no line break of the closing paragraph).
    const char* body = record->body != NULL ? record->body : "";
    char* plain = NULL;
    char* rtf = NULL;
    int bodyType = 0;
    if (strncmp(body, "{\\rtf", 5) == 0) {
        plain = ChatLogText(body);
        rtf = StrDup(body);
        bodyType = 1;
    } else {
        plain = StrDup(body);
        rtf = WrapPlainText(body, false);
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_NOT_RTF, "Message is not rtf");
        if (rtf == NULL) {
            free(plain);
            free(sender);
            MessageRecordFree(record);
            return 0;
        }
    }
    char* shown = shake ? WrapPlainText(kShakeNotice, true) : IndentRtf(rtf);
    if (shown != NULL) {
        free(rtf);
        rtf = shown;
    }
    free(record->body);
    record->body = rtf;

    MessageLogEntry entry = {};
    entry.tfrom = sender;
    entry.tto = OwnBare();
    entry.ttoResource = account->jidParts != NULL ? account->jidParts->resource : NULL;
    entry.tsessionid = account->sessionId;
    entry.plainText = plain != NULL ? plain : "";
    entry.tbody = rtf;
    entry.tbodytype = bodyType;
    MessageLogInsert(&entry, &account->messageDb);
    free(plain);

    XMPPSendAutoReply(account->jid, record->from);

    // A chat window of the sender takes it at once.
    CChat* chat = FindChatWindow(sender);
    if (chat != NULL && g_mainChatHooks.showIncomingMessage != NULL) {
        if (shake && g_mainChatHooks.showWindow != NULL)
            g_mainChatHooks.showWindow(chat, TRUE);
        g_mainChatHooks.showIncomingMessage(chat, record, TRUE);
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                 "message from %s shown in its chat window", sender);
        MessageRecordFree(record);
        free(sender);
        return 0;
    }

    bool action = IsActionMessage(record);
    bool queued = !(video || whiteboard || shake);
    RosterContact* contact = RosterFindByJid(sender);
    RoomRecord* room = contact == NULL ? RoomFind(sender) : NULL;
    const char* key = contact != NULL ? contact->jid : sender;
    const char* path = contact != NULL ? contact->storePath : sender;
    const char* name = contact != NULL && contact->name != NULL ? contact->name : sender;
    if (room != NULL) {
        key = room->roomJid;
        path = room->roomJid;
        name = ROOM_WINDOW_NAME_GBK;
        queued = true;
    }
    MessageRecord* kept = NULL; // the record when it stays with this handler
    if (queued)
        KeepWaitingMessage(key, record);
    else
        kept = record;

    if (action) {
        chat = FindChatWindow(key);
        if (chat == NULL) {
            chat = OpenChat(key, this, path, name, room != NULL, room, TRUE);
            if (chat != NULL && room == NULL)
                ShowPendingMessages(key, path, name);
        }
        if (chat != NULL && g_mainChatHooks.showWindow != NULL)
            g_mainChatHooks.showWindow(chat, FALSE);
        if (chat != NULL && shake && kept != NULL && g_mainChatHooks.showIncomingMessage != NULL)
            g_mainChatHooks.showIncomingMessage(chat, kept, FALSE);
    } else {
        ShowPendingMessages(key, path, name);
    }
    if (kept != NULL)
        MessageRecordFree(kept);
    free(sender);
    return 0;
}

// Whether the presence names another resource of the own account.
static bool IsOwnPresence(const JidParts* parts)
{
    const char* own = OwnBare();
    return own != NULL && parts->bareJid != NULL && StrICompare(parts->bareJid, own) == 0;
}

static int ContactStateOf(const PresenceRecord* record)
{
    if (record->type != NULL && strcmp(record->type, "invisible") == 0)
        return ACCOUNT_STATUS_INVISIBLE;
    if (record->show != NULL && strcmp(record->show, "dnd") == 0)
        return ACCOUNT_STATUS_BUSY;
    if (record->show != NULL && strcmp(record->show, "away") == 0)
        return ACCOUNT_STATUS_AWAY;
    return ACCOUNT_STATUS_ONLINE;
}

static void ReplaceText(char** field, const char* value)
{
    free(*field);
    *field = value != NULL ? StrDup(value) : NULL;
}

static void UpdateMemberOfChat(CChat* chat, PresenceRecord* record)
{
    if (g_mainChatHooks.updateMemberState != NULL)
        g_mainChatHooks.updateMemberState(chat, record);
}

LRESULT CMAINDlg::OnPresence(WPARAM, LPARAM lParam)
{
    PresenceRecord* record = (PresenceRecord*)lParam;
    if (record == NULL)
        return 0;
    JidParts* parts = JidParse(record->from);
    if (parts == NULL || parts->bareJid == NULL) {
        JidPartsFree(parts);
        PresenceRecordFree(record);
        return 0;
    }
    const char* jid = parts->bareJid;
    Account* account = g_clientContext->account;
    CUserTreeCtrl* panel = ContactPanel();
    int treeState, treePresence;

    if (!IsOwnPresence(parts)) {
        RosterContact* contact = RosterFindByJid(jid);
        CChat* chat = FindChatWindow(jid);
        bool unavailable = record->type != NULL && strcmp(record->type, "unavailable") == 0;
        if (unavailable) {
            SetTreeUserState(jid, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
            if (contact != NULL) {
                contact->state = ACCOUNT_STATUS_OFFLINE;
                contact->flag = 1;
                LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONTACT_STATUS,
                         "contact %s status %d", jid, contact->state);
            }
            if (chat != NULL && g_mainChatHooks.updateCaption != NULL)
                g_mainChatHooks.updateCaption(chat);
        } else {
            if (contact != NULL) {
                bool seenBefore = contact->flag != 0;
                int stateBefore = contact->state;
                ReplaceText(&contact->statusText, record->status);
                contact->state = ContactStateOf(record);
                contact->flag = 1;
                OwnTreeLookFor(account->status, &treeState, &treePresence);
                if (account->status != ACCOUNT_STATUS_OFFLINE)
                    SetTreeUserState(OwnBare(), treeState, treePresence);
                PostMessage(WM_MAIN_REFRESH_STATUS);
                OwnTreeLookFor(contact->state, &treeState, &treePresence);
                SetTreeUserState(jid, treeState, treePresence);
                if (OnlineNoticeDue(stateBefore, seenBefore, contact->state, record->login != 0,
                                    g_clientConfig.popupOnlineNotify)) {
                    char* text = OnlineNoticeText(jid);
                    if (text != NULL) {
                        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                                 "online notice: %s", text);
                        ShowNotifier(1, jid, NULL, text);
                    }
                    free(text);
                }
                if (chat != NULL && g_mainChatHooks.updateCaption != NULL)
                    g_mainChatHooks.updateCaption(chat);
                if (panel != NULL)
                    panel->SetItemText(jid, CString::FromGbk(record->status));
                LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONTACT_STATUS,
                         "contact %s status %d", jid, contact->state);
                ReplaceText(&contact->resource, parts->resource);
                ReplaceText(&contact->publicAddr, record->clientAddr);
                contact->publicPort = record->clientPort;
                ReplaceText(&contact->lanAddr, record->localAddr);
                contact->lanPort = record->localPort;
            }
            // A discussion group announces itself through its members' presence.
            if (record->mucNamespace != NULL && strcmp(record->mucNamespace, "http://jabber.org/protocol/muc#user") == 0) {
                if (RoomFind(jid) != NULL) {
                    RoomNotifyOpen(jid, 0);
                } else if (record->itemCount > 0 && record->members != NULL) {
                    RoomAdd(jid, record->roomName, record->ownerJid, record->members, 0);
                    if (RoomFind(jid) != NULL)
                        record->members = NULL; // the room table owns them now
                    RoomNotifyOpen(jid, 1);
                }
            }
        }
        if (chat != NULL && g_mainChatHooks.updatePresence != NULL)
            g_mainChatHooks.updatePresence(chat, record);
        BroadcastPresenceToChats(record, UpdateMemberOfChat);
    } else {
        // Another resource of the own account.
        OwnTreeLookFor(account->status == ACCOUNT_STATUS_OFFLINE ? ACCOUNT_STATUS_ONLINE : account->status, &treeState,
                       &treePresence);
        SetTreeUserState(jid, treeState, treePresence);
        char* status = account->settings != NULL ? UserStatusToGbk(account->settings) : NULL;
        if (panel != NULL)
            panel->SetItemText(jid, CString::FromGbk(status));
        HWND statusText = ::GetDlgItem(m_hWnd, IDC_MAIN_STATUS_TEXT);
        if (statusText != NULL) {
            ::SetWindowTextW(statusText, CString::FromGbk(status));
            ::InvalidateRect(statusText, NULL, TRUE);
        }
        free(status);
        ReplaceText(&account->publicAddress, record->clientAddr);
        account->publicPort = record->clientPort;
        SetOwnTreeIcon();
    }
    JidPartsFree(parts);
    PresenceRecordFree(record);
    return 0;
}

// The webmail address of a mail headline (values percent-encoded); NULL
// without a webmail host.
static char* MailAddressOf(const MessageRecord* record)
{
    Account* account = g_clientContext->account;
    if (account->webmailServer == NULL || account->jidParts == NULL)
        return NULL;
    char* node = WebmailUrlEncode(account->jidParts->node != NULL ? account->jidParts->node : "");
    char* domain = WebmailUrlEncode(account->jidParts->domain != NULL ? account->jidParts->domain : "");
    char* mbtype = WebmailUrlEncode(record->mbtype != NULL ? record->mbtype : "");
    char* msgid = WebmailUrlEncode(record->msgid != NULL ? record->msgid : "");
    char* address = NULL;
    if (node != NULL && domain != NULL && mbtype != NULL && msgid != NULL) {
        bool hasScheme = _strnicmp(account->webmailServer, "http", 4) == 0;
        address = StrPrintf("%s%s:%d%s/mailmain?type=login&uid=%s&domain=%s&mbtype=%s&msgid=%s"
                            "&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise&md5sid=",
                            hasScheme ? "" : "http://", account->webmailServer, account->webmailPort,
                            account->webmailPathPrefix != NULL ? account->webmailPathPrefix : "", node, domain, mbtype,
                            msgid);
    }
    free(node);
    free(domain);
    free(mbtype);
    free(msgid);
    return address;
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
    CMAINDlg* main = g_clientContext != NULL && g_clientContext->uiReady ? g_clientContext->mainWindow.load() : NULL;
    if (main != NULL && main->m_hWnd != NULL)
        main->ShowNotifier(3, notice->from, key != NULL ? notice->address : NULL, notice->body);
}

static int StoreHeadline(const char* from, const char* subtype, const MessageRecord* record, const char* param)
{
    char* id = StanzaId();
    int result = HeadlineInsert(&g_clientContext->account->messageDb, id, from, subtype, record->mbtype,
                                record->msgid, record->body, param, (int)time(NULL));
    free(id);
    return result;
}

LRESULT CMAINDlg::OnHeadline(WPARAM, LPARAM lParam)
{
    MessageRecord* record = (MessageRecord*)lParam;
    if (record == NULL)
        return 0;
    const char* subtype = record->subtype != NULL ? record->subtype : "";
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "headline %s from %s", subtype,
             record->from != NULL ? record->from : "");
    if (strcmp(subtype, "mail") == 0) {
        char* address = MailAddressOf(record);
        ShowNotifier(2, record->from, address, record->body);
        free(address);
        StoreHeadline(kMailSystemSender, "mail", record, NULL);
        WebmailStartNewMailCheck();
    } else if (strcmp(subtype, "approve") == 0) {
        // The notice waits for the webmail key, fetched off this thread.
        ApprovalNotice* notice = NewApprovalNotice(record, MailAddressOf(record));
        if (notice != NULL)
            WebmailFetchKeyLater(ShowApprovalNotice, FreeApprovalNotice, notice);
        StoreHeadline(kMailSystemSender, "approve", record, NULL);
    } else if (strcmp(subtype, "showbrowser") == 0) {
        char* url = ExpandUrlTemplate(record->url);
        ShowHtmlNotifierUrl(url);
        free(url);
    } else if (strcmp(subtype, "htmlheadline") == 0) {
        ShowHtmlNotifierHtml(record->body);
        StoreHeadline(record->from, "htmlheadline", record, NULL);
    } else if (strcmp(subtype, "bulletin") == 0 || strcmp(subtype, "urlbulletin") == 0) {
        char* id = StanzaId();
        char* url = ExpandUrlTemplate(record->url);
        int stored = BulletinInsert(&g_clientContext->account->messageDb, id, record->from, record->time,
                                    record->subject, record->body, url, subtype, (int)time(NULL));
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "bulletin %s stored",
                 id != NULL ? id : "");
        // The pane shows the new bulletin at once.
        if (stored == MESSAGE_DB_OK && id != NULL)
            m_bulletinPane.ShowBulletin(id);
        free(url);
        free(id);
    } else {
        char* url = record->url != NULL && record->url[0] != 0 ? ExpandUrlTemplate(record->url) : NULL;
        ShowNotifier(url != NULL ? 0 : 4, url, record->from, record->body);
        StoreHeadline(record->from, "headline", record, record->url);
        free(url);
    }
    MessageRecordFree(record);
    return 0;
}

void CMAINDlg::ShowNotifier(int kind, const char* first, const char* second, const char* body)
{
    if (kind == 2 && m_mailNotifier != NULL) {
        // Every mail of the shared notifier carries its address as link.
        m_mailNotifier->AddMessage(body != NULL ? body : "", second);
        m_mailNotifier->Show(FALSE);
        return;
    }
    CTaskbarNotifier* notifier = new CTaskbarNotifier;
    if (!notifier->Create(this)) {
        delete notifier;
        return;
    }
    notifier->CreateTextFonts();
    notifier->SetTextColours(RGB(0, 0, 0), RGB(0, 0, 200));
    notifier->SetClickKind(kind);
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
    char* sender = BareOf(record->from);
    CChat* chat = sender != NULL ? FindChatWindow(sender) : NULL;
    if (chat == NULL && sender != NULL) {
        RosterContact* contact = RosterFindByJid(sender);
        if (contact != NULL)
            chat = OpenChat(contact->jid, this, contact->storePath, contact->name, FALSE, NULL, TRUE);
    }
    if (chat != NULL) {
        if (g_mainChatHooks.showWindow != NULL)
            g_mainChatHooks.showWindow(chat, FALSE);
        // The chat window's transfer side shows the offer and flashes.
        if (g_mainChatHooks.transferSignal != NULL)
            g_mainChatHooks.transferSignal(chat, record);
    } else {
        LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND,
                 "file signal %d from %s: no chat window", record->result, sender != NULL ? sender : "");
    }
    free(sender);
    SendDataRecordFree(record);
    return 0;
}

// Opens a known contact's chat (shown) unless a window is open; shows an
// open one when showOpen is set. Frees jid.
static void OpenContactChat(CMAINDlg* window, char* jid, bool showOpen)
{
    if (jid == NULL)
        return;
    CChat* chat = FindChatWindow(jid);
    if (chat != NULL) {
        if (showOpen && g_mainChatHooks.showWindow != NULL)
            g_mainChatHooks.showWindow(chat, TRUE);
    } else {
        RosterContact* contact = RosterFindByJid(jid);
        if (contact != NULL)
            window->OpenChat(contact->jid, window, contact->storePath, contact->name, FALSE, NULL, TRUE);
    }
    free(jid);
}

LRESULT CMAINDlg::OnNotifierOpenChat(WPARAM, LPARAM lParam)
{
    OpenContactChat(this, (char*)lParam, false);
    return 0;
}

LRESULT CMAINDlg::OnOpenRoom(WPARAM, LPARAM lParam)
{
    const char* roomJid = (const char*)lParam;
    RoomRecord* room = roomJid != NULL ? RoomFind(roomJid) : NULL;
    if (room != NULL)
        OpenChat(room->roomJid, this, room->roomJid, ROOM_WINDOW_NAME_GBK, TRUE, room, room->invite != 0);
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
