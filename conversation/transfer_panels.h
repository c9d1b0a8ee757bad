// The transfer panels of a chat window's side area: CSendFileCtrl (the host,
// control 10041 of the chat window, with its skinned scroll bar), CCSendFile
// (the list of panels, dialog 189, child of the host) and CChildWindow (one
// white 220 x 109 card: the file's icon and name, a progress bar, speed,
// bytes and the buttons of its state).
// Threads: every operation runs on the UI thread (the transfer threads reach
// the panels through the chat window's WM_TRANSFER_REPORT); the list keeps
// its own mutex around the list and its painting all the same.
#ifndef VANTRI_CONVERSATION_TRANSFER_PANELS_H
#define VANTRI_CONVERSATION_TRANSFER_PANELS_H

#include "classlib/classlib.h"
#include "conversation/conversation_messages.h"
#include "uikit/skin_btn.h"
#include "uikit/skin_scrollbar.h"
#include "uikit/we_progress_ctrl.h"
#include "res/resource.h"

// Control id of the host in the chat window (the list's template is IDD_SENDFILE).
#define IDC_CHAT_TRANSFER_HOST 10041

// Panel geometry.
#define TRANSFER_PANEL_X 48
#define TRANSFER_PANEL_WIDTH 220
#define TRANSFER_PANEL_HEIGHT 109
#define TRANSFER_LIST_TOP 10
#define TRANSFER_SCROLL_STEP 25
#define TRANSFER_BAR_WIDTH 14
#define TRANSFER_BAR_ID 102

// Child ids of a panel and its speed timer.
#define IDC_TRANSFER_PROGRESS 23000
#define IDC_TRANSFER_CANCEL 21000
#define IDC_TRANSFER_ACCEPT 24000
#define IDC_TRANSFER_SAVE_AS 25000
#define IDC_TRANSFER_REFUSE 26000
#define TRANSFER_SPEED_TIMER 13325

// Kinds of panel.
#define TRANSFER_KIND_RECEIVE 0
#define TRANSFER_KIND_SEND 1

class CCSendFile;
struct IncomingTransfer;
struct TransferOwner;

// "速度:" and the speed: whole kilobytes per second with "KB/S" below 1024,
// else those kilobytes / 1024 with "MB/S"; two decimals.
CString TransferSpeedText(long long bytesPerSecond);
// The bytes text of a panel: below 1024 KB of size "done/size" in KB (the
// size's whole kilobytes + 1), else in MB; before the start only the size.
CString TransferBytesText(bool started, long long bytesDone, int size);

// One panel.
class CChildWindow : public CWnd {
public:
    explicit CChildWindow(const char* transferId);
    ~CChildWindow() override;

    // Creates the panel as a child of list (id 0) with its progress bar
    // (0 to 100). FALSE when the window could not be made.
    BOOL Create(CCSendFile* list);
    // Stores kind, name, key and size, sets the progress range to the size
    // and creates the buttons of the kind; shows the panel.
    void Init(int kind, const CString& fileName, int key, int size);
    // Stores the bytes done; the first report starts the speed timer.
    void SetProgress(long long bytes);
    // Hides the receive and save-as buttons.
    void HideAcceptButtons();
    // The cancel button's action (also CCSendFile::CancelAll).
    void Cancel();
    // Paints the whole card into dc at (0, 0) (what OnPaint shows).
    void Draw(CDC* dc);

