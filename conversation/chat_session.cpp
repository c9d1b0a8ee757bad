/*
 * chat_session.cpp - ChatSession: a chat window's state and decisions
 * without the window (chat_session.h).
 */
#include "conversation/chat_session.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "conversation/chat_rtf.h"
#include "conversation/delivery_notice.h"
#include "conversation/incoming_message.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "res/resource.h"
#include "shell/font_settings.h"
#include "foundation/mutex_guard.h"
#include "foundation/threads.h"
#include "shell/rtc_invitation.h"

// Shake: completed cycles after which the window is back in place, and the
// offsets of the four steps of a cycle.
static const int CHAT_SHAKE_CYCLES = 7;
// ShakeTick resets the place to the start rectangle on every tick and then adds one row times the
// amplitude, so offsets do not add up. With amplitude 3 the window sits at (+3,-3), (-3,-3),
// (-3,+3) and (+3,+3) from where the shake began.
static const int kShakeOffsets[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};

// How much the window grows or shrinks when the side area changes.
static const int CHAT_SIDE_WIDEN = 210;      // narrow to wide
// These follow from the header's widths: 358 = CHAT_SIDE_WIDE 367 - CHAT_SIDE_COLLAPSED 9, 148 =
// CHAT_SIDE_NARROW 157 - 9, and CHAT_SIDE_WIDEN 210 = 367 - 157.
static const int CHAT_SIDE_UNHIDE_WIDE = 358; // collapsed to wide
static const int CHAT_SIDE_UNHIDE = 148;     // collapsed to narrow

// A heap copy of text (NULL for NULL).
static char* Copy(const char* text)
{
    // _strdup also gives NULL when it cannot allocate, so callers see NULL for both a missing text
    // and a failed copy.
    return text != NULL ? _strdup(text) : NULL;
}

// Enter counts only as WM_KEYDOWN and only with the setting or Ctrl. Alt combinations arrive as
// WM_SYSKEYDOWN, and both letter cases are taken. For example, Enter with enterSends false and no
// Ctrl gives CHAT_KEY_NONE, so the dialog handles it.
ChatKeyAction ChatSessionKey(UINT message, WPARAM key, bool control, bool enterSends)
{
    if (message == WM_KEYDOWN && key == VK_RETURN && (enterSends || control))
        return CHAT_KEY_SEND;
    if (message == WM_SYSKEYDOWN && (key == 'S' || key == 's'))
        return CHAT_KEY_SEND;
    if (message == WM_SYSKEYDOWN && (key == 'C' || key == 'c'))
        return CHAT_KEY_CLOSE;
    return CHAT_KEY_NONE;
}

bool ChatSessionKeyEndsStatusEdit(UINT message, WPARAM key)
{
    return message == WM_NCLBUTTONDOWN || (message == WM_KEYDOWN && key == VK_RETURN);
}

// The line's state is checked first, so while the line is down peerState is ignored. Title relies
// on this when it passes 0 for a room.
const wchar_t* ChatCaptionState(bool lineUp, int peerState)
{
    if (!lineUp)
        return L" [离线]";
    switch (peerState) {
    case ACCOUNT_STATUS_ONLINE:
        return L" [在线]";
    case ACCOUNT_STATUS_BUSY:
        return L" [忙碌]";
    case ACCOUNT_STATUS_AWAY:
        return L" [离开]";
    case ACCOUNT_STATUS_OFFLINE:
    case ACCOUNT_STATUS_INVISIBLE:
        return L" [隐身或离线]";
    default:
        return L"";
    }
}

// Example: a room with tab 2 gives selected 1 and history only; a one-to-one window with tab 2
// gives transfers only. A tab of 0 or below becomes 1, the card. A tab above 3 gives selected
// tab-1 with all three flags false.
ChatSideChoice ChatSideTabChoice(bool isRoom, int tab)
{
    if (tab < 1)
        tab = 1;
    ChatSideChoice choice = {};
    choice.selected = tab - 1;
    choice.card = tab == 1;
    choice.transfers = !isRoom && tab == 2;
    choice.history = isRoom ? tab == 2 : tab == 3;
    return choice;
}

