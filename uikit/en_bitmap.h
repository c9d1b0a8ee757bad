/*
 * en_bitmap.h - CEnBitmap: a GDI bitmap loaded from a picture file (BMP, ICO,
 * JPEG, GIF, PNG) and reworked through a chain of 32-bit pixel processors.
 * The contact tree uses it for the users' photos: a copy of a loaded photo
 * is scaled so that its longer side is 27 pixels and grayed for offline
 * users (image_processors.h).
 *
 * Pixel buffers are 32 bits a pixel, rows top-down, bytes blue, green, red
 * and a fourth byte, width x height x 4 bytes without row padding; they are
 * allocated with malloc and freed with free. Every operation leaves the old
 * bitmap in place when it fails. UI thread only.
 */
#ifndef VANTRI_UIKIT_EN_BITMAP_H
#define VANTRI_UIKIT_EN_BITMAP_H

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "classlib/classlib.h"

// The processor base: same size, pixels copied unchanged.
class C32BitImageProcessor {
public:
    virtual ~C32BitImageProcessor() {}
    // The output size for an input of size (the base: the input size).
    virtual CSize CalcDestSize(CSize size);
    // Writes the output of source (srcWidth x srcHeight) into dest
    // (destWidth x destHeight, already filled with the background colour);
    // TRUE on success. The base copies srcWidth x srcHeight x 4 bytes.
    virtual BOOL ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                               int destHeight);
};

// A list of processors run in order; the caller keeps the processors alive.
typedef CArray<C32BitImageProcessor*> C32BitImageProcessorArray;

// What GetFileKind finds in a file name.
enum EnBitmapFileKind {
    ENBITMAP_BMP = 0,
    ENBITMAP_ICO = 1,
    ENBITMAP_JPG = 2,
    ENBITMAP_GIF = 3,
    ENBITMAP_UNKNOWN = 4,
    ENBITMAP_PNG = 5,
};

class CEnBitmap : public CBitmap {
public:
    explicit CEnBitmap(COLORREF background = 0xFFFFFF) : m_crBkgnd(background) {}

    // Loads a picture file and makes it this bitmap (the old one deleted).
    // Its format comes from its first bytes (GetContentKind), and from its
    // name only when those tell none: a stored photo keeps the name it was
    // saved under whatever the server sent (a PNG as avatar.gif).
    // BMP through LoadImage; JPEG decoded by the imaging component into a
    // 32-bit DIB section (wic_picture.h); ICO, GIF, and JPEG where that
    // component is missing, through OleLoadPicturePath, drawn over
    // background (-1: no fill); PNG through GDI+, blended over
    // background. The new bitmap handle (owned by this object), or NULL when
    // the kind is unknown or the file cannot be read; the old bitmap then stays.
    HBITMAP LoadFromFile(LPCWSTR fileName, COLORREF background = 0xFFFFFF);
    // The kind of a file from its name: the upper-cased name is searched
    // anywhere for ".BMP", ".ICO", ".JPG", ".JPEG", ".GIF", then ".PNG"; a
    // match at position 0 does not count. ENBITMAP_UNKNOWN when none.
    static int GetFileKind(LPCWSTR fileName);
    // The kind of a picture from its first bytes (size of them): "BM",
    // the icon header 00 00 01 00, the JPEG start FF D8 FF, "GIF87a" or
    // "GIF89a", the PNG signature. ENBITMAP_UNKNOWN for anything else and
    // for too few bytes.
    static int GetContentKind(const void* bytes, size_t size);
    // A new screen-compatible bitmap of the picture's size in pixels, filled
    // with background unless it is -1, with the picture drawn over it. NULL
    // on failure; the caller deletes the bitmap.
    static HBITMAP PictureToBitmap(IPicture* picture, COLORREF background);
    // A new screen-compatible bitmap of a PNG file read by GDI+, its
    // transparent pixels blended over background (-1: over black). NULL
    // when the file cannot be read; the caller deletes the bitmap.
    static HBITMAP LoadPng(LPCWSTR fileName, COLORREF background);

    // Runs the processors in order over the pixels and replaces the bitmap
    // with the result. An empty list succeeds unchanged; FALSE without a
    // bitmap, on a processor's failure, or when memory or GDI fails (the old
    // bitmap then stays).
    BOOL ProcessImage(const C32BitImageProcessorArray& processors);
    BOOL ProcessImage(C32BitImageProcessor* processor);
    // A new top-down 32-bit pixel buffer of the bitmap (free() it); NULL
    // for no bitmap, a height of 0, or on failure.
    RGBQUAD* GetPixels32();
    // Fills header for the 32-bit top-down pixels of bitmap; the height (0
    // when the bitmap cannot be read).
    static int PrepareBitmapInfo32(HBITMAP bitmap, BITMAPINFOHEADER* header);
    // Replaces this bitmap by a copy of bitmap made through its pixels; FALSE
    // (this bitmap unchanged) when the copy fails.
    BOOL CopyFromHandle(HBITMAP bitmap);
    // Fills width x height pixels: colour 0 with zero bytes, 0xFFFFFF and -1
    // with 0xFF bytes, any other colour as blue, green, red and 0.
    static void FillPixels(COLORREF colour, RGBQUAD* pixels, int width, int height);

    COLORREF m_crBkgnd; // fills new pixel buffers
    // The decoded photo's DIB section and its bits, read in place while it
    // is still this bitmap (not owned: m_hObject owns it).
    HBITMAP m_topDownSection = NULL;
    const void* m_topDownBits = NULL;

private:
    BOOL Replace(HBITMAP bitmap);
};

#endif
