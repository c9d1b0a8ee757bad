/*
 * tree_ctrl_bt.cpp - the buddy tree (tree_ctrl_bt.h).
 */
#include "shell/tree_ctrl_bt.h"

#include "foundation/log_codes.h"
#include "res/resource.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/white_wash.h"

const COLORREF BT_COLOUR_SEPARATOR = RGB(235, 235, 235);
const COLORREF BT_COLOUR_SELECTED = RGB(255, 231, 169);
const COLORREF BT_COLOUR_HOVER = RGB(218, 240, 255);
const COLORREF BT_COLOUR_BAND_END = RGB(196, 220, 247);
const COLORREF BT_COLOUR_NESTED_GROUP = RGB(70, 153, 197);
// The distance from a leaf's text start back to the left edge of its icon.
const int BT_ICON_LEFT_OF_TEXT = 20;
// With m_flat set, icons and labels move left by this many pixels, into the space the expand glyph
// would otherwise take.
const int BT_FLAT_SHIFT = 15;
const int BT_TEXT_TOP = 6;

// Turns the scroll state into the origin and size of the painted content. Horizontally, the
// content is as wide as the client, or horzMax + 1 when that is wider, and it is shifted left by
// the scroll position. Vertically, offsetY is -rowHeight * vertPos; for example, row height 25 at
// position 3 gives -75.
TreeBtLayout TreeBtComputeLayout(const CRect& client, BOOL hasHorz, int horzPos, int horzMax, BOOL hasVert,
                                 int vertPos, int vertMin, int vertMax, int rowHeight)
{
    TreeBtLayout layout;
    layout.client = client;
    if (hasHorz) {
        layout.offsetX = -horzPos;
        layout.contentWidth = client.Width() > horzMax + 1 ? client.Width() : horzMax + 1;
    } else {
        layout.offsetX = client.left;
        layout.contentWidth = client.Width();
    }
    if (hasVert) {
        // A range of exactly 0..200 is treated as a maximum of 0.
        int maximum = vertMin == 0 && vertMax == 200 ? 0 : vertMax;
        layout.offsetY = -rowHeight * vertPos;
        // For example, with row height 25 and maximum 10, needed is 26 * 12 = 312. A client 400 px
        // high keeps 400 as the content height.
        int needed = (rowHeight + 1) * (maximum + 2);
        layout.contentHeight = client.Height() < needed ? needed : client.Height();
    } else {
        layout.offsetY = client.top;
        layout.contentHeight = client.Height();
    }
    return layout;
}

BEGIN_MESSAGE_MAP(CTreeCtrlBT, CPressPointTreeCtrl)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

CTreeCtrlBT::CTreeCtrlBT()
{
    // Both fonts share every setting except their weight.
    for (CFont* font : {&m_boldFont, &m_normalFont})
        font->CreateFont(12, 0, 0, 0, font == &m_boldFont ? FW_BOLD : FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0x20, L"\x5B8B\x4F53");
}

CTreeCtrlBT::~CTreeCtrlBT()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

// The records hold handles of the destroyed window, so they are dropped together with the hover
// and click handles.
void CTreeCtrlBT::PostNcDestroy()
{
    m_items.clear();
    m_records.clear();
    m_hoverItem = m_lastClicked = NULL;
}

// The row height is set as soon as the window is subclassed, before any items are added.
void CTreeCtrlBT::PreSubclassWindow()
{
    ::SendMessageW(m_hWnd, TVM_SETITEMHEIGHT, TREE_BT_ROW_HEIGHT, 0);
}

// Bitmaps are cached by resource id, and id 0 means no icon. A failed load is cached as an empty
// entry, so a missing resource is tried once and answers NULL from then on.
CBitmap* CTreeCtrlBT::Icon(UINT id)
{
    if (id == 0)
        return NULL;
    auto found = m_icons.find(id);
    if (found != m_icons.end())
        return found->second.get();
    std::unique_ptr<CBitmap> bitmap(new CBitmap);
    if (!bitmap->LoadBitmap(id))
        bitmap.reset();
    CBitmap* result = bitmap.get();
    m_icons[id] = std::move(bitmap);
    return result;
}