// Offline and invisible share one bitmap. Online and any unknown state fall to the default, the
// same bitmap MemberRows gives the user's own row.
UINT ChatMemberIcon(int state)
{
    switch (state) {
    case ACCOUNT_STATUS_OFFLINE:
    case ACCOUNT_STATUS_INVISIBLE:
        return 151;
    case ACCOUNT_STATUS_BUSY:
        return 165;
    case ACCOUNT_STATUS_AWAY:
        return 167;
    default:
        return 150;
    }
}

// A function-local counter shared by every session, so each call returns a larger number than the
// last, starting at 1.
unsigned long ChatNextLogOrder()
{
    static unsigned long next = 0;
    return ++next;
}

// The real engine is bound from the start, so engine calls work before Bind. dateSeparatorPending_
// starts true, so the first NewDay reports a new day whatever lastDate_ holds.
ChatSession::ChatSession() : engine_(ChatRealEngine()), lastDate_(time(NULL)) {}

ChatSession::~ChatSession()
{
    if (historyMutex_ != NULL)
        CloseHandle(historyMutex_);
    if (fontMutex_ != NULL)
        CloseHandle(fontMutex_);
    free(lastEcho_);
    free(peerJid_);
    free(peerName_);
    free(groupPath_);
    free(roomName_);
}

// Each text is copied, so the caller's buffers may go afterwards. The name falls back to the jid,
// so PeerName is non-NULL whenever the jid is.
void ChatSession::SetPeer(const ChatPeerSpec& spec)
{
    peerJid_ = Copy(spec.jid);
    peerName_ = Copy(spec.name != NULL ? spec.name : spec.jid);
    groupPath_ = Copy(spec.groupPath);
    roomName_ = Copy(spec.roomName);
    isRoom_ = spec.isRoom;
}

// The old name is freed before the copy. A NULL name clears it, and RoomName then returns "".
void ChatSession::SetRoomName(const char* name)
{
    free(roomName_);
    roomName_ = Copy(name);
}

void ChatSession::Bind(ChatEngine* engine, ChatSessionView* view, ChatTextMaker* text)
{
    engine_ = engine;
    view_ = view;
    text_ = text;
}

// A handle already made is kept, so calling this again makes no second lock.
void ChatSession::OpenLocks()
{
    if (historyMutex_ == NULL)
        historyMutex_ = SysCreateMutex();
    if (fontMutex_ == NULL)
        fontMutex_ = SysCreateMutex();
}

// The Enter setting is asked of the engine on every key, so a changed configuration applies at
// once.
ChatKeyAction ChatSession::KeyAction(UINT message, WPARAM key, bool control)
{
    return ChatSessionKey(message, key, control, engine_->EnterSends());
}

// The receipts are cleared only when the view really empties. Otherwise their positions still
// refer to text the view keeps.
bool ChatSession::CloseEmptiesView()
{
    if (!engine_->CleanSession())
        return false;
    ClearReceipts();
    return true;
}

// --- caption, icon, card, members -------------------------------------------------

CString ChatSession::CaptionText()
{
    // The stored contact's own jid goes in the parentheses, not peerJid_.
    CString caption = CString::FromGbk(peerJid_ != NULL ? peerJid_ : "");
    const RosterContact* contact = engine_->FindContact(peerJid_);
    if (contact != NULL && contact->name != NULL)
        caption = CString::FromGbk(contact->name) + L"(" + CString::FromGbk(contact->jid) + L")";
    return caption;
}

CString ChatSession::RoomCaptionText()
{
    return L"讨论组(" + CString::FromGbk(RoomName()) + L")";
}

