/*
 * message_manager.cpp - CMessageManager: the viewer's layout, its page
 * buttons, search, splitter and commands. The tree is filled in
 * message_manager_tree.cpp, the rows are written in message_manager_rows.cpp.
 */
#include "conversation/message_manager.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>

#include "classlib/cmd_ui.h"
#include "conversation/history_page_view.h"
#include "conversation/history_pager.h"
#include "conversation/own_account.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "uikit/dialog_icon.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// The one registered viewer: OnInitDialog claims this slot only when it is empty or already holds
// this viewer, and PostNcDestroy clears it only when it holds this one, so a second viewer never
// displaces the first.
CMessageManager* HistoryViewerWindow = NULL;

// Skin elements report clicks as messages carrying their ids, hence ON_MESSAGE for the page and
// search buttons. Tooltip requests for any id, in both wide and ANSI form, go to one handler.
BEGIN_MESSAGE_MAP(CMessageManager, CDialog)
    ON_MESSAGE(HISTORY_ID_PAGE_UP, OnPageUp)
    ON_MESSAGE(HISTORY_ID_PAGE_DOWN, OnPageDown)
    ON_MESSAGE(HISTORY_ID_PAGE_FIRST, OnFirstPage)
    ON_MESSAGE(HISTORY_ID_PAGE_LAST, OnLastPage)
    ON_MESSAGE(HISTORY_ID_SEARCH, OnSearchClick)
    ON_MESSAGE(WM_XSPLITTER_MOVED, OnSplitterMovedMessage)
    ON_MESSAGE(WM_SPLITTER_SIZED, OnSplitterSized)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseButton)
    ON_COMMAND(HISTORY_CMD_COPY, OnCopy)
    ON_UPDATE_COMMAND_UI(HISTORY_CMD_COPY, OnUpdateCopy)
    ON_COMMAND(HISTORY_CMD_SELECT_ALL, OnSelectAll)
    ON_UPDATE_COMMAND_UI(HISTORY_CMD_SELECT_ALL, OnUpdateSelectAll)
    ON_WM_INITMENUPOPUP()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

static const wchar_t kCaption[] = L"沟通记录";
static const wchar_t kLabelFace[] = L"宋体";
static const COLORREF kTitleColour = 0x7B1C00;
static const COLORREF kPageLabelColour = 0x774907;
// Width in pixels of the splitter bar, used for the title's left edge, the repaint strips and the
// minimum width of the right pane.
static const int kBarWidth = 7;

// A double-click on a person in a history-mode tree.
static void ShowHistoryOfTreePerson(const char* jid)
{
    // The tree hook is installed and cleared together with this pointer, but the check still keeps
    // a late double-click from reaching a viewer that has gone.
    if (HistoryViewerWindow != NULL)
        HistoryViewerWindow->ShowHistory(jid);
}

// m_lastSeparatorTime starts at the current time so AddRow's day comparison always has a date to
// compare; m_dateSeparatorPending still forces a separator before a page's first row.
CMessageManager::CMessageManager(CWnd* mainWindow)
    : CDialog(IDD_MESSAGE_MANAGER), m_mainWindow(mainWindow), m_lastSeparatorTime((long long)_time64(NULL)),
      m_tips(SKIN_TIP_TABLE_BLOCK)
{
}

CMessageManager::~CMessageManager()
{
    // Both strings are heap copies (StrDup, DupGbk) and may be NULL.
    free(m_contactJid);
    free(m_searchText);
}

