#include "uikit/tool_tip_text.h"

void CopyToolTipText(NMHDR* request, const CString& text)
{
    if (request->code == TTN_NEEDTEXTW) {
        NMTTDISPINFOW* info = (NMTTDISPINFOW*)request;
        lstrcpynW(info->szText, text, 80);
    } else {
        NMTTDISPINFOA* info = (NMTTDISPINFOA*)request;
        // Cut at a whole character: a double-byte one never loses its half.
        text.CopyToCodePage(CP_THREAD_ACP, info->szText, 80);
    }
}