CString ChatSession::Title(bool* peerLeft)
{
    *peerLeft = false;
    // A discussion group keeps its name; only the line's state is shown.
    if (isRoom_)
        return RoomCaptionText() + (engine_->LineUp() ? L"" : ChatCaptionState(false, 0));
    // A contact the store does not know gets the caption without a state, and peerOffline is left
    // as it was.
    const RosterContact* contact = engine_->FindContact(peerJid_);
    CString caption = CaptionText();
    if (contact == NULL)
        return caption;
    // NotePeerState changes peerOffline only while the line is up. So *peerLeft is true only for a
    // line that is up and a peer in ACCOUNT_STATUS_OFFLINE; an invisible peer shows its state but
    // its transfers go on.
    bool lineUp = engine_->LineUp();
    *peerLeft = NotePeerState(lineUp, contact->state);
    return caption + ChatCaptionState(lineUp, contact->state);
}

int ChatSession::StateIcon()
{
    // An unknown contact and an online one both get IDI_VANTRI. Only a state outside the listed
    // ones gives 0.
    const RosterContact* contact = engine_->FindContact(peerJid_);
    if (contact == NULL)
        return IDI_VANTRI;
    switch (contact->state) {
    case ACCOUNT_STATUS_OFFLINE:
    case ACCOUNT_STATUS_INVISIBLE:
        return IDI_STATE_OFFLINE;
    case ACCOUNT_STATUS_ONLINE:
        return IDI_VANTRI;
    case ACCOUNT_STATUS_BUSY:
        return IDI_TRAY_BUSY;
    case ACCOUNT_STATUS_AWAY:
        return IDI_TRAY_AWAY;
    default:
        return 0;
    }
}

bool ChatSession::CardTexts(CString fields[4], CString* status)
{
    // A room never looks up a contact, so it always returns false here.
    const RosterContact* contact = isRoom_ ? NULL : engine_->FindContact(peerJid_);
    if (contact == NULL)
        return false;
    const char* texts[4] = {contact->name != NULL ? contact->jid : "", contact->groupPath, contact->telephone,
                            contact->mobile};
    // A NULL text becomes "", so all four fields are assigned whenever true is returned. The
    // status stays empty when statusText is NULL or "".
    for (int i = 0; i < 4; i++)
        fields[i] = CString::FromGbk(texts[i] != NULL ? texts[i] : "");
    *status = contact->statusText != NULL && contact->statusText[0] != 0
                  ? L"-- " + CString::FromGbk(contact->statusText)
                  : CString();
    return true;
}

CString ChatSession::AvatarFile()
{
    return engine_->AvatarFile(peerJid_);
}

std::vector<ChatMemberRow> ChatSession::MemberRows(ListNode* members)
{
    std::vector<ChatMemberRow> rows;
    const char* ownJid = engine_->OwnBareJid();
    for (ListNode* node = members; node != NULL; node = node->next) {
        RoomMemberItem* member = (RoomMemberItem*)node->value;
        // Items without a value or jid are skipped, and so are members the store does not know.
        // The rows can therefore be fewer than the room's list.
        if (member == NULL || member->jid == NULL)
            continue;
        const RosterContact* contact = engine_->FindContact(member->jid);
        if (contact == NULL)
            continue;
        ChatMemberRow row;
        row.jid = member->jid;
        row.name = CString::FromGbk(contact->name != NULL ? contact->name : contact->jid);
        // The own jid is compared ignoring case. The own row gets bitmap 150, the default of
        // ChatMemberIcon, whatever its stored state.
        row.icon = ownJid != NULL && StrICompare(member->jid, ownJid) == 0 ? 150 : ChatMemberIcon(contact->state);
        rows.push_back(row);
    }
    return rows;
}

bool ChatSession::MemberState(const PresenceRecord* presence, std::string* jid, UINT* icon)
{
    if (presence == NULL || presence->from == NULL)
        return false;
    // The member's jid: a room presence names it in its items, else the sender.
    JidParts* parts = JidParse(presence->from);
    *jid = parts != NULL ? parts->bareJid : presence->from;
    JidPartsFree(parts);
    // A member the store does not know is given the online state, so it gets the default bitmap.
    const RosterContact* contact = engine_->FindContact(jid->c_str());
    *icon = ChatMemberIcon(contact != NULL ? contact->state : ACCOUNT_STATUS_ONLINE);
    return true;
}

