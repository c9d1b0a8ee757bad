/*
 * common_controls.h - the common controls: CListCtrl, CTreeCtrl, CTabCtrl,
 * CHeaderCtrl, CToolTipCtrl, CSliderCtrl, CProgressCtrl. Each adds its own
 * messages to CWnd (one SendMessage a method); Create makes a child control
 * owned by the object. UI thread only.
 */
#ifndef VANTRI_CLASSLIB_COMMON_CONTROLS_H
#define VANTRI_CLASSLIB_COMMON_CONTROLS_H

#include "classlib/image_list.h"
#include "classlib/wnd.h"

// Thin wrappers over the common controls: each method sends one control message through
// CWnd::SendMessage and casts the result, and the classes add no data members, so each works on
// whatever window its CWnd holds. CListCtrl hands out its header as a CHeaderCtrl, and the members
// that fill records are defined in common_controls.cpp. Some methods put input into the RECT they
// pass, and the control then overwrites it with the result. Insert methods return the new index or
// -1, and several setters return the previous value.
class CHeaderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_HEADERW, NULL, style, rect, parent, id); }
    // HDM_GETITEMCOUNT gives -1 on failure.
    int GetItemCount() const { return (int)SendMessage(HDM_GETITEMCOUNT); }
    BOOL GetItem(int index, HDITEMW* item) const { return (BOOL)SendMessage(HDM_GETITEMW, index, (LPARAM)item); }
    BOOL SetItem(int index, HDITEMW* item) { return (BOOL)SendMessage(HDM_SETITEMW, index, (LPARAM)item); }
    int InsertItem(int index, HDITEMW* item) { return (int)SendMessage(HDM_INSERTITEMW, index, (LPARAM)item); }
    BOOL GetItemRect(int index, LPRECT rect) const { return (BOOL)SendMessage(HDM_GETITEMRECT, index, (LPARAM)rect); }
};

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWW, NULL, style, rect, parent, id); }
    int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
    // format is an LVCFMT_ value; a width or subItem of -1 is left out of the column record.
    int InsertColumn(int index, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index) { return (BOOL)SendMessage(LVM_DELETECOLUMN, index); }
    int GetColumnWidth(int index) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, index); }
    // The width goes in the low word of lParam; LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER size
    // the column to its content or its heading.
    BOOL SetColumnWidth(int index, int width) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0)); }
    int InsertItem(int index, LPCWSTR text, int image = -1);
    // Returns the new item's index, or -1; item->iItem chooses the position.
    int InsertItem(const LVITEMW* item) { return (int)SendMessage(LVM_INSERTITEMW, 0, (LPARAM)item); }
    BOOL SetItemText(int index, int subItem, LPCWSTR text);
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL GetItem(LVITEMW* item) const { return (BOOL)SendMessage(LVM_GETITEMW, 0, (LPARAM)item); }
    BOOL SetItem(const LVITEMW* item) { return (BOOL)SendMessage(LVM_SETITEMW, 0, (LPARAM)item); }
    BOOL SetItemState(int index, UINT state, UINT mask);
    // Only the state bits named in mask are returned.
    UINT GetItemState(int index, UINT mask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, index, mask); }
    BOOL DeleteItem(int index) { return (BOOL)SendMessage(LVM_DELETEITEM, index); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    // A start of -1 searches from the first item; flags such as LVNI_SELECTED choose what matches,
    // and a result of -1 means none is left.
    int GetNextItem(int start, int flags) const { return (int)SendMessage(LVM_GETNEXTITEM, start, MAKELPARAM(flags, 0)); }
    int GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
    UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
    // The list view reads the LVIR_ code from rect->left and then writes the rectangle over it, so
    // rect must not be NULL.
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const { rect->left = code; return (BOOL)SendMessage(LVM_GETITEMRECT, index, (LPARAM)rect); }
    BOOL GetSubItemRect(int index, int subItem, int code, LPRECT rect) const
    {
        // Works as GetItemRect does, with the sub-item index also passed in rect->top.
        rect->top = subItem;
        rect->left = code;
        return (BOOL)SendMessage(LVM_GETSUBITEMRECT, index, (LPARAM)rect);
    }
    // Returns the item under info->pt, or -1; info->flags tells where the point lies.
    int HitTest(LVHITTESTINFO* info) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)info); }
    int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
    // A zero mask in wParam makes style replace all extended styles; the previous styles are
    // returned.
    DWORD SetExtendedStyle(DWORD style) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style); }
    DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    // which is LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE; the list set before is returned.
    HIMAGELIST SetImageList(HIMAGELIST list, int which) { return (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, which, (LPARAM)list); }
    // CHeaderCtrl adds no data members, so the cast only retypes the CWnd that FromHandle gives
    // for the header window.
    CHeaderCtrl* GetHeaderCtrl() const { return (CHeaderCtrl*)CWnd::FromHandle((HWND)SendMessage(LVM_GETHEADER)); }
    int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
    int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
    BOOL EnsureVisible(int index, BOOL partialOk) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, index, partialOk); }
    BOOL Scroll(SIZE size) { return (BOOL)SendMessage(LVM_SCROLL, size.cx, size.cy); }
    // On a virtual list this sets the item count; on other lists it reserves room for count items.
    BOOL SetItemCount(int count) { return (BOOL)SendMessage(LVM_SETITEMCOUNT, count); }
    BOOL SetBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, color); }
    BOOL SetTextBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, color); }
    BOOL SetTextColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, color); }
    // Items first to last, inclusive, are marked for repainting, which happens when the window
    // next updates.
    BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, first, last); }
};

