/*
 * skin_tab.h - CSkinTab: a strip of up to twenty items drawn as translucent
 * white washes over the skin colour, each with an optional icon. Moving onto
 * an item sends SKIN_MSG_HOVER to the owner window (wParam the index,
 * lParam 1); clicking an item that is not selected selects it and posts
 * SKINTAB_SELECT_MSG to the parent (wParam 0, lParam the index). The owner
 * sets the item count, then fills m_itemRects (client coordinates).
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_TAB_H
#define VANTRI_UIKIT_SKIN_TAB_H

#include "classlib/classlib.h"
#include "uikit/uikit_messages.h"

#define SKINTAB_MAX_ITEMS 20

class CSkinTab : public CStatic {
public:
    CSkinTab();
    ~CSkinTab() override;

    // Stores the count (at most 20; more is cut to 20) and discards every
    // item's rectangle, icon and bitmaps.
    void SetItemCount(int count);
    // Loads an icon file for item index at 20 x 22 and sets icon style 1.
    // A file that does not load leaves the item without an icon; an index
    // out of 0..19 is ignored.
    void SetItemIcon(int index, LPCWSTR iconFile);
    // Loads an icon file for item index at 75 x 16 and sets icon style 2.
    void SetItemWideIcon(int index, LPCWSTR iconFile);
    // Loads three BMP files for item index; they stay with the item.
    void SetItemBitmaps(int index, LPCWSTR normal, LPCWSTR hover, LPCWSTR selected);
    // Stores the tool tip of item index (shown when the owner enables tool
    // tips on the strip); an empty text removes it.
    void SetItemTipText(int index, LPCWSTR text);

    // Where item index's icon is drawn, in client coordinates: in a stacked
    // strip 8 pixels below the item's top, at (item width - 19) / 2; side by
    // side, in the middle of the item (the stacked place would put every
    // icon in the first item, cut off by the strip's bottom). Wide icons:
    // 2 pixels into the item, 75 x 16. Empty without an icon style.
    CRect IconRect(int index) const;

    BOOL PreTranslateMessage(MSG* msg) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    // TTN_NEEDTEXTA / TTN_NEEDTEXTW: copies the item's tip text; TRUE when handled.
    BOOL OnToolTipText(NMHDR* header, LRESULT* result);

    int m_selected = -1;
    int m_lastClickedPlusOne = 0;
    int m_iconStyle = 0;        // 0 none, 1 icons 20 x 20, 2 wide icons 75 x 16
    int m_vertical = 1;         // 1 stacked top to bottom, 0 side by side
    CRect m_itemRects[SKINTAB_MAX_ITEMS];
    int m_itemCount = 0;
    int m_hovered = -1;
    TRACKMOUSEEVENT m_leaveRequest;
    HBITMAP m_normalBitmaps[SKINTAB_MAX_ITEMS];   // owned
    HBITMAP m_hoverBitmaps[SKINTAB_MAX_ITEMS];    // owned
    HBITMAP m_selectedBitmaps[SKINTAB_MAX_ITEMS]; // owned
    HICON m_icons[SKINTAB_MAX_ITEMS];             // owned
    CDC m_memDC;
    HWND m_owner = NULL;        // receives the hover message
    CMapStringToString m_tipTexts;
    UINT m_tipMask = 4;

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void ClearItems();
    void DrawItemBox(CDC* dc, int index, int from, int to);
    void ClearHover();
    int ItemAt(CPoint point, int skip) const;
};

#endif
