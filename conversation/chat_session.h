/*
 * chat_session.h - what one chat window keeps and decides, without the
 * window: the peer, the receipts of sent messages and where their marks go,
 * the sent row that waits for the log timer, the shake's clock, the side
 * area's state and which keys send or close. CChat owns one and acts on its
 * answers through ChatSessionView; tests drive it with a fake view.
 *
 * Threads: the UI thread, except that the peer's texts and peerOffline are
 * read by the transfer threads (the texts are set once before the window is
 * made and never replaced). The caller keeps receipt marks and appends to
 * the view apart (CChat's history lock around Echo and Reached).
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

#include "conversation/outgoing_message.h"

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
