/*
 * skin_frame.h - the geometry and colours of a skinned dialog's frame: the
 * window region with cut corners, the frame-mode hit test, coordinates
 * counted from the right or bottom edge, and the colours derived from the
 * skin colour. Plain functions for the skin engine (CSkinDlg); no state.
 */
#ifndef VANTRI_UIKIT_SKIN_FRAME_H
#define VANTRI_UIKIT_SKIN_FRAME_H

#include "classlib/geometry.h"

// The skin colour of the blue theme (red 55, green 143, blue 193).
#define SKIN_DEFAULT_COLOR ((COLORREF)0xC18F37)

// A region of width x height whose outline is cut by 3, 2 and 1 pixels in
// the cornerRows (0..3) outermost rows at each corner. The caller owns it
// (DeleteObject, or hands it to SetWindowRgn). NULL for an empty size.
HRGN SkinCreateWindowRegion(int width, int height, int cornerRows);

// Frame-mode hit test of a screen point against the window rectangle:
// resize borders (4 pixels, 5 at the bottom) on resizable skins that are not
// maximised, else HTCAPTION, or HTNOWHERE for a frameless skin.
// *onBorder (may be NULL) tells whether a resize border was hit.
LRESULT SkinHitTest(const RECT& window, POINT point, BOOL resizable, BOOL maximised, BOOL frameless, BOOL* onBorder);

// A skin rectangle in client coordinates: a negative left or right counts
// from the right edge (the client width is added), a negative top or bottom
// from the bottom edge.
CRect SkinResolveRect(const RECT& rect, int clientWidth, int clientHeight);

// Mean of the colour's red, green and blue, divided as integers.
int SkinColorMean(COLORREF color);
// The border colour: 50 less in each channel, 0 at the least.
COLORREF SkinBorderColor(COLORREF skin);
// The caption's text colour: 0x774907 on light skins (mean above 149), else white.
COLORREF SkinCaptionTextColor(COLORREF skin);
// An element caption's colour: dark when the mean is above threshold
// (79 for elements, 129 for the status button and element), else white.
COLORREF SkinElementTextColor(COLORREF skin, COLORREF dark, int threshold);

#endif
