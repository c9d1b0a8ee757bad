/*
 * press_point_tree_ctrl.h - CPressPointTreeCtrl: a tree view that remembers
 * where the last mouse button went down. The tree view reports its clicks
 * (NM_CLICK, NM_RCLICK) without a position; the owner-drawn trees act on the
 * row under that press. UI thread only.
 */
#ifndef VANTRI_SHELL_PRESS_POINT_TREE_CTRL_H
#define VANTRI_SHELL_PRESS_POINT_TREE_CTRL_H

#include "classlib/classlib.h"

class CPressPointTreeCtrl : public CTreeCtrl {
public:
    // Client point of the last left or right press ((-1, -1) before one).
    CPoint m_pressPoint = CPoint(-1, -1);

protected:
    DECLARE_MESSAGE_MAP()
    // Called with each press before the tree view handles it.
    virtual void OnPress(CPoint point, BOOL right) { (void)point, (void)right; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
};

#endif
