/*
 * message_manager.h - CMessageManager: the modeless chat-history viewer
 * "沟通记录". On the left a tree of the departments with their users and of
 * the other contacts; on the right one contact's stored conversation from
 * the message log, 50 rows a page (page 1 the oldest, partial page, the last
 * page the newest rows), with first, previous, next and last page buttons,
 * the page number box and a text search (typed text matches literally).
 *
 * One viewer exists at a time (HistoryViewerWindow); history_viewer.h opens
 * it. While it exists, a double-click on a person in a contact tree in
 * history mode shows that person's history here (g_treeActions.showHistory).
 * The message log is read synchronously on the UI thread. UI thread only.
 */
#ifndef VANTRI_CONVERSATION_MESSAGE_MANAGER_H
#define VANTRI_CONVERSATION_MESSAGE_MANAGER_H

#include "engine/engine_ui.h"

#include "classlib/classlib.h"
#include "classlib/collections.h"
#include "conversation/history_pager.h" // HISTORY_PAGE_ROWS, the pager rules
#include "conversation/history_rtf.h"
#include "conversation/ole_rich_edit.h"
#include "res/resource.h"
#include "shell/tree_ctrl_bt.h"
#include "uikit/skin_dlg.h"
#include "uikit/splitter_wnd.h"

// Skin elements of the viewer (their ids are also the messages of clicks).
#define HISTORY_ID_PAGE_UP 14000
#define HISTORY_ID_PAGE_DOWN 14100
#define HISTORY_ID_PAGE_FIRST 14200
#define HISTORY_ID_PAGE_LAST 14300
#define HISTORY_ID_SEARCH 12605
#define HISTORY_ID_TITLE 109
#define HISTORY_ID_PAGES_LABEL 20
#define HISTORY_ID_PAGE_PREFIX 105
#define HISTORY_ID_PAGE_SUFFIX 106
#define HISTORY_ID_PAGE_FRAME 107
// The view's commands: HISTORY_CMD_* (res/command_ids.h).

class CMessageManager : public CDialog {
public:
    enum { IDD = IDD_MESSAGE_MANAGER };
    // mainWindow: the main window (borrowed, may be NULL).
    explicit CMessageManager(CWnd* mainWindow);
    ~CMessageManager() override;

    // Loads the conversation with jid (GBK bare jid) on its last page and
    // clears the search. A conversation without rows shows nothing and
    // leaves the title, labels and buttons as they were. NULL: nothing.
    void ShowHistory(const char* jid);

    BOOL OnInitDialog() override;
    // Return in any control runs the search and is consumed.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    // Escape closes the viewer like its close button.
    void OnCancel() override { Close(); }

    // The page number box's number (0 when it holds none).
    int ShownPage() const;
    // Pages of the conversation under the active search.
    int CountPages() const;

    CWnd* m_mainWindow;
    CSkinDlg m_skin;
    CxSplitterWnd m_splitter;
    int m_minLeftWidth = 150;
    int m_minRightWidth = 430;
    int m_totalRows = 0;               // rows of the conversation when it was opened
    long long m_lastSeparatorTime;     // time of the last date separator written
    BYTE m_dateSeparatorPending = 1;   // a date separator is due before the next row
    int m_splitterX = 190;             // the bar's left edge
    COleRichEditCtrl m_view;
    char* m_contactJid = NULL;         // owned; the jid being shown
    char* m_searchText = NULL;         // owned; the active search (GBK), NULL for none
    CMapStringToString m_tips;
    CTreeCtrlBT m_tree;
    CEdit m_searchEdit;
    CEdit m_pageEdit;
    HTREEITEM m_otherContactsItem = NULL;
    int m_rowsShown = 0;               // rows written by the last page load
    CString m_title;                   // label 109's text
    HistoryRtf m_pendingRows;          // rows gathered for the next document
    CString m_linePicture;             // the separator picture due in that document
    int m_linePictureAt = 0;           // its place: characters after the document's start
    BOOL m_replaceView = FALSE;        // the next document replaces the view's text
    BOOL m_markLines = TRUE;           // separator pictures' places are marked in the text
    int m_lineMarks = 0;               // marks written by the page load

protected:
    LRESULT OnPageUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnPageDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnFirstPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLastPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSearchClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnSplitterMovedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSplitterSized(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(WPARAM wParam, LPARAM lParam);
    void OnCopy();
    void OnUpdateCopy(CCmdUI* cmdUI);
    void OnSelectAll();
    void OnUpdateSelectAll(CCmdUI* cmdUI);
    void OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

public:
    // The search: runs on 12605 and on Return.
    void OnSearch();
    // Moves the splitter's dependants: tree and rectangle 31 end at left, the
    // view, rectangles 32 and 33 and the title start at right.
    void OnSplitterMoved(int left, int right);
    // Row callback of the message log (userData: the viewer).
    static int AddRow(void* userData, int columns, char** values, char** names);

private:
    void FillTree();
    void SetPageLabels(int pages);
    void SetPageButtons(BOOL backEnabled, BOOL forwardEnabled);
    void SetPageNumber(int page);
    // Clears the view, loads page with the active search into it.
    void LoadPage(int page);
    // Streams the gathered rows (m_pendingRows) into the view as one
    // document and puts its separator picture in.
    void FlushRows();
    // Writes page's rows into the view (which it replaces) with the
    // active search, leaving the face codes as they are.
    void FillView(int page);
    // Puts the separator picture in the place of each line mark of the
    // view's text. False (nothing changed) when the text holds another
    // number of marks than the page wrote (a row's own text holds one).
    BOOL PlaceLinePictures();
    // Streams an RTF document into the view: in place of its text when
    // m_replaceView is set (which it then clears), else at the end. Returns
    // the character position where the document starts.
    long StreamDocument(const char* rtf, int length);
    // Empties the view without drawing it or reporting the change.
    void ClearView();
    void Close();
};

// The one viewer of the run, or NULL.
extern CMessageManager* HistoryViewerWindow;

#endif
