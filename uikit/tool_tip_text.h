/*
 * tool_tip_text.h - what the skinned controls share to answer a tool tip's
 * request for its text (TTN_NEEDTEXTA / TTN_NEEDTEXTW).
 */
#ifndef VANTRI_UIKIT_TOOL_TIP_TEXT_H
#define VANTRI_UIKIT_TOOL_TIP_TEXT_H

#include "classlib/classlib.h"

// Message-map entry: BOOL fn(NMHDR*, LRESULT*) for either request; FALSE
// lets the request go on to the base class.
#define ON_TOOLTIP_NEEDTEXT(fn)                                                                  \
    if (message == WM_NOTIFY && (((NMHDR*)lParam)->code == TTN_NEEDTEXTA ||                      \
                                 ((NMHDR*)lParam)->code == TTN_NEEDTEXTW)) {                     \
        *pResult = 0; if (this->fn((NMHDR*)lParam, pResult)) return TRUE; }

// Copies at most 79 characters of text and a NUL into the request's buffer,
// converted to the thread's ANSI code page for TTN_NEEDTEXTA.
void CopyToolTipText(NMHDR* request, const CString& text);

#endif
