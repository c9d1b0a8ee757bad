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
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/session_id.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"

// Shake: completed cycles after which the window is back in place, and the
// offsets of the four steps of a cycle.
static const int CHAT_SHAKE_CYCLES = 7;
static const int kShakeOffsets[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};

// How much the window grows or shrinks when the side area changes.
static const int CHAT_SIDE_WIDEN = 210;      // narrow to wide
static const int CHAT_SIDE_UNHIDE_WIDE = 358; // collapsed to wide
static const int CHAT_SIDE_UNHIDE = 148;     // collapsed to narrow

// A heap copy of text (NULL for NULL).
static char* Copy(const char* text)
{
    return text != NULL ? _strdup(text) : NULL;
}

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

unsigned long ChatNextLogOrder()
{
    static unsigned long next = 0;
    return ++next;
}

ChatSession::ChatSession() : lastDate_(time(NULL)) {}

ChatSession::~ChatSession()
{
    free(lastEcho_);
    free(peerJid_);
    free(peerName_);
    free(groupPath_);
    free(roomName_);
}

void ChatSession::SetPeer(const ChatPeerSpec& spec)
{
    peerJid_ = Copy(spec.jid);
    peerName_ = Copy(spec.name != NULL ? spec.name : spec.jid);
    groupPath_ = Copy(spec.groupPath);
    roomName_ = Copy(spec.roomName);
    isRoom_ = spec.isRoom;
}

void ChatSession::SetRoomName(const char* name)
{
    free(roomName_);
    roomName_ = Copy(name);
}

bool ChatSession::NotePeerState(bool lineUp, int peerState)
{
    if (!lineUp)
        return false;
    peerOffline = peerState == ACCOUNT_STATUS_OFFLINE ? 1 : 0;
    return peerOffline != 0;
}

// --- receipts -----------------------------------------------------------------

void ChatSession::ExpectReceipt(const char* messageId, int headerPosition)
{
    int marks = foldedMarks_ + (int)receiptMarks_.size();
    int position = OutgoingReceiptPosition(headerPosition, messageId, marks);
    if (position < 0 || receiptTable_.count(messageId) != 0)
        return;
    receiptTable_[messageId] = position;
    receiptOrder_.push_back(messageId);
    TrimReceipts();
}

void ChatSession::Reached(const char* id, ChatSessionView* view)
{
    auto waiting = id != NULL ? receiptTable_.find(id) : receiptTable_.end();
    if (waiting == receiptTable_.end())
        return;
    int position = waiting->second;
    int shift = 0;
    int at = OutgoingReceiptMarkAt(receiptMarks_, position, &shift);
    if (at >= 0 && view->MarkReceipt(at + foldedMarks_))
        OutgoingReceiptMarkAdd(&receiptMarks_, position);
    receiptTable_.erase(waiting);
    receiptOrder_.erase(std::find(receiptOrder_.begin(), receiptOrder_.end(), std::string(id)));
    TrimReceipts();
}

void ChatSession::TrimReceipts()
{
    while (receiptOrder_.size() > CHAT_RECEIPTS_WAITING_MAX) {
        receiptTable_.erase(receiptOrder_.front());
        receiptOrder_.pop_front();
    }
    // Marks before the oldest waiting header stand before every later one.
    int oldest = INT_MAX;
    for (const auto& w : receiptTable_)
        oldest = std::min(oldest, w.second);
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
    WritePendingLog();
    free(lastEcho_);
    lastEcho_ = row;
}

int ChatSession::Echo(ChatSessionView* view, const char* ownName, time_t t)
{
    return view->AppendOwnMessage(ownName != NULL ? ownName : "", t, lastEcho_);
}

void ChatSession::WaitForLog()
{
    logPending_ = true;
    logOrder_ = ChatNextLogOrder();
}

bool ChatSession::LogTick()
{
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
    logPending_ = false;
    logTick_ = 1;
    WriteRow();
}

void ChatSession::WriteRow()
{
    Account* account = EngineCurrentAccount();
    MessageLogEntry entry;
    char* plain = NULL;
    char session[SESSION_ID_BUFFER_SIZE];
    const char* sessionId = SessionIdCopyTo(session, sizeof(session))[0] != '\0' ? session : NULL;
    if (!OutgoingLogEntry(account, peerJid_, sessionId, lastEcho_, &entry, &plain))
        return;
    int result = MessageLogInsert(&entry, &account->messageDb);
    if (result != MESSAGE_DB_OK)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SENT_NOT_LOGGED,
                 "fail to log a sent message(%d)", result);
    free(plain);
    free(lastEcho_);
    lastEcho_ = NULL;
}

// --- headers -----------------------------------------------------------------------

bool ChatSession::NewDay(time_t t, bool historyRow, bool* separate)
{
    *separate = false;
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
    shakeCycles_ = 1;
}

bool ChatSession::Shaking() const
{
    return shakeCycles_ > 0 && shakeCycles_ < CHAT_SHAKE_CYCLES;
}

bool ChatSession::ShakeTick(RECT* place)
{
    *place = shakeRect_;
    if (shakeCycles_ >= CHAT_SHAKE_CYCLES)
        return false;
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
    if (sideHidden_ && !zoomed && !sideWide_)
        return step; // a collapsed window only changes the flag, the button and its minimum
    step.layout = true;
    if (!zoomed)
        step.growBy = sideWide_ ? (sideHidden_ ? CHAT_SIDE_UNHIDE_WIDE : CHAT_SIDE_WIDEN) : -CHAT_SIDE_WIDEN;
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
    int change = sideWide_ ? CHAT_SIDE_UNHIDE_WIDE : CHAT_SIDE_UNHIDE;
    if (!zoomed)
        step.growBy = sideHidden_ ? -change : change;
    step.inputRight = sideHidden_ ? CHAT_SIDE_COLLAPSED : sideWide_ ? CHAT_SIDE_WIDE : CHAT_SIDE_NARROW;
    return step;
}

int ChatSession::MinTrackWidth() const
{
    return sideHidden_ ? 396 : sideWide_ ? 755 : 545;
}
