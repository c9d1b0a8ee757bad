// The shell's bitmap helpers: a BMP file loaded into a bitmap object, a
// bitmap copied whole to a point, and a rectangle tiled with a bitmap. The
// search pop-up, the settings pages and the built-in avatar page draw their
// frames with them. UI thread.
#ifndef VANTRI_SHELL_BITMAP_FILE_H
#define VANTRI_SHELL_BITMAP_FILE_H

#include "classlib/classlib.h"

// Loads the BMP file at path (default size) into bitmap, which drops the
// bitmap it held first. On failure the bitmap holds nothing, a message box
// with the text of string resource 1 comes up and the program is asked to
// quit (PostQuitMessage(0)): the client cannot draw its frames without the
// file. TRUE when loaded.
BOOL LoadBitmapFile(CBitmap& bitmap, const wchar_t* path);

// Copies the whole bitmap (its own width and height) to (x, y) of dc with
// SRCCOPY. Nothing for an empty bitmap.
void BlitBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// Fills left..right x top..bottom of dc with whole copies of the bitmap, row
// by row from (left, top); the last tile of a row or column may reach past
// right or bottom. Nothing for an empty bitmap or an empty rectangle.
void TileBitmap(HBITMAP bitmap, HDC dc, int left, int top, int right, int bottom);

#endif
