/*
 * friend_list.cpp - CFriendList: rows painted from bitmap strips.
 */
#include "uikit/friend_list.h"

// Drawing and measuring arrive as reflected messages and go to DrawItem and MeasureItem.
// Right-button presses and key presses go to OnSwallow, which returns without default handling, so
// neither moves the selection.
BEGIN_MESSAGE_MAP(CFriendList, CListCtrl)
ON_MESSAGE(WM_REFLECT_BASE + WM_DRAWITEM, OnReflectDrawItem)
ON_MESSAGE(WM_REFLECT_BASE + WM_MEASUREITEM, OnReflectMeasureItem)
ON_MESSAGE(WM_RBUTTONDOWN, OnSwallow)
ON_MESSAGE(WM_KEYDOWN, OnSwallow)
END_MESSAGE_MAP()

CString FriendListRowText(const CString& text, BOOL selected)
{
    // Selected rows are cut sooner. A selected 20-character text becomes its first 8 plus "..."
    // (11 characters). An unselected text of 23 stays whole, and one of 24 becomes its first 22
    // plus "...".
    int limit = selected ? 16 : 23;
    int keep = selected ? 8 : 22;
    if (text.GetLength() <= limit)
        return text;
    return text.Left(keep) + L"...";
}

CFriendList::CFriendList() : m_nHoverItem(-2) {}

CFriendList::~CFriendList()
{
    // TileRow makes the pattern brushes on the first paint, and they are owned here. The CBitmap
    // members free their own bitmaps.
    if (m_tileBrush != NULL)
        ::DeleteObject(m_tileBrush);
    if (m_selTileBrush != NULL)
        ::DeleteObject(m_selTileBrush);
}

void CFriendList::PreSubclassWindow()
{
    // A bitmap that fails to load keeps a NULL handle, and the drawing helpers then skip it
    // instead of painting it.
    m_bmSelLeft.LoadBitmap(FRIENDLIST_SEL_LEFT);
    m_bmSelTile.LoadBitmap(FRIENDLIST_SEL_TILE);
    m_bmSelRight.LoadBitmap(FRIENDLIST_SEL_RIGHT);
    m_bmLeft.LoadBitmap(FRIENDLIST_LEFT);
    m_bmTile.LoadBitmap(FRIENDLIST_TILE);
    // A state image list one pixel wide sets the row height.
    m_bmRowHeight.CreateBitmap(1, FRIENDLIST_ROW_HEIGHT, 1, 1, NULL);
    if (m_rowHeightList.Create(1, FRIENDLIST_ROW_HEIGHT - 1, ILC_COLOR24, 1, 1)) {
        m_rowHeightList.Add(m_bmRowHeight.m_hObject, (HBITMAP)NULL);
        SetImageList(m_rowHeightList, LVSIL_STATE);
    }
    CRect window;
    GetWindowRect(&window);
    InsertColumn(0, L"PID", LVCFMT_LEFT);
    // This is a first width taken from the window rectangle. DrawItem later resets it to the
    // client width minus one.
    SetColumnWidth(0, window.Width() - 5);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP);
}

int CFriendList::AddItem(LPCWSTR text)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // An index equal to the item count appends the row at the end.
    item.iItem = GetItemCount();
    item.pszText = (LPWSTR)text;
    item.iImage = 0;
    int index = InsertItem(&item);
    m_nHoverItem = -2;
    return index;
}

void CFriendList::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = FRIENDLIST_ROW_HEIGHT; }

// Copies a whole bitmap to (x, y) of dc, height rows at most (0: all).
static void BlitBitmapAt(HDC dc, HDC mem, const CBitmap& bitmap, int x, int y, int height)
{
    if (bitmap.m_hObject == NULL)
        return;
    CSize size = bitmap.GetSize();
    HGDIOBJ old = ::SelectObject(mem, bitmap.m_hObject);
    ::BitBlt(dc, x, y, size.cx, height > 0 ? height : size.cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
}

// Copies of tile, each width wide and height rows tall, side by side from
// (x, y) while their left edge is below end (the last one may reach past
// end): one fill with the tile as pattern, aligned on x.
static void TileRow(HDC dc, const CBitmap& tile, HBRUSH* brush, int x, int y, int end, int height)
{
    int width = tile.GetSize().cx;
    if (tile.m_hObject == NULL || width <= 0 || x >= end)
        return;
    // The brush is made once per tile and cached through the pointer into the list's member, so
    // later rows reuse it; the destructor deletes it.
    if (*brush == NULL)
        *brush = ::CreatePatternBrush((HBITMAP)tile.m_hObject);
    if (*brush == NULL)
        return;
    // The count is rounded up to whole tiles. A span of 50 pixels with 16-pixel tiles gives 4
    // tiles, 64 pixels wide, ending 14 pixels past end.
    int count = (end - x + width - 1) / width;
    // The brush origin moves to (x, y) so the pattern's first column falls at x. It is put back
    // afterwards for later drawing on this DC.
    POINT oldOrigin;
    ::SetBrushOrgEx(dc, x, y, &oldOrigin);
    HGDIOBJ oldBrush = ::SelectObject(dc, *brush);
    ::PatBlt(dc, x, y, count * width, height, PATCOPY);
    ::SelectObject(dc, oldBrush);
    ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, NULL);
}

void CFriendList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CRect client;
    GetClientRect(&client);
    int W = client.Width();
    const CRect item(dis->rcItem);
    HDC dc = dis->hDC;
    // The column follows the client width (setting an unchanged width would
    // only invalidate the list again).
    if (GetColumnWidth(0) != W - 1)
        SetColumnWidth(0, W - 1);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, FRIENDLIST_TEXT_COLOUR);
    // One memory DC serves every bitmap copy of the row and is deleted before the text is drawn.
    // If it cannot be made, the row is left unpainted.
    HDC mem = ::CreateCompatibleDC(dc);
    if (mem == NULL)
        return;
    // The selection is read from the list's own item state, and it picks both the strip set and
    // the text limit.
    BOOL selected = (GetItemState((int)dis->itemID, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const CBitmap& left = selected ? m_bmSelLeft : m_bmLeft;
    const CBitmap& tile = selected ? m_bmSelTile : m_bmTile;
    int capWidth = left.GetSize().cx;
    int tileWidth = tile.GetSize().cx;
    // The left cap sits two pixels in. The tiles start right after it and run towards the right
    // edge, where a selected row also gets its right cap.
    BlitBitmapAt(dc, mem, left, item.left + 2, item.top, 0);
    if (tileWidth > 0)
        TileRow(dc, tile, selected ? &m_selTileBrush : &m_tileBrush, capWidth + client.left + 2, item.top,
                selected ? W - tileWidth + 17 : W, FRIENDLIST_ROW_HEIGHT - 1);
    if (selected)
        BlitBitmapAt(dc, mem, m_bmSelRight, W - tileWidth - 1, item.top, 0);
    ::DeleteDC(mem);
    CString text = FriendListRowText(GetItemText((int)dis->itemID, 0), selected);
    CRect textRect = item;
    textRect.OffsetRect(32, 5);
    ::DrawTextW(dc, text, text.GetLength(), &textRect, DT_LEFT | DT_TOP);
}

LRESULT CFriendList::OnReflectDrawItem(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    return TRUE;
}

LRESULT CFriendList::OnReflectMeasureItem(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    MeasureItem((LPMEASUREITEMSTRUCT)lParam);
    return TRUE;
}

LRESULT CFriendList::OnSwallow(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return 0;
}
