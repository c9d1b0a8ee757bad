/*
 * different_high_tree_paint.cpp - the contact tree's painting, mouse, tool
 * tips and double-click (different_high_tree_ctrl.h).
 */
#include "shell/different_high_tree_ctrl.h"

#include <algorithm>

#include "foundation/log_codes.h"
#include "shell/tree_actions.h"
#include "shell/tree_trace.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/tool_tip_text.h"

// The longest wait, passed to each guarded section of a paint; a section not entered in that time
// makes the paint return without drawing.
const int DHT_PAINT_WAIT_SECONDS = 5;
// Sent as TTM_SETMAXTIPWIDTH, so a longer name wraps onto more lines instead of making one wide
// tip.
const int DHT_TIP_MAX_WIDTH = 228;

const COLORREF DHT_COLOUR_BACKGROUND = RGB(242, 248, 251);
const COLORREF DHT_COLOUR_HOVER = RGB(192, 225, 248);
const COLORREF DHT_COLOUR_CURRENT = RGB(252, 233, 160);
const COLORREF DHT_COLOUR_NESTED_GROUP = RGB(70, 153, 197);
const COLORREF DHT_COLOUR_STATUS = RGB(128, 128, 128);
// Painted over the four corner pixels of each drawn photo.
const COLORREF DHT_COLOUR_AVATAR_CORNER = RGB(242, 246, 251);

BEGIN_MESSAGE_MAP(CDifferentHighTreeCtrl, CPressPointTreeCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRClick)
    ON_NOTIFY_REFLECT(TVN_GETDISPINFOW, OnGetDispInfo)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGA, OnItemExpanding)
    ON_TOOLTIP_NEEDTEXT(OnNeedToolTipText)
END_MESSAGE_MAP()

BOOL CDifferentHighTreeCtrl::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Nothing is erased: Paint fills the whole client rectangle itself in the memory DC, so
    // erasing first would only flicker.
    return TRUE;
}

void CDifferentHighTreeCtrl::OnPaint()
{
    // Made before any early return, so BeginPaint always validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC paintDc(this);
    {
        // Entered and left at once inside its own block: a paint waits here, up to the limit, but
        // draws without holding this mutex.
        CTreeTraceSection start(13, m_paintStartMutex, DHT_PAINT_WAIT_SECONDS);
    }
    CTreeTraceSection whole(13, m_paintMutex, DHT_PAINT_WAIT_SECONDS);
    // A paint that cannot get the whole-paint mutex in time draws nothing.
    if (!whole.Entered())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CSkinMemDC memory(&paintDc, client); // copied to the window when it goes
    if (memory.m_hDC != NULL)
        Paint(&memory, client);
}

void CDifferentHighTreeCtrl::Paint(CDC* dc, const CRect& client)
{
    dc->FillSolidRect(&client, DHT_COLOUR_BACKGROUND);
    EnsureDrawList();
    CTreeTraceSection section(13, MapMutex(TRUE), DHT_PAINT_WAIT_SECONDS);
    if (!section.Entered())
        return;
    dc->SetBkMode(TRANSPARENT);
    // The bottom of the window in content coordinates: with offset 100 and a 300 px client, rows
    // whose top is below 400 are drawn.
    int bottom = m_scrollOffset + client.Height();
    // Finds the first row whose bottom lies below the offset, which needs m_drawList sorted by
    // top. With rows at 0 (25 high), 25 (35) and 60 (35) and offset 40, it finds the row at 25,
    // drawn from y -15.
    auto it = std::upper_bound(m_drawList.begin(), m_drawList.end(), m_scrollOffset,
                               [](int value, const Row& row) { return value < row.top + row.height; });
    // Handed to every LoadAvatar of this one paint.
    std::map<std::string, CString> photoPaths;
    for (; it != m_drawList.end() && it->top < bottom; ++it) {
        // Cleared before loading, so each record tries its photo once, at its first paint, even
        // when the load fails.
        if (it->record->photoDue) {
            it->record->photoDue = FALSE;
            LoadAvatar(it->record, &photoPaths);
        }
        const ContactTreeItem* record = it->record;
        // The row starts at the record's indent, while the highlight band spans the full width.
        CRect row(record->indent, it->top - m_scrollOffset, client.right, it->top - m_scrollOffset + it->height);
        CRect band(0, row.top, client.right, row.bottom);
        if (record->item == m_hoverItem)
            dc->FillSolidRect(&band, DHT_COLOUR_HOVER);
        // Drawn after the hover colour, so the current user row wins; groups never get the current
        // colour.
        if (record->item == m_currentItem && record->isUser)
            dc->FillSolidRect(&band, DHT_COLOUR_CURRENT);
        if (record->isUser)
            PaintUserRow(dc, record, row);
        else
            PaintGroupRow(dc, record, row);
    }
}