class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TREEVIEWW, NULL, style, rect, parent, id); }
    // By default the item goes last among the root items.
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(TVINSERTSTRUCTW* insert) { return (HTREEITEM)SendMessage(TVM_INSERTITEMW, 0, (LPARAM)insert); }
    BOOL DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
    // Passing TVI_ROOT as the item deletes every item.
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCWSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItem(TVITEMW* item) const { return (BOOL)SendMessage(TVM_GETITEMW, 0, (LPARAM)item); }
    BOOL SetItem(TVITEMW* item) { return (BOOL)SendMessage(TVM_SETITEMW, 0, (LPARAM)item); }
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return (HTREEITEM)SendMessage(TVM_GETNEXTITEM, code, (LPARAM)item); }
    // These pass NULL as the item where the navigation code needs none.
    HTREEITEM GetRootItem() const { return GetNextItem(NULL, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(NULL, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(NULL, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    // TRUE only when a child item exists now; an item marked as having children whose children are
    // not yet inserted gives FALSE.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != NULL; }
    BOOL SelectItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_SELECTITEM, TVGN_CARET, (LPARAM)item); }
    BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
    BOOL EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
    // The item handle goes in wParam and the mask in lParam, unlike TVM_GETNEXTITEM above.
    UINT GetItemState(HTREEITEM item, UINT mask) const { return (UINT)SendMessage(TVM_GETITEMSTATE, (WPARAM)item, mask); }
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
    {
        *(HTREEITEM*)rect = item;
        return (BOOL)SendMessage(TVM_GETITEMRECT, textOnly, (LPARAM)rect);
    }
    HTREEITEM HitTest(POINT point, UINT* flags = NULL) const;
    UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
    // A height of -1 restores the default; the previous height is returned.
    int SetItemHeight(int height) { return (int)SendMessage(TVM_SETITEMHEIGHT, height); }
    int GetItemHeight() const { return (int)SendMessage(TVM_GETITEMHEIGHT); }
    HIMAGELIST SetImageList(HIMAGELIST list, int which) { return (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, which, (LPARAM)list); }
    // These return the previous color; -1 restores the system color.
    COLORREF SetBkColor(COLORREF color) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, color); }
    COLORREF SetTextColor(COLORREF color) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, color); }
    // Sorts only the item's direct children by text, since a wParam of 0 asks for no recursion.
    BOOL SortChildren(HTREEITEM item) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)item); }
};

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TABCONTROLW, NULL, style, rect, parent, id); }
    int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
    // Returns the new tab's index, or -1.
    int InsertItem(int index, LPCWSTR text);
    BOOL DeleteItem(int index) { return (BOOL)SendMessage(TCM_DELETEITEM, index); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
    int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
    // Returns the previous selection or -1; no TCN_SELCHANGE notification is sent.
    int SetCurSel(int index) { return (int)SendMessage(TCM_SETCURSEL, index); }
    BOOL GetItemRect(int index, LPRECT rect) const { return (BOOL)SendMessage(TCM_GETITEMRECT, index, (LPARAM)rect); }
    // A larger of TRUE turns a display area into the window rectangle that holds it, FALSE does
    // the reverse; rect is changed in place.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, (LPARAM)rect); }
    HIMAGELIST SetImageList(HIMAGELIST list) { return (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)list); }
};

class CToolTipCtrl : public CWnd {
public:
    // A tip control owned by parent (style TTS_ALWAYSTIP by default).
    BOOL Create(CWnd* parent, DWORD style = TTS_ALWAYSTIP);
    // The default text makes the control ask the owner through TTN_GETDISPINFO each time; a toolId
    // of 0 adds wnd itself as the tool.
    BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT rect = NULL, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    // Tools added by AddTool use TTF_SUBCLASS, so relaying is needed only for tools added some
    // other way.
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    // which is a TTDT_ code; the time, in milliseconds, goes in the low word of lParam.
    void SetDelayTime(UINT which, int time) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(time, 0)); }
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
    void Pop() { SendMessage(TTM_POP); }
};

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TRACKBAR_CLASSW, NULL, style, rect, parent, id); }
    int GetPos() const { return (int)SendMessage(TBM_GETPOS); }
    // A wParam of TRUE repaints the slider at once.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    // Only the second message asks for a repaint, so a changed range is painted once.
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, FALSE, minPos); SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
    void GetRange(int& minPos, int& maxPos) const { minPos = (int)SendMessage(TBM_GETRANGEMIN); maxPos = (int)SendMessage(TBM_GETRANGEMAX); }
    void GetChannelRect(LPRECT rect) const { SendMessage(TBM_GETCHANNELRECT, 0, (LPARAM)rect); }
    void GetThumbRect(LPRECT rect) const { SendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)rect); }
    void SetPageSize(int size) { SendMessage(TBM_SETPAGESIZE, 0, size); }
    void SetLineSize(int size) { SendMessage(TBM_SETLINESIZE, 0, size); }
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(PROGRESS_CLASSW, NULL, style, rect, parent, id); }
    // PBM_SETRANGE32 takes the full int range, where PBM_SETRANGE holds 16-bit bounds.
    void SetRange(int minPos, int maxPos) { SendMessage(PBM_SETRANGE32, minPos, maxPos); }
    void GetRange(int& minPos, int& maxPos) const
    {
        PBRANGE range = {};
        // PBRANGE is filled with both bounds whatever the wParam.
        SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&range);
        minPos = range.iLow;
        maxPos = range.iHigh;
    }
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
    int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
    int OffsetPos(int delta) { return (int)SendMessage(PBM_DELTAPOS, delta); }
    int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, step); }
    // Advances by the step set with SetStep and returns the previous position; going past the
    // maximum starts again from the minimum.
    int StepIt() { return (int)SendMessage(PBM_STEPIT); }
};

#endif
