/*
 * ole_rich_edit_empty.cpp - emptying a long text at once.
 *
 * Wine's rich edit empties its text character run by character run, each
 * step looking its place up from the first paragraph: a day's conversation
 * view (10,000 messages) took minutes to clear, and the time grows with the
 * cube of the length (1,000 messages 2.4 s, 2,000 14 s). Destroying the
 * window drops the whole text in one walk (1,000 messages 15-20 ms, smileys
 * included). So a long text is emptied by making the window anew in the old
 * one's place, with the same styles, formats, options and skinned bars; the
 * old window, hidden, goes by a posted message, with everything its text
 * held (smiley objects, pictures), and the links registered on that text
 * are forgotten together. The pictures' storage files go after it, a few
 * at a time on a timer (closing and deleting them all at once took
 * 120-360 ms for a day's 4,000 receipt marks). UI thread only.
 */
#include "conversation/ole_rich_edit.h"

#include <set>

#include "foundation/precise_clock.h"

#include "uikit/skin_scroll_wnd.h"

// Shorter texts are emptied in place: making a window costs a few ms.
static const long EMPTY_IN_PLACE_MAX_CHARS = 4000;
// The timer that lets the picture files go, its period, and how long one
// tick may take (a file takes a few ms).
static const UINT_PTR LEFT_ROOTS_TIMER = 0x4C52;
static const UINT LEFT_ROOTS_PERIOD_MS = 10;
static const double LEFT_ROOTS_BUDGET_MS = 15;

// A window that held an emptied text, until it goes: it keeps passing its
// messages to the rich edit's own procedure (and whatever stands before it)
// so that it can be destroyed as any rich edit is.
class CEmptiedRichEdit : public CWnd {
public:
    CEmptiedRichEdit(HWND window, WNDPROC super)
    {
        Attach(window);
        m_pfnSuper = super;
        Living().insert(this);
    }
    static std::set<CWnd*>& Living()
    {
        static std::set<CWnd*> living;
        return living;
    }

protected:
    void PostNcDestroy() override
    {
        Living().erase(this);
        delete this;
    }
};

// What a new window must be given to stand for the old one.
struct RichEditLook {
    DWORD style, exStyle;
    int id;
    HWND parent, before;
    CRect place;
    HFONT font;
    CHARFORMAT2W format;
    DWORD eventMask, options;
    LRESULT autoUrl;
    long limit;
    BOOL focused;
};

static RichEditLook LookOf(CRichEditCtrl* edit, DWORD eventMask)
{
    RichEditLook look = {};
    HWND window = edit->m_hWnd;
    look.style = (DWORD)::GetWindowLongPtrW(window, GWL_STYLE);
    look.exStyle = (DWORD)::GetWindowLongPtrW(window, GWL_EXSTYLE);
    look.id = ::GetDlgCtrlID(window);
    look.parent = ::GetParent(window);
    look.before = ::GetWindow(window, GW_HWNDPREV);
    ::GetWindowRect(window, &look.place);
    ::MapWindowPoints(NULL, look.parent, (LPPOINT)&look.place, 2);
    look.font = (HFONT)edit->SendMessage(WM_GETFONT);
    look.format.cbSize = sizeof(look.format);
    edit->SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&look.format);
    look.eventMask = eventMask;
    look.options = (DWORD)edit->SendMessage(EM_GETOPTIONS);
    look.autoUrl = edit->SendMessage(EM_GETAUTOURLDETECT);
    look.limit = (long)edit->SendMessage(EM_GETLIMITTEXT);
    look.focused = ::GetFocus() == window;
    return look;
}

