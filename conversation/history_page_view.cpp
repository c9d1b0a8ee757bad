/*
 * history_page_view.cpp - a history page into a view in one go
 * (history_page_view.h).
 */
#include "conversation/history_page_view.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "conversation/history_rtf.h"
#include "conversation/ole_rich_edit.h"
#include "uikit/skin_path.h"
#include "uikit/skin_scroll_wnd.h"

DWORD HistoryPageViewBegin(COleRichEditCtrl* view)
{
    view->SetRedraw(FALSE);
    return view->SetEventMask(0);
}

void HistoryPageViewEnd(COleRichEditCtrl* view, DWORD events)
{
    view->ReplaceFaceCodesIn(0, view->GetTextLengthEx(GTL_NUMCHARS));
    view->SetSel(-1, -1);
    view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    view->SetEventMask(events);
    view->SetRedraw(TRUE);
    // Only the text needs painting: the view's own scroll bar, all its frame
    // holds, lies under the skinned one, and drawing it cost more than the
    // page itself.
    view->RedrawWindow(NULL, NULL, RDW_VALIDATE | RDW_NOFRAME);
    view->Invalidate();
    // The skinned bar takes the page's place and length with the same paint.
    CSkinScrollWnd* frame = SkinScrollFrameOf(view->m_hWnd);
    if (frame != NULL)
        frame->SyncBar(SB_VERT, TRUE);
}

bool HistoryPlaceLinePictures(COleRichEditCtrl* view, int expected, const wchar_t* skinPicture)
{
    long length = view->GetTextLengthEx(GTL_NUMCHARS);
    std::wstring text((size_t)length + 1, L'\0');
    TEXTRANGEW range = {{0, length}, &text[0]};
    long got = (long)view->SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    text.resize(got > 0 ? (size_t)got : 0);
    std::vector<long> marks;
    for (size_t at = text.find((wchar_t)HISTORY_LINE_MARK); at != std::wstring::npos;
         at = text.find((wchar_t)HISTORY_LINE_MARK, at + 1))
        marks.push_back((long)at);
    if ((int)marks.size() != expected)
        return false;
    wchar_t* picture = GetSkinPathFromString(skinPicture);
    // From the last: a mark whose picture fails goes, which moves only
    // the places after it.
    for (size_t i = marks.size(); i-- > 0;) {
        view->SetSel(marks[i], marks[i] + 1);
        if (picture == NULL || FAILED(view->InsertPicture(picture)))
            view->ReplaceSel(L"");
    }
    free(picture);
    view->SetSel(-1, -1);
    return true;
}
