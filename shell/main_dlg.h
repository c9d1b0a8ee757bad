// CMAINDlg: the client's main window for the whole logged-in run (dialog
// 102 on the skin), titled "Vantri" (the launcher finds it by that title).
// It shows the own avatar, name and status, the tool buttons, the search
// box, the tab strip over the contact, discussion-group and mail trees, the
// splitter and the bulletin pane; it owns the tray icon after login, takes
// URL commands from its own command line (WM_IM_RUNCOMMANDLINE) and from the
// launcher (WM_COPYDATA), and opens the chat windows (OpenChat). Run modally
// by the application object; UI thread only unless a member says otherwise.
//
// Other areas add to the main window in files of their own: member
// functions defined in shell/main_<area>.cpp and declared, with any members
// they need, in the marked block at the end of the class.
#ifndef VANTRI_SHELL_MAIN_DLG_H
#define VANTRI_SHELL_MAIN_DLG_H

#include <windows.h>

#include <vector>

#include "classlib/classlib.h"
#include "res/resource.h"
#include "shell/inbound_backlog.h"
#include "shell/main_bulletin.h"
#include "shell/main_rtc.h"
#include "shell/search_dlg.h"
#include "shell/shell_messages.h"
#include "shell/tree_ctrl_bt.h"
#include "shell/user_tree_ctrl.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tab.h"
#include "uikit/splitter_wnd.h"

struct ChatDecision;
struct ChatWindowRef;
struct MainWindowRef;
struct PresenceRecord;
struct RosterGroup;
class CTaskbarNotifier;
struct RoomRecord;
struct SendDataRecord;

// Element ids of the main window (elements send their id).
#define IDC_MAIN_STATUS 14600
#define IDC_MAIN_STATUS_TEXT 29001
#define IDC_MAIN_HISTORY 12600
#define IDC_MAIN_MAILBOX 12610
#define IDC_MAIN_NOTICES 19600
#define IDC_MAIN_ADD_FRIEND 29016
#define IDC_MAIN_HELP 12601
#define IDC_MAIN_SEARCH 29011
#define IDC_MAIN_SEARCH_TEXT 51
#define IDC_MAIN_TABS 1012
#define IDC_MAIN_HIDDEN_RICH_EDIT 10
#define MAIN_NAME_LABEL 37
#define MAIN_BULLETIN_LABEL 36
#define MAIN_TAB_BAND 5
#define MAIN_TIMER_AVATARS 12
#define MAIN_TIMER_TRAY 11
#define MAIN_TIMER_INBOUND 13 // the next slice of the engine's records (InboundBacklog)
#define MAIN_TAB_COUNT 3
#define MAIN_AVATAR_VCARD_TICK 10  // timer 12: the online contacts' vCards are asked for
#define MAIN_AVATAR_RELOAD_TICK 30 // timer 12: the trees load the pictures those answers stored
#define MAIN_BULLETIN_BUTTON_COUNT 5
#define MAIN_WIDTH 265
#define MAIN_HEIGHT 600

// The tray icon a main window shows: while a sender has queued messages the
// icon alternates 185 (odd counts) and 184; otherwise it follows the own
// status (1 → 162, 3 → 211, 4 → 445, 5 → 169, else 184).
int MainTrayIconFor(int blinkCount, bool messagesWaiting, int ownStatus);

// The digit count rule of the mailbox button: 0 under 10, 1 for 10-99, ...,
// 5 for 100000-999999, 0 above (and for negative counts).
int MailCountExtraDigits(int count);

// The web sites behind the help button and message 1147 (the product's and
// the mail product's home pages).
#define MAIN_HELP_SITE L"http://www.vantri.com/help/"
#define MAIN_MAIL_PRODUCT_SITE L"http://www.vantri.com/mail/"

class CMAINDlg;

// The engine's handle of the main window (ClientContext::mainWindow), and the
// main window of one.
inline MainWindowRef* MainWindowRefOf(CMAINDlg* dialog) { return reinterpret_cast<MainWindowRef*>(dialog); }
inline CMAINDlg* MainDlgOf(MainWindowRef* ref) { return reinterpret_cast<CMAINDlg*>(ref); }

class CMAINDlg : public CDialog {
public:
    CMAINDlg();
    ~CMAINDlg() override;

