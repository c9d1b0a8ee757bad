/*
 * wic_picture.h - decodes a picture file with the platform's imaging
 * component straight into a top-down 32-bit DIB section. CEnBitmap uses it
 * for photos: it skips the picture object's own copy, its conversion and its
 * drawing into a second bitmap, which cost more than the decoding itself.
 * UI thread only (the component is loaded once and kept).
 */
#ifndef VANTRI_UIKIT_WIC_PICTURE_H
#define VANTRI_UIKIT_WIC_PICTURE_H

#include <windows.h>

// Decodes the first frame of fileName into a new DIB section: 32 bits a
// pixel, rows top-down, bytes blue, green, red and 0; alpha is dropped, so
// use it for opaque pictures. NULL when the imaging component is not there
// (it is loaded from the system folder only), COM is not initialised on
// this thread, or the file cannot be read or decoded. The caller deletes
// the bitmap.
HBITMAP WicDecodeToDib(LPCWSTR fileName);

#endif
