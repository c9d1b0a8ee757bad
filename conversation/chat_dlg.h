/*
 * chat_dlg.h - CChat: the chat window with one contact or one discussion
 * group (room). A modeless skinned dialog (resource 172) that the main window
 * creates through CMAINDlg::OpenChat and keeps for the whole run: closing
 * only hides it.
 *
 * Areas: the header (caption with the peer's name and state, the status
 * line, and for one-to-one windows the mail, file and discussion-group
 * buttons); the conversation view (read-only COleRichEditCtrl 13400) over a
 * splitter, the format toolbar, the input box (13500) and the send and close
 * buttons; the side area on the right, narrow (contact card or member tree),
 * wide (tab strip with card or members, transfers, stored history) or
 * collapsed. Hidden: the scratch edit (10) that turns smileys into face
 * codes, and the window's own smiley control.
 *
 * CChat is a view: it lays out, paints and forwards. What the window
 * keeps and decides lives in window-free units that tests call directly:
 * chat_session.h (the controller: sending, what arrives, receipts, the
 * shake, the side area; the window is its ChatSessionView and its
 * ChatTextMaker, and it reaches the engine through chat_engine.h),
 * outgoing_message.h (the outgoing body), face_codes.h (smileys and
 * pictures as they go out), incoming_message.h (what arrives) and
 * chat_card_layout.h (the contact card's places). The source check
 * tests/source_checks/view_calls.py keeps the engine, the stores and the
 * configuration out of the window's files.
 *
 * Threads: the UI thread. The transfer threads never touch the window: they
 * post their reports to it (chat_transfers.h), which it shows on the UI
 * thread. The session's history lock keeps appends to the view and receipt
 * marks apart.
 */
#ifndef VANTRI_CONVERSATION_CHAT_DLG_H
#define VANTRI_CONVERSATION_CHAT_DLG_H

#include <time.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_ui.h"

#include "classlib/classlib.h"
#include "classlib/collections.h"
#include "conversation/chat_session.h"
#include "conversation/conversation_messages.h"
#include "conversation/ole_rich_edit.h"
#include "res/resource.h"
#include "shell/tree_ctrl_bt.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_tab.h"
#include "uikit/splitter_wnd.h"
#include "uikit/task_message_rich_edit.h"

struct HashTable;
struct MessageRecord;
struct PresenceRecord;
struct RoomRecord;
struct SendDataRecord;
struct ListNode;
struct IBlinkfaceCtrl;
class CSkinEditbtn;
class CChatSide;
struct ChatFont;

// Control ids created by the window.
#define IDC_CHAT_VIEW 13400
#define IDC_CHAT_INPUT 13500
#define IDC_CHAT_SCRATCH 10
#define IDC_CHAT_HISTORY_VIEW 14400
#define IDC_CHAT_TRANSFERS 10041
#define IDC_CHAT_CARD_DEPARTMENT 32914
#define IDC_CHAT_CARD_ACCOUNT 32915
#define IDC_CHAT_CARD_PHONE 32916
#define IDC_CHAT_CARD_MOBILE 32917

// Skin elements (their ids are also the messages a click sends).
#define CHAT_ID_MAIL 14800
#define CHAT_ID_SEND_FILE 15000
#define CHAT_ID_GROUP 14900
#define CHAT_ID_FACE 11801
#define CHAT_ID_SHAKE 15900
#define CHAT_ID_FONT 13200
#define CHAT_ID_BOLD 12800
#define CHAT_ID_ITALIC 12900
#define CHAT_ID_UNDERLINE 13000
#define CHAT_ID_COLOUR 13100
#define CHAT_ID_CAPTURE 14700
#define CHAT_ID_HISTORY 12400
#define CHAT_ID_HIDE_SIDE 13600
#define CHAT_ID_SEND 12700
#define CHAT_ID_CLOSE 32911
#define CHAT_ID_MORE 13700
#define CHAT_ID_PAGE_UP 14000
#define CHAT_ID_PAGE_DOWN 14100
#define CHAT_ID_PAGE_FIRST 14200
#define CHAT_ID_PAGE_LAST 14300
#define CHAT_ID_PROFILE 22000

// Timers.
#define CHAT_TIMER_ROOM_CAPTION 2
#define CHAT_TIMER_MESSAGE_LOG 3
#define CHAT_TIMER_SHAKE 12