    // Opens or shows the chat with jid (shell/main_chat.cpp): an open window
    // is brought up for show (ChatBringUp, shell/chat_bring_up.h: TRUE is
    // the user's asking, which alone takes the focus) unless show is
    // CHAT_UP_HIDDEN (FALSE); otherwise a new chat window is made (hidden,
    // then brought up so), registered in the ChatWindowTable and, for a
    // room, given the room's name and members and an entry under "讨论组".
    // The window stays for the run. NULL when the chat-opening mutex cannot
    // be taken (ERR_TIMEOUT recorded) or the window cannot be created.
    ChatWindowRef* OpenChat(const char* jid, CMAINDlg* owner, const char* groupPath, const char* name, BOOL isRoom,
                            RoomRecord* room, int show);
    // Carries out what the directory of chats decided (shell/chat_directory.h):
    // the found window brought up for the decision's show, or a new window
    // opened (OpenChat) for its address. NULL for WAIT and DROP, and when
    // no window could be opened.
    ChatWindowRef* CarryOut(const ChatDecision& decision);
    // Decides a request (ChatRequest) for jid's chat and carries it out.
    ChatWindowRef* ChatFor(const char* jid, int request);
    // Adds the room's entry under "讨论组" unless it is there (room may be
    // NULL: named by its jid).
    void AddRoomEntry(const char* roomJid, const RoomRecord* room);
    // The status button's text "[" + name + "]" (wide); repaints it.
    void SetStatusCaption(const wchar_t* name);
    // The mailbox button's text "(n)"; it and the three buttons after it
    // widen and move by 7 px a digit beyond the first. UI thread: the
    // webmail threads reach it through WM_SHELL_MAIL_COUNT.
    void SetNewMailCount(int count);
    // A webmail folder under "我的邮箱" (description GBK, shown; name its
    // key and path); expands the root. A folder without a description shows
    // its name, one without a name (no address to open) is left out. UI
    // thread: the webmail threads reach it through WM_SHELL_MAIL_FOLDER.
    void AddMailFolder(const char* name, const char* description);
    // The own status text on the own entry of the contact panel.
    void SetOwnStatusText(const wchar_t* text);
    // Ends the status editor's editing: a changed text is committed (saved,
    // sent, shown on the own entry); the element is repainted.
    void EndStatusEdit();
    // Refills the trees from the stores; withMailRoot (at start-up) also
    // makes the "我的邮箱" and "讨论组" roots, a rebuild keeps them.
    void BuildContactTrees(BOOL withMailRoot);
    // Every entry of jid in the trees takes the account status (1..5).
    void ShowContactStatus(const char* jid, int status);
    // The window's parts, for the hooks and tests that reach them.
    CSkinDlg& Skin() { return m_skin; }
    CTreeCtrlBT& MailTree() { return m_mailTree; }
    HTREEITEM MailRoot() const { return m_mailRoot; }
    int CurrentTab() const { return m_currentTab; }
    CTaskbarNotifier* MailNotifier() const { return m_mailNotifier; }

