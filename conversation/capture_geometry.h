/*
 * capture_geometry.h - the screen capture's selection arithmetic: hit test of
 * a point against the selection, dragging a handle or the whole selection,
 * where the tool bars and the size label go, and the Shift constraint of
 * rectangles and ellipses. Plain functions on plain rectangles, no windows.
 */
#ifndef VANTRI_CONVERSATION_CAPTURE_GEOMETRY_H
#define VANTRI_CONVERSATION_CAPTURE_GEOMETRY_H

#include <windows.h>

// Selection states: what a press or a drag works on.
enum CaptureHit {
    CAPTURE_HIT_NONE = 0,         // no selection yet / outside: a new selection
    CAPTURE_HIT_INSIDE = 1,       // a selection exists; a press inside moves it
    CAPTURE_HIT_TOPLEFT = 2,
    CAPTURE_HIT_BOTTOMRIGHT = 3,
    CAPTURE_HIT_TOPRIGHT = 4,
    CAPTURE_HIT_BOTTOMLEFT = 5,
    CAPTURE_HIT_LEFT = 6,
    CAPTURE_HIT_RIGHT = 7,
    CAPTURE_HIT_TOP = 8,
    CAPTURE_HIT_BOTTOM = 9
};

// Where point lies against selection: a handle (2..9) when less than 3 pixels
// from its edges, CAPTURE_HIT_INSIDE inside, CAPTURE_HIT_NONE outside.
int CaptureHitTest(const RECT& selection, POINT point);

// One pointer move while the button is held. state is the current selection
// state (updated when the rectangle flips or a new one is normalised), press
// the press point (follows the pointer when moving), last the previous pointer
// point, screen the screen size in pixels. selection is updated in place.
void CaptureDragSelection(int* state, RECT* selection, POINT* press, POINT last, POINT pointer, SIZE screen);

// Positions of the two bars for a selection.
struct CaptureBarLayout {
    int left, top;        // tool bar's top-left corner
    int colourOffset;     // colour bar top = top + colourOffset (31 below, -42 above)
};

// The tool bar goes below the selection, or above it when the selection's
// bottom is within 76 pixels of the screen's bottom; left = right - 242, or 0
// below the selection when its right edge is at x <= 241.
CaptureBarLayout CaptureLayoutBars(const RECT& selection, SIZE screen);

// Top-left point of the size label "区域大小：w × h".
POINT CaptureSizeLabelPoint(const RECT& selection, SIZE screen);

// End point of a rectangle or ellipse dragged from start to end; with
// square set, the shape becomes a square whose side is the smaller extent,
// going from start in the drag's direction.
POINT CaptureConstrainShape(POINT start, POINT end, BOOL square);

// The rectangle from a to b, normalised.
RECT CaptureNormalRect(POINT a, POINT b);

// The path a save to chosen writes: ".bmp" is always appended, so a name typed
// with the extension carries it twice. New text; the caller frees it with free().
// NULL when memory runs out.
wchar_t* CaptureSavePath(const wchar_t* chosen);

#endif