// Layout constants (the side area's widths: chat_session.h).
#define CHAT_MIN_HEIGHT 460
// Member list: where a member's icon stands in the list (the label
// "讨论成员" begins 6 pixels into the side area), and how far left of the
// item's text the flat look draws it.
#define CHAT_MEMBER_ICON_LEFT 6
#define CHAT_MEMBER_ICON_SHIFT 35
#define CHAT_SPLITTER_UPPER_MIN 150
#define CHAT_SPLITTER_LOWER_MIN 100

// The chat font record every chat window reads and writes: the
// application's when it set one (ChatSetFontRecord), else a default.
ChatFont* ChatFontRecord();
void ChatSetFontRecord(ChatFont* font);

class CChat : public CDialog, private ChatSessionView, private ChatTextMaker {
public:
    enum { IDD = IDD_CHAT };
    CChat();
    ~CChat() override;

    // Creates the window (hidden) on the desktop for peer (copied). FALSE
    // when it failed.
    BOOL CreateChat(const ChatPeerSpec& peer);

    // --- what other windows and tests reach --------------------------------
    ChatSession& Session() { return session_; }
    const ChatSession& Session() const { return session_; }
    COleRichEditCtrl& View() { return view; }   // control 13400
    COleRichEditCtrl& Input() { return input; } // control 13500
    CSkinDlg& Skin() { return skin; }
    CTreeCtrlBT& MemberTree() { return memberTree; } // control 9996
    // The contact card's field i (0 department, 1 account, 2 telephone, 3 mobile).
    CTaskMessageRichEdit& CardField(int i) { return cardFields[i]; }
    CWnd* TransferList() { return transferList; } // control 10041 (NULL: none)
    CSkinTab& SideTabs() { return sideTabs; } // control 1022
    // The smileys picked for the input since the last send (face code, picture path).
    const std::vector<std::pair<CString, CString>>& PickedFaces() const { return pickedFaces; }
    const CString& FaceFolder() const { return faceFolder; }
    // The tool tip of element id ("" when it has none).
    CString TipText(int id) const;

    // --- operations other windows call (UI thread) -----------------------
    // Shows a received message or action (live: just received for a window
    // that existed). The record stays the caller's. Returns 0.
    int ShowIncomingMessage(const MessageRecord* record, BOOL live);
    // Brings the window to the user after something arrived (live: a
    // message, CHAT_UP_FOR_MESSAGE; else the main window's delivery of
    // what waited, CHAT_UP_FOR_PEER): neither takes the focus.
    void Present(BOOL live);
    // Comes up for how (ChatBringUp, shell/chat_bring_up.h) as
    // ChatBringUpFor says for the window as it stands (chat_bring_up_window.cpp).
    void BringUp(int how);
    // Title with the peer's state; a peer gone offline cancels transfers.
    void UpdateCaption();
    // Window icon by the peer's state.
    void UpdateStateIcon();
    // Card fields and status line from the contact store.
    void UpdateContactInfo();
    // Fills the member tree from the room's member list (rooms only).
    void FillMemberTree(ListNode* members);
    // One member's icon after a presence.
    void UpdateMemberState(const PresenceRecord* presence);
    // A peer's transfer signal, handed to the window's transfer side.
    void OnTransferSignal(const SendDataRecord* record);
    // The send-file command (also message 15000).
    void OnSendFile();
    // One notice line "h:m:s  text" (text GBK) at time t into view (a
    // COleRichEditCtrl); NULL text writes nothing.
    void AppendNotice(time_t t, COleRichEditCtrl* view, const char* text);
    // After an append to the conversation view: when the view left face
    // codes as text (too many in one message), a notice line says so.
    void NoticeCappedFaces();

    // --- sending (chat_send.cpp) -------------------------------------------
    // Turns the input box's smileys into face codes through the scratch
    // edit: *send the RTF to send, *echo the indented RTF to echo (heap
    // texts the caller frees; NULL when empty).
    void FacesToCodes(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo,
                      int* echoLength);
    // Header lines; AppendOwnHeader returns the caret position after the
    // header, -1 when the text could not be built.
    int AppendOwnHeader(COleRichEditCtrl* view, const char* name, time_t t, BOOL historyRow);
    void AppendPeerHeader(COleRichEditCtrl* view, const char* name, time_t t, BOOL historyRow);
    // The peer's header (as AppendPeerHeader, not a history row) and the
    // plain text (GBK) below it, as one append.
    void AppendPeerMessage(COleRichEditCtrl* view, const char* name, time_t t, const char* text);
    void AppendDateSeparator(COleRichEditCtrl* view);
    void MarkMessageReached(const char* id);
    // Writes the sent message that still waits for the log timer now
    // (before it is replaced, or at the exit); nothing when none waits.
    void WritePendingLog() { session_.WritePendingLog(); }
    // The session's row (just set) waits for the log timer, after every row
    // already waiting in any window.
    void WaitForLogTimer() { session_.WaitForLog(); }

