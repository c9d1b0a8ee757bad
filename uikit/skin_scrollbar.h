/*
 * skin_scrollbar.h - CSkinScrollBar: a scroll bar control that paints itself
 * from part images generated from one colour, tracks hover, press and thumb
 * dragging itself, and sends WM_VSCROLL / WM_HSCROLL requests (lParam = the
 * bar) to its parent. SBS_VERT in the style makes it vertical. It keeps its
 * own copy of the scroll state (SBM_SETSCROLLINFO / SBM_GETSCROLLINFO).
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_SCROLLBAR_H
#define VANTRI_UIKIT_SKIN_SCROLLBAR_H

#include "classlib/classlib.h"

// Parts of a bar, numbered as the requests they send.
#define SKINSB_NONE (-1)
#define SKINSB_FIRST_ARROW SB_LINEUP
#define SKINSB_SECOND_ARROW SB_LINEDOWN
#define SKINSB_TRACK_BEFORE SB_PAGEUP
#define SKINSB_TRACK_AFTER SB_PAGEDOWN
#define SKINSB_THUMB SB_THUMBTRACK

// Repeat timers of a pressed part: the first fires once after 500 ms, then
// the second every 100 ms.
#define SKINSB_TIMER_DELAY 200
#define SKINSB_TIMER_REPEAT 100

// A position that a panel leaves for the skinned bar whose drag ends next.
struct SkinScrollPending {
    BOOL pending;
    int position;
};
// The tree panel's and the transfer panel's pending positions.
extern SkinScrollPending g_treePanelScrollPending;
extern SkinScrollPending g_transferPanelScrollPending;

// Where the parts of a bar lie along its axis.
struct SkinScrollLayout {
    int arrow;      // length of each arrow
    int track;      // track length t
    int range;      // max - min - page + 1
    int thumb;      // thumb length h (0: no thumb)
    int offset;     // thumb offset o within the track
    int length;     // bar length L
};

// Lays out a bar of length L with arrows of arrowSize for the scroll state
// (track position -1: none). Never divides by zero; a range of zero or less
// has no thumb.
SkinScrollLayout SkinScrollComputeLayout(int length, int arrowSize, const SCROLLINFO& info);
// The part at coordinate c along the axis, or SKINSB_NONE.
int SkinScrollHitPart(const SkinScrollLayout& layout, int c);
// The interval [*from, *to) of a part along the axis; FALSE for SKINSB_NONE.
BOOL SkinScrollPartSpan(const SkinScrollLayout& layout, int part, int* from, int* to);

class CSkinScrollBar : public CScrollBar {
public:
    // Images: indexes into m_images.
    enum { IMG_TRACK = 0, IMG_THUMB = 1, IMG_FIRST = 4, IMG_SECOND = 7 }; // + 0 normal, 1 hover, 2 pressed
    CSkinScrollBar();
    ~CSkinScrollBar() override;

    // Gives the bar the ten part images of colour (drawn on the first call
    // for a colour, orientation and arrow size, then shared by every bar of
    // that look; m_images only reads them). The bar is vertical when its
    // style has SBS_VERT at the time of the call.
    void CreateSkin(COLORREF colour);

    BOOL IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }
    BOOL IsDragging() const { return m_dragging; }
    const SCROLLINFO& State() const { return m_info; }
    SkinScrollLayout Layout() const;
    // The rectangle of a part in client coordinates (empty for none).
    CRect PartRect(int part) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_arrowSize = 15;
    int m_secondSize = 15;
    int m_length = 0;
    SCROLLINFO m_info;
    BOOL m_dragging = FALSE;
    CPoint m_dragStartMouse;
    CRect m_dragStartThumb;
    int m_dragStartPos = 0;
    int m_pressedPart = SKINSB_NONE;
    BOOL m_repeating = FALSE;
    int m_hoverPart = SKINSB_NONE;
    BOOL m_tracking = FALSE;
    BOOL m_pressedInside = FALSE;
    BOOL m_outsidePressed = FALSE;
    CDC m_images[10];
    CRect m_imageRect;

protected:
    void PreSubclassWindow() override;
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    int AxisOf(CPoint p) const { return IsVertical() ? p.y : p.x; }
    void SendRequest(int code, int pos);
    void DrawPart(CDC* dc, int part, int image);
    void DrawPartNow(int part, int image);
    void TileImage(CDC* dc, const CRect& rect, int image);
    void StopRepeat();
    void ReleaseImages();
    CRect m_dragThumb; // where the thumb was last drawn while dragging
};

#endif