BOOL CMessageManager::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, 792, 477, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    SetDialogIcon(this, IDI_VANTRI);
    SetWindowText(kCaption);

    m_skin.Attach(this, FALSE, TRUE, TRUE);
    m_skin.m_minTrackWidth = 750;
    m_skin.m_minTrackHeight = 450;
    m_skin.SetTitle(kCaption);
    m_skin.AddArea(1, 28, -1, 70, 85, 15);
    m_skin.AddArea(1, 70, -1, -1, 10, 10);
    m_skin.AddLine(1, 1, 70, -1, 71, 39, TRUE, TRUE, FALSE);
    m_skin.AddGradientRect(31, 4, 71, 190, 93, TRUE, 25, 15);
    m_skin.AddGradientRect(32, 197, 71, -3, 93, TRUE, 25, 15);
    m_skin.AddGradientRect(33, 197, -24, -3, -3, TRUE, 30, 30);
    m_skin.AddText(108, L"消息分组", 8, 75, 180, 88, kLabelFace, 12, kTitleColour, FW_BOLD);
    m_skin.AddText(HISTORY_ID_TITLE, L"", 202, 75, -150, 88, kLabelFace, 12, kTitleColour, FW_NORMAL);

    // The tree.
    m_tree.SubclassDlgItem(IDC_HISTORY_TREE, this);
    // The tree's image background and its own background use the same light colour so its icons
    // blend in.
    m_tree.InitImages(RGB(0xF0, 0xF6, 0xF8));
    m_tree.SetBkColor(RGB(0xF0, 0xF6, 0xF8));
    m_tree.m_doubleClickMode = TREE_MODE_HISTORY;

    // The conversation view.
    COLORREF background = GetSampledBkColour();
    // With no sampled colour the view falls back to white.
    if (background == CLR_INVALID)
        background = RGB(255, 255, 255);
    // This rectangle is only the starting size; the anchor set up below places the view. Negative
    // anchor values count from the right or bottom edge: -3 and -26 here match client.right - 3
    // and client.bottom - 26 in OnSplitterMoved.
    m_view.Create(0x50201044, CRect(197, 93, 400, 300), this, IDC_HISTORY_VIEW);
    m_view.SetReadOnly(TRUE);
    m_view.SetBackgroundColor(FALSE, background);
    CHARFORMAT2W format = {};
    format.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_CHARSET;
    // yHeight is in twips, so 180 gives a 9-point default font in the GB2312 face.
    format.yHeight = 180;
    format.bCharSet = GB2312_CHARSET;
    lstrcpyW(format.szFaceName, kLabelFace);
    m_view.SetDefaultCharFormat(format);
    m_view.SetOwner(this);
    // A page of long messages must not stop at the default 32,767 characters.
    m_view.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);

    // Skinned scroll bars: the frames take the controls' places and ids.
    AttachSkinScrollBars(&m_tree, new CSkinScrollWnd);
    AttachSkinScrollBars(&m_view, new CSkinScrollWnd);
    m_skin.AnchorScrollWnd(GetDlgItem(IDC_HISTORY_TREE), IDC_HISTORY_TREE, 2, 93, 190, -3);
    m_skin.AnchorScrollWnd(GetDlgItem(IDC_HISTORY_VIEW), IDC_HISTORY_VIEW, 197, 93, -3, -26);

    // The splitter between them.
    m_splitter.BindToDialog(this);
    m_splitter.AddLeftControl(IDC_HISTORY_TREE);
    m_splitter.AddRightControl(IDC_HISTORY_VIEW);
    m_skin.AnchorXSplitter(&m_splitter);

    // Search.
    m_searchEdit.SubclassDlgItem(IDC_HISTORY_SEARCH, this);
    // Both the frame and the edit are measured from the right edge: the frame spans from 232 to
    // 112 px left of it, and the edit sits 2 px inside.
    m_skin.AddEdit(SKIN_ID_EDIT_FRAME, -232, 40, -112, 59, 0, FALSE);
    m_skin.AnchorEdit(&m_searchEdit, IDC_HISTORY_SEARCH, -230, 44, -112, 59);
    m_skin.AddNormalButton(HISTORY_ID_SEARCH, -99, 36, 80, 28, L"MainSkin\\search.png", 6, 6, L"立刻查找", 26, 8);

    // Pages.
    static const struct {
        int id, x;
        const wchar_t* image;
        const wchar_t* disabled;
    } kPageButtons[] = {
        {HISTORY_ID_PAGE_FIRST, -190, L"ChatDlgSkin\\PageFirstBtn.png", L"ChatDlgSkin\\PageFirstDisableBtn.png"},
        {HISTORY_ID_PAGE_UP, -170, L"ChatDlgSkin\\PageUpBtn.png", L"ChatDlgSkin\\PageUpDisableBtn.png"},
        {HISTORY_ID_PAGE_DOWN, -51, L"ChatDlgSkin\\PageDownBtn.png", L"ChatDlgSkin\\PageDownDisableBtn.png"},
        {HISTORY_ID_PAGE_LAST, -31, L"ChatDlgSkin\\PageLastBtn.png", L"ChatDlgSkin\\PageLastDisableBtn.png"},
    };
    // Each page button is 13 by 13 px, 20 px above the bottom edge, and gets a disabled image that
    // SetPageButtons switches to.
    for (const auto& b : kPageButtons) {
        m_skin.AddNormalButton(b.id, b.x, -20, 13, 13, b.image, 0, 0, L"", 0, 0);
        m_skin.SetButtonDisabledImage(b.id, b.disabled);
    }
    m_pageEdit.SubclassDlgItem(IDC_HISTORY_PAGE, this);
    m_skin.AddEdit(HISTORY_ID_PAGE_FRAME, -129, -21, -101, -6, 0, FALSE);
    m_skin.AnchorEdit(&m_pageEdit, IDC_HISTORY_PAGE, -125, -20, -101, -7);
    m_skin.AddText(HISTORY_ID_PAGE_PREFIX, L"第", -145, -19, -134, -6, kLabelFace, 12, kPageLabelColour, FW_NORMAL);
    m_skin.AddText(HISTORY_ID_PAGE_SUFFIX, L"页", -96, -19, -86, -6, kLabelFace, 12, kPageLabelColour, FW_NORMAL);
    m_skin.AddText(HISTORY_ID_PAGES_LABEL, L"/1页", -83, -19, -55, -6, kLabelFace, 12, kPageLabelColour,
                   FW_NORMAL);

    // The tip table is keyed by the decimal skin id as text: 14000 is HISTORY_ID_PAGE_UP, 12605 is
    // HISTORY_ID_SEARCH, and so on.
    m_tips.SetAt(L"14000", L"上一页");
    m_tips.SetAt(L"14100", L"下一页");
    m_tips.SetAt(L"14200", L"第一页");
    m_tips.SetAt(L"14300", L"最后页");
    m_tips.SetAt(L"12605", L"立刻查找");
    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);

    // 190 matches the tree's right edge anchored above, so the title and the splitter code start
    // from the layout actually shown.
    m_splitterX = 190;
    FillTree();
    // A viewer registers itself, and the tree's double-click hook, only when no other viewer holds
    // the slot.
    if (HistoryViewerWindow == NULL || HistoryViewerWindow == this) {
        HistoryViewerWindow = this;
        g_treeActions.showHistory = ShowHistoryOfTreePerson;
    }
    return TRUE;
}

