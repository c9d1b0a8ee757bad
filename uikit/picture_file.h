/*
 * picture_file.h - a photo file (an avatar, a card's photo) as a picture
 * object, whatever the format: the system's picture loader
 * (OleLoadPicture) reads BMP, JPEG, GIF, icons and metafiles but, on
 * Windows, no PNG, the format servers send photos in; a PNG, told by its
 * signature rather than its name, is read by GDI+ instead.
 *
 * Used by the skin's avatar and the hover picture cell; UI thread (GDI+ is
 * started on first use).
 */
#ifndef VANTRI_UIKIT_PICTURE_FILE_H
#define VANTRI_UIKIT_PICTURE_FILE_H

#include <windows.h>
#include <ocidl.h>
#include <stddef.h>

// The reader of a picture's bytes.
enum PictureReader {
    PICTURE_READER_OLE = 0,     // OleLoadPicture
    PICTURE_READER_GDIPLUS = 1, // GDI+ (PNG)
};

// The reader of a picture that starts with these bytes (size of them):
// GDI+ for the 8-byte PNG signature, the picture loader for anything else
// (including too few bytes to tell).
PictureReader PictureReaderOf(const void* bytes, size_t size);

// The picture object of a file: a PNG through GDI+, its transparent pixels
// blended over background, anything else through OleLoadPicture. The
// caller releases it; NULL when the file is missing, empty or cannot be
// decoded.
IPicture* PictureFileLoad(LPCWSTR fileName, COLORREF background);

// Draws the whole picture into width x height at (left, top) of dc, mixing
// the pixels a smaller size drops (the default stretch ANDs them, which
// tints the soft edges of a photo); dc's stretch mode is left as it was.
// The picture's own result; E_POINTER without a picture.
HRESULT PictureRenderScaled(IPicture* picture, HDC dc, int left, int top, int width, int height);

#endif
