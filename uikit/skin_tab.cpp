/*
 * Keeps up to twenty tab items, each with a rectangle, an optional icon and optional bitmaps, and
 * paints them into an off-screen buffer filled with the skin colour. Mouse moves and clicks are
 * matched against m_itemRects to change m_hovered and m_selected, then tell the owner or parent
 * and repaint. Hover is cleared when a leave notification comes back from TrackMouseEvent. Tool
 * tips are looked up in m_tipTexts by the item index formatted as "%d" text, both in the hit test
 * and in the text request. The owner must call SetItemCount before filling rectangles, since it
 * clears them.
 */
#include "uikit/skin_tab.h"

#include "uikit/skin_colour.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/tool_tip_text.h"
#include "uikit/white_wash.h"


BEGIN_MESSAGE_MAP(CSkinTab, CStatic)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSELEAVE()
    ON_WM_ERASEBKGND()
    ON_TOOLTIP_NEEDTEXT(OnToolTipText)
END_MESSAGE_MAP()

CSkinTab::CSkinTab()
{
    // hwndTrack stays NULL here because the window does not exist yet; OnMouseMove fills it in
    // before each TrackMouseEvent call.
    m_leaveRequest = {sizeof(m_leaveRequest), TME_LEAVE, NULL, 0};
    for (int i = 0; i < SKINTAB_MAX_ITEMS; i++) {
        m_normalBitmaps[i] = m_hoverBitmaps[i] = m_selectedBitmaps[i] = NULL;
        m_icons[i] = NULL;
    }
}

CSkinTab::~CSkinTab()
{
    ClearItems();
}

// Frees every owned bitmap and icon and empties every rectangle for all twenty slots, not just the
// counted ones; the tip texts are left in place.
void CSkinTab::ClearItems()
{
    for (int i = 0; i < SKINTAB_MAX_ITEMS; i++) {
        HBITMAP* sets[3] = {m_normalBitmaps, m_hoverBitmaps, m_selectedBitmaps};
        for (HBITMAP* set : sets) {
            if (set[i] != NULL)
                ::DeleteObject(set[i]);
            set[i] = NULL;
        }
        if (m_icons[i] != NULL)
            ::DestroyIcon(m_icons[i]);
        m_icons[i] = NULL;
        m_itemRects[i] = CRect();
    }
}

void CSkinTab::SetItemCount(int count)
{
    // Clearing comes first, so calling this with the same count still drops all rectangles, icons
    // and bitmaps.
    ClearItems();
    if (count < 0)
        count = 0;
    m_itemCount = count > SKINTAB_MAX_ITEMS ? SKINTAB_MAX_ITEMS : count;
    // A hovered or selected index beyond the new count is reset to -1 so painting and hit tests
    // never reach a dropped item.
    if (m_hovered >= m_itemCount)
        m_hovered = -1;
    if (m_selected >= m_itemCount)
        m_selected = -1;
}

static HICON LoadIconFile(LPCWSTR file, int width, int height)
{
    if (file == NULL)
        return NULL;
    return (HICON)::LoadImageW(NULL, file, IMAGE_ICON, width, height, LR_LOADFROMFILE);
}

void CSkinTab::SetItemIcon(int index, LPCWSTR iconFile)
{
    if (index < 0 || index >= SKINTAB_MAX_ITEMS)
        return;
    if (m_icons[index] != NULL)
        ::DestroyIcon(m_icons[index]);
    // The icon is replaced even if the new file fails to load, which leaves NULL and no icon drawn
    // for that item.
    m_icons[index] = LoadIconFile(iconFile, 20, 22);
    // The style applies to the whole strip, so the last call of SetItemIcon or SetItemWideIcon
    // decides how every icon is placed.
    m_iconStyle = 1;
}

void CSkinTab::SetItemWideIcon(int index, LPCWSTR iconFile)
{
    if (index < 0 || index >= SKINTAB_MAX_ITEMS)
        return;
    if (m_icons[index] != NULL)
        ::DestroyIcon(m_icons[index]);
    m_icons[index] = LoadIconFile(iconFile, 75, 16);
    m_iconStyle = 2;
}

