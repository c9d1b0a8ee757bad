/*
 * white_wash.h - the translucent white washes that the skin and the skinned
 * controls are drawn with: white blended over a rectangle with a constant
 * alpha per row or per column, stepping from one transparency percentage to
 * another, and single colours blended at a constant alpha.
 */
#ifndef VANTRI_UIKIT_WHITE_WASH_H
#define VANTRI_UIKIT_WHITE_WASH_H

#include <windows.h>

// Alpha of a transparency percentage: 255 - 255 * percent / 100 (100 adds no
// white, 0 is pure white); percentages outside 0..100 are clamped.
BYTE WashAlpha(int percent);

// The shared white wash: blends white over rect of target. whiteSource is an
// off-screen copy that holds white at rect (same coordinates); NULL uses the
// wash's own white. With equal percentages the whole rectangle is blended
// once with WashAlpha(percent); otherwise line i of n (rows from the top, or
// columns from the left when byColumns) gets WashAlpha(from) +
// (WashAlpha(to) - WashAlpha(from)) * i / n, truncated. Draws nothing for an
// empty rectangle or a NULL target.
void BlendWhiteGradient(const RECT& rect, HDC target, HDC whiteSource, int percentFrom, int percentTo,
                        BOOL byColumns = FALSE);

// Blends one colour over rect of dc with a constant alpha; nothing for an
// empty rectangle or a NULL dc.
void BlendSolid(HDC dc, const RECT& rect, COLORREF colour, BYTE alpha);

// Blends white over rect of dc with a constant alpha per row: row i of n gets
// alphaFrom + (alphaTo - alphaFrom) * i / n.
void BlendWhiteRows(HDC dc, const RECT& rect, int alphaFrom, int alphaTo);

#endif
