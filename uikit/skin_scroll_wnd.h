/*
 * skin_scroll_wnd.h - CSkinScrollWnd: a frame that takes a control's place
 * in its dialog, clips the control's own scroll bars away and shows two
 * CSkinScrollBars in their place, kept in step with the control. Each bar
 * is made when the control first shows that bar (most never do).
 *
 * AttachSkinScrollBars wraps a control: the frame gets the control's place
 * and id, the control moves into the frame's LIMIT child (which is 14 pixels
 * short on each side where the control has a native bar) and its window
 * procedure becomes SkinScrollTargetProc. Destroying the control (or calling
 * DetachSkinScrollBars) puts it back and destroys the frame, which deletes
 * itself. UI thread only.
 *
 * The control changes its scroll state without telling anyone, so the frame
 * polls it every 20 ms. It polls only while something may change: any
 * message the control handles (other than painting, the caret's blink and
 * the pointer merely passing) starts the poll, and the poll stops once the
 * state stayed the same for SKINSCROLL_QUIET_TICKS polls. A frame whose
 * control is left alone costs nothing.
 */
#ifndef VANTRI_UIKIT_SKIN_SCROLL_WND_H
#define VANTRI_UIKIT_SKIN_SCROLL_WND_H

#include "classlib/classlib.h"
#include "uikit/skin_scrollbar.h"
#include "uikit/uikit_messages.h"

#define SKINSCROLL_HBAR_ID 100
#define SKINSCROLL_VBAR_ID 101
#define SKINSCROLL_LIMIT_ID 200
#define SKINSCROLL_SYNC_TIMER 100
#define SKINSCROLL_SYNC_MS 20
// Unchanged polls after which the poll stops until the control's next message.
#define SKINSCROLL_QUIET_TICKS 10

class CSkinScrollWnd : public CWnd {
public:
    CSkinScrollBar m_hBar;
    CSkinScrollBar m_vBar;
    CWnd m_limit;
    int m_barWidth = 14;
    BOOL m_busy = FALSE;
    int m_controlId = 0;
    int m_corner = 0;            // 0 no corner, 1 both bars, 2 both with the vertical bar on the left
    WNDPROC m_prevProc = NULL;   // the wrapped control's procedure before ours
    HWND m_control = NULL;
    BOOL m_destroying = FALSE;
    BOOL m_polling = FALSE;      // the sync timer runs
    int m_quietTicks = 0;        // polls in a row that changed nothing

    // Copies the control's state of one native bar (SB_HORZ or SB_VERT) to
    // its skinned bar when minimum, maximum, position or page differ;
    // TRUE when it changed anything.
    BOOL SyncBar(int which, BOOL redraw);
    // Places the skinned bars that exist along a client rectangle given in
    // frame coordinates.
    void PlaceBars(const RECT& clientInFrame, BOOL leftBar);
    // Makes the skinned bar for which (SB_VERT or SB_HORZ), hidden, when it
    // does not exist yet; FALSE when it cannot be made.
    BOOL EnsureBar(int which);
    // Starts the 20 ms poll of the control's scroll state unless it runs.
    void StartPolling();

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnLayout(WPARAM hasVertical, LPARAM leftBar);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void Forward(UINT message, UINT code, UINT pos);
};

// Wraps control in frame (which must come from new: it deletes itself when
// its window is destroyed); the frame's skinned bars take the application's
// skin colour. Returns 1, or 0 (frame deleted) when control is not a window
// with a parent, is already wrapped or the frame cannot be created.
int AttachSkinScrollBars(CWnd* control, CSkinScrollWnd* frame);
// Gives a wrapped control its window procedure back, puts it into the
// frame's parent at the frame's place and size and destroys the frame.
// Nothing for a control that is not wrapped.
void DetachSkinScrollBars(HWND control);

// Moves the skinned bars of control from to control to, which takes from's
// place, size and z-order in the frame (to must have no frame of its own).
// from keeps passing every message on to its own procedure until it is
// destroyed, and leaves the frame alone then. Returns 1, or 0 when from
// has no frame or to cannot take it. UI thread only.
int SkinScrollMoveControl(HWND from, HWND to);
// The window procedure of a wrapped control.
LRESULT CALLBACK SkinScrollTargetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The frame of a wrapped control, or NULL.
CSkinScrollWnd* SkinScrollFrameOf(HWND control);

#endif