    // --- side area (chat_side.cpp) -------------------------------------------
    LRESULT OnHistoryButton(WPARAM, LPARAM);
    LRESULT OnSideTab(WPARAM, LPARAM);

    // --- the transfer side and history pages (chat_commands.cpp) -------------
    CChatSide* Side() { return side; }
    // Takes newSide (NULL: none) and its transfer list (NULL: none).
    void AttachSide(CChatSide* newSide, CWnd* list);
    COleRichEditCtrl& HistoryView() { return historyView; } // control 14400
    CEdit& PageEdit() { return pageEdit; }                  // control 1002
    int HistoryRowCount() const { return historyRowCount; }
    // Makes the history tab's page view (hidden) when it does not exist yet:
    // it is made when the history is first shown, not with the window.
    void EnsureHistoryView();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;

protected:
    LRESULT OnSendMessage(WPARAM, LPARAM);
    LRESULT OnShake(WPARAM, LPARAM);
    LRESULT OnHideSide(WPARAM, LPARAM);
    LRESULT OnPickFace(WPARAM, LPARAM);
    LRESULT OnCreateGroup(WPARAM, LPARAM);
    LRESULT OnComposeMail(WPARAM, LPARAM);
    LRESULT OnScreenCapture(WPARAM, LPARAM);
    LRESULT OnBold(WPARAM, LPARAM);
    LRESULT OnItalic(WPARAM, LPARAM);
    LRESULT OnUnderline(WPARAM, LPARAM);
    LRESULT OnFontColor(WPARAM, LPARAM);
    LRESULT OnFontButton(WPARAM, LPARAM);
    LRESULT OnProfileCard(WPARAM, LPARAM);
    LRESULT OnMessageManager(WPARAM, LPARAM);
    LRESULT OnPageUp(WPARAM, LPARAM);
    LRESULT OnPageDown(WPARAM, LPARAM);
    LRESULT OnPageFirst(WPARAM, LPARAM);
    LRESULT OnPageLast(WPARAM, LPARAM);
    LRESULT OnSkinClose(WPARAM, LPARAM);
    LRESULT OnCloseButton(WPARAM, LPARAM);
    LRESULT OnSplitterMoved(WPARAM, LPARAM);
    LRESULT OnShrunk(WPARAM, LPARAM);
    LRESULT OnMessageReached(WPARAM, LPARAM);
    // WM_IM_MSGFAILED: a message of this window did not reach the peer
    // (lparam a ChatDeliveryNotice, freed here): a notice line, and the
    // window comes forward as for an incoming message (chat_incoming.cpp).
    LRESULT OnMessageFailed(WPARAM, LPARAM);
    LRESULT OnTransferReport(WPARAM, LPARAM);
    // The panels' buttons, the send panel, the result links and an emptied
    // transfer list (chat_commands.cpp).
    LRESULT OnTransferMessage(WPARAM, LPARAM);
    LRESULT OnSendFileMessage(WPARAM, LPARAM);
    LRESULT OnTabSelect(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnToolTipNeedText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // ChatSessionView: what the session shows through this window.
    int AppendOwnMessage(const char* name, time_t t, const char* body) override;
    bool MarkReceipt(int at) override;
    void ShowNotice(const wchar_t* text) override;
    void Present(bool live) override { Present(live ? TRUE : FALSE); }
    void ShowRefusal(OutgoingRefusal refusal) override;
    void FocusInput() override;
    void NoticeEchoFaces() override;
    void ResetInput() override;
    void StartLogTimer() override;
    void StopLogTimer() override;
    void AppendIncoming(const IncomingShow& show) override;
    void StartShake() override;
    // ChatTextMaker: the input box and the scratch edit (chat_send.cpp).
    char* InputRtf(int* length) override;
    OutgoingRefusal CheckObjects(bool rtfForm) override;
    void MakeText(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo, int* echoLength,
                  CString* text) override;
    void InputNow(int* rtfLength, int* objects) override;

    // The text of a header line of name at t (new heap text, NULL when it
    // cannot be built); a new day is noted and, in a history row, its date
    // separator appended to target.
    char* HeaderText(COleRichEditCtrl* target, const char* name, time_t t, BOOL historyRow);
    int AppendHeaderTo(COleRichEditCtrl* target, const char* rtfTemplate, const char* name, time_t t,
                       BOOL historyRow);
    void ApplyFontSettings();
    void SaveFont();
    void ToggleFormat(int id, BYTE ChatFont::*flag, BYTE COleRichEditCtrl::*inputFlag,
                      void (COleRichEditCtrl::*apply)());
    void LoadHistoryPage();
    // Makes the hidden scratch edit when it does not exist yet: only sending
    // uses it, so it is made for the first message, not with the window.
    void EnsureScratch();
    void MoveInputArea(int sideWidth);
    void ShowSidePanel(BOOL wide);
    void ShowNarrowSide();
    // Applies a change of the side area's state (ChatSession's step).
    void ApplySideStep(const ChatSideStep& step);
    void LayoutContactCard();
    void ShowContactCard(BOOL show);
    void CreateRichEdits();
    // Streams the header and body templates into the empty view and empties
    // it again, so that its fonts are made before the first message; the
    // view's line font is read from the header (TakeLineFont).
    void PrimeView();
    // Gives the view the font of the character at 0, a line's header just
    // streamed in with the lines' font table, as its line font.
    void TakeLineFont();
    void CreateRichEdit(COleRichEditCtrl* edit, int id, const RECT& place, BOOL readOnly);
    // The status line under the caption, the header and format buttons, the
    // side edge, send and close buttons.
    void AddToolbar();
    void AddSidePanel();
    // The side area's parts: tab strip, history pager, a room's member list,
    // a contact's card (chat_side.cpp).
    void AddSideTabs();
    void AddPager();
    void AddMemberList();
    void AddContactCard();
    // Set-up steps of OnInitDialog: the skin's background, the splitter
    // between view and input, the format buttons of the toolbar.
    void AddBackground(const CString& caption);
    void AddSplitter();
    void AddFormatButtons();
    void AddTips();
    // Set-up of OnInitDialog after the controls: fonts, card, icon, page
    // number, folders and the window's own smiley control.
    void LoadState();
    // Hides the window; with SYS_ENABLE_CLEAN_SESSION the view is emptied first.
    void HideChat();
    void OnShakeTick();
    void OnRoomCaptionTick();
    void MinTrackForSide();
    // Places the format buttons, band and lines for a splitter top y (client).
    void PlaceFormatBar(int y);
    // Sets every rich edit's default character format (Wine's is bold).
    void SetDefaultFormat(CRichEditCtrl& edit);
    // Shows or hides the history tab's page view, pager and labels.
    void ShowPagerElements(BOOL show);

    ChatSession session_;
    CWnd* transferList = NULL;   // control 10041, made by the transfer panels
    CSkinTab sideTabs;           // control 1022
    COleRichEditCtrl historyView; // control 14400, made by EnsureHistoryView
    CEdit pageEdit;               // control 1002
    CString faceFolder;
    CString captureFolder;
    COleRichEditCtrl view;        // control 13400
    COleRichEditCtrl input;       // control 13500
    COleRichEditCtrl scratch;     // control 10, made by EnsureScratch
    CSkinDlg skin;
    CySplitterWnd splitter;
    int splitterUpperMin = CHAT_SPLITTER_UPPER_MIN;
    int splitterLowerMin = CHAT_SPLITTER_LOWER_MIN;
    std::vector<std::pair<CString, CString>> pickedFaces; // face code, picture path
    int splitterY = 0;
    int historyRowCount = 0;
    CMapStringToString tipTable;
    CStatic avatar;               // control 9992
    IBlinkfaceCtrl* smileyInserter = NULL;
    CTreeCtrlBT memberTree;       // control 9996
    CTaskMessageRichEdit cardFields[4]; // 32914 department, 32915 account, 32916 telephone, 32917 mobile
    CControlBase* statusElement = NULL;
    CFont titleFont;              // "Arial" 15 bold
    CFont textFont;               // "宋体" 12 px
    CChatSide* side = NULL;       // transfers and the history pager (chat_commands.cpp)
    int m_formatButtonCount = 0;
};

// Makes the window's transfer side and its transfer list (after the side
// panel exists) and frees it again (chat_commands.cpp).
void ChatCommandsAttach(CChat* chat);
void ChatCommandsDetach(CChat* chat);

// Registers the hooks through which the engine (receipts), the transfer
// code and the main window's contact menu (file sending, g_mainChatHooks)
// reach chat windows. Call once on the UI thread at start-up.
void ChatWindowsInit();

// Writes every chat window's sent message that still waits for its log
// timer, in the order they were sent (the main window calls it as it closes,
// so that a message sent just before the exit is logged too). UI thread.
void ChatWindowsWritePendingLogs();

#endif
