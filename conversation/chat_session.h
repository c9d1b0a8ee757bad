/*
 * chat_session.h - a chat window's controller: what one chat window keeps
 * and decides, without the window. It sends (the order of the steps: the
 * checks, the outgoing text, the message, the echo, the receipt it waits
 * for, the log row), shows what arrives (the message under its header, the
 * receipt that goes back, the notices of actions, the shake), keeps the
 * receipts of sent messages and where their marks go, the sent row that
 * waits for the log timer, the shake's clock, the side area's state, and
 * which keys send or close. It reaches the engine, the stores and the
 * configuration only through ChatEngine, makes the outgoing text through
 * ChatTextMaker (chat_engine.h), and shows through ChatSessionView: CChat
 * is that view and only lays out, paints and forwards. Tests drive it with
 * fakes of all three.
 *
 * Threads: the UI thread, except that the peer's texts and peerOffline are
 * read by the transfer threads (the texts are set once before the window is
 * made and never replaced). The history lock (HistoryLock) keeps the
 * view's appends and the receipt marks apart.
 */
#ifndef VANTRI_CONVERSATION_CHAT_SESSION_H
#define VANTRI_CONVERSATION_CHAT_SESSION_H

#include <windows.h>
#include <time.h>

#include <atomic>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "classlib/classlib.h"
#include "conversation/chat_engine.h"
#include "conversation/outgoing_message.h"

struct ChatDeliveryNotice;
struct ChatFont;
struct IncomingShow;
struct ListNode;
struct MessageRecord;
struct PresenceRecord;
struct RosterContact;

// Sent messages that wait for their receipt at most; beyond, the oldest
// waits no longer (its receipt then marks nothing).
#define CHAT_RECEIPTS_WAITING_MAX 256

// What the session asks of the window that shows it.
class ChatSessionView {
public:
    virtual ~ChatSessionView() {}
    // Appends the own header line of name (GBK) at t and body (RTF; NULL:
    // none) under it; returns the caret position after the header, -1 when
    // none was written.
    virtual int AppendOwnMessage(const char* name, time_t t, const char* body) = 0;
    // Puts the receipt mark at position at of the view; false when it could
    // not be put (nothing changed).
    virtual bool MarkReceipt(int at) = 0;
    // A notice line of text with the current time.
    virtual void ShowNotice(const wchar_t* text) = 0;
    // Brings the window to the user (live: a hidden one comes minimised).
    virtual void Present(bool live) = 0;
    // A message box that says why the input stays as it is.
    virtual void ShowRefusal(OutgoingRefusal refusal) = 0;
    // The input box shows and takes the focus.
    virtual void FocusInput() = 0;
    // After an echo: a notice when the view or the input left face codes as text.
    virtual void NoticeEchoFaces() = 0;
    // The input is emptied and takes the chat font again.
    virtual void ResetInput() = 0;
    // The log timer starts or stops.
    virtual void StartLogTimer() = 0;
    virtual void StopLogTimer() = 0;
    // Appends a received message as show says (header and body); the caller
    // holds the history lock.
    virtual void AppendIncoming(const IncomingShow& show) = 0;
    // The window starts shaking.
    virtual void StartShake() = 0;
};

// Who a chat window is with. Texts GBK, copied by ChatSession::SetPeer.
struct ChatPeerSpec {
    const char* jid;
    const char* name;      // NULL: the jid
    const char* groupPath; // the contact's department path (may be NULL)
    bool isRoom;
    const char* roomName;  // a room's name (may be NULL)
};

// What a key message does in a chat window.
enum ChatKeyAction {
    CHAT_KEY_NONE,  // the dialog's own handling
    CHAT_KEY_SEND,  // Enter (with the setting or Ctrl), Alt+S
    CHAT_KEY_CLOSE, // Alt+C
};
// The action of message (WM_KEYDOWN, WM_SYSKEYDOWN, ...) with key (its
// wParam); control: a Ctrl key is down; enterSends: Enter alone sends.
ChatKeyAction ChatSessionKey(UINT message, WPARAM key, bool control, bool enterSends);
// Whether message ends the status line's editing (a click on the frame or Enter).
bool ChatSessionKeyEndsStatusEdit(UINT message, WPARAM key);