HTREEITEM CTreeCtrlBT::AddItem(LPCWSTR text, HTREEITEM parent, const char* key, const char* jid, LPCWSTR name,
                               BOOL leaf, UINT iconId)
{
    if (text == NULL)
        text = L"";
    // A NULL parent inserts at the root. Items are always appended after their siblings.
    HTREEITEM item = CTreeCtrl::InsertItem(text, 0, 1, parent != NULL ? parent : TVI_ROOT, TVI_LAST);
    if (item == NULL)
        return NULL;
    std::unique_ptr<TreeBtItem> record(new TreeBtItem);
    record->item = item;
    record->iconId = iconId;
    record->icon = Icon(iconId);
    record->key = key != NULL ? key : "";
    record->jid = jid != NULL ? jid : "";
    record->name = name != NULL ? name : L"";
    record->displayText = text;
    // The offline flag is derived from the icon id alone.
    record->offline = iconId == IDB_PERSON_OFFLINE;
    record->leaf = leaf;
    // Placeholder rows are recognised by their text, and a double-click on one does nothing.
    record->placeholder = wcscmp(text, TREE_PLACEHOLDER_TEXT) == 0;
    // The parent key is copied from the parent's record. A parent without a record leaves
    // parentKey empty, although hasParent is still TRUE.
    if (parent != NULL && parent != TVI_ROOT) {
        record->hasParent = TRUE;
        TreeBtItem* up = FindItem(parent);
        if (up != NULL)
            record->parentKey = up->key;
    }
    // When the handle already has a record, the new record takes its place in m_records. This
    // frees the old one and keeps exactly one record per handle.
    auto old = m_items.find(item);
    if (old != m_items.end()) {
        for (auto& kept : m_records) {
            if (kept.get() == old->second) {
                kept = std::move(record);
                old->second = kept.get();
                break;
            }
        }
    } else {
        m_items[item] = record.get();
        m_records.push_back(std::move(record));
    }
    return item;
}

TreeBtItem* CTreeCtrlBT::FindItem(HTREEITEM item)
{
    auto found = m_items.find(item);
    return found != m_items.end() ? found->second : NULL;
}

TreeBtItem* CTreeCtrlBT::FindItemByJid(const char* jid)
{
    if (jid == NULL)
        return NULL;
    // Records are scanned in insertion order and the first case-insensitive match wins. Empty jids
    // never match, so group rows are skipped.
    for (auto& record : m_records)
        if (!record->jid.empty() && _stricmp(record->jid.c_str(), jid) == 0)
            return record.get();
    return NULL;
}

void CTreeCtrlBT::SetItemIcon(HTREEITEM item, UINT iconId)
{
    TreeBtItem* record = FindItem(item);
    if (record == NULL)
        return;
    record->iconId = iconId;
    record->icon = Icon(iconId);
    // The whole window is invalidated because OnPaint redraws every row.
    Invalidate(FALSE);
}

void CTreeCtrlBT::InitImages(COLORREF maskColour)
{
    // Looked up at run time: not every import library of comctl32 lists it.
    typedef BOOL(WINAPI * FlatEnable)(HWND, int, UINT);
    HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
    FlatEnable enable = comctl != NULL ? (FlatEnable)(void*)::GetProcAddress(comctl, "FlatSB_EnableScrollBar") : NULL;
    if (enable != NULL)
        enable(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
    CBitmap collapsed, expanded;
    // Both bitmaps must load and be the same size; otherwise the glyph list is left as it was.
    if (!collapsed.LoadBitmap(IDB_TREE_COLLAPSED) || !expanded.LoadBitmap(IDB_TREE_EXPANDED))
        return;
    CSize first = collapsed.GetSize(), second = expanded.GetSize();
    if (first != second)
        return;
    m_glyphWidth = first.cx;
    m_glyphHeight = first.cy;
    m_glyphs.DeleteImageList();
    // Index 0 holds the collapsed glyph and index 1 the expanded one, which is how PaintItem
    // chooses by TVIS_EXPANDED.
    if (m_glyphs.Create(9, 9, ILC_COLOR24 | ILC_MASK, 2, 0)) {
        m_glyphs.Add(collapsed, maskColour);
        m_glyphs.Add(expanded, maskColour);
    }
}

BOOL CTreeCtrlBT::DeleteAllItems()
{
    BOOL done = CTreeCtrl::DeleteAllItems();
    // After the control's items are gone their handles are stale, so the records and the hover and
    // click handles are dropped as well.
    m_items.clear();
    m_records.clear();
    m_hoverItem = m_lastClicked = NULL;
    return done;
}

void CTreeCtrlBT::UpdateLayout()
{
    CRect client;
    GetClientRect(&client);
    int horzMin = 0, horzMax = 0, vertMin = 0, vertMax = 0;
    // A bar counts only when the style includes it and its range is not empty.
    BOOL hasHorz = (GetStyle() & WS_HSCROLL) != 0 && ::GetScrollRange(m_hWnd, SB_HORZ, &horzMin, &horzMax) &&
                   horzMax > horzMin;
    BOOL hasVert = (GetStyle() & WS_VSCROLL) != 0 && ::GetScrollRange(m_hWnd, SB_VERT, &vertMin, &vertMax) &&
                   vertMax > vertMin;
    m_layout = TreeBtComputeLayout(client, hasHorz, GetScrollPos(SB_HORZ), horzMax, hasVert, GetScrollPos(SB_VERT),
                                   vertMin, vertMax, GetItemHeight());
}

void CTreeCtrlBT::OnSize(UINT type, int cx, int cy)
{
    CTreeCtrl::OnSize(type, cx, cy);
    UpdateLayout();
    Invalidate(FALSE);
}

BOOL CTreeCtrlBT::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Erasing is skipped because OnPaint fills the whole client through the memory DC.
    return TRUE;
}

