/*
 * Draws a list view through one off-screen bitmap on white, leaving out the header's area, and
 * lets the default list painting draw into that bitmap. Custom draw gives selected rows
 * m_selectedText and m_selectedBack instead of the system highlight. The header is subclassed to
 * CSkinHeaderCtrl from Create or PreSubclassWindow, whichever runs. Cell tips live in m_cellTips
 * under the key item * 100 + subItem. OnToolHitTest reports a cell as a callback tool, and
 * OnToolTipText then fetches its text through TipTextAt at the cursor. WindowProc turns thumb
 * drags into LVM_SCROLL pixel counts.
 */
#include "uikit/skin_list_ctrl.h"

#include "uikit/skin_colour.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/tool_tip_text.h"


BEGIN_MESSAGE_MAP(CSkinListCtrl, CListCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_NCCALCSIZE()
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_TOOLTIP_NEEDTEXT(OnToolTipText)
END_MESSAGE_MAP()

// Whether the item being drawn was selected (one value for the program: all
// lists paint on the UI thread, one item at a time).
static BOOL g_drawingSelectedItem = FALSE;

int SkinListThumbScrollPixels(int oldPos, int newPos, int max, int page, int clientSize)
{
    if (max < 0)
        return 0;
    // Worked example: max 99, page 10, clientSize 200 gives content 100 * 200 / 10 = 2000, so a
    // drag from 0 to 10 scrolls 10 * 2000 / 100 = 200 pixels. With page 0 the divisor is
    // clientSize, which gives one pixel per position; with both 0 the divisor is 1. The products
    // use long long so they cannot overflow int.
    long long content = (long long)(max + 1) * clientSize / (page != 0 ? page : (clientSize != 0 ? clientSize : 1));
    return (int)((long long)(newPos - oldPos) * content / (max + 1));
}

CSkinListCtrl::CSkinListCtrl() : m_skinColour(GetAppSkinColour())
{
    // The header's band takes the application skin colour at construction time.
    m_header.m_bkColour = m_skinColour;
}

BOOL CSkinListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CListCtrl::Create(style, rect, parent, id))
        return FALSE;
    SkinHeader();
    return TRUE;
}

void CSkinListCtrl::SkinHeader()
{
    HWND header = (HWND)SendMessage(LVM_GETHEADER);
    // Both Create and PreSubclassWindow call this, and the m_hWnd check makes the second call do
    // nothing.
    if (header != NULL && m_header.m_hWnd == NULL)
        m_header.SubclassWindow(header);
}

void CSkinListCtrl::PreSubclassWindow()
{
    SkinHeader();
}

void CSkinListCtrl::SetCellTipText(int item, int subItem, LPCWSTR text)
{
    CString key;
    // For example, item 3, subItem 2 is stored under the key "302"; setting the same cell again
    // replaces its text.
    key.Format(L"%d", item * 100 + subItem);
    m_cellTips.SetAt(key, CString(text != NULL ? text : L""));
}

int CSkinListCtrl::CellAt(CPoint point) const
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    ::SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, (LPARAM)&hit);
    // Only hits whose flags match m_tipHitMask (the item label by default) count as a cell.
    if ((hit.flags & m_tipHitMask) == 0 || hit.iItem < 0)
        return -1;
    return hit.iItem * 100 + hit.iSubItem;
}

INT_PTR CSkinListCtrl::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    int cell = CellAt(point);
    if (cell == -1)
        return -1;
    info->hwnd = m_hWnd;
    // The cell number is both the tool id and the return value, so each cell counts as its own
    // tool.
    info->uId = (UINT_PTR)cell;
    GetClientRect(&info->rect);
    // Callback text makes the tip ask for its text with TTN_NEEDTEXT, which OnToolTipText answers.
    info->lpszText = LPSTR_TEXTCALLBACKW;
    return cell;
}

CString CSkinListCtrl::TipTextAt(CPoint point) const
{
    int cell = CellAt(point);
    CString key, text;
    key.Format(L"%d", cell);
    if (cell == -1 || !m_cellTips.Lookup(key, text))
        return CString();
    return text;
}

