#include "uikit/tool_tip_text.h"

void CopyToolTipText(NMHDR* request, const CString& text)
{
    if (request->code == TTN_NEEDTEXTW) {
        NMTTDISPINFOW* info = (NMTTDISPINFOW*)request;
        lstrcpynW(info->szText, text, 80);
    } else {
        NMTTDISPINFOA* info = (NMTTDISPINFOA*)request;
        ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, info->szText, 80, NULL, NULL);
        info->szText[79] = 0;
    }
}
