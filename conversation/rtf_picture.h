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
 * written as lower-case hex, its goal size in twips (15 a pixel): the
 * 40-byte BITMAPINFOHEADER, then the pixels. That standard form goes on the
 * wire and into the message log. A metafile group ("\wmetafile8",
 * "\emfblip"), which every reader would place alike, is not drawn at all by
 * Wine's rich edit: the bitmap it is.
 *
 * Wine's rich edit reads a bitmap's pixels one colour-table entry (4 bytes)
 * after the header even when the table is empty, and shows the standard
 * form one pixel to the right. RTF streamed into a rich edit of this
 * process therefore carries its bitmaps in the form that rich edit reads
 * (RtfPictureLocalForm): under Wine with 4 zero bytes between header and
 * pixels (the "gapped" form, which earlier versions of the client also
 * wrote to the wire and the log), elsewhere without. The two forms are told
 * apart by the length of the hex: 40 + 4 + pixels against 40 + pixels.
 *
 * Pure functions, except RtfPictureOfObject (asks an OLE object); any thread.
 */
#ifndef VANTRI_CONVERSATION_RTF_PICTURE_H
#define VANTRI_CONVERSATION_RTF_PICTURE_H

#include <windows.h>
#include <unknwn.h>

// Twips a pixel at the 96 dots an inch pictures are made for.
#define RTF_PICTURE_TWIPS_PER_PIXEL 15
// Bytes between the BITMAPINFOHEADER and the pixels in the gapped form.
#define RTF_PICTURE_GAP 4

// The forms of a bitmap group with an empty colour table (see above).
enum RtfPictureForm {
    RTF_PICTURE_STANDARD = 0, // header, pixels
    RTF_PICTURE_GAPPED = 1,   // header, 4 zero bytes, pixels
};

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

// rtf (length bytes) with every "\dibitmap" picture group of an uncompressed
// bitmap without a colour table in form: a group whose hex is as long as the
// other form has its 4 bytes after the header added or taken out (its hex
// then written without line breaks); any other group (a metafile, a PNG, a
// bitmap with a colour table, hex that matches neither form) stays as it
// is. New NUL-terminated heap text of *outLength bytes the caller frees, or
// NULL when nothing changes (or memory is short, with ERR_MEMORY).
char* RtfPicturesInForm(const char* rtf, int length, RtfPictureForm form, int* outLength);

// The form the rich edits of this process read: gapped under Wine (its
// ntdll tells its version), standard on Windows.
RtfPictureForm RtfPictureLocalForm();

#endif