void CSkinTab::SetItemBitmaps(int index, LPCWSTR normal, LPCWSTR hover, LPCWSTR selected)
{
    if (index < 0 || index >= SKINTAB_MAX_ITEMS)
        return;
    LPCWSTR files[3] = {normal, hover, selected};
    HBITMAP* sets[3] = {m_normalBitmaps, m_hoverBitmaps, m_selectedBitmaps};
    for (int k = 0; k < 3; k++) {
        if (sets[k][index] != NULL)
            ::DeleteObject(sets[k][index]);
        // Each of the three slots is freed first, so a NULL file name clears that state's bitmap.
        sets[k][index] = files[k] != NULL ? (HBITMAP)::LoadImageW(NULL, files[k], IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)
                                          : NULL;
    }
}

void CSkinTab::SetItemTipText(int index, LPCWSTR text)
{
    CString key;
    key.Format(L"%d", index);
    // Tips are keyed by the index as text so OnToolHitTest and OnToolTipText can find them with
    // the same "%d" format.
    if (text == NULL || text[0] == 0)
        m_tipTexts.RemoveKey(key);
    else
        m_tipTexts.SetAt(key, CString(text));
}

void CSkinTab::PreSubclassWindow()
{
    // A static control without SS_NOTIFY does not receive mouse clicks, so the click and hover
    // handlers would never run.
    ModifyStyle(0, SS_NOTIFY);
}

BOOL CSkinTab::PreTranslateMessage(MSG* msg)
{
    // The leave notification is also caught here before dispatch; ClearHover returns early when
    // nothing is hovered, so running it twice is harmless.
    if (msg->message == WM_MOUSELEAVE && msg->hwnd == m_hWnd)
        ClearHover();
    return CStatic::PreTranslateMessage(msg);
}

void CSkinTab::ClearHover()
{
    if (m_hovered == -1)
        return;
    m_hovered = -1;
    Invalidate(FALSE);
}

BOOL CSkinTab::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // OnPaint covers the whole client area from its buffer, so skipping the erase avoids a flash
    // of background.
    return TRUE;
}

void CSkinTab::DrawItemBox(CDC* dc, int index, int from, int to)
{
    CRect box = m_itemRects[index];
    // The box reaches 4 pixels below the stored rectangle so each item overlaps its neighbour's
    // top edge.
    box.bottom += 4;
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    if (m_vertical) {
        // Stacked items keep their last row as a separator line; side-by-side items keep their
        // last column instead.
        CRect body(box.left, box.top, box.right, box.bottom - 1);
        CRect separator(box.left, box.bottom - 1, box.right, box.bottom);
        BlendWhiteGradient(body, dc->m_hDC, NULL, from, to, TRUE);
        BlendWhiteGradient(separator, dc->m_hDC, NULL, 100, 30, TRUE);
    } else {
        CRect body(box.left, box.top, box.right - 1, box.bottom);
        CRect separator(box.right - 1, box.top, box.right, box.bottom);
        BlendWhiteGradient(body, dc->m_hDC, NULL, from, to, FALSE);
        BlendWhiteGradient(separator, dc->m_hDC, NULL, 100, 30, FALSE);
    }
    HICON icon = m_icons[index];
    if (icon == NULL)
        return;
    CRect place = IconRect(index);
    if (!place.IsRectEmpty())
        ::DrawIconEx(dc->m_hDC, place.left, place.top, icon, place.Width(), place.Height(), 0, NULL, DI_NORMAL);
}

