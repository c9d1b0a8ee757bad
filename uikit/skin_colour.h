/*
 * skin_colour.h - the program-wide skin colour that the skinned controls are
 * drawn in. The application object sets it at start-up; until then it is
 * 0xC18F37 (red 55, green 143, blue 193).
 */
#ifndef VANTRI_UIKIT_SKIN_COLOUR_H
#define VANTRI_UIKIT_SKIN_COLOUR_H

#include <windows.h>

// The current skin colour.
COLORREF GetAppSkinColour();
// Replaces the skin colour; controls made afterwards use it.
void SetAppSkinColour(COLORREF colour);

#endif