    // ---- presence and inbound dispatch (main_presence.cpp, main_inbound.cpp)
    // Status-menu commands 32779-32786: the requested state and, for away, the
    // away reason; when offline the connection is restarted and the state is
    // applied once it is back, else the state's presence is sent (busy and
    // invisible not again when unchanged; away always).
    void OnStatusCommand(UINT command);
    void OnStatusOnline();
    void OnStatusBusy();
    void OnStatusAway(int awayReason);
    void OnStatusInvisible();
    // Sends the offline presence, waits 1000 ms and closes the connection;
    // the watchdog leaves it closed.
    void OnStatusOffline();
    // After a reconnection: the requested state becomes the account's, its
    // presence is sent, caption, own tree entry and logged-in tray tip follow.
    void ApplyRequestedStatus();
    // The own entry of the contact tree shows the account state.
    void SetOwnTreeIcon();
    // Once the window is built: the status text kept in user.xml stands in
    // the status editor (as its committed text too) and on the own entry of
    // the contact tree, and a non-empty one goes out at once in a presence
    // of the account's state (not while offline).
    void RestoreOwnStatusText();
    // The status element shows a status text committed elsewhere (settings,
    // another resource); an editing in progress keeps what the user typed.
    void ShowCommittedStatusText(const CString& text);
    // Sets jid's entries in the contact tree (nothing without a tree).
    void SetTreeUserState(const char* jid, int treeState, int presence);
    // The contact-tree panel among the main window's children, or NULL.
    CUserTreeCtrl* ContactPanel();
    LRESULT OnRefreshStatusButton(WPARAM, LPARAM);
    // WM_IM_MESSAGE, WM_IM_PRESENCE, WM_IM_SENDDATA as posted: the record
    // (lparam) only joins the window's backlog, which timer
    // MAIN_TIMER_INBOUND hands, in arrival order and slices of
    // INBOUND_BACKLOG_SLICE_MS, to the handlers below (input, painting and
    // requests to show a window go first).
    LRESULT OnMessagePosted(WPARAM, LPARAM);
    LRESULT OnPresencePosted(WPARAM, LPARAM);
    LRESULT OnSendDataPosted(WPARAM, LPARAM);
    // The engine's records (lparam, freed or queued here).
    LRESULT OnChatMessage(WPARAM, LPARAM);
    LRESULT OnPresence(WPARAM, LPARAM);
    LRESULT OnHeadline(WPARAM, LPARAM);
    LRESULT OnSendData(WPARAM, LPARAM);
    LRESULT OnNotifierOpenChat(WPARAM, LPARAM);
    LRESULT OnDeliveryFailed(WPARAM, LPARAM);
    LRESULT OnOpenRoom(WPARAM, LPARAM);
    LRESULT OnRosterRefresh(WPARAM, LPARAM);
    // A new RTF text: rtf with its paragraphs indented 250 twips, every line
    // of them (on the text itself; through the hidden rich edit where the
    // text holds what is not indented there; NULL when neither can do it,
    // the caller keeps rtf then). The caller frees it.
    char* IndentRtf(const char* rtf);
    // Shows a slide-in notice: kind 1 online (self-hiding), 2 new mail (one
    // shared notifier, each mail queued), 3 awaiting approval, 0 and 4 hints;
    // texts GBK (any may be NULL).
    void ShowNotifier(int kind, const char* first, const char* second, const char* body);
    // The HTML notifier with an address or an HTML text.
    void ShowHtmlNotifierUrl(const char* url);
    void ShowHtmlNotifierHtml(const char* html);
    // Hands senderJid's queued messages to chat windows (alert set for those
    // opened hidden here); what no window takes stays queued.
    void ShowPendingMessages(const char* senderJid, const char* path, const char* name);
    // The tray's double-click: the first sender with queued messages gets
    // them shown in a shown chat window. FALSE when none is queued.
    BOOL ShowFirstWaitingMessages();

private:
    void ChooseStatus(int state, int awayReason);
    CTaskbarNotifier* m_mailNotifier = NULL;
    CWnd* m_hiddenRichEdit = NULL; // a COleRichEditCtrl, made by the chat windows' module
    // Posts again what waited for chat windows being made (making one may
    // run this thread's messages), once they are made.
    void DeliverToChatsMade();
    // The engine's records not handled yet, oldest first; a slice of them
    // a MAIN_TIMER_INBOUND tick. At the window's end what still waits is
    // logged (messages) and freed.
    InboundBacklog m_backlog;
    void TakeIntoBacklog(UINT message, LPARAM record);
    void WorkBacklog();
    void EndBacklog();
    bool m_closingLine = false;        // the offline command is closing the line
    UINT m_deferredStatusCommand = 0;  // a status choice made meanwhile
    // ---- end of presence and inbound dispatch