// The caption's state text after the peer's name: the line's own state
// (" [离线]") while the line is down, else the peer's state (" [在线]",
// " [忙碌]", " [离开]", " [隐身或离线]"; "" for an unknown state).
const wchar_t* ChatCaptionState(bool lineUp, int peerState);

// What a side tab shows: one of the card (a room: its member list), the
// transfer list (one-to-one only) and the history pages.
struct ChatSideChoice {
    int selected;   // the tab strip's selection (from 0)
    bool card;      // the contact card, or a room's member list
    bool transfers; // the transfer list
    bool history;   // the history page view with its pager
};
// The panel of side tab tab (from 1; below 1 counts as 1) in a room's
// window (1 members, 2 history) or a one-to-one one (1 card, 2 transfers,
// 3 history).
ChatSideChoice ChatSideTabChoice(bool isRoom, int tab);

// The member list's bitmap of a contact state.
UINT ChatMemberIcon(int state);

// One member of a room's list as the window shows it.
struct ChatMemberRow {
    const char* jid; // the member's (borrowed from the room's list)
    CString name;
    UINT icon;
};

// One row of the stored history as a history page shows it.
struct ChatHistoryRow {
    bool own;         // written by the user
    const char* name; // the header's name (GBK)
    time_t when;
    const char* body; // RTF or plain text as bodyType says
    int bodyType;
};

// The side area's widths (client pixels taken from the right edge).
#define CHAT_SIDE_NARROW 157
#define CHAT_SIDE_WIDE 367
#define CHAT_SIDE_COLLAPSED 9

// What the window does after the side area's state changed.
struct ChatSideStep {
    bool layout;       // false: only the flag and the minimum size changed
    int growBy;        // pixels the window's width changes by (0 when maximised)
    bool switchChanged; // the side switch's look changes to switchOn
    bool switchOn;
    int inputRight;    // the main column's right edge (CHAT_SIDE_*)
    bool wide;         // the side area shows wide (tabs) rather than narrow
};

class ChatSession {
public:
    ChatSession();
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    // Binds the engine calls, the view and the maker of the outgoing text
    // (none may be NULL; the session starts with the real engine and no
    // view). They stay the caller's and must outlive the session's use.
    void Bind(ChatEngine* engine, ChatSessionView* view, ChatTextMaker* text);
    ChatEngine* Engine() const { return engine_; }
    // Makes the history lock (a lock that cannot be made stands for none).
    void OpenLocks();
    HANDLE HistoryLock() const { return historyMutex_; }

    // --- sending and receiving ------------------------------------------------
    // The send command: checks the account, reads the input, sends its text
    // in the peer's form, echoes it under the own header, waits for its
    // receipt and starts the log timer; a refusal keeps the input and shows
    // why. Needs Bind.
    void Send();
    // Whether the peer takes RTF (a contact of this client, a room), else
    // UTF-8 plain text.
    bool PeerTakesRtf();
    // A received message or action (live: just received for a window that
    // existed): the notice or the message, its receipt, the window brought
    // forward. The record stays the caller's. Needs Bind.
    void Receive(const MessageRecord* record, bool live);
    // A message of this window did not reach the peer: its notice, and the
    // window comes forward. Frees notice (NULL allowed).
    void DeliveryFailed(ChatDeliveryNotice* notice);
    // The shake button at now (ms clock): the shake goes out, or a notice
    // says why not. Needs Bind.
    void Shake(long long now);
    // What a key message does (see ChatSessionKey), Enter alone sending as
    // the configuration says.
    ChatKeyAction KeyAction(UINT message, WPARAM key, bool control);
    // Closing the window empties the view (the configuration's clean
    // session); the receipts then go with it.
    bool CloseEmptiesView();

