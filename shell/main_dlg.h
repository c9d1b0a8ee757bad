// CMAINDlg: the client's main window for the whole logged-in run, titled
// "Vantri" (the launcher finds it by that title). It shows the own avatar,
// name and status, the tool buttons, the search box, the tab strip over the
// contact, discussion-group and mail trees, the splitter and the bulletin
// pane; it owns the tray icon after login, takes URL commands from its own
// command line (WM_IM_RUNCOMMANDLINE) and from the launcher (WM_COPYDATA),
// and opens the chat windows (OpenChat). Run modally by the application
// object; UI thread only unless a member says otherwise.
#ifndef VANTRI_SHELL_MAIN_DLG_H
#define VANTRI_SHELL_MAIN_DLG_H

#include <windows.h>

#include "classlib/classlib.h"
#include "shell/main_bulletin.h"
#include "shell/search_dlg.h"
#include "shell/shell_dialog.h"
#include "uikit/skin_btn.h"
#include "uikit/skin_tab.h"

class CChat;
struct RoomRecord;

// Window and element ids of the main window.
#define WM_IM_RUNCOMMANDLINE_ID 5032
#define IDC_MAIN_AVATAR 9991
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
#define IDC_MAIN_CONTACTS 10040
#define IDC_MAIN_GROUPS 1014
#define IDC_MAIN_MAIL 1023
#define IDC_MAIN_SPLITTER 10029
#define IDC_MAIN_BULLETIN 29003
#define ID_MAIN_SETTINGS 32778
#define ID_MAIN_EXIT 32797
#define MAIN_TIMER_AVATARS 12
#define MAIN_TIMER_TRAY 11
#define MAIN_TAB_COUNT 3

// One anchored child of the main window: its id and its rectangle in skin
// coordinates (negative: from the right or bottom edge).
struct MainAnchor {
    int id;
    RECT place;
};
// The anchored children, in the order they are placed.
extern const MainAnchor kMainAnchors[];
extern const int kMainAnchorCount;

// The tray icon a main window shows: while a sender has queued messages the
// icon alternates 185 (odd counts) and 184; otherwise it follows the own
// status (1 → 162, 3 → 211, 4 → 445, 5 → 169, else 184).
int MainTrayIconFor(int blinkCount, bool messagesWaiting, int ownStatus);

class CMAINDlg : public CShellDialog {
public:
    CMAINDlg();

    // Opens or shows the chat with jid. The chat window is not part of this
    // program yet: the request is logged ("open chat <jid>") and NULL
    // returned; also NULL when the chat-opening mutex cannot be taken
    // (ERR_TIMEOUT recorded).
    CChat* OpenChat(const char* jid, CMAINDlg* owner, const char* groupPath, const char* name, BOOL isRoom,
                    RoomRecord* room, BOOL show);
    // The status button's text "[" + name + "]" (wide).
    void SetStatusCaption(const wchar_t* name);

    CString m_ownName;
    CMapStringToString m_elementTips;
    CMapStringToString m_tabTips;
    int m_currentTab = 0;
    int m_blinkCount = 0;
    int m_avatarTicks = 0;
    int m_mailButtonX[4] = {32, 74, 98, 122};
    int m_splitterTopLimit = 300, m_splitterBottomLimit = 80;

protected:
    BOOL OnInitDialog() override;
    void OnClose();
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnTimer(UINT_PTR id);
    LRESULT OnCopyDataMessage(WPARAM, LPARAM);
    LRESULT OnRunCommandLine(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnShowOffline(WPARAM, LPARAM);
    LRESULT OnApplyStatus(WPARAM, LPARAM);
    LRESULT OnTabSelected(WPARAM, LPARAM);
    void OnStatusButton();
    void OnSearch();
    void OnHistoryButton();
    void OnMailboxButton();
    void OnNoticesButton();
    void OnAddFriendButton();
    void OnHelpButton();
    void OnSystemSettings();
    void OnExit();
    DECLARE_MESSAGE_MAP()

    // ---- contacts: search, add and delete friend (shell/main_contacts.cpp) ----
    // The search pop-up under the search box.
    CSearch m_search;
    // WM_IM_SEARCHOPEN: opens the chat with the jid (lparam, a heap text freed here).
    LRESULT OnSearchOpen(WPARAM wParam, LPARAM lParam);
    // ---- end contacts ----

private:
    void PlaceAnchored();
    void ShowTab(int tab);
    // Logs a command whose dialog is not part of this program yet.
    void LogLaterDialog(const char* what);
    CSkinBtn m_toolButtons[5];
    CButton m_statusButton, m_searchButton;
    CEdit m_statusText, m_searchText;
    CSkinTab m_tabs;
    CStatic m_avatar, m_trees[3], m_splitter, m_bulletin;
    CMainBulletin m_bulletinPane;  // the bulletin pane and the server module tabs
    CImage m_avatarImage;
    CFont m_font;
};

#endif