void CTreeCtrlBT::OnPaint()
{
    CPaintDC paintDc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // The layout is refreshed on every paint because scroll positions change without any resize.
    UpdateLayout();
    CSkinMemDC memory(&paintDc, client); // copied to the window when it goes
    if (memory.m_hDC == NULL)
        return;
    memory.FillSolidRect(&client, GetAppSkinColour());
    // m_backgroundBlend is the percentage of skin colour that stays visible. For example, 40 gives
    // white an alpha of 60 * 255 / 100 = 153.
    BlendSolid(memory.m_hDC, client, RGB(255, 255, 255), (BYTE)((100 - m_backgroundBlend) * 255 / 100));
    memory.SetBkMode(TRANSPARENT);
    // The walk stops at the first row whose rect cannot be read or that starts below the client.
    // Rows without a record are not drawn.
    for (HTREEITEM item = GetFirstVisibleItem(); item != NULL; item = GetNextVisibleItem(item)) {
        CRect text;
        if (!GetItemRect(item, &text, TRUE) || text.top > client.bottom)
            break;
        TreeBtItem* record = FindItem(item);
        if (record != NULL)
            PaintItem(&memory, record, item, client);
    }
}

void CTreeCtrlBT::PaintItem(CDC* dc, TreeBtItem* record, HTREEITEM item, const CRect& client)
{
    (void)client;
    UINT state = GetItemState(item, TVIS_SELECTED | TVIS_EXPANDED);
    // The selection is drawn only while the tree has focus or has TVS_SHOWSELALWAYS.
    BOOL selected = (state & TVIS_SELECTED) != 0 && (::GetFocus() == m_hWnd || (GetStyle() & TVS_SHOWSELALWAYS) != 0);
    CRect whole, text;
    GetItemRect(item, &whole, FALSE);
    GetItemRect(item, &text, TRUE);
    // The row spans the full content width. Its last pixel line is kept back for the separator.
    CRect row(m_layout.offsetX, whole.top, m_layout.offsetX + m_layout.contentWidth, whole.bottom - 1);
    if (m_separatorLines)
        dc->FillSolidRect(row.left, row.bottom, row.Width(), 1, BT_COLOUR_SEPARATOR);
    CDC source;
    source.CreateCompatibleDC(dc->m_hDC);
    CSize iconSize = record->icon != NULL ? record->icon->GetSize() : CSize(0, 0);
    // drawIcon stores the x it was given, so the label follows the icon's slot even when no bitmap
    // exists.
    int iconX = text.left; // where the icon was drawn: the text follows it
    auto drawIcon = [&](int x) {
        iconX = x;
        if (record->icon == NULL || source.m_hDC == NULL)
            return;
        HBITMAP old = source.SelectObject(record->icon->m_hObject);
        dc->TransparentBlt(x, row.top + (row.Height() - iconSize.cy) / 2, iconSize.cx, iconSize.cy, source.m_hDC, 0,
                           0, iconSize.cx, iconSize.cy, record->iconTransparent);
        source.SelectObject(old);
    };
    int flatShift = m_flat ? BT_FLAT_SHIFT : 0;
    // For a leaf, the selection colour wins over the hover colour, and the icon sits
    // BT_ICON_LEFT_OF_TEXT px left of the text.
    if (record->leaf) {
        if (selected)
            dc->FillSolidRect(&row, BT_COLOUR_SELECTED);
        else if (item == m_hoverItem)
            dc->FillSolidRect(&row, BT_COLOUR_HOVER);
        drawIcon(text.left - BT_ICON_LEFT_OF_TEXT - flatShift);
    } else {
        // Each 8-bit channel is shifted left by 8 to fill TRIVERTEX's 16-bit channel, giving a
        // horizontal fade from m_bandColour to BT_COLOUR_BAND_END.
        if (m_rowBands) {
            TRIVERTEX vertices[2] = {
                {row.left, row.top, (COLOR16)(GetRValue(m_bandColour) << 8), (COLOR16)(GetGValue(m_bandColour) << 8),
                 (COLOR16)(GetBValue(m_bandColour) << 8), 0},
                {row.right, row.bottom, (COLOR16)(GetRValue(BT_COLOUR_BAND_END) << 8),
                 (COLOR16)(GetGValue(BT_COLOUR_BAND_END) << 8), (COLOR16)(GetBValue(BT_COLOUR_BAND_END) << 8), 0}};
            GRADIENT_RECT span = {0, 1};
            ::GradientFill(dc->m_hDC, vertices, 2, &span, 1, GRADIENT_FILL_RECT_H);
        }
        if (item == m_hoverItem)
            dc->FillSolidRect(&row, BT_COLOUR_HOVER);
        // The glyph ends 4 px left of the text and is left out in flat mode.
        if (!m_flat && m_glyphs.GetSafeHandle() != NULL)
            m_glyphs.Draw(dc->m_hDC, (state & TVIS_EXPANDED) != 0 ? 1 : 0,
                          CPoint(text.left - 4 - m_glyphWidth, row.top + (row.Height() - m_glyphHeight) / 2),
                          ILD_TRANSPARENT);
        // A group's icon starts where its text would, so the label moves past the icon.
        drawIcon(text.left - flatShift);
    }
    // Top-level rows are bold unless the tree is flat. Nested groups are always bold in
    // BT_COLOUR_NESTED_GROUP, nested leaves always use m_textColour, and m_selectedTextColour
    // applies only to selected top-level rows when bands are on.
    BOOL topLevel = !record->hasParent;
    CFont* font = topLevel && !m_flat ? &m_boldFont : &m_normalFont;
    COLORREF colour = selected && m_rowBands ? m_selectedTextColour : m_textColour;
    if (!topLevel && !record->leaf) {
        colour = BT_COLOUR_NESTED_GROUP;
        font = &m_boldFont;
    } else if (!topLevel && record->leaf) {
        colour = m_textColour;
    }
    HFONT oldFont = (HFONT)::SelectObject(dc->m_hDC, font->m_hObject);
    dc->SetTextColor(colour);
    // For example, a leaf whose text starts at 60 in a tree that is not flat, with a 16 px icon at
    // 40 and m_textIndent 4, has its label drawn at 60.
    int x = record->icon != NULL ? iconX + iconSize.cx + m_textIndent : text.left - flatShift;
    ::TextOutW(dc->m_hDC, x, whole.top + BT_TEXT_TOP, record->displayText, record->displayText.GetLength());
    ::SelectObject(dc->m_hDC, oldFont);
}