CRect CSkinTab::IconRect(int index) const
{
    if (index < 0 || index >= m_itemCount)
        return CRect();
    const CRect& item = m_itemRects[index];
    if (m_iconStyle == 1) {
        if (m_vertical)
            return CRect(CPoint((item.Width() - 19) / 2, item.top + 8), CSize(20, 20));
        // For example, an item (100, 0, 180, 30) gives an icon at (130, 5), 20 x 20.
        return CRect(CPoint(item.left + (item.Width() - 20) / 2, item.top + (item.Height() - 20) / 2), CSize(20, 20));
    }
    if (m_iconStyle == 2) {
        // Uses the same 4-pixel extension as DrawItemBox; a 30-pixel-high item gives a box of 34
        // and an icon top of (34 - 19) / 2 = 7.
        int boxHeight = item.Height() + 4;
        return CRect(CPoint(item.left + 2, (boxHeight - 19) / 2), CSize(75, 16));
    }
    return CRect();
}

void CSkinTab::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CSkinMemDC buffer(&dc, client);
    buffer.FillSolidRect(&client, GetAppSkinColour());
    // Unselected items are drawn from last to first, and the selected one is drawn after them all,
    // so its extended box lies on top of its neighbours.
    for (int i = m_itemCount - 1; i >= 0; i--) {
        if (i == m_selected)
            continue;
        if (i == m_hovered)
            DrawItemBox(&buffer, i, 50, 20);
        else
            DrawItemBox(&buffer, i, 70, 30);
    }
    if (m_selected >= 0 && m_selected < m_itemCount)
        DrawItemBox(&buffer, m_selected, 30, 5);
}

int CSkinTab::ItemAt(CPoint point, int skip) const
{
    for (int i = 0; i < m_itemCount; i++)
        if (i != skip && m_itemRects[i].PtInRect(point))
            return i;
    return -1;
}

void CSkinTab::OnMouseMove(UINT flags, CPoint point)
{
    // The hovered item is skipped, so staying on it sends no repeat message and causes no repaint;
    // moving onto empty space keeps the last hover until the mouse leaves.
    int item = ItemAt(point, m_hovered);
    if (item != -1) {
        m_hovered = item;
        if (m_owner != NULL)
            ::SendMessageW(m_owner, SKIN_MSG_HOVER, item, 1);
        Invalidate(FALSE);
    }
    // TrackMouseEvent is one-shot, so it is requested again on every move to keep the leave
    // notification coming.
    m_leaveRequest.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&m_leaveRequest);
    CStatic::OnMouseMove(flags, point);
}

void CSkinTab::OnMouseLeave()
{
    ClearHover();
}

void CSkinTab::OnLButtonDown(UINT flags, CPoint point)
{
    // The selected item is skipped, so clicking it again changes nothing and posts nothing.
    int item = ItemAt(point, m_selected);
    if (item != -1) {
        m_selected = item;
        // Stored one higher so 0 can mean that no item has been clicked yet.
        m_lastClickedPlusOne = item + 1;
        Invalidate(FALSE);
        HWND parent = ::GetParent(m_hWnd);
        if (parent != NULL)
            ::PostMessageW(parent, SKINTAB_SELECT_MSG, 0, item);
    }
    CStatic::OnLButtonDown(flags, point);
}

INT_PTR CSkinTab::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    int item = ItemAt(point, -1);
    CString key, text;
    key.Format(L"%d", item);
    // Returning -1 for an item without a tip means no tool is created there, so nothing is shown.
    if (item == -1 || !m_tipTexts.Lookup(key, text))
        return -1;
    info->hwnd = m_hWnd;
    // The item index becomes the tool id, which OnToolTipText reads back from idFrom.
    info->uId = (UINT_PTR)item;
    info->rect = m_itemRects[item];
    info->lpszText = LPSTR_TEXTCALLBACKW;
    return item;
}

BOOL CSkinTab::OnToolTipText(NMHDR* header, LRESULT* result)
{
    *result = 0;
    CString key, text;
    key.Format(L"%d", (int)header->idFrom);
    // An item whose tip was removed after the hit test leaves the request unanswered but still
    // handled.
    if (!m_tipTexts.Lookup(key, text))
        return TRUE;
    CopyToolTipText(header, text);
    return TRUE;
}
