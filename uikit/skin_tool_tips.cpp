/*
 * skin_tool_tips.cpp - the element hit test and tip text of skinned dialogs.
 */
#include "uikit/skin_tool_tips.h"

#include "uikit/tool_tip_text.h"

void AddCaptionButtonTips(CMapStringToString& tips)
{
    // Keys are element ids written as text, matching the "%d" keys that SkinToolTipText builds;
    // SetAt replaces a tip already stored under the same key.
    tips.SetAt(L"11700", L"最大化");
    tips.SetAt(L"32909", L"最大化");
    tips.SetAt(L"11800", L"最小化");
    tips.SetAt(L"32908", L"关闭");
}

INT_PTR SkinToolHitTest(const CSkinDlg& skin, HWND dialog, CPoint point, TOOLINFOW* info)
{
    for (CControlBase* element : skin.ClickableElements()) {
        if (!element->m_visible || !element->Contains(point.x, point.y))
            continue;
        // info may be NULL when only the element id is wanted.
        if (info != NULL) {
            info->hwnd = dialog;
            info->uId = (UINT_PTR)element->m_id;
            info->rect = element->m_rect;
            info->lpszText = LPSTR_TEXTCALLBACKW;
        }
        return element->m_id;
    }
    return -1;
}

// The tool is the dialog's own window (flagged as identified by its window).
static BOOL IsDialogWindowTool(HWND dialog, NMHDR* header)
{
    // The flags are read through the ANSI or wide layout according to the notification code.
    UINT flags = header->code == TTN_NEEDTEXTA ? ((NMTTDISPINFOA*)header)->uFlags : ((NMTTDISPINFOW*)header)->uFlags;
    return header->idFrom == (UINT_PTR)dialog && (flags & TTF_IDISHWND) != 0;
}

BOOL SkinToolTipText(const CSkinDlg& skin, HWND dialog, const CMapStringToString& tips, NMHDR* header,
                     LRESULT* result)
{
    // A tool registered for the dialog window itself is left for other handlers and gets no text
    // here.
    if (IsDialogWindowTool(dialog, header))
        return FALSE;
    *result = 0;
    const MSG* current = CWnd::GetCurrentMessage();
    // The position is that of the message being handled, so the element is found again from the
    // cursor rather than from idFrom; when elements overlap, the last one wins here but the first
    // one wins in SkinToolHitTest.
    POINT cursor = current->pt;
    ::ScreenToClient(dialog, &cursor);
    CString key;
    for (CControlBase* element : skin.ClickableElements()) {
        if (element->m_visible && element->Contains(cursor.x, cursor.y))
            key.Format(L"%d", element->m_id); // a later element wins
    }
    CString text;
    if (!key.IsEmpty() && tips.Lookup(key, text))
        CopyToolTipText(header, text);
    // FALSE lets the ON_SKIN_TOOL_TIPS entry fall through to the dialog's other handlers.
    return FALSE;
}