BOOL CMessageManager::PreTranslateMessage(MSG* msg)
{
    // Return in any key message (down, up, char) aimed at the dialog or any of its descendants is
    // swallowed. Only WM_KEYDOWN runs the search, so one press searches once, and neither the
    // focused control nor the dialog's default-button handling sees the key.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->wParam == VK_RETURN &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        if (msg->message == WM_KEYDOWN)
            OnSearch();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// --- loading ---------------------------------------------------------------

static MessageLogDb* HistoryDatabase()
{
    // Returns NULL when there is no client context or no account.
    if (g_clientContext == NULL || g_clientContext->account == NULL)
        return NULL;
    return &g_clientContext->account->messageDb;
}

// Pages of count rows (the last one partial), by the chat's pager rule.
static int PagesOf(int count)
{
    HistoryPager pager;
    // The full-page count is an integer division: for example 120 rows at 50 rows a page give 2.
    HistoryPagerOpen(&pager, count, count / HISTORY_PAGE_ROWS);
    return pager.pageCount;
}

int CMessageManager::CountPages() const
{
    // No contact chosen yet gives 0 pages; the page handlers raise that to 1 before using it.
    if (m_contactJid == NULL)
        return 0;
    return PagesOf(MessageLogCountMatching(HistoryDatabase(), ConversationOwnBareJid(), m_contactJid, m_searchText));
}

int CMessageManager::ShownPage() const
{
    CString text = m_pageEdit.GetWindowText();
    // _wtoi yields 0 for an empty or non-numeric box, which OnPageUp turns into page 1 and
    // OnPageDown into 0 + 1.
    return _wtoi(text);
}

void CMessageManager::SetPageNumber(int page)
{
    CString text;
    text.Format(L"%d", page);
    m_pageEdit.SetWindowText(text);
}

void CMessageManager::SetPageButtons(BOOL backEnabled, BOOL forwardEnabled)
{
    // The back buttons (previous and first) share one state and the forward buttons (next and
    // last) share the other.
    m_skin.DisableButton(HISTORY_ID_PAGE_UP, !backEnabled);
    m_skin.DisableButton(HISTORY_ID_PAGE_FIRST, !backEnabled);
    m_skin.DisableButton(HISTORY_ID_PAGE_DOWN, !forwardEnabled);
    m_skin.DisableButton(HISTORY_ID_PAGE_LAST, !forwardEnabled);
}

void CMessageManager::SetPageLabels(int pages)
{
    CString text;
    text.Format(L"/%d页", pages);
    // Two-digit page counts and more need a longer count label: the labels
    // and the box move 5 px left, as on the chat's history tab (which stands
    // 6 px higher).
    HistoryPagerLayout layout = HistoryPagerLayoutFor(pages);
    int frameRight = layout.boxRight;
    m_skin.AddText(HISTORY_ID_PAGES_LABEL, text, layout.countLabel.left, -19, layout.countLabel.right, -6, kLabelFace,
                   12, kPageLabelColour, FW_NORMAL);
    m_skin.AddText(HISTORY_ID_PAGE_SUFFIX, L"页", layout.pageLabel.left, -19, layout.pageLabel.right, -6, kLabelFace,
                   12, kPageLabelColour, FW_NORMAL);
    m_skin.AddText(HISTORY_ID_PAGE_PREFIX, L"第", layout.prefixLabel.left, -19, layout.prefixLabel.right, -6,
                   kLabelFace, 12, kPageLabelColour, FW_NORMAL);
    CRect client;
    GetClientRect(&client);
    // The frame's given rectangle is resolved against the current client size. Invalidating before
    // and after the move repaints both its old and its new place.
    for (CControlBase* frame : m_skin.EditFrames()) {
        if (frame->m_id != HISTORY_ID_PAGE_FRAME)
            continue;
        InvalidateRect(&frame->m_rect, FALSE);
        // The frame starts 4 px left of the edit box, as in the initial layout (-129 against
        // -125).
        frame->m_given.left = layout.boxLeft - 4;
        frame->m_given.right = frameRight;
        frame->Resolve(client.Width(), client.Height());
        InvalidateRect(&frame->m_rect, FALSE);
    }
    m_skin.AnchorEdit(&m_pageEdit, IDC_HISTORY_PAGE, layout.boxLeft, -20, frameRight, -7);
    // Moves m_pageEdit to its new anchor at once instead of waiting for the next resize.
    m_skin.PlaceAnchoredWindows();
}

void CMessageManager::ClearView()
{
    m_view.SetRedraw(FALSE);
    // With the event mask at 0, emptying the view sends no change notifications to its owner; the
    // saved mask comes back right after.
    DWORD events = m_view.SetEventMask(0);
    m_view.SetWindowText(L"");
    m_view.SetEventMask(events);
    m_view.SetRedraw(TRUE);
    m_view.Invalidate();
}

void CMessageManager::FillView(int page)
{
    // Resets the per-load state: a separator is forced before the first row, the counters and
    // gathered rows are emptied, and m_replaceView lets the first document replace the old page.
    m_dateSeparatorPending = 1;
    m_rowsShown = 0;
    m_lineMarks = 0;
    HistoryRtfClear(&m_pendingRows);
    m_linePicture.Empty();
    m_replaceView = TRUE;
    // AddRow runs once per stored row, with this viewer as userData.
    MessageLogLoadPage(page, ConversationOwnBareJid(), HistoryDatabase(), this, AddRow, m_contactJid, m_searchText);
    // Streams the rows gathered since the last flush as the final document.
    FlushRows();
    // The flag is still set only when no document was streamed (the page had no rows), so the old
    // page is emptied here.
    if (m_replaceView)
        m_view.SetWindowText(L"");
    m_replaceView = FALSE;
}

void CMessageManager::LoadPage(int page)
{
    // The view neither draws nor reports changes while the rows go in, in
    // as few documents as they allow (each stream costs much the same,
    // however short): the separators' pictures take the places marked for
    // them afterwards. The first document replaces the old page in one go
    // (emptying the view first would hide its scroll bar and show it
    // again, each time redoing its frame). The face codes then become
    // smileys in one pass, the view scrolls to the page's end, and one
    // paint shows it.
    DWORD events = HistoryPageViewBegin(&m_view);
    FillView(page);
    // The second pass runs only when marks were written and they could not all be turned into
    // pictures.
    if (m_lineMarks > 0 && !PlaceLinePictures()) {
        // A row's own text holds the mark: the page goes in again, a
        // document from each separator, whose picture's place is known.
        m_markLines = FALSE;
        FillView(page);
        m_markLines = TRUE;
    }
    HistoryPageViewEnd(&m_view, events);
}

void CMessageManager::ShowHistory(const char* jid)
{
    // Before the dialog exists there is nothing to show into.
    if (jid == NULL || m_hWnd == NULL)
        return;
    // The copy is taken before m_contactJid is freed, so jid may even be m_contactJid itself.
    char* copy = StrDup(jid);
    if (copy == NULL)
        return;
    free(m_contactJid);
    m_contactJid = copy;
    free(m_searchText);
    m_searchText = NULL;
    m_searchEdit.SetWindowText(L"");
    m_dateSeparatorPending = 1;

    MessageLogDb* database = HistoryDatabase();
    // Both counts ignore any search, since ShowHistory clears it; m_totalRows keeps this count for
    // the page handlers' empty check.
    int fullPages = MessageLogCountPages(database, ConversationOwnBareJid(), jid, NULL);
    m_totalRows = MessageLogCount(jid, ConversationOwnBareJid(), database);
    if (m_totalRows == 0) {
        ClearView();
        return;
    }
    HistoryPager pager;
    HistoryPagerOpen(&pager, m_totalRows, fullPages);
    int pages = pager.pageCount;
    SetPageLabels(pages);
    // The viewer opens on the last page: back is enabled only when there is more than one page,
    // and forward is always disabled.
    SetPageButtons(pages > 1, FALSE);
    LoadPage(pages);

    RosterContact* contact = RosterFindByJid(jid);
    // Uses the roster name when it is non-empty, else the jid itself; both are GBK.
    CString name = CString::FromGbk(contact != NULL && contact->name != NULL && contact->name[0] != '\0'
                                        ? contact->name
                                        : jid);
    m_title = L"与" + name + L"(" + CString::FromGbk(jid) + L")的聊天记录";
    // With the starting splitter at 190 this is 190 + 7 + 5 = 202, the title label's initial left
    // edge.
    int titleLeft = m_splitterX + kBarWidth + 5;
    m_skin.AddText(HISTORY_ID_TITLE, m_title, titleLeft, 75, -150, 88, kLabelFace, 12, kTitleColour, FW_NORMAL);
    CRect client;
    GetClientRect(&client);
    // Repaints only the title's band (y 75 to 88, ending 150 px from the right).
    CRect strip(titleLeft, 75, client.right - 150, 88);
    InvalidateRect(&strip, FALSE);
    SetPageNumber(pages);
}

// --- page buttons ----------------------------------------------------------

LRESULT CMessageManager::OnPageUp(WPARAM, LPARAM)
{
    if (m_totalRows <= 0) {
        ClearView();
        return 0;
    }
    // A box below 2, including an empty box read as 0, goes to page 1; forward is always
    // re-enabled.
    int page = ShownPage() < 2 ? 1 : ShownPage() - 1;
    SetPageNumber(page);
    LoadPage(page);
    SetPageButtons(page >= 2, TRUE);
    return 0;
}

LRESULT CMessageManager::OnPageDown(WPARAM, LPARAM)
{
    if (m_totalRows <= 0) {
        ClearView();
        return 0;
    }
    // Recounted under the active search. For example, with 3 pages and 3 in the box, page 4 clamps
    // to 3 and forward is disabled; 0 pages clamp to page 1.
    int pages = CountPages();
    int page = ShownPage() + 1;
    if (page > pages)
        page = pages;
    if (page < 1)
        page = 1;
    SetPageNumber(page);
    LoadPage(page);
    SetPageButtons(TRUE, page != pages);
    return 0;
}

LRESULT CMessageManager::OnFirstPage(WPARAM, LPARAM)
{
    if (m_totalRows <= 0) {
        ClearView();
        return 0;
    }
    SetPageNumber(1);
    LoadPage(1);
    SetPageButtons(FALSE, TRUE);
    return 0;
}

LRESULT CMessageManager::OnLastPage(WPARAM, LPARAM)
{
    if (m_totalRows <= 0) {
        ClearView();
        return 0;
    }
    int pages = CountPages();
    if (pages < 1)
        pages = 1;
    SetPageNumber(pages);
    LoadPage(pages);
    SetPageButtons(TRUE, FALSE);
    return 0;
}

// --- search ----------------------------------------------------------------

LRESULT CMessageManager::OnSearchClick(WPARAM, LPARAM)
{
    OnSearch();
    return 0;
}

void CMessageManager::OnSearch()
{
    // The new search replaces the old one before anything loads, so CountPages and LoadPage both
    // use it.
    char* search = m_searchEdit.GetWindowText().DupGbk();
    free(m_searchText);
    m_searchText = search;
    SetPageNumber(1);
    if (m_contactJid == NULL) {
        ClearView();
        return;
    }
    // Results open on page 1 with back disabled, unlike ShowHistory, which opens on the last page.
    LoadPage(1);
    // The pager counts the pages of what was found (at least the one shown).
    int pages = CountPages();
    if (pages < 1)
        pages = 1;
    SetPageLabels(pages);
    SetPageButtons(FALSE, pages > 1);
}

// --- splitter --------------------------------------------------------------

LRESULT CMessageManager::OnSplitterMovedMessage(WPARAM wParam, LPARAM lParam)
{
    // wParam and lParam carry the bar's new left and right edges.
    OnSplitterMoved((int)wParam, (int)lParam);
    // Then pulls the bar back if the right pane became narrower than m_minRightWidth.
    OnSplitterSized(0, 0);
    return 0;
}

void CMessageManager::OnSplitterMoved(int left, int right)
{
    CRect client;
    GetClientRect(&client);
    int oldX = m_splitterX;
    m_skin.AnchorScrollWnd(GetDlgItem(IDC_HISTORY_TREE), IDC_HISTORY_TREE, 2, 93, left, -3);
    m_skin.AnchorScrollWnd(GetDlgItem(IDC_HISTORY_VIEW), IDC_HISTORY_VIEW, right, 93, -3, -26);
    m_skin.AddGradientRect(31, 4, 71, left, 93, TRUE, 25, 15);
    m_skin.AddGradientRect(32, right, 71, -3, 93, TRUE, 25, 15);
    m_skin.AddGradientRect(33, right, -24, -3, -3, TRUE, 30, 30);
    // The bar's anchor is edited in place so later layout passes keep the bar where it was
    // dragged.
    const SkinAnchor* bar = m_skin.FindAnchor(CxSplitterWnd::BAR_ID);
    if (bar != NULL) {
        SkinAnchor* editable = const_cast<SkinAnchor*>(bar);
        editable->rect.left = left;
        editable->rect.right = right;
    }
    m_skin.AddText(HISTORY_ID_TITLE, m_title, right + 5, 75, -150, 88, kLabelFace, 12, kTitleColour, FW_NORMAL);
    // Repaint the old and new strips of the bar and the title's band.
    int lowest = std::min(oldX, left) - kBarWidth, highest = std::max(oldX, left) + 2 * kBarWidth;
    CRect strip(lowest, 70, highest, client.bottom);
    InvalidateRect(&strip, FALSE);
    CRect band(0, 70, client.right, 93);
    InvalidateRect(&band, FALSE);
    m_splitterX = left;
    // The dependants follow at once.
    CWnd* tree = GetDlgItem(IDC_HISTORY_TREE);
    CWnd* view = GetDlgItem(IDC_HISTORY_VIEW);
    if (tree != NULL)
        tree->MoveWindow(2, 93, left - 2, client.bottom - 3 - 93, TRUE);
    if (view != NULL)
        view->MoveWindow(right, 93, client.right - 3 - right, client.bottom - 26 - 93, TRUE);
    m_splitter.MoveWindow(left, 70, right - left, client.bottom - 3 - 70, TRUE);
}

LRESULT CMessageManager::OnSplitterSized(WPARAM, LPARAM)
{
    CRect client;
    GetClientRect(&client);
    CRect bar;
    m_splitter.GetWindowRect(&bar);
    ScreenToClient(&bar);
    // For example, in a 792 px wide client with a 430 px minimum, a bar ending past 362 moves to
    // left 355, right 362.
    if (client.Width() - bar.right < m_minRightWidth) {
        int left = client.Width() - m_minRightWidth - kBarWidth;
        OnSplitterMoved(left, left + kBarWidth);
    }
    return 0;
}

// --- commands --------------------------------------------------------------

void CMessageManager::OnCopy()
{
    m_view.SendMessage(WM_COPY);
}

void CMessageManager::OnUpdateCopy(CCmdUI* cmdUI)
{
    // Copy is enabled only when the selection contains text, not for a selection without text.
    WORD type = (WORD)m_view.SendMessage(EM_SELECTIONTYPE);
    cmdUI->Enable((type & SEL_TEXT) != 0);
}

void CMessageManager::OnSelectAll()
{
    m_view.SetSel(0, -1);
}

void CMessageManager::OnUpdateSelectAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_view.GetWindowTextLength() > 0);
}

void CMessageManager::OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu)
{
    (void)index;
    // The system menu is left to the default handling.
    if (!sysMenu)
        UpdateMenuItems(this, menu);
}

INT_PTR CMessageManager::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CMessageManager::OnToolTipText(UINT id, NMHDR* header, LRESULT* result)
{
    (void)id;
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}

// --- closing ---------------------------------------------------------------

LRESULT CMessageManager::OnCloseButton(WPARAM, LPARAM)
{
    Close();
    return 0;
}

void CMessageManager::Close()
{
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    DestroyWindow();
}

void CMessageManager::PostNcDestroy()
{
    // Only the registered viewer clears the global pointer and the tree hook.
    if (HistoryViewerWindow == this) {
        HistoryViewerWindow = NULL;
        g_treeActions.showHistory = NULL;
    }
    // The viewer must have been allocated with new, since it deletes itself once its window is
    // gone.
    delete this;
}
