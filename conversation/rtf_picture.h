/*
 * rtf_picture.h - a picture inside a message's RTF: the "\pict" group that
 * carries an embedded picture (a screen capture, a pasted image) to the
 * peer and into the message log. The rich edit writes no picture into the
 * RTF it streams out, so the sender builds the group from the picture
 * object itself (chat_send.cpp) and the receiving rich edit reads it back
 * as a picture object.
 *
 * The group: {\pict\dibitmap0\picwW\pichH\picwgoalGW\pichgoalGH <hex>}, a
 * device-independent bitmap of 32 bits a pixel (BI_RGB, rows bottom-up)
 * written as lower-case hex, its goal size in twips (15 a pixel). The rich
 * edit we run on reads the pixels of such a group one colour-table entry
 * (4 bytes) after the BITMAPINFOHEADER even when the table is empty; the
 * group carries 4 zero bytes there, so that the picture comes back pixel
 * for pixel. (A reader that takes the pixels right after the header sees
 * the picture one pixel to the right, in its own colours: hence 32 bits.)
 *
 * Pure functions, except RtfPictureOfObject (asks an OLE object); any thread.
 */
#ifndef VANTRI_CONVERSATION_RTF_PICTURE_H
#define VANTRI_CONVERSATION_RTF_PICTURE_H

#include <windows.h>

// Twips a pixel at the 96 dots an inch pictures are made for.
#define RTF_PICTURE_TWIPS_PER_PIXEL 15
// Bytes between the BITMAPINFOHEADER and the pixels (see above).
#define RTF_PICTURE_GAP 4

// The group of a picture of width x height pixels: pixels holds 32-bit
// pixels (blue, green, red, unused), rows bottom-up, width * 4 bytes a row.
// New heap text the caller frees; NULL for a size below 1 x 1, NULL
// pixels, a picture too large for an int-sized text, or ERR_MEMORY.
char* RtfPictureGroup(const BYTE* pixels, int width, int height);

// The group of a bitmap of any depth (read with GetDIBits). New heap text
// the caller frees; NULL when the bitmap cannot be read or memory is short.
char* RtfPictureOfBitmap(HBITMAP bitmap);

// The group of an embedded object that offers its picture as a bitmap
// (CF_BITMAP) or a DIB (CF_DIB), as the static pictures of the rich edit
// do. New heap text the caller frees; NULL when the object offers neither
// (a smiley, another OLE object) or it cannot be read.
char* RtfPictureOfObject(IUnknown* object);

// Whether the object offers its picture in one of those forms.
BOOL RtfPictureAvailable(IUnknown* object);

#endif