// --- commands and the stored history --------------------------------------------------

void ChatSession::SaveFont(const ChatFont& font)
{
    engine_->SaveFont(font, fontMutex_);
}

namespace {
// A history page being read: the session and where its rows go.
struct HistoryReading {
    ChatSession* session;
    const char* ownJid;
    // Called once for each shown row, with data passed through unchanged.
    void (*show)(const ChatHistoryRow& row, void* data);
    void* data;
};
} // namespace

// One stored row (the message log's columns): a row with a body goes to the page.
static int HistoryRowOf(void* userData, int columns, char** values, char**)
{
    HistoryReading* reading = (HistoryReading*)userData;
    // Rows with fewer than 10 columns or no body in column 7 are skipped. The columns read are 0
    // sender, 5 time, 7 body and 8 body type.
    if (columns < 10 || values[7] == NULL)
        return 0;
    const char* sender = values[0] != NULL ? values[0] : "";
    ChatHistoryRow row;
    // A NULL own jid compares against "", so then only an empty sender counts as own.
    row.own = StrICompare(sender, reading->ownJid != NULL ? reading->ownJid : "") == 0;
    // OwnName returns new heap text that is freed right after show. row.name is therefore valid
    // only during the show call.
    char* ownName = row.own ? reading->session->OwnName() : NULL;
    row.name = row.own ? ownName : reading->session->PeerName();
    if (row.name == NULL)
        row.name = "";
    // A missing time or body type reads as 0.
    row.when = values[5] != NULL ? (time_t)_atoi64(values[5]) : 0;
    row.body = values[7];
    row.bodyType = values[8] != NULL ? atoi(values[8]) : 0;
    reading->show(row, reading->data);
    free(ownName);
    return 0;
}

void ChatSession::HistoryPage(int page, void (*show)(const ChatHistoryRow& row, void* data), void* data)
{
    // reading lives on this stack frame, so the engine's row callbacks must all come before
    // HistoryPage returns.
    HistoryReading reading = {this, engine_->OwnBareJid(), show, data};
    engine_->HistoryPage(page, peerJid_, HistoryRowOf, &reading);
}

// --- sending ---------------------------------------------------------------------

bool ChatSession::PeerTakesRtf()
{
    const RosterContact* contact = engine_->FindContact(peerJid_);
    // A known contact decides by itself. Only a jid the store does not know is checked for being a
    // room.
    return OutgoingPeerTakesRtf(contact, contact == NULL && engine_->IsRoom(peerJid_));
}

void ChatSession::Send()
{
    OutgoingRefusal refusal = engine_->SenderRefusal();
    int inputLength = 0;
    // The input is read only when the account may send, so a refused send never touches the input.
    char* inputRtf = refusal == OUTGOING_OK ? text_->InputRtf(&inputLength) : NULL;
    CString text;
    char messageId[CHAT_MESSAGE_ID_SIZE] = {0};
    // Empty input (no RTF or length 0) makes sending false. The method then only frees and
    // returns, showing nothing.
    bool sending = refusal == OUTGOING_OK && inputRtf != NULL && inputLength > 0;
    if (sending)
        refusal = SendInput(inputRtf, inputLength, &text, messageId);
    free(inputRtf);
    // The refusal may come from the account check or from SendInput's checks.
    if (refusal != OUTGOING_OK) {
        // Nothing goes out and the input stays as it is.
        view_->ShowRefusal(refusal);
        return;
    }
    if (!sending)
        return;
    view_->FocusInput();
    int headerPosition = -1;
    // EchoSent and AfterEcho each take the history lock separately, so incoming appends can come
    // between the echo and the receipt bookkeeping.
    if (EchoSent(text, &headerPosition))
        AfterEcho(messageId, headerPosition);
}

