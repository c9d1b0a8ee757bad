/*
 * skin_list_ctrl.h - CSkinListCtrl: a report-style list view for skinned
 * dialogs. It paints through one off-screen bitmap on white, draws selected
 * rows in its own colours, has a CSkinHeaderCtrl, per-cell tool tips, and
 * scrolls smoothly while a skinned scroll bar's thumb is dragged.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_LIST_CTRL_H
#define VANTRI_UIKIT_SKIN_LIST_CTRL_H

#include "classlib/classlib.h"
#include "uikit/skin_header_ctrl.h"

#define SKINLIST_SELECTED_TEXT 0xE5E5E5
#define SKINLIST_SELECTED_BACK 0xA57B73

// Pixels that a thumb drag from oldPos to newPos scrolls along one axis:
// (newPos - oldPos) * content / (max + 1), where content is
// (max + 1) * clientSize / page (clientSize when page is 0). 0 for max < 0.
int SkinListThumbScrollPixels(int oldPos, int newPos, int max, int page, int clientSize);

class CSkinListCtrl : public CListCtrl {
public:
    CSkinListCtrl();

    // Creates the list and skins its header.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Stores the tool tip of a cell under the key item * 100 + subItem.
    void SetCellTipText(int item, int subItem, LPCWSTR text);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    // The tool tip text of the cell label at a client point; empty when the
    // point is on no item label or the cell has no text.
    CString TipTextAt(CPoint point) const;
    // TTN_NEEDTEXTA / TTN_NEEDTEXTW; TRUE when handled.
    BOOL OnToolTipText(NMHDR* header, LRESULT* result);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CSkinHeaderCtrl m_header;
    COLORREF m_skinColour;
    COLORREF m_selectedText = SKINLIST_SELECTED_TEXT;
    COLORREF m_selectedBack = SKINLIST_SELECTED_BACK;
    CMapStringToString m_cellTips;
    UINT m_tipHitMask = LVHT_ONITEMLABEL;

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void SkinHeader();
    int CellAt(CPoint point) const;
};

#endif
