/*
 * task_message_rich_edit.cpp - link clicks of the plain rich edit.
 */
#include "uikit/task_message_rich_edit.h"

#include "foundation/log_codes.h"
#include "uikit/browser_link.h"

BEGIN_MESSAGE_MAP(CTaskMessageRichEdit, CRichEditCtrl)
    ON_NOTIFY_REFLECT(EN_LINK, OnLink)
END_MESSAGE_MAP()

void CTaskMessageRichEdit::OnLink(NMHDR* header, LRESULT* result)
{
    ENLINK* link = (ENLINK*)header;
    *result = 0;
    // The release is answered 1 and does nothing else; the press is what opens the link.
    if (link->msg == WM_LBUTTONUP) {
        *result = 1;
    } else if (link->msg == WM_LBUTTONDOWN) {
        // The link's text is read from the character range the control reports.
        CString text = GetTextRange(link->chrg.cpMin, link->chrg.cpMax);
        // The wait cursor shows while the browser starts, and the previous cursor comes back
        // after.
        HCURSOR previous = ::SetCursor(::LoadCursorW(NULL, IDC_WAIT));
        OpenInBrowser(text, LOG_CODE_TASK_MESSAGE_LINK);
        ::SetCursor(previous);
        *result = 1;
    }
}