// Sends what the input holds (its RTF inputRtf): smileys become codes, the
// echo becomes the row waiting for the log. Returns the refusal that kept
// the message in the input, else OUTGOING_OK with *text the message's text
// (codes for smileys) and messageId its id ("" when nothing went out).
OutgoingRefusal ChatSession::SendInput(const char* inputRtf, int inputLength, CString* text, char* messageId)
{
    // rtfForm decides both which objects the input may hold and the form of the outgoing message.
    // In plain form OutgoingMessageMake also gets the message's text.
    bool rtfForm = PeerTakesRtf();
    OutgoingRefusal refusal = text_->CheckObjects(rtfForm);
    if (refusal != OUTGOING_OK)
        return refusal;
    char *send = NULL, *echo = NULL;
    int sendLength = 0, echoLength = 0;
    text_->MakeText(inputRtf, inputLength, &send, &sendLength, &echo, &echoLength, text);
    OutgoingMessage message;
    refusal = OutgoingMessageMake(rtfForm, send, sendLength, rtfForm ? NULL : text->GetString(), &message);
    free(send);
    if (refusal == OUTGOING_OK) {
        // ReplaceRow takes ownership of echo and logs any earlier waiting row first. echo is set
        // to NULL so the free below does not release it.
        ReplaceRow(echo);
        echo = NULL;
        engine_->SendChat(&message, peerJid_, messageId);
    }
    free(echo);
    // The message is cleared whether or not it was made and sent.
    OutgoingMessageClear(&message);
    return refusal;
}

// Echoes the row under the own header unless the message (its text) was
// blank. False when it was not echoed (blank, or the history lock failed);
// *headerPosition is where the header ends (-1 when it was not written).
bool ChatSession::EchoSent(const CString& text, int* headerPosition)
{
    *headerPosition = -1;
    SysMutexGuard lock(-1, historyMutex_);
    if (!lock.held())
        return false;
    // The input's RTF tells only about a blank text (and is read out whole).
    bool echoes = OutgoingEchoes(text, 0, 0);
    // The text alone is asked first. Only when it does not echo are the input's RTF length and
    // object count read, and these can still make a message with blank text echo.
    if (!echoes) {
        int rtfLength = 0, objects = 0;
        text_->InputNow(&rtfLength, &objects);
        echoes = OutgoingEchoes(text, rtfLength, objects);
    }
    if (echoes) {
        // The own name is new heap text, freed after the echo. Echo writes "" for a NULL name.
        char* ownName = engine_->OwnName();
        *headerPosition = Echo(view_, ownName, time(NULL));
        free(ownName);
    }
    return echoes;
}

// After the echo of messageId (its header ending at headerPosition): the
// notice of capped faces, the receipt it waits for, a fresh input and the
// log timer.
void ChatSession::AfterEcho(const char* messageId, int headerPosition)
{
    view_->NoticeEchoFaces();
    {
        // The lock is scoped so it is released before the input resets and the log timer starts.
        // Without the lock no receipt is awaited, and the message never gets its mark.
        SysMutexGuard lock(-1, historyMutex_);
        if (lock.held())
            ExpectReceipt(messageId, headerPosition);
    }
    view_->ResetInput();
    // The row is written later by LogTick, or earlier by WritePendingLog when another row or the
    // history needs it.
    WaitForLog();
}

// --- receiving -------------------------------------------------------------------

void ChatSession::Receive(const MessageRecord* record, bool live)
{
    IncomingShow show;
    IncomingShowMake(record, PeerName(), PeerJid(), time(NULL), &show);
    if (show.kind == INCOMING_ACTION) {
        if (show.shake)
            view_->StartShake();
        // The invitation fields are shared, so this marks the call as ended by the peer.
        if (show.peerEnded)
            RtcInvitationFields().peerEnded = 1; // the own end then sends nothing
        view_->ShowNotice(show.notice);
    } else if (show.kind == INCOMING_MESSAGE) {
        // The receipt goes back before the lock is taken. If the lock is not held, the message is
        // not appended, but the window is still presented below.
        if (show.receipt)
            engine_->SendReceipt(record);
        SysMutexGuard lock(-1, historyMutex_);
        if (lock.held())
            view_->AppendIncoming(show);
    }
    // Kinds other than an action or a message show nothing, but show is still cleared.
    if (show.kind == INCOMING_ACTION || show.kind == INCOMING_MESSAGE)
        view_->Present(live);
    IncomingShowClear(&show);
}

