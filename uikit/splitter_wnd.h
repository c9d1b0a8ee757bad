/*
 * splitter_wnd.h - the splitter bars that share a dialog between the
 * controls on either side: CxSplitterWnd (a vertical bar dragged left and
 * right) and CySplitterWnd (a horizontal bar dragged up and down).
 *
 * The bar is a dialog control (a notifying static) subclassed by its owner.
 * A press on it clips the cursor to the allowed range, shows the drag as an
 * inverted rectangle on the dialog and runs its own message loop until the
 * button is released (or Escape, a right press, or a lost capture); a drag
 * that moved the bar moves it and sends the dialog 3051 (wParam new left,
 * lParam new right) or 3052 (new top, new bottom), in dialog client
 * coordinates. CxSplitterWnd also resizes its two control lists itself;
 * the owner of a CySplitterWnd lays out its controls on 3052. Painted in the
 * skin colour under a white wash, with a grip of seven dots. UI thread only.
 */
#ifndef VANTRI_UIKIT_SPLITTER_WND_H
#define VANTRI_UIKIT_SPLITTER_WND_H

#include <vector>

#include "classlib/classlib.h"
#include "uikit/uikit_messages.h"

// What the two bars share; vertical = a bar dragged along x.
class CSplitterBar : public CWnd {
public:
    // The dialog the bar belongs to (borrowed) and the margins the bar keeps
    // from the first and second list's controls and the dialog's edges.
    void SetDialog(CWnd* dialog) { m_dialog = dialog; }
    void SetMargins(int first, int second)
    {
        m_firstMargin = first;
        m_secondMargin = second;
    }
    // The allowed range of the bar's near edge along its axis, in screen
    // coordinates: lowest and highest (the far edge may reach highest).
    // FALSE when there is no room (lowest >= highest) or no dialog.
    BOOL GetDragLimits(int* lowest, int* highest) const;

    std::vector<UINT> m_firstIds;  // left (or top) controls
    std::vector<UINT> m_secondIds; // right (or bottom) controls

protected:
    explicit CSplitterBar(BOOL vertical) : m_vertical(vertical) {}
    // Moves the dialog's controls after a drag; the base moves nothing.
    virtual void MoveControls() {}
    // Paints the wash and grip into dc over the client size.
    virtual void PaintBar(HDC dc, const CRect& client) = 0;

    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

    // Fills client with the skin colour, read now; returns it.
    COLORREF FillWithSkinColour(HDC dc, const CRect& client) const;
    // The window rectangle of the dialog's control id in dialog client
    // coordinates; FALSE when there is no such control.
    BOOL ControlRect(UINT id, CRect* rect) const;
    // Seven 2 x 2 dots along the bar's axis centre in the skin colour darkened by 50.
    void DrawGrip(HDC dc, const CRect& client, COLORREF skin) const;

    CWnd* m_dialog = NULL;
    int m_firstMargin = 0;
    int m_secondMargin = 0;
    BOOL m_vertical;

private:
    // The bar's rectangle in dialog client coordinates.
    CRect BarInDialog() const;
    void TrackDrag(CPoint pressScreen);
};

// The vertical bar: control 10031 of its dialog, dragged left and right.
class CxSplitterWnd : public CSplitterBar {
public:
    CxSplitterWnd() : CSplitterBar(TRUE) {}
    // Takes over the dialog's control 10031 as the bar, with margins 10 and
    // 10, and makes it notify (SS_NOTIFY) so that it gets the mouse. FALSE
    // when the dialog has no such control.
    BOOL BindToDialog(CWnd* dialog);
    void AddLeftControl(UINT id) { m_firstIds.push_back(id); }
    void AddRightControl(UINT id) { m_secondIds.push_back(id); }

    static constexpr UINT BAR_ID = 10031;

protected:
    // Left controls end at the bar's left, right controls start at its right.
    void MoveControls() override;
    void PaintBar(HDC dc, const CRect& client) override;
};

// The horizontal bar: its owner subclasses it and sets dialog, margins and lists.
class CySplitterWnd : public CSplitterBar {
public:
    CySplitterWnd() : CSplitterBar(FALSE) {}
    void AddTopControl(UINT id) { m_firstIds.push_back(id); }
    void AddBottomControl(UINT id) { m_secondIds.push_back(id); }
    // The plain look: a lighter wash, no grip (the chat window's).
    void SetPlainLook(BOOL plain) { m_plainLook = plain; }

protected:
    void PaintBar(HDC dc, const CRect& client) override;
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_plainLook = FALSE;
};

#endif