    int m_kind = TRANSFER_KIND_RECEIVE;
    CString m_fileName;
    int m_fileSize = 0;
    int m_key = 0;
    char* m_transferId;           // heap copy, freed with the panel
    BYTE m_started = 0;
    long long m_bytesDone = 0;
    long long m_bytesAtTick = 0;
    long long m_bytesPerSecond = 0;
    CCSendFile* m_list = NULL;
    BYTE m_cancelled = 0;         // the cancel button was pressed
    BYTE m_removed = 0;           // the panel left its list
    CSkinBtn m_buttons[4];        // cancel, receive, save as, refuse
    CWEProgressCtrl m_progress;
    HICON m_icon = NULL;          // the file type's icon (owned)

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    void OnCancel();
    void OnAccept();
    void OnSaveAs();
    void OnRefuse();
    DECLARE_MESSAGE_MAP()

private:
    TransferOwner* Owner() const;
    IncomingTransfer* Offer() const;
    LPARAM OfferId() const;
    void PostToChat(UINT message, LPARAM transferId);
    // Hands each button the card's picture under it as its background.
    void GiveButtonsTheCard();
};

// One entry of the list.
struct TransferPanelEntry {
    CChildWindow* panel;
    BYTE kind;
    CString fileName;
    int fileSize;
    int key;
};

class CSendFileCtrl;

// The list of panels.
class CCSendFile : public CDialog {
public:
    CCSendFile();
    ~CCSendFile() override;

    // Adds a panel for a transfer of size bytes (kind TRANSFER_KIND_*): the
    // next key, placed at its list position; tells the host the new content
    // height. Returns the key; -1 for a negative size (nothing added) or when
    // the list is locked out (ERR_TIMEOUT recorded) or the panel could not be
    // made.
    int AddItem(const char* transferId, int kind, const CString& fileName, int size);
    // Takes the panel of key out of the list and hides it (it stays
    // allocated until the list goes); moves the panels behind it up. An
    // emptied list tells the host. Unknown keys do nothing.
    void RemoveItem(int key);
    // Bytes done of the panel of key: 1 when its cancel button was pressed,
    // else 0 (also for bytes of 0 or less and unknown keys).
    int SetProgress(int key, long long bytes);
    // Hides the receive and save-as buttons of the panel of key.
    void HideAcceptButtons(int key);
    // Runs the cancel action of every panel.
    void CancelAll();
    // The panel of key, or NULL (also for removed panels).
    CChildWindow* FindPanel(int key);
    // Moves the list to scroll position (pixels) and its panels with it.
    void SetScrollPosition(int position);

    int Count();
    int m_contentHeight = TRANSFER_LIST_TOP;
    int m_scrollPosition = 0;
    CSendFileCtrl* m_host = NULL;
    CSkinScrollBar m_scrollBar; // created hidden; the host's bar is the one shown
    HANDLE m_mutex = NULL;
    CPtrList m_entries;          // TransferPanelEntry*, in adding order
    CPtrList m_removedPanels;    // hidden panels, deleted with the list

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void PlacePanels();
    void TellHost(UINT message, WPARAM wParam);
    TransferPanelEntry* FindEntry(int key, POSITION* where);
};

// The host control.
class CSendFileCtrl : public CStatic {
public:
    CSendFileCtrl();
    ~CSendFileCtrl() override;

    // Creates the list (dialog 189) as a child and shows it, creates the
    // skinned bar (id 102, right edge, 14 px) and lays both out. owner is
    // the transfer code's handle of chatWindow: the panels' buttons act on
    // its transfers (NULL: on none). FALSE when the host has no window or a
    // child could not be made.
    BOOL Create(CWnd* chatWindow, TransferOwner* owner);

    CSkinScrollBar m_scrollBar;
    CCSendFile* m_list = NULL;
    int m_contentHeight = TRANSFER_LIST_TOP;
    int m_scrollPosition = 0;
    CWnd* m_chatWindow = NULL;
    TransferOwner* m_owner = NULL; // the transfer code's handle of the chat window

protected:
    LRESULT OnContentHeight(WPARAM wParam, LPARAM lParam);
    LRESULT OnWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnListEmpty(WPARAM wParam, LPARAM lParam);
    // The command IDCANCEL (the peer went offline) cancels every panel.
    void OnCancelAll();
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    int Page();
    int Clamp(int position);
    void SetBarState();
    void ScrollTo(int position, bool lineStep);
};

#endif