void ChatSession::DeliveryFailed(ChatDeliveryNotice* notice)
{
    if (notice == NULL)
        return;
    char* text = ChatDeliveryNoticeText(notice->body, ChatDeliveryNoticeKindOf(notice));
    if (text != NULL)
        view_->ShowNotice(CString::FromGbk(text));
    free(text);
    // The notice is freed even when it gave no text, and the window comes forward in either case.
    ChatDeliveryNoticeFree(notice);
    view_->Present(true);
}

void ChatSession::Shake(long long now)
{
    // The clock restarts only for a shake that goes out, so refused attempts do not push the next
    // allowed time back.
    OutgoingShake verdict = ShakeVerdict(engine_->FindContact(peerJid_), now);
    if (verdict == OUTGOING_SHAKE_PEER_AWAY)
        view_->ShowNotice(L"您的好友不在线或隐身，因此您不能发送窗口抖动。");
    else if (verdict == OUTGOING_SHAKE_TOO_OFTEN)
        view_->ShowNotice(L"您发动窗口抖动过于频繁，请稍后再发。");
    if (verdict != OUTGOING_SHAKE_SEND)
        return;
    engine_->SendShake(peerJid_);
    view_->StartShake();
    view_->ShowNotice(L"您发送了一个窗口抖动。");
    // The shake is logged like a sent message, as a grey line.
    CString logged = L"发送一个窗口振动";
    char* gbk = logged.DupGbk();
    // When the text or the grey template cannot be made, nothing is logged, but the input still
    // takes focus.
    char* grey = gbk != NULL ? ChatFillRtfTemplate(GreyRtfTemplate, gbk, (int)strlen(gbk)) : NULL;
    free(gbk);
    if (grey != NULL) {
        ReplaceRow(grey);
        WaitForLog();
    }
    view_->FocusInput();
}

bool ChatSession::NotePeerState(bool lineUp, int peerState)
{
    if (!lineUp)
        return false;
    // Only ACCOUNT_STATUS_OFFLINE counts; invisible or away peers keep transfers running. The
    // atomic store lets transfer threads read it without a lock.
    peerOffline = peerState == ACCOUNT_STATUS_OFFLINE ? 1 : 0;
    return peerOffline != 0;
}

// --- receipts -----------------------------------------------------------------

void ChatSession::ExpectReceipt(const char* messageId, int headerPosition)
{
    // Every mark placed so far: those folded away plus those still kept.
    int marks = foldedMarks_ + (int)receiptMarks_.size();
    int position = OutgoingReceiptPosition(headerPosition, messageId, marks);
    // A negative position (no id or no header) or an id already waiting is ignored, so a duplicate
    // id keeps its first position.
    if (position < 0 || receiptTable_.count(messageId) != 0)
        return;
    receiptTable_[messageId] = position;
    receiptOrder_.push_back(messageId);
    TrimReceipts();
}

void ChatSession::Reached(const char* id, ChatSessionView* view)
{
    // A NULL id is treated like an unknown one.
    auto waiting = id != NULL ? receiptTable_.find(id) : receiptTable_.end();
    if (waiting == receiptTable_.end())
        return;
    int position = waiting->second;
    int shift = 0;
    // at counts the kept marks before the position. Every folded mark stands before every waiting
    // header, so foldedMarks_ is added to reach the view's real place.
    int at = OutgoingReceiptMarkAt(receiptMarks_, position, &shift);
    // The mark is recorded only when the view placed it, so a failed MarkReceipt does not shift
    // the positions of later marks.
    if (at >= 0 && view->MarkReceipt(at + foldedMarks_))
        OutgoingReceiptMarkAdd(&receiptMarks_, position);
    receiptTable_.erase(waiting);
    // The id leaves both containers whether or not the mark was placed, so a second receipt for it
    // changes nothing.
    receiptOrder_.erase(std::find(receiptOrder_.begin(), receiptOrder_.end(), std::string(id)));
    TrimReceipts();
}

