/*
 * user_tree_ctrl.h - CUserTreeCtrl: the main window's contact panel, a static
 * control holding the contact tree (CDifferentHighTreeCtrl, id 6000) and one
 * skinned vertical scroll bar (id 101, 14 px). The tree has rows of different
 * heights and no scroll bars: the panel scrolls it in pixels by the total
 * height the tree reports (WM_TREE_CONTENT_HEIGHT), shows the bar only while
 * the content is higher than the panel, and passes the tree's right click
 * (WM_TREE_CONTACT_MENU) on to its owner, the main window. UI thread only.
 */
#ifndef VANTRI_SHELL_USER_TREE_CTRL_H
#define VANTRI_SHELL_USER_TREE_CTRL_H

#include "classlib/classlib.h"
#include "shell/different_high_tree_ctrl.h"
#include "uikit/skin_scrollbar.h"

#define USER_TREE_ID 6000
#define USER_TREE_BAR_ID 101
#define USER_TREE_BAR_WIDTH 14
#define USER_TREE_STEP 25

class CUserTreeCtrl : public CStatic {
public:
    // Once, while the tree does not exist: remembers owner, creates the tree
    // over the whole panel and the bar at its right edge, skinned in the
    // application's skin colour, lays out and scrolls to the top. FALSE when
    // the panel has no window or a child could not be made.
    BOOL CreateContents(CWnd* owner);
    // Puts text on every entry of jid (the tree's SetItemText).
    void SetItemText(const char* jid, LPCWSTR text);

    CDifferentHighTreeCtrl m_tree;
    CSkinScrollBar m_scrollBar;
    int m_scrollRange = 0;  // content height last given to the bar
    int m_scrollOffset = 0; // pixels scrolled from the top
    CWnd* m_owner = NULL;   // the main window (borrowed)

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnContentHeight(WPARAM wParam, LPARAM lParam);
    LRESULT OnScrollStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnContactMenu(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();

private:
    void Layout();
    int ClampOffset(int offset, int content, int page) const;
    void SetBarState(int content, int page);
    void ApplyOffset();
};

#endif