void CDifferentHighTreeCtrl::PaintGroupRow(CDC* dc, const ContactTreeItem* record, const CRect& row)
{
    // Glyph 1 marks an open group and glyph 0 a closed one. It is centred as 9 px high: in a 25 px
    // row its top is row.top + 8.
    BOOL expanded = (GetItemState(record->item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    if (m_glyphs.GetSafeHandle() != NULL)
        m_glyphs.Draw(dc->m_hDC, expanded ? 1 : 0, CPoint(row.left, row.top + (row.Height() - 9) / 2), ILD_TRANSPARENT);
    HFONT oldFont = (HFONT)::SelectObject(dc->m_hDC, m_groupFont.m_hObject);
    // Groups under another group are blue; top-level groups are black.
    dc->SetTextColor(record->hasParent ? DHT_COLOUR_NESTED_GROUP : RGB(0, 0, 0));
    // The text starts after the 9 px glyph plus a 7 px gap.
    CRect text(row.left + 9 + 7, row.top, row.right, row.bottom);
    const CString& shown = record->shownText;
    ::DrawTextW(dc->m_hDC, shown, shown.GetLength(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc->m_hDC, oldFont);
}

void CDifferentHighTreeCtrl::PaintUserRow(CDC* dc, const ContactTreeItem* record, const CRect& row)
{
    CDC source;
    source.CreateCompatibleDC(dc->m_hDC);
    // Only used as sizes when neither a photo nor a fallback bitmap is found.
    int pictureW = TREE_AVATAR_SIZE, pictureH = TREE_AVATAR_SIZE;
    HBITMAP picture = NULL;
    if (record->avatar != NULL) {
        // An offline user shows the gray copy of the photo.
        picture = record->online ? record->avatar->colour.m_hObject : record->avatar->gray.m_hObject;
        pictureW = record->avatar->width;
        pictureH = record->avatar->height;
    } else {
        CBitmap* fallback = Resource(record->defaultPicture);
        if (fallback != NULL) {
            picture = fallback->m_hObject;
            CSize size = fallback->GetSize();
            pictureW = size.cx;
            pictureH = size.cy;
        }
    }
    // The picture is centred vertically: a 31 px picture in a 35 px row gets y = row.top + 2.
    int x = row.left, y = row.top + (row.Height() - pictureH) / 2;
    // With no picture, nothing is drawn here, but the text still starts at the same x.
    if (picture != NULL && source.m_hDC != NULL) {
        HBITMAP old = source.SelectObject(picture);
        dc->BitBlt(x, y, pictureW, pictureH, source.m_hDC, 0, 0, SRCCOPY);
        for (CPoint corner : {CPoint(x, y), CPoint(x + pictureW - 1, y), CPoint(x, y + pictureH - 1),
                              CPoint(x + pictureW - 1, y + pictureH - 1)})
            ::SetPixel(dc->m_hDC, corner.x, corner.y, DHT_COLOUR_AVATAR_CORNER);
        // The mark is drawn only for away or busy. It sits in the photo's bottom-right corner,
        // with white taken as transparent.
        if (record->stateMark != 0 && (record->state == TREE_STATE_AWAY || record->state == TREE_STATE_BUSY)) {
            CBitmap* mark = Resource(record->stateMark);
            if (mark != NULL) {
                CSize size = mark->GetSize();
                source.SelectObject(mark->m_hObject);
                dc->TransparentBlt(x + pictureW - size.cx, y + pictureH - size.cy, size.cx, size.cy, source.m_hDC, 0,
                                   0, size.cx, size.cy, RGB(255, 255, 255));
            }
        }
        // Puts the DC's first bitmap back before source is destroyed, so no picture stays selected
        // in it.
        source.SelectObject(old);
    }
    HFONT oldFont = (HFONT)::SelectObject(dc->m_hDC, m_userFont.m_hObject);
    // The text always starts TREE_AVATAR_SIZE + 6 px from the left, whatever the picture's real
    // width.
    CRect text(x + TREE_AVATAR_SIZE + 6, row.top, row.right, row.bottom);
    dc->SetTextColor(RGB(0, 0, 0));
    const CString& name = record->displayText;
    ::DrawTextW(dc->m_hDC, name, name.GetLength(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!record->statusText.IsEmpty()) {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc->m_hDC, name, name.GetLength(), &extent);
        // The status text follows the drawn name with a 6 px gap and is cut with an ellipsis at
        // the row's right edge.
        text.left += extent.cx + 6;
        dc->SetTextColor(DHT_COLOUR_STATUS);
        ::DrawTextW(dc->m_hDC, record->statusText, record->statusText.GetLength(), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc->m_hDC, oldFont);
}

void CDifferentHighTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    m_mousePoint = point;
    HTREEITEM item = HitTest(point.x, point.y);
    // Moving over empty space keeps the old hover row; only a different row repaints.
    if (item != NULL && item != m_hoverItem) {
        m_hoverItem = item;
        Invalidate(FALSE);
    }
    // The tree view still gets the move.
    Default();
}

void CDifferentHighTreeCtrl::OnClick(NMHDR* header, LRESULT* result)
{
    (void)header;
    // Hit-tests the stored m_pressPoint, not the notification's own position.
    HTREEITEM item = HitTest(m_pressPoint.x, m_pressPoint.y);
    *result = 1; // the rows are ours: the tree view's own selection would use its uniform rows
    if (item == NULL)
        return;
    m_currentItem = item;
    // Expand goes through WindowProc as TVM_EXPAND, so a group being opened gets its waiting users
    // first.
    Expand(item, TVE_TOGGLE);
    MarkLayoutChanged();
    // The toggle changed the visible rows, so the panel gets the new total height.
    SendHeightToPanel();
    Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::OnDblClick(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 1;
}

void CDifferentHighTreeCtrl::OnRClick(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 1;
    HTREEITEM item = HitTest(m_pressPoint.x, m_pressPoint.y);
    if (item != NULL)
        m_currentItem = item;
    // The menu is asked for even when no row was hit; m_currentItem then stays unchanged.
    Invalidate(FALSE);
    HWND parent = ::GetParent(m_hWnd);
    if (parent != NULL)
        ::SendMessageW(parent, WM_TREE_CONTACT_MENU, 1, 1);
}

void CDifferentHighTreeCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    NMTVDISPINFOW* info = (NMTVDISPINFOW*)header;
    if ((info->item.mask & TVIF_TEXT) == 0 || info->item.pszText == NULL || info->item.cchTextMax <= 0)
        return;
    // Looked up without taking the map mutex (lock FALSE). An unknown item gets empty text, and
    // lstrcpynW cuts the text to the view's buffer.
    ContactTreeItem* record = FindItem(info->item.hItem, FALSE);
    const wchar_t* text = record != NULL ? (LPCWSTR)record->shownText : L"";
    lstrcpynW(info->item.pszText, text, info->item.cchTextMax);
}

// A group opened through the tree view's own keys or button: its waiting
// users become rows first (the notification's layout is the same for A and W).
void CDifferentHighTreeCtrl::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    NMTREEVIEWW* view = (NMTREEVIEWW*)header;
    if ((view->action & TVE_EXPAND) != 0)
        FillWaitingUsers(view->itemNew.hItem);
}

// Messages after which the tree view may have scrolled itself: a press
// selects and brings the item into its own (uniform-row) view, an expand
// scrolls to show the children, keys move the selection.
static BOOL MayScrollView(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_VSCROLL:
    case WM_SIZE:
    case TVM_EXPAND:
    case TVM_SELECTITEM:
    case TVM_ENSUREVISIBLE:
    case TVM_DELETEITEM:
    case TVM_SETITEMHEIGHT:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CDifferentHighTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tree view never sees the wheel: a notch up sends 1, a notch down 0.
    if (message == WM_MOUSEWHEEL) {
        // The rows scroll with the panel, one step a notch.
        HWND parent = ::GetParent(m_hWnd);
        if (parent != NULL)
            ::SendMessageW(parent, WM_TREE_SCROLL_STEP, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : 0, 0);
        return 0;
    }
    if (message == WM_TREE_REDRAW_LATER) {
        // Cleared first, so a later move of the view can post again.
        m_redrawPosted = FALSE;
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    }
    if (message == TVM_EXPAND) {
        // An opening fills the group first, whoever asks for it (the view
        // sends its notification only for the first opening).
        HTREEITEM item = (HTREEITEM)lParam;
        // TVE_TOGGLE has both bits set. A toggle fills the group only when it is closed;
        // TVE_COLLAPSE with TVE_COLLAPSERESET masks to a collapse and fills nothing.
        UINT code = (UINT)wParam & (TVE_EXPAND | TVE_COLLAPSE);
        if (code == TVE_EXPAND || (code == TVE_TOGGLE && (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0))
            FillWaitingUsers(item);
    }
    LRESULT result = CPressPointTreeCtrl::WindowProc(message, wParam, lParam);
    if (message == TVM_EXPAND)
        MarkLayoutChanged();
    // Skipped once the message has left the control without a window.
    if (MayScrollView(message) && m_hWnd != NULL)
        RepaintIfViewMoved();
    return result;
}

void CDifferentHighTreeCtrl::RepaintIfViewMoved()
{
    HTREEITEM first = GetFirstVisibleItem();
    // The view has not scrolled itself, so its own partial repaint already matches.
    if (first == m_viewFirst)
        return;
    // The view moved the drawn pixels by its own rows and asked for the
    // uncovered strip only: everything is drawn again from the panel's offset.
    m_viewFirst = first;
    Invalidate(FALSE);
    // The view's own moving of the pixels may land after this paint in the
    // running program (a click's opening): once more when all is done.
    if (!m_redrawPosted)
        m_redrawPosted = PostMessage(WM_TREE_REDRAW_LATER, 0, 0);
}

BOOL CDifferentHighTreeCtrl::PreTranslateMessage(MSG* msg)
{
    CTreeTraceSection section(22);
    // Every double-click on the tree is swallowed (TRUE), even off any row, so the tree view never
    // toggles on it.
    if (msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd) {
        CPoint point((short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam));
        HTREEITEM item = HitTest(point.x, point.y);
        ContactTreeItem* record = item != NULL ? FindItem(item) : NULL;
        // Only real user rows under a parent run the action; groups, top-level items and the
        // placeholder do not.
        if (record != NULL && record->isUser && record->hasParent && !record->placeholder) {
            std::string jid = record->jid, path = record->path;
            CString name = record->name;
            // An empty jid is passed as NULL.
            TreeRunDoubleClick(m_doubleClickMode, m_roomEntries, jid.empty() ? NULL : jid.c_str(), path.c_str(), name,
                               LOG_CODE_TREE_DOUBLE_CLICK);
        }
        return TRUE;
    }
    return CPressPointTreeCtrl::PreTranslateMessage(msg);
}

INT_PTR CDifferentHighTreeCtrl::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    // Needed because HitTest and RowRect are not const.
    CDifferentHighTreeCtrl* self = const_cast<CDifferentHighTreeCtrl*>(this);
    HTREEITEM item = self->HitTest(point.x, point.y);
    if (item == NULL)
        return -1;
    info->hwnd = m_hWnd;
    // Each row is its own tool, so moving onto another row makes a new tip.
    info->uId = (UINT_PTR)item;
    info->rect = self->RowRect(item);
    // The text is asked for later (TTN_NEEDTEXT), which OnNeedToolTipText answers.
    info->lpszText = LPSTR_TEXTCALLBACKW;
    return (INT_PTR)1;
}

BOOL CDifferentHighTreeCtrl::OnNeedToolTipText(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The text comes from the hover row set by OnMouseMove, not from the tool's id.
    ContactTreeItem* record = m_hoverItem != NULL ? FindItem(m_hoverItem) : NULL;
    if (record == NULL)
        return FALSE;
    ::SendMessageW(header->hwndFrom, TTM_SETMAXTIPWIDTH, 0, DHT_TIP_MAX_WIDTH);
    // The text is kept in a member rather than a local.
    m_tipText = record->displayText;
    CopyToolTipText(header, m_tipText);
    return TRUE;
}
