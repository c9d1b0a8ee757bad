/*
 * history_page_view.h - putting a page of stored history into a rich edit
 * view in one go, for the history viewer and the chat window's history
 * tab: the view neither draws nor reports changes while the page's
 * documents go in; the date separators' pictures then take the places
 * marked for them, the face codes become smileys in one pass, the view
 * scrolls to the page's end and one paint shows it. UI thread.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_PAGE_VIEW_H
#define VANTRI_CONVERSATION_HISTORY_PAGE_VIEW_H

#include <windows.h>

class COleRichEditCtrl;

// Turns view's drawing and notifications off before a page goes in.
// Returns the event mask to give back to HistoryPageViewEnd.
DWORD HistoryPageViewBegin(COleRichEditCtrl* view);

// After the page went in: the face codes of the whole text become smileys,
// the caret and the view go to the end, events (the mask Begin returned)
// and drawing come back, and the text and the skinned scroll bar are
// painted once.
void HistoryPageViewEnd(COleRichEditCtrl* view, DWORD events);

// Puts the skin picture skinPicture (a path below the skin folder) in the
// place of each line mark (HISTORY_LINE_MARK) of view's text; a mark whose
// picture cannot be inserted is removed. False, and nothing changed, when
// the text holds another number of marks than expected (a row's own text
// holds one).
bool HistoryPlaceLinePictures(COleRichEditCtrl* view, int expected, const wchar_t* skinPicture);

#endif
