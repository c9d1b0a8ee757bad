/*
 * press_point_tree_ctrl.cpp - a tree view that remembers its last press
 * (press_point_tree_ctrl.h).
 */
#include "shell/press_point_tree_ctrl.h"

BEGIN_MESSAGE_MAP(CPressPointTreeCtrl, CTreeCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CPressPointTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // The point is stored before OnPress and Default, so both the hook and the NM_CLICK or
    // NM_RCLICK handlers raised during default processing see this press.
    m_pressPoint = point;
    OnPress(point, FALSE);
    // Default lets the tree view select, expand or drag as usual after the hook.
    Default();
}

void CPressPointTreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    m_pressPoint = point;
    OnPress(point, TRUE);
    Default();
}
