/*
 * user_tree_ctrl.cpp - the contact panel (user_tree_ctrl.h).
 */
#include "shell/user_tree_ctrl.h"

#include "uikit/skin_colour.h"

// Hosts the contact tree in a static panel beside a skinned vertical scroll bar and scrolls it by
// a pixel offset, not by rows. m_scrollOffset is kept between 0 and the content height minus the
// page. Layout and the scroll handlers clamp it, then copy it to the tree, which stays as tall as
// the panel and draws from that offset, and to g_treePanelScrollPending. The tree reports a new
// height with WM_TREE_CONTENT_HEIGHT and asks for steps with WM_TREE_SCROLL_STEP; its menu request
// goes on to the owner. Until CreateContents has built the tree, the handlers do nothing or fall
// back to default handling.
BEGIN_MESSAGE_MAP(CUserTreeCtrl, CStatic)
    ON_MESSAGE(WM_TREE_CONTENT_HEIGHT, OnContentHeight)
    ON_MESSAGE(WM_TREE_SCROLL_STEP, OnScrollStep)
    ON_MESSAGE(WM_TREE_CONTACT_MENU, OnContactMenu)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CUserTreeCtrl::CreateContents(CWnd* owner)
{
    // Refuses a panel without a window and a second call, which would create the tree twice.
    if (m_hWnd == NULL || m_tree.m_hWnd != NULL)
        return FALSE;
    m_owner = owner;
    CRect client;
    GetClientRect(&client);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_NOSCROLL | TVS_NOHSCROLL, client, this, USER_TREE_ID))
        return FALSE;
    m_tree.m_panel = this;
    m_tree.InitTree();
    CRect bar(client.right - USER_TREE_BAR_WIDTH, 0, client.right, client.bottom);
    if (!m_scrollBar.Create(WS_CHILD | SBS_VERT, bar, this, USER_TREE_BAR_ID))
        return FALSE;
    m_scrollBar.CreateSkin(GetAppSkinColour());
    // The tree exists now, so this runs Layout with its first height; the offset is then reset to
    // 0 and pushed out.
    OnContentHeight(0, 1);
    m_scrollOffset = 0;
    ApplyOffset();
    return TRUE;
}

void CUserTreeCtrl::SetItemText(const char* jid, LPCWSTR text)
{
    m_tree.SetItemText(jid, text);
}

// For content 500 and page 200, an offset of 350 becomes 300. When the content fits, content -
// page is negative, e.g. 100 - 200, and the result is 0.
int CUserTreeCtrl::ClampOffset(int offset, int content, int page) const
{
    if (offset > content - page)
        offset = content - page;
    return offset < 0 ? 0 : offset;
}

void CUserTreeCtrl::SetBarState(int content, int page)
{
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content, (UINT)page, m_scrollOffset, 0};
    m_scrollBar.SendMessage(SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
    // The scroll handlers clamp against m_scrollRange until the next SetBarState.
    m_scrollRange = content;
}

void CUserTreeCtrl::Layout()
{
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    int content = m_tree.TotalHeight();
    m_scrollOffset = ClampOffset(m_scrollOffset, content, page);
    SetBarState(content, page);
    int width = client.Width();
    // The bar is shown only when the rows are taller than the panel, and then its width is taken
    // from the tree.
    if (page < content) {
        m_scrollBar.MoveWindow(client.right - USER_TREE_BAR_WIDTH, 0, USER_TREE_BAR_WIDTH, page);
        m_scrollBar.ShowWindow(SW_SHOW);
        width -= USER_TREE_BAR_WIDTH;
    } else {
        m_scrollBar.ShowWindow(SW_HIDE);
    }
    m_tree.m_scrollOffset = m_scrollOffset;
    // The tree is as high as the panel: it draws the rows from the offset.
    m_tree.MoveWindow(0, 0, width, page);
    m_tree.Invalidate(FALSE);
}

LRESULT CUserTreeCtrl::OnContentHeight(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    if (m_tree.m_hWnd == NULL)
        return 1;
    Layout();
    return 0;
}

void CUserTreeCtrl::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    OnContentHeight(0, 1);
}

void CUserTreeCtrl::ApplyOffset()
{
    m_tree.m_scrollOffset = m_scrollOffset;
    // Besides the tree, the offset goes to g_treePanelScrollPending with its pending flag set.
    g_treePanelScrollPending.pending = TRUE;
    g_treePanelScrollPending.position = m_scrollOffset;
    SetScrollPos(SB_VERT, m_scrollOffset, FALSE);
    if (m_tree.m_hWnd != NULL)
        m_tree.Invalidate(FALSE);
    Invalidate(FALSE);
}

void CUserTreeCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (m_tree.m_hWnd == NULL) {
        Default();
        return;
    }
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    int offset = m_scrollOffset;
    switch (code) {
    case SB_LINEUP: offset -= USER_TREE_STEP; break;
    case SB_LINEDOWN: offset += USER_TREE_STEP; break;
    case SB_PAGEUP: offset -= page; break;
    case SB_PAGEDOWN: offset += page; break;
    case SB_THUMBTRACK: {
        // The 16-bit position of the request wraps on long trees: take the
        // bar's own track position.
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, (int)pos};
        if (m_scrollBar.SendMessage(SBM_GETSCROLLINFO, 0, (LPARAM)&si) && si.nTrackPos >= 0)
            offset = si.nTrackPos;
        else
            offset = (int)pos;
        break;
    }
    case SB_TOP: offset = 0; break;
    // This is negative when the content fits; the clamp below turns it into 0.
    case SB_BOTTOM: offset = m_scrollRange - page; break;
    default: break;
    }
    offset = ClampOffset(offset, m_scrollRange, page);
    // An unchanged offset returns here without Default or a repaint.
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    // Line steps re-send range, page and position to the bar with the tree's current height; the
    // other codes only go through ApplyOffset.
    if (code == SB_LINEUP || code == SB_LINEDOWN)
        SetBarState(m_tree.TotalHeight(), page);
    ApplyOffset();
    (void)bar;
    Default();
}

LRESULT CUserTreeCtrl::OnScrollStep(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // A hidden bar means the content fits the page, so steps are ignored.
    if (m_tree.m_hWnd == NULL || !m_scrollBar.IsWindowVisible())
        return 0;
    CRect client;
    GetClientRect(&client);
    int page = client.Height();
    // A nonzero wParam moves up by USER_TREE_STEP and zero moves down; e.g. an up step at offset 0
    // clamps back to 0 and changes nothing.
    int offset = ClampOffset(m_scrollOffset + (wParam != 0 ? -USER_TREE_STEP : USER_TREE_STEP), m_scrollRange, page);
    if (offset != m_scrollOffset) {
        m_scrollOffset = offset;
        SetBarState(m_tree.TotalHeight(), page);
        ApplyOffset();
    }
    ::SetScrollPos(m_scrollBar.m_hWnd, SB_CTL, m_scrollOffset, TRUE);
    return 0;
}

LRESULT CUserTreeCtrl::OnContactMenu(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // Sent rather than posted, with 1 and 1, so the owner handles the menu before this returns;
    // without a live owner the request is dropped.
    if (m_owner != NULL && m_owner->m_hWnd != NULL)
        m_owner->SendMessage(WM_TREE_CONTACT_MENU, 1, 1);
    return 0;
}

void CUserTreeCtrl::OnPaint()
{
    // The panel only: it has no WS_CLIPCHILDREN, so a plain ValidateRect
    // would also validate the scroll bar just shown, which then never paints.
    ::RedrawWindow(m_hWnd, NULL, NULL, RDW_VALIDATE | RDW_NOCHILDREN);
}
