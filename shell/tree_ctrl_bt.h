/*
 * tree_ctrl_bt.h - CTreeCtrlBT: the owner-painted tree of equal rows (25 px)
 * that lists groups and people: the main window's discussion groups and mail
 * folders, a discussion group's members in its chat window, the history
 * viewer's contacts and the department pickers. Each item carries a record
 * (key, jid, name, icon, leaf flag); the tree paints everything itself,
 * double-buffered, with bands for the selected and the hovered row, and a
 * double-click on a person acts by the mode (tree_actions.h). Owners set the
 * public flags directly. UI thread only; the map has no lock.
 */
#ifndef VANTRI_SHELL_TREE_CTRL_BT_H
#define VANTRI_SHELL_TREE_CTRL_BT_H

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "classlib/classlib.h"
#include "shell/press_point_tree_ctrl.h"

#define TREE_BT_ROW_HEIGHT 25

struct TreeBtItem {
    HTREEITEM item = NULL;
    UINT iconId = 0;                    // bitmap resource, 0: none
    CBitmap* icon = NULL;               // the tree's shared copy of it (NULL: none)
    COLORREF iconTransparent = RGB(255, 255, 255);
    std::string key;                    // person: store path; group: full path; folder: its name
    std::string parentKey;              // the parent record's key (empty at the top)
    std::string jid;                    // people only
    CString name;                       // display name or another third text
    CString displayText;                // the text as inserted
    BOOL offline = FALSE;               // inserted with the offline icon (205)
    BOOL leaf = FALSE;                  // a person or a folder
    BOOL placeholder = FALSE;           // the text is "（空）"
    BOOL hasParent = FALSE;
};

// Where the rows lie: the client rectangle, the horizontal offset and content
// width, the vertical offset and content height.
struct TreeBtLayout {
    CRect client;
    int offsetX;
    int contentWidth;
    int offsetY;
    int contentHeight;
};

// The layout for a client rectangle and the tree's scroll state (a bar is
// there when has* is set; a vertical range of exactly 0 to 200 counts as
// maximum 0).
TreeBtLayout TreeBtComputeLayout(const CRect& client, BOOL hasHorz, int horzPos, int horzMax, BOOL hasVert,
                                 int vertPos, int vertMin, int vertMax, int rowHeight);

class CTreeCtrlBT : public CPressPointTreeCtrl {
public:
    CTreeCtrlBT();
    ~CTreeCtrlBT() override;

    // Inserts text last under parent (NULL: at the top) with image 0 and
    // selected image 1, and its record (replacing a record of the same
    // handle). iconId 0: no icon; 205 marks the person offline. The handle,
    // or NULL when the tree view refused it.
    HTREEITEM AddItem(LPCWSTR text, HTREEITEM parent, const char* key, const char* jid, LPCWSTR name, BOOL leaf,
                      UINT iconId);
    // The record of item, or NULL.
    TreeBtItem* FindItem(HTREEITEM item);
    // The first record (in insertion order) whose jid equals jid, ignoring
    // ASCII case; NULL for NULL or none.
    TreeBtItem* FindItemByJid(const char* jid);
    // Replaces the item's icon and repaints without erasing.
    void SetItemIcon(HTREEITEM item, UINT iconId);
    // Disables the flat scroll bars, loads the glyphs 180 and 181 and, when
    // both loaded with one size, builds the 9 x 9 image list masked with
    // maskColour.
    void InitImages(COLORREF maskColour);
    // Deletes the items and their records.
    BOOL DeleteAllItems();

    const TreeBtLayout& Layout() const { return m_layout; }
    BOOL PreTranslateMessage(MSG* msg) override;

    int m_doubleClickMode = 0;       // TREE_MODE_*
    BOOL m_flat = FALSE;             // no glyphs, icons 15 px further left, top level in the normal font
    BOOL m_roomEntries = FALSE;      // items stand for discussion groups
    int m_backgroundBlend = 6;       // transparency percent of the white over the skin colour
    BOOL m_separatorLines = TRUE;
    BOOL m_rowBands = TRUE;
    int m_textIndent = 4;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_selectedTextColour = RGB(255, 255, 255);
    COLORREF m_bandColour = RGB(128, 160, 255);
    COLORREF m_bandColour2 = RGB(128, 160, 255);
    HTREEITEM m_hoverItem = NULL;
    CPoint m_mousePoint = CPoint(-1, -1);
    HTREEITEM m_lastClicked = NULL;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPress(CPoint point, BOOL right) override;
    void OnClick(NMHDR* header, LRESULT* result);

private:
    void UpdateLayout();
    void Hover(CPoint point);
    void PaintItem(CDC* dc, TreeBtItem* record, HTREEITEM item, const CRect& client);
    CBitmap* Icon(UINT id);

    std::vector<std::unique_ptr<TreeBtItem>> m_records;       // insertion order
    std::unordered_map<HTREEITEM, TreeBtItem*> m_items;
    std::map<UINT, std::unique_ptr<CBitmap>> m_icons;         // resource id -> bitmap, shared by the rows
    CImageList m_glyphs;
    CFont m_boldFont;
    CFont m_normalFont;
    TreeBtLayout m_layout = {};
};

#endif
