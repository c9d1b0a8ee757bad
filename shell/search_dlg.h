// CSearch: the borderless pop-up under the main window's search box that
// lists every user of the organisation whose name or jid contains the search
// text. A click on a row posts WM_IM_SEARCHOPEN (a heap copy of the user's
// jid) to the main window and hides the pop-up; any change of activation
// hides it too. It draws its frame from eight skin bitmaps. The list is
// virtual: rows are the matches kept here (the contact store's own records,
// which live for the whole run), so a search that matches most of a large
// directory fills in a moment. A member of the main window; UI thread only.
#ifndef VANTRI_SHELL_SEARCH_DLG_H
#define VANTRI_SHELL_SEARCH_DLG_H

#include <vector>

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/friend_list.h"

struct RosterContact;

// The pop-up's place below the main window's top-left corner, its width
// short of the main window's and its height.
#define SEARCH_POPUP_X 5
#define SEARCH_POPUP_Y 118
#define SEARCH_POPUP_NARROWER 10
#define SEARCH_POPUP_HEIGHT 200

// The eight frame pictures, in this order.
enum SearchFramePart {
    SEARCH_TOP_LEFT, SEARCH_TOP_MID, SEARCH_TOP_RIGHT, SEARCH_CENTER_LEFT, SEARCH_CENTER_RIGHT,
    SEARCH_BOTTOM_LEFT, SEARCH_BOTTOM_MID, SEARCH_BOTTOM_RIGHT, SEARCH_FRAME_PARTS
};

class CSearch : public CDialog {
public:
    enum { IDD = IDD_SEARCH };
    CSearch();
    ~CSearch() override;

    // What the main window's search does with a trimmed, non-empty text:
    // creates the pop-up on the first call (desktop parent), places it
    // under mainWindow, fills it and shows it. FALSE when the window cannot
    // be made.
    BOOL ShowFor(CWnd* mainWindow, const wchar_t* text);
    // Rebuilds the result list for text (UTF-16): the users whose name or
    // jid contains it, the own user left out.
    void FillMatches(const wchar_t* text);
    // Rows shown and the contact of a row (NULL out of range).
    int MatchCount() const { return (int)m_matches.size(); }
    const RosterContact* MatchAt(int row) const;

    BOOL OnInitDialog() override;
    // Enter and Escape do not end the pop-up's window.
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }

    CFriendList m_list;
    CBitmap m_frame[SEARCH_FRAME_PARTS];
    CSize m_frameSize[SEARCH_FRAME_PARTS];

protected:
    void OnPaint();
    BOOL OnNcActivate(BOOL active);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnClickRow(NMHDR* header, LRESULT* result);
    void OnGetRowText(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<RosterContact*> m_matches;
    CString m_rowText;      // the text handed out for the last row asked for
    BOOL m_placing = FALSE; // the pop-up is being shown: its own activation does not hide it
};

#endif