void CTreeCtrlBT::Hover(CPoint point)
{
    m_mousePoint = point;
    UINT flags = 0;
    HTREEITEM item = CTreeCtrl::HitTest(point, &flags);
    // Only a hit on an item changes the hover, so moving off all items keeps the last row
    // highlighted.
    if (item != NULL && item != m_hoverItem) {
        m_hoverItem = item;
        Invalidate(FALSE);
    }
}

void CTreeCtrlBT::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    // The control handles the move itself first.
    Default();
    Hover(point);
}

void CTreeCtrlBT::OnPress(CPoint point, BOOL right)
{
    // A right press moves the hover highlight to the pressed row; a left press changes nothing
    // here.
    if (right)
        Hover(point);
}

void CTreeCtrlBT::OnClick(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    UINT flags = 0;
    // NM_CLICK carries no point, so the stored press point is hit-tested instead.
    HTREEITEM item = CTreeCtrl::HitTest(m_pressPoint, &flags);
    if (item == NULL)
        return;
    m_lastClicked = item;
    TreeBtItem* record = FindItem(item);
    // A click on a group's row toggles the group. Clicks on the expand button are left to the
    // control so the group is not toggled twice.
    if ((flags & TVHT_ONITEMBUTTON) == 0 && record != NULL && !record->leaf) {
        BOOL expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        Expand(item, expanded ? TVE_COLLAPSE : TVE_EXPAND);
    }
}

BOOL CTreeCtrlBT::PreTranslateMessage(MSG* msg)
{
    // Every double-click on this tree is consumed. The action runs only for a selected leaf that
    // has a parent and is not a placeholder.
    if (msg->message == WM_LBUTTONDBLCLK && msg->hwnd == m_hWnd) {
        HTREEITEM item = GetSelectedItem();
        TreeBtItem* record = item != NULL ? FindItem(item) : NULL;
        if (record != NULL && record->leaf && record->hasParent && !record->placeholder) {
            // Copies are taken so the call does not depend on the record outliving the hook.
            std::string jid = record->jid, key = record->key;
            CString name = record->name;
            // An empty jid is passed as NULL, so the chat and history actions skip it.
            TreeRunDoubleClick(m_doubleClickMode, m_roomEntries, jid.empty() ? NULL : jid.c_str(), key.c_str(), name,
                               LOG_CODE_TREE_BT_DOUBLE_CLICK);
        }
        return TRUE;
    }
    return CPressPointTreeCtrl::PreTranslateMessage(msg);
}
