// What a font really draws, for tests that check that a window's text shows
// as Chinese rather than as the boxes of a face without those glyphs.
#ifndef VANTRI_TESTS_SUPPORT_FONT_GLYPHS_H
#define VANTRI_TESTS_SUPPORT_FONT_GLYPHS_H

#include <windows.h>

#include <string>

// True when font, as the font mapper (and its font links) gives it on the
// screen, draws the two different characters a and b as two different
// pictures with ink: a face without them draws the same box for each.
bool FontDrawsApart(HFONT font, wchar_t a, wchar_t b);

// The face the font mapper selected for font, and its character set in
// *charset when charset is not NULL.
std::wstring SelectedFace(HFONT font, int* charset);

#endif
