/*
 * friend_list.h - CFriendList: the one-column owner-drawn list of users in
 * the contact search and discussion-group dialogs. Rows are 22 pixels tall,
 * painted from bitmap strips (a different strip for the selected row), with
 * a grey text cut with "..." when it is too long. The dialog template gives
 * the list the report and owner-draw-fixed styles; the dialog subclasses it.
 * Right clicks and keys do not change the selection. UI thread only.
 */
#ifndef VANTRI_UIKIT_FRIEND_LIST_H
#define VANTRI_UIKIT_FRIEND_LIST_H

#include "classlib/classlib.h"

#define FRIENDLIST_SEL_LEFT 223
#define FRIENDLIST_SEL_TILE 224
#define FRIENDLIST_SEL_RIGHT 225
#define FRIENDLIST_LEFT 226
#define FRIENDLIST_TILE 227
#define FRIENDLIST_ROW_HEIGHT 22
#define FRIENDLIST_TEXT_COLOUR 0x4D4D4D

// The text a row shows: on a selected row a text longer than 16 characters
// becomes its first 8 and "..."; on other rows one longer than 23 becomes
// its first 22 and "...".
CString FriendListRowText(const CString& text, BOOL selected);

class CFriendList : public CListCtrl {
public:
    CFriendList();
    ~CFriendList() override;

    // Adds a row at the end; its index, -1 on failure.
    int AddItem(LPCWSTR text);
    void MeasureItem(LPMEASUREITEMSTRUCT mis);
    void DrawItem(LPDRAWITEMSTRUCT dis);

    CBitmap m_bmSelLeft, m_bmSelTile, m_bmSelRight, m_bmLeft, m_bmTile;
    CBitmap m_bmRowHeight;
    CImageList m_rowHeightList;
    int m_nHoverItem;
    // Pattern brushes of the two tiles: a row's run of tiles is one fill.
    HBRUSH m_tileBrush = NULL;
    HBRUSH m_selTileBrush = NULL;

protected:
    void PreSubclassWindow() override;
    LRESULT OnReflectDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnReflectMeasureItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnSwallow(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

#endif