    // --- caption, icon, card, members ---------------------------------------
    // The caption: "name(jid)" for a contact the store knows by a name, else
    // the jid.
    CString CaptionText();
    // A room's caption: "讨论组(" + the group's name + ")".
    CString RoomCaptionText();
    // The title with the peer's state (the caption alone for a peer the store
    // does not know); a room's is its caption, with " [离线]" while the line
    // is down. *peerLeft: the peer went offline, so the window's transfers
    // end (their panels are cancelled).
    CString Title(bool* peerLeft);
    // The window icon of the peer's state; 0 keeps the icon.
    int StateIcon();
    // The card's texts (account, department, telephone, mobile) and the
    // status line ("-- " and the status text; empty: keep it) of the peer;
    // false for a room or a peer the store does not know.
    bool CardTexts(CString fields[4], CString* status);
    // The picture of the peer's avatar, "" when it has none.
    CString AvatarFile();
    // The rows of a room's members (the room's list, RoomMemberItem values):
    // the contacts the store knows, the user's own row always shown online.
    std::vector<ChatMemberRow> MemberRows(ListNode* members);
    // The member a presence is about (its bare jid into *jid) and its icon
    // now; false when the presence names none.
    bool MemberState(const PresenceRecord* presence, std::string* jid, UINT* icon);

    // --- the side area's tabs ----------------------------------------------------
    ChatSideChoice SideTab(int tab) const { return ChatSideTabChoice(isRoom_, tab); }
    // The tab of the history pages.
    int HistoryTab() const { return isRoom_ ? 2 : 3; }

    // --- commands -------------------------------------------------------------------
    bool MayCreateGroups() { return engine_->MayCreateGroups(); }
    // True once after the screen capture saved a picture.
    bool TakeCapture() { return engine_->TakeCapture(); }
    // Writes font to the account's font file (one writer at a time).
    void SaveFont(const ChatFont& font);
    // The own name as headers show it (new heap GBK text; NULL: none).
    char* OwnName() { return engine_->OwnName(); }

    // --- the stored history (UI thread) ---------------------------------------------
    bool HasAccount() { return engine_->HasAccount(); }
    // The rows and full pages of the stored history with the peer; a sent row
    // still waiting for the log timer is written first, so the history shows it.
    bool HistoryCount(int* rows, int* fullPages)
    {
        WritePendingLog();
        return engine_->HistoryCount(peerJid_, rows, fullPages);
    }
    // Reads page (from 1), each row with a body to show(row, data).
    void HistoryPage(int page, void (*show)(const ChatHistoryRow& row, void* data), void* data);

    // --- the peer ------------------------------------------------------------
    // Sets the peer once, before the window is made.
    void SetPeer(const ChatPeerSpec& spec);
    const char* PeerJid() const { return peerJid_; }
    const char* PeerName() const { return peerName_; } // never NULL after SetPeer with a jid
    const char* RoomName() const { return roomName_ != NULL ? roomName_ : ""; }
    // A room's name (GBK, copied) when it becomes known. UI thread.
    void SetRoomName(const char* name);
    bool IsRoom() const { return isRoom_; }
    // Set on the UI thread from the peer's state, read by the transfer threads.
    std::atomic<BYTE> peerOffline{0};
    // The peer's state as the caption shows it: peerOffline follows it while
    // the line is up; a line that is down changes nothing (the states the
    // client knows are a dropped line's, not the peer's). True when the peer
    // is now offline: the window's transfers cannot go on.
    bool NotePeerState(bool lineUp, int peerState);

    // --- receipts ------------------------------------------------------------
    // A sent message with messageId whose header ends at headerPosition now
    // waits for its receipt (not when it has no id or no header).
    void ExpectReceipt(const char* messageId, int headerPosition);
    // The receipt of id arrived: its mark goes to the end of its header line
    // through view, once; a receipt of an id that waits for none (marked
    // already, unknown, or given up) changes nothing. The caller holds the
    // view's lock.
    void Reached(const char* id, ChatSessionView* view);
    // The view was emptied: the marks and the places waiting for one go.
    void ClearReceipts();
    int AwaitingReceipts() const { return (int)receiptOrder_.size(); }
    // The receipt table's value of id (-1 when it waits for none).
    int ReceiptPosition(const char* id) const;
    // Entries the receipt bookkeeping holds (waiting messages and the marks
    // kept to place later ones): bounded by the waiting ones, not by the
    // conversation's length.
    size_t ReceiptEntries() const { return receiptOrder_.size() + receiptMarks_.size(); }

