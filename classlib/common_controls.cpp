/*
 * common_controls.cpp - the common controls' members that fill records.
 */
#include "classlib/common_controls.h"

// Fills the zeroed records that the controls' messages take, sets mask bits only for the fields
// given, and sends each record with CWnd::SendMessage; an argument of -1 leaves its field out of
// the mask. The text getters hand a CString buffer to the control to fill and then set the
// string's length. ToolRecord builds the one tool record that AddTool, DelTool and UpdateTipText
// share, so all three name a tool the same way.
int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int subItem)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = format;
    column.pszText = (LPWSTR)heading;
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return (int)SendMessage(LVM_INSERTCOLUMNW, index, (LPARAM)&column);
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    LVITEMW item = {};
    // An image of -1 leaves the image out of the mask, so the item gets no image set.
    item.mask = LVIF_TEXT | (image != -1 ? LVIF_IMAGE : 0);
    item.iItem = index;
    item.pszText = (LPWSTR)text;
    item.iImage = image;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text)
{
    // LVM_SETITEMTEXTW takes the item index in wParam and reads only iSubItem and pszText, so no
    // mask is set.
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = (LPWSTR)text;
    return (BOOL)SendMessage(LVM_SETITEMTEXTW, index, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    CString text;
    LVITEMW item = {};
    item.iSubItem = subItem;
    // The buffer doubles from 256 characters for as long as the control fills it to size - 1,
    // which may mean the text was cut. Example: a 300-character text gives 255 at size 256, then
    // 300 at size 512, which ends the loop. Growth stops at 1 << 20 characters (1,048,576), where
    // longer text stays cut.
    for (int size = 256;; size *= 2) {
        item.cchTextMax = size;
        item.pszText = text.GetBufferSetLength(size);
        int got = (int)SendMessage(LVM_GETITEMTEXTW, index, (LPARAM)&item);
        if (got < size - 1 || size >= (1 << 20)) {
            text.ReleaseBuffer(got);
            return text;
        }
    }
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = (LPARAM)data;
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A failed read and stored data of 0 both give 0.
    return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    // The item index goes in wParam; an index of -1 sets the state of every item.
    return (BOOL)SendMessage(LVM_SETITEMSTATE, index, (LPARAM)&item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = (LPWSTR)text;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = (LPWSTR)text;
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    return InsertItem(&insert);
}

CString CTreeCtrl::GetItemText(HTREEITEM handle) const
{
    CString text;
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    // Text longer than 1023 characters comes back cut; a failed read gives an empty string.
    item.cchTextMax = 1024;
    item.pszText = text.GetBufferSetLength(1024);
    if (!GetItem(&item)) {
        text.ReleaseBuffer(0);
        return text;
    }
    // Without a length, ReleaseBuffer counts up to the terminating zero the control wrote.
    text.ReleaseBuffer();
    return text;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM handle, LPCWSTR text)
{
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = (LPWSTR)text;
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM handle) const
{
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM handle, DWORD_PTR data)
{
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    item.lParam = (LPARAM)data;
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM handle, int image, int selectedImage)
{
    TVITEMW item = {};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = handle;
    item.iImage = image;
    item.iSelectedImage = selectedImage;
    return SetItem(&item);
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    TVHITTESTINFO info = {};
    info.pt = point;
    HTREEITEM item = (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)&info);
    if (flags != NULL)
        *flags = info.flags;
    return item;
}

int CTabCtrl::InsertItem(int index, LPCWSTR text)
{
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)text;
    return (int)SendMessage(TCM_INSERTITEMW, index, (LPARAM)&item);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    BOOL made = CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, NULL, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, parent != NULL ? parent->m_hWnd : NULL, NULL);
    // The control is made with no size; this call repeats the topmost order without moving, sizing
    // or activating it.
    if (made)
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return made;
}

static TOOLINFOW ToolRecord(CWnd* wnd, UINT_PTR toolId, LPCWSTR text)
{
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.hwnd = wnd->m_hWnd;
    // Tool id 0 means the tool is the whole window wnd, named by its handle; any other id names an
    // area inside wnd. TTF_SUBCLASS lets the control watch wnd's mouse messages itself.
    if (toolId == 0) {
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.uId = (UINT_PTR)wnd->m_hWnd;
    } else {
        info.uFlags = TTF_SUBCLASS;
        info.uId = toolId;
    }
    info.lpszText = (LPWSTR)text;
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFOW info = ToolRecord(wnd, toolId, text);
    if (rect != NULL)
        info.rect = *rect;
    else if (toolId != 0)
        ::GetClientRect(wnd->m_hWnd, &info.rect);
    return (BOOL)SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&info);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    // The record is rebuilt with the same id and flags so that the control finds the tool that was
    // added earlier.
    TOOLINFOW info = ToolRecord(wnd, toolId, NULL);
    SendMessage(TTM_DELTOOLW, 0, (LPARAM)&info);
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFOW info = ToolRecord(wnd, toolId, text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
}