    CSkinDlg m_skin;
    CString m_ownName;
    CSkinTab m_tabs;
    CMainBulletin m_bulletinPane;  // the bulletin pane and the server module tabs
    CySplitterWnd m_splitter;
    CMapStringToString m_tabTips;
    CUserTreeCtrl m_contactPanel;
    CTreeCtrlBT m_groupTree;
    CTreeCtrlBT m_mailTree;
    CSkinScrollWnd* m_groupFrame = NULL;  // from new, deletes itself with its window
    CSkinScrollWnd* m_mailFrame = NULL;
    CMapStringToString m_elementTips;
    CStatic m_avatar;
    int m_tabCount = MAIN_TAB_COUNT;
    int m_mailButtonX[4] = {32, 74, 98, 122};
    HTREEITEM m_otherDeptRoot = NULL;
    HTREEITEM m_friendsRoot = NULL;
    HTREEITEM m_groupsRoot = NULL;
    HTREEITEM m_mailRoot = NULL;
    int m_currentTab = 1;  // 1-3 the trees, from MODULE_FIRST_TAB the module views
    bool m_exiting = false;
    int m_blinkCount = 0;
    int m_avatarTicks = 0;
    int m_splitterTopLimit = 300, m_splitterBottomLimit = 80;
    // Video and whiteboard sessions: hooks this window at initialisation; the
    // inbound handling calls m_rtc.OnInvitationAction() after a peer's
    // "video" or "whiteboard" action filled the invitation record.
    CRtcSessionControl m_rtc;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnCopyDataMessage(WPARAM, LPARAM);
    LRESULT OnRunCommandLine(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnShowOffline(WPARAM, LPARAM);
    LRESULT OnApplyStatus(WPARAM, LPARAM);
    LRESULT OnOwnVCardStored(WPARAM, LPARAM);
    LRESULT OnTabSelected(WPARAM, LPARAM);
    LRESULT OnSplitterMoved(WPARAM, LPARAM);
    LRESULT OnSkinClose(WPARAM, LPARAM);
    LRESULT OnStatusButton(WPARAM = 0, LPARAM = 0);
    LRESULT OnSearch(WPARAM = 0, LPARAM = 0);
    LRESULT OnHistoryButton(WPARAM, LPARAM);
    LRESULT OnMailboxButton(WPARAM, LPARAM);
    LRESULT OnNoticesButton(WPARAM, LPARAM);
    LRESULT OnAddFriendButton(WPARAM, LPARAM);
    LRESULT OnHelpButton(WPARAM, LPARAM);
    LRESULT OnMailProductSite(WPARAM, LPARAM);
    void OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu);
    void OnUpdateContactCommand(CCmdUI* ui);
    void OnAvatarClicked();
    LRESULT OnContactMenu(WPARAM, LPARAM);
    void OnSystemSettings();
    void OnExit();
    // Contact commands (main_trees.cpp).
    void OnContactHistory();
    void OnContactSendFile();
    void OnContactProfile();
    void OnOwnProfile();
    void OnDeleteFriend();
    void OnNewDiscussionGroup();
    DECLARE_MESSAGE_MAP()

private:
    void AddElements();
    // The own picture from the account's avatar record (the skin's default
    // picture while it names none), drawn again.
    void PlaceOwnAvatar();
    // The tab strip with the bulletin label and buttons; the splitter, the
    // trees and the bulletin pane.
    void AddTabStrip();
    void AddPanes();
    // Takes over the tray and the engine's records (the window is ready).
    void StartReceiving();
    void CreateTrees();
    // Tabs (main_tabs.cpp): shows tab (1 contacts, 2 discussion groups,
    // 3 mail, then the module views) and hides the others.
    void ShowTab(int tab);
    // The strip's items: the three trees and one per module view.
    void FillTabStrip();
    static void OnModuleTabAdded(void* owner, const ModuleTab* tab);
    // The bulletin pane's five buttons (without a bulletin address), and
    // their place for a splitter bar at top (counted from the bottom edge).
    void AddBulletinButtons();
    void PlaceBulletinButtons(int top);
    // Asks the server for its modules; their tabs follow WM_IM_MODULES.
    void RequestModuleList();
    // The hidden rich edit (control 10) that IndentRtf works in; FALSE when
    // it cannot be made (IndentRtf then leaves texts as they are).
    BOOL CreateHiddenRichEdit();
    // The own entry's text: the name followed by "(我)".
    CString OwnEntryText(const char* name) const;
    // The search pop-up under the search box (shell/main_contacts.cpp).
    CSearch m_search;

public:
    // ---- Members other areas add (declare them here, define them in
    // ---- shell/main_<area>.cpp; keep one block an area).
    // ---- contacts: search, add and delete friend (shell/main_contacts.cpp) ----
    // WM_IM_SEARCHOPEN: opens the chat with the jid (lparam, a heap text freed here).
    LRESULT OnSearchOpen(WPARAM wParam, LPARAM lParam);
    // ---- end contacts ----
    // ---- webmail: new-mail count and folders (shell/main_webmail.cpp) ----
    // Registers the receiver that posts the webmail threads' results here
    // and starts the new-mail and folder-list threads (once the window is
    // ready); StopWebmail unregisters it (the window is going).
    void StartWebmail();
    void StopWebmail();
    // WM_SHELL_MAIL_COUNT and WM_SHELL_MAIL_FOLDER (the folder freed here).
    LRESULT OnMailCount(WPARAM wParam, LPARAM lParam);
    LRESULT OnMailFolder(WPARAM wParam, LPARAM lParam);
    // ---- end webmail ----
    // ---- end of the other areas' members
};

#endif