void ChatSession::TrimReceipts()
{
    // Past 256 waiting messages the oldest ids are dropped from both containers, oldest first.
    while (receiptOrder_.size() > CHAT_RECEIPTS_WAITING_MAX) {
        receiptTable_.erase(receiptOrder_.front());
        receiptOrder_.pop_front();
    }
    // Marks before the oldest waiting header stand before every later one.
    int oldest = INT_MAX;
    for (const auto& w : receiptTable_)
        oldest = std::min(oldest, w.second);
    // With none waiting, every mark folds. Example: marks {3,10,20} and oldest waiting 12:
    // lower_bound(11) stops at 20, so 3 and 10 fold, foldedMarks_ grows by 2 and {20} stays.
    // receiptMarks_ must stay ascending for this.
    auto before = oldest == INT_MAX ? receiptMarks_.end()
                                    : std::lower_bound(receiptMarks_.begin(), receiptMarks_.end(), oldest - 1);
    foldedMarks_ += (int)(before - receiptMarks_.begin());
    receiptMarks_.erase(receiptMarks_.begin(), before);
}

void ChatSession::ClearReceipts()
{
    receiptTable_.clear();
    receiptOrder_.clear();
    receiptMarks_.clear();
    foldedMarks_ = 0;
}

int ChatSession::ReceiptPosition(const char* id) const
{
    auto waiting = id != NULL ? receiptTable_.find(id) : receiptTable_.end();
    return waiting != receiptTable_.end() ? waiting->second : -1;
}

// --- the row that waits for the log timer ---------------------------------------

void ChatSession::ReplaceRow(char* row)
{
    // The previous waiting row is logged before it is replaced, so a new send does not lose the
    // earlier row's log entry.
    WritePendingLog();
    free(lastEcho_);
    lastEcho_ = row;
}

int ChatSession::Echo(ChatSessionView* view, const char* ownName, time_t t)
{
    // The body is the row now waiting; with none it is NULL.
    return view->AppendOwnMessage(ownName != NULL ? ownName : "", t, lastEcho_);
}

void ChatSession::WaitForLog()
{
    if (view_ != NULL)
        view_->StartLogTimer();
    logPending_ = true;
    // The order number ranks this window's waiting row among those of all windows.
    logOrder_ = ChatNextLogOrder();
}

bool ChatSession::LogTick()
{
    // OutgoingLogTick decides from logTick_ when the row is due; until then nothing is written.
    if (!OutgoingLogTick(&logTick_))
        return false;
    logPending_ = false;
    WriteRow();
    return true;
}

void ChatSession::WritePendingLog()
{
    if (!logPending_)
        return;
    if (view_ != NULL)
        view_->StopLogTimer();
    logPending_ = false;
    // logTick_ goes back to 1, so the next waiting row counts its ticks from the start.
    logTick_ = 1;
    WriteRow();
}

void ChatSession::WriteRow()
{
    // A row the engine fails to log stays in lastEcho_ until the next ReplaceRow or the destructor
    // frees it.
    if (!engine_->LogSent(peerJid_, lastEcho_))
        return;
    free(lastEcho_);
    lastEcho_ = NULL;
}

// --- headers -----------------------------------------------------------------------

bool ChatSession::NewDay(time_t t, bool historyRow, bool* separate)
{
    *separate = false;
    // The same day with no date asked for is no new day. Otherwise the date stays pending until
    // DateWritten, and *separate is set only for history rows while it is pending.
    if (ChatSameDay(t, lastDate_) && !dateSeparatorPending_)
        return false;
    *separate = historyRow && dateSeparatorPending_;
    dateSeparatorPending_ = true;
    lastDate_ = t;
    return true;
}