BOOL COleRichEditCtrl::EmptyAtOnce()
{
    if (m_hWnd == NULL || m_freezeDepth > 0 || GetTextLengthEx(GTL_NUMCHARS) <= EMPTY_IN_PLACE_MAX_CHARS)
        return FALSE;
    RichEditLook look = LookOf(this, GetEventMask());
    KillTimer(LEFT_ROOTS_TIMER); // set again on the new window
    BOOL skinned = SkinScrollFrameOf(m_hWnd) != NULL;
    HWND old = m_hWnd;
    WNDPROC super = m_pfnSuper;
    // The old window leaves this object for one of its own; this object
    // makes the new one.
    Detach();
    m_pfnSuper = NULL;
    new CEmptiedRichEdit(old, super);
    if (!Create(look.style & ~WS_VISIBLE, look.place, CWnd::FromHandle(look.parent), (UINT)look.id)) {
        // Nothing changed for the caller: the old window is this one's again.
        CWnd* emptied = CWnd::FromHandlePermanent(old);
        CEmptiedRichEdit::Living().erase(emptied);
        emptied->Detach();
        delete emptied;
        Attach(old);
        m_pfnSuper = super;
        return FALSE;
    }
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, look.exStyle);
    if (look.font != NULL)
        SendMessage(WM_SETFONT, (WPARAM)look.font, FALSE);
    SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&look.format);
    SendMessage(EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&look.format);
    if (m_backgroundSet)
        SendMessage(EM_SETBKGNDCOLOR, m_backgroundSystem, m_background);
    SendMessage(EM_SETOPTIONS, ECOOP_SET, look.options);
    SendMessage(EM_AUTOURLDETECT, look.autoUrl, 0);
    SendMessage(EM_EXLIMITTEXT, 0, look.limit);
    SetEventMask(look.eventMask);
    if (skinned)
        SkinScrollMoveControl(old, m_hWnd);
    else
        ::SetWindowPos(m_hWnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (look.style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    ::ShowWindow(old, SW_HIDE);
    if (look.focused)
        SetFocus();
    // What the old text held goes with it.
    if (LockStream()) {
        ForgetLinks();
        UnlockStream();
    }
    m_leftRoots.insert(m_leftRoots.end(), m_pictureRoots.begin(), m_pictureRoots.end());
    m_pictureRoots.clear();
    m_pictureCount = 0;
    if (!m_leftRoots.empty())
        SetTimer(LEFT_ROOTS_TIMER, LEFT_ROOTS_PERIOD_MS, NULL);
    m_faceFloor = 0;
    m_appendFrom = -1;
    m_scrollPosted = false;
    m_emptied.push_back(old);
    PostMessage(WM_RICHEDIT_DROP_EMPTIED);
    return TRUE;
}

LRESULT COleRichEditCtrl::OnDropEmptied(WPARAM, LPARAM)
{
    std::vector<HWND> emptied;
    emptied.swap(m_emptied);
    for (HWND window : emptied) {
        CWnd* held = CWnd::FromHandlePermanent(window);
        if (held != NULL && CEmptiedRichEdit::Living().count(held) != 0)
            ::DestroyWindow(window);
    }
    return 0;
}

void COleRichEditCtrl::ReleaseLeftRoots(double budgetMs)
{
    double start = SysPreciseMs();
    while (!m_leftRoots.empty()) {
        m_leftRoots.back()->Release();
        m_leftRoots.pop_back();
        if (budgetMs >= 0 && SysPreciseMs() - start >= budgetMs)
            break;
    }
}

LRESULT COleRichEditCtrl::OnTimerMessage(WPARAM wParam, LPARAM)
{
    if (wParam != LEFT_ROOTS_TIMER)
        return Default();
    // The window that held them goes first (its objects let their storages go).
    OnDropEmptied(0, 0);
    ReleaseLeftRoots(LEFT_ROOTS_BUDGET_MS);
    if (m_leftRoots.empty())
        KillTimer(LEFT_ROOTS_TIMER);
    return 0;
}

LRESULT COleRichEditCtrl::OnSetBackground(WPARAM wParam, LPARAM lParam)
{
    m_backgroundSet = TRUE;
    m_backgroundSystem = wParam;
    m_background = lParam;
    return Default();
}
