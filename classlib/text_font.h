/*
 * text_font.h - what a font asks the font mapper for when its text may hold
 * Chinese (names, captions, labels), on a Chinese Windows and elsewhere.
 * The client's text is Chinese whatever the system's code page; a Western
 * Windows with the East Asian fonts installed has SimSun, but completes no
 * other face with Chinese glyphs: Arial or a face named "宋体" there drew
 * boxes. CFont::CreatePointFont asks for both as well. Any thread.
 */
#ifndef VANTRI_CLASSLIB_TEXT_FONT_H
#define VANTRI_CLASSLIB_TEXT_FONT_H

#include <windows.h>

// The character set such a font asks for: wanted where the system's ANSI
// code page is 936 (a Chinese Windows, whose font association completes any
// face with Chinese glyphs, so the face keeps its own Latin letters), and
// GB2312_CHARSET on any other, so that the mapper takes a face that has
// Chinese glyphs.
BYTE ChineseTextCharset(BYTE wanted);

// The face such a font asks for: "宋体" by its English name "SimSun", which
// Windows knows under every code page; any other face (or NULL) as given.
LPCWSTR ChineseTextFace(LPCWSTR face);

#endif