// --- the shake -------------------------------------------------------------------------

OutgoingShake ChatSession::ShakeVerdict(const RosterContact* contact, long long now)
{
    // lastShakeTime_ is 0 before the first shake sent.
    OutgoingShake verdict = OutgoingShakeVerdict(isRoom_, contact, lastShakeTime_, now);
    if (verdict == OUTGOING_SHAKE_SEND)
        lastShakeTime_ = now;
    return verdict;
}

void ChatSession::StartShake(const RECT& place)
{
    shakeRect_ = place;
    shakeStep_ = 1;
    shakeAmplitude_ = 3;
    // Cycles start at 1, so Shaking is true at once and stays false before any StartShake.
    shakeCycles_ = 1;
}

bool ChatSession::Shaking() const
{
    return shakeCycles_ > 0 && shakeCycles_ < CHAT_SHAKE_CYCLES;
}

bool ChatSession::ShakeTick(RECT* place)
{
    *place = shakeRect_;
    // With cycles starting at 1 and a limit of 7, six cycles of four steps give 24 true ticks. The
    // 25th returns false with *place at the start.
    if (shakeCycles_ >= CHAT_SHAKE_CYCLES)
        return false;
    // A step out of range starts again at 1.
    int step = shakeStep_ >= 1 && shakeStep_ <= 4 ? shakeStep_ : 1;
    OffsetRect(place, kShakeOffsets[step - 1][0] * shakeAmplitude_, kShakeOffsets[step - 1][1] * shakeAmplitude_);
    if (step < 4) {
        shakeStep_ = step + 1;
    } else {
        shakeCycles_++;
        shakeStep_ = 1;
    }
    return true;
}

// --- the side area -------------------------------------------------------------------------

ChatSideStep ChatSession::ToggleWide(bool zoomed)
{
    sideWide_ = !sideWide_;
    ChatSideStep step = {};
    step.wide = sideWide_;
    // A collapsed, unmaximised window that turns narrow gets only the flag, with layout false.
    if (sideHidden_ && !zoomed && !sideWide_)
        return step; // a collapsed window only changes the flag, the button and its minimum
    step.layout = true;
    if (!zoomed)
        step.growBy = sideWide_ ? (sideHidden_ ? CHAT_SIDE_UNHIDE_WIDE : CHAT_SIDE_WIDEN) : -CHAT_SIDE_WIDEN;
    // A maximised window's collapsed side area comes back even when it turns narrow.
    if (sideHidden_ && (sideWide_ || zoomed)) {
        sideHidden_ = false;
        step.switchChanged = true;
        step.switchOn = false;
    }
    step.inputRight = sideWide_ ? CHAT_SIDE_WIDE : CHAT_SIDE_NARROW;
    return step;
}

ChatSideStep ChatSession::ToggleHidden(bool zoomed)
{
    sideHidden_ = !sideHidden_;
    ChatSideStep step = {};
    step.layout = true;
    step.wide = sideWide_;
    step.switchChanged = true;
    step.switchOn = sideHidden_;
    // The amount is the side area's current width less the collapsed width, so collapsing and
    // restoring cancel out.
    int change = sideWide_ ? CHAT_SIDE_UNHIDE_WIDE : CHAT_SIDE_UNHIDE;
    if (!zoomed)
        step.growBy = sideHidden_ ? -change : change;
    step.inputRight = sideHidden_ ? CHAT_SIDE_COLLAPSED : sideWide_ ? CHAT_SIDE_WIDE : CHAT_SIDE_NARROW;
    return step;
}

int ChatSession::MinTrackWidth() const
{
    // The collapsed check comes first, so a collapsed side area gets 396 whether it is wide or
    // not.
    return sideHidden_ ? 396 : sideWide_ ? 755 : 545;
}
