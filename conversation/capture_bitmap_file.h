/*
 * capture_bitmap_file.h - writing a bitmap as a BMP file in the display's
 * colour depth.
 */
#ifndef VANTRI_CONVERSATION_CAPTURE_BITMAP_FILE_H
#define VANTRI_CONVERSATION_CAPTURE_BITMAP_FILE_H

#include <windows.h>

// Bits per pixel of a BMP for a display of displayBits (planes x bits): 1, 4,
// 8 or 24 rounded up, kept when above 24.
WORD BitmapFileBits(int displayBits);

// Writes bitmap (not selected into any DC; the caller keeps it) to path as a
// BMP in the display's depth: file header, info header, colour table (8 bits
// or fewer), bottom-up rows. The file is created or overwritten. FALSE when
// the pixels cannot be read or the file cannot be created or written (a
// partly written file may remain).
BOOL WriteBitmapFile(HBITMAP bitmap, const wchar_t* path);

#endif