    // --- the sent row that waits for the log timer ----------------------------
    // Takes row (heap RTF, now the session's) as the sent message's row; a
    // row still waiting for the timer is logged first.
    void ReplaceRow(char* row);
    // Echoes the row under the own header named ownName at t; returns the
    // header's end (-1 when none). The caller holds the view's lock.
    int Echo(ChatSessionView* view, const char* ownName, time_t t);
    // The row starts waiting for the log timer (after every row already
    // waiting in any window).
    void WaitForLog();
    // One tick of the log timer: true when the row was written now (the
    // timer then ends).
    bool LogTick();
    // Writes the waiting row now; nothing when none waits.
    void WritePendingLog();
    bool LogPending() const { return logPending_; }
    unsigned long LogOrder() const { return logOrder_; }
    const char* LastEcho() const { return lastEcho_; }

    // --- headers ---------------------------------------------------------------
    // A header at t: true when a new day begins (or one was asked for), and
    // the date row goes before it in a history row (*separate).
    bool NewDay(time_t t, bool historyRow, bool* separate);
    // The date row was written: the next header of another day needs none.
    void DateWritten() { dateSeparatorPending_ = false; }
    // The next history row starts with a date row.
    void AskForDate() { dateSeparatorPending_ = true; }
    time_t LastDate() const { return lastDate_; }

    // --- the shake ---------------------------------------------------------------
    // Whether the user's shake goes out now (ms clock now); a shake that goes
    // out restarts the clock.
    OutgoingShake ShakeVerdict(const RosterContact* contact, long long now);
    // The window shakes from place on.
    void StartShake(const RECT& place);
    bool Shaking() const;
    // The window's place for the next tick: true while it shakes, false when
    // the shake ended (*place is then where it began).
    bool ShakeTick(RECT* place);

    // --- the side area -------------------------------------------------------------
    // The history button: the side area goes wide or narrow.
    ChatSideStep ToggleWide(bool zoomed);
    // The side switch: the side area collapses or comes back.
    ChatSideStep ToggleHidden(bool zoomed);
    bool SideWide() const { return sideWide_; }
    bool SideHidden() const { return sideHidden_; }
    // The window's minimum width for the side area's state.
    int MinTrackWidth() const;

private:
    void WriteRow();
    OutgoingRefusal SendInput(const char* inputRtf, int inputLength, CString* text, char* messageId);
    bool EchoSent(const CString& text, int* headerPosition);
    void AfterEcho(const char* messageId, int headerPosition);
    ChatEngine* engine_;
    ChatSessionView* view_ = NULL;
    ChatTextMaker* text_ = NULL;
    HANDLE historyMutex_ = NULL;
    HANDLE fontMutex_ = NULL; // one writer of the font file at a time
    char* peerJid_ = NULL;
    char* peerName_ = NULL;
    char* groupPath_ = NULL;
    char* roomName_ = NULL;
    bool isRoom_ = false;
    // Drops the oldest waiting message beyond the bound, and folds the marks
    // before the oldest one still waiting into foldedMarks_.
    void TrimReceipts();
    // Message id -> position after its header line, counted without the
    // receipt marks that stood before it; the ids in the order sent.
    std::unordered_map<std::string, int> receiptTable_;
    std::deque<std::string> receiptOrder_;
    // Where receipt marks of the view went, counted the same way, in
    // ascending order: those after the oldest waiting message's header; the
    // ones before it only count (they stand before every header that still
    // waits). Emptied with the view.
    std::vector<int> receiptMarks_;
    int foldedMarks_ = 0;
    char* lastEcho_ = NULL;
    int logTick_ = 1;
    bool logPending_ = false;
    unsigned long logOrder_ = 0; // of the waiting row among all windows' rows
    time_t lastDate_;
    bool dateSeparatorPending_ = true;
    long long lastShakeTime_ = 0; // ms clock of the last shake sent; 0 before the first
    RECT shakeRect_ = {0, 0, 0, 0};
    int shakeCycles_ = 0;
    int shakeAmplitude_ = 3;
    int shakeStep_ = 1;
    bool sideWide_ = false;
    bool sideHidden_ = false;
};

// The next number of a row that starts waiting for a log timer. UI thread.
unsigned long ChatNextLogOrder();

#endif
