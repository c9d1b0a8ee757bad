/*
 * skin_tool_tips.h - tool tips for the windowless elements of a skinned
 * dialog. The platform's tip machinery cannot find elements as child
 * windows, so a dialog answers the hit test itself (its OnToolHitTest calls
 * SkinToolHitTest) and gives the text from a table of its own, element id
 * as "%d" text -> tip (its TTN_NEEDTEXTA/W handler calls SkinToolTipText).
 * The dialog fills the table in OnInitDialog, then calls EnableToolTips.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_TOOL_TIPS_H
#define VANTRI_UIKIT_SKIN_TOOL_TIPS_H

#include "classlib/classlib.h"
#include "classlib/collections.h"
#include "uikit/skin_dlg.h"

// Block size of a dialog's tip table.
#define SKIN_TIP_TABLE_BLOCK 10

// Adds the caption buttons' tips: 11700 and 32909 "最大化", 11800 "最小化",
// 32908 "关闭".
void AddCaptionButtonTips(CMapStringToString& tips);

// The first visible clickable element (in the order added) containing point
// (client coordinates of dialog): fills info (the dialog window, the element
// id, its rectangle, LPSTR_TEXTCALLBACK) and returns the id; -1 when none.
INT_PTR SkinToolHitTest(const CSkinDlg& skin, HWND dialog, CPoint point, TOOLINFOW* info);

// Answers a TTN_NEEDTEXTA/W request: the text of the last visible clickable
// element that contains the cursor position of the message being handled,
// looked up in tips and copied into the request's buffer (at most 79
// characters; ANSI for TTN_NEEDTEXTA). Nothing for a tool that is the
// dialog's own window. *result 0; returns FALSE (not handled) always.
BOOL SkinToolTipText(const CSkinDlg& skin, HWND dialog, const CMapStringToString& tips, NMHDR* header,
                     LRESULT* result);

// Message-map entry of a skinned dialog answering TTN_NEEDTEXTA/W from its
// skin and tip table (both members); other handlers of the notification
// still run after it.
#define ON_SKIN_TOOL_TIPS(skin, tips)                                                               \
    if (message == WM_NOTIFY &&                                                                     \
        (((NMHDR*)lParam)->code == TTN_NEEDTEXTW || ((NMHDR*)lParam)->code == TTN_NEEDTEXTA)) {    \
        *pResult = 0;                                                                               \
        if (SkinToolTipText(skin, m_hWnd, tips, (NMHDR*)lParam, pResult))                           \
            return TRUE;                                                                            \
    }

#endif
