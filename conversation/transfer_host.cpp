// The host of the transfer panels (CSendFileCtrl, transfer_panels.h): it
// scrolls the list of panels in pixels with a skinned bar that shows only
// while the panels are higher than the host, and passes "list empty" on to
// the chat window.
#include "conversation/transfer_panels.h"

#include "uikit/skin_colour.h"

// The list (CCSendFile::TellHost) sends content height, wheel turns and list empty here; list
// empty goes on to the chat window.
BEGIN_MESSAGE_MAP(CSendFileCtrl, CStatic)
    ON_MESSAGE(WM_TRANSFER_CONTENT_HEIGHT, OnContentHeight)
    ON_MESSAGE(WM_TRANSFER_WHEEL, OnWheel)
    ON_MESSAGE(WM_TRANSFER_LIST_EMPTY, OnListEmpty)
    ON_COMMAND(IDCANCEL, OnCancelAll)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSendFileCtrl::CSendFileCtrl() {}

CSendFileCtrl::~CSendFileCtrl()
{
    // m_list is the one object Create allocates; the scroll bar is a member.
    delete m_list;
}

BOOL CSendFileCtrl::Create(CWnd* chatWindow, TransferOwner* owner)
{
    // Needs the host window to exist and runs once: with m_list set, a second call fails. If a
    // later step fails, m_list stays set and the destructor frees it.
    if (m_hWnd == NULL || m_list != NULL)
        return FALSE;
    m_chatWindow = chatWindow;
    m_owner = owner;
    ModifyStyle(0, WS_CLIPCHILDREN);
    m_list = new CCSendFile();
    m_list->m_host = this;
    if (!m_list->Create(IDD_SENDFILE, this))
        return FALSE;
    m_list->ShowWindow(SW_SHOW);
    CRect client;
    GetClientRect(&client);
    CRect bar(client.right - TRANSFER_BAR_WIDTH, 0, client.right, client.bottom);
    if (!m_scrollBar.Create(WS_CHILD | SBS_VERT, bar, this, TRANSFER_BAR_ID))
        return FALSE;
    m_scrollBar.CreateSkin(GetAppSkinColour());
    Layout();
    return TRUE;
}

int CSendFileCtrl::Page()
{
    CRect client;
    GetClientRect(&client);
    return client.Height();
}

int CSendFileCtrl::Clamp(int position)
{
    // Keeps position within 0..content height minus page; with content shorter than the page that
    // bound is negative and 0 wins. Content 300 and page 200 allow 0..100.
    if (position > m_contentHeight - Page())
        position = m_contentHeight - Page();
    return position < 0 ? 0 : position;
}

void CSendFileCtrl::SetBarState()
{
    // Range 0..m_contentHeight with a page of the client height, so the thumb shows the visible
    // share of the panels.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, m_contentHeight, (UINT)Page(), m_scrollPosition, 0};
    m_scrollBar.SendMessage(SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
}

void CSendFileCtrl::Layout()
{
    if (m_list == NULL || m_list->m_hWnd == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    // Clamped before anything else, so a shrunk list or a taller host does not leave the view past
    // the end.
    m_scrollPosition = Clamp(m_scrollPosition);
    SetBarState();
    int width = client.Width();
    bool taller = page < m_contentHeight;
    if (taller) {
        m_scrollBar.MoveWindow(client.right - TRANSFER_BAR_WIDTH, 0, TRANSFER_BAR_WIDTH, page);
        m_scrollBar.ShowWindow(SW_SHOW);
        width -= TRANSFER_BAR_WIDTH;
    } else {
        m_scrollBar.ShowWindow(SW_HIDE);
        // Everything fits, so the view goes back to the top.
        m_scrollPosition = 0;
    }
    m_list->SetScrollPosition(m_scrollPosition);
    m_list->MoveWindow(0, 0, width, page + (taller ? m_scrollPosition : 0));
    m_list->Invalidate(FALSE);
}

LRESULT CSendFileCtrl::OnContentHeight(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    m_contentHeight = (int)wParam;
    Layout();
    return 0;
}

void CSendFileCtrl::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    Layout();
}

LRESULT CSendFileCtrl::OnListEmpty(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    if (m_chatWindow != NULL && m_chatWindow->m_hWnd != NULL)
        m_chatWindow->SendMessage(WM_TRANSFER_LIST_EMPTY, m_contentHeight, 0);
    return 0;
}

void CSendFileCtrl::OnCancelAll()
{
    if (m_list != NULL)
        m_list->CancelAll();
}

void CSendFileCtrl::ScrollTo(int position, bool lineStep)
{
    m_scrollPosition = position;
    // Line steps rewrite the whole bar state; the other codes only set its position below.
    if (lineStep)
        SetBarState();
    g_transferPanelScrollPending.pending = TRUE;
    g_transferPanelScrollPending.position = m_scrollPosition;
    ::SetScrollPos(m_scrollBar.m_hWnd, SB_CTL, m_scrollPosition, TRUE);
    if (m_list != NULL && m_list->m_hWnd != NULL) {
        m_list->SetScrollPosition(m_scrollPosition);
        m_list->Invalidate(FALSE);
    }
}

void CSendFileCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)bar;
    int page = Page();
    int position = m_scrollPosition;
    switch (code) {
    case SB_LINEUP: position -= TRANSFER_SCROLL_STEP; break;
    case SB_LINEDOWN: position += TRANSFER_SCROLL_STEP; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK: position = (int)pos; break;
    case SB_TOP: position = 0; break;
    // The last page: content 300 and page 200 give 100 before Clamp.
    case SB_BOTTOM: position = m_contentHeight - page; break;
    // Other codes, such as SB_THUMBPOSITION and SB_ENDSCROLL, change nothing.
    default: return;
    }
    position = Clamp(position);
    if (position != m_scrollPosition)
        ScrollTo(position, code == SB_LINEUP || code == SB_LINEDOWN);
}

LRESULT CSendFileCtrl::OnWheel(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (!IsWindowVisible())
        return 0;
    // wParam is 1 when the wheel turned away from the user (see CCSendFile::OnMouseWheel), which
    // scrolls up one step; a hidden host ignores the wheel.
    int position = Clamp(m_scrollPosition + (wParam != 0 ? -TRANSFER_SCROLL_STEP : TRANSFER_SCROLL_STEP));
    if (position != m_scrollPosition)
        ScrollTo(position, true);
    return 0;
}