BOOL CSkinListCtrl::OnToolTipText(NMHDR* header, LRESULT* result)
{
    *result = 0;
    NMTTDISPINFOW* wide = (NMTTDISPINFOW*)header;
    // A tool identified by the list's own window handle is left to other handlers.
    if ((wide->uFlags & TTF_IDISHWND) && (HWND)header->idFrom == m_hWnd)
        return FALSE;
    // The cursor position comes from the message being handled, converted to client coordinates.
    POINT cursor = GetCurrentMessage()->pt;
    ::ScreenToClient(m_hWnd, &cursor);
    CString text = TipTextAt(CPoint(cursor));
    // With no text for the cell, the notification is still marked handled and nothing is copied.
    if (text.IsEmpty())
        return TRUE;
    CopyToolTipText(header, text);
    return TRUE;
}

LRESULT CSkinListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only thumb drags are intercepted. HIWORD carries the 16-bit thumb position.
    if ((message == WM_VSCROLL || message == WM_HSCROLL) &&
        (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)) {
        SCROLLINFO v = {sizeof(v), SIF_ALL}, h = {sizeof(h), SIF_ALL};
        // If reading the scroll info fails, nMax -1 and nPos 0 make SkinListThumbScrollPixels
        // return 0.
        if (!::GetScrollInfo(m_hWnd, SB_VERT, &v))
            v = SCROLLINFO{sizeof(v), 0, 0, -1, 0, 0, 0};
        if (!::GetScrollInfo(m_hWnd, SB_HORZ, &h))
            h = SCROLLINFO{sizeof(h), 0, 0, -1, 0, 0, 0};
        CRect client;
        GetClientRect(&client);
        int newPos = HIWORD(wParam);
        if (message == WM_VSCROLL)
            SendMessage(LVM_SCROLL, 0, SkinListThumbScrollPixels(v.nPos, newPos, v.nMax, v.nPage, client.Height()));
        else
            SendMessage(LVM_SCROLL, SkinListThumbScrollPixels(h.nPos, newPos, h.nMax, h.nPage, client.Width()), 0);
        // The default handling is skipped because LVM_SCROLL has already moved the list.
        return 0;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

BOOL CSkinListCtrl::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Erasing is skipped; OnPaint fills the area with white itself.
    return TRUE;
}

void CSkinListCtrl::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    // Any pending paint runs before the non-client area is recalculated.
    UpdateWindow();
    CListCtrl::OnNcCalcSize(calcValidRects, params);
}

void CSkinListCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect headerRect;
    // The header is a child window that paints itself, so its area is kept out of the screen DC.
    if (m_header.m_hWnd != NULL && m_header.IsWindowVisible()) {
        m_header.GetWindowRect(&headerRect);
        ScreenToClient(&headerRect);
        // Neither the buffer nor its copy may cover the header.
        dc.ExcludeClipRect(headerRect.left, headerRect.top, headerRect.right, headerRect.bottom);
    }
    CSkinMemDC buffer(&dc, client);
    // The buffer is a separate DC with its own clip region, so the header area is excluded there
    // as well.
    if (!headerRect.IsRectEmpty())
        buffer.ExcludeClipRect(headerRect.left, headerRect.top, headerRect.right, headerRect.bottom);
    CRect clip;
    buffer.GetClipBox(&clip);
    // Only the clip box is filled, and the text background is set to the same white.
    buffer.FillSolidRect(&clip, RGB(255, 255, 255));
    SetTextBkColor(RGB(255, 255, 255));
    // The default painting draws into the buffer, which the buffer's destructor copies to the
    // screen.
    DefWindowProc(WM_PAINT, (WPARAM)buffer.m_hDC, 0);
}

void CSkinListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    NMLVCUSTOMDRAW* draw = (NMLVCUSTOMDRAW*)header;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        // The flag is set for a selected item and cleared again at post-paint, which
        // CDRF_NOTIFYPOSTPAINT below makes the list send.
        g_drawingSelectedItem = GetItemState((int)draw->nmcd.dwItemSpec, LVIS_SELECTED) != 0;
        if (g_drawingSelectedItem) {
            draw->clrText = m_selectedText;
            draw->clrTextBk = m_selectedBack;
            // Drawn as not selected, so the list keeps our colours instead
            // of the system highlight; the item's own state is untouched.
            draw->nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
        }
        *result = CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPOSTPAINT:
        g_drawingSelectedItem = FALSE;
        *result = CDRF_DODEFAULT;
        break;
    default:
        *result = CDRF_DODEFAULT;
        break;
    }
}
