/*
 * image.h - CImage: a picture loaded from a PNG, JPEG, GIF or BMP file (GDI+)
 * and held as a 32-bit device-independent bitmap that it owns.
 *
 * Pictures with transparent pixels keep premultiplied alpha and draw with
 * per-pixel blending; opaque pictures draw with plain blits. A picture that
 * is missing or unreadable leaves the image empty (IsNull), and drawing an
 * empty image draws nothing. GDI+ is started once per process on first use.
 * UI thread objects; no locks.
 */
#ifndef VANTRI_CLASSLIB_IMAGE_H
#define VANTRI_CLASSLIB_IMAGE_H

#include <windows.h>

#include "classlib/geometry.h"

class CImage {
public:
    CImage() {}
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Loads the file (its first frame); S_OK, or E_FAIL with the image left empty.
    HRESULT Load(LPCWSTR path);
    // A new blank 32-bit image (all pixels zero); FALSE on failure or a zero size.
    BOOL Create(int width, int height, BOOL withAlpha = FALSE);
    // Takes a bitmap (kept as given, drawn opaque); Detach gives it back unowned.
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();
    void Destroy();

    BOOL IsNull() const { return m_hBitmap == NULL; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_hBitmap != NULL ? 32 : 0; }
    BOOL HasAlpha() const { return m_hasAlpha; }
    operator HBITMAP() const { return m_hBitmap; }
    // Pixel rows top-down, GetPitch bytes apart (NULL for an attached bitmap).
    void* GetBits() const { return m_bits; }
    int GetPitch() const { return m_width * 4; }
    // The colour at (x, y) (alpha dropped); CLR_INVALID outside or when empty.
    COLORREF GetPixel(int x, int y) const;
    // Colour drawn as transparent by the opaque path (CLR_INVALID: none).
    void SetTransparentColor(COLORREF color) { m_transparent = color; }

    // Drawing: at natural size, stretched into dest, or the part src into dest.
    // FALSE when the image is empty or the rectangle has no area.
    BOOL Draw(HDC dc, int x, int y) const;
    BOOL Draw(HDC dc, const RECT& dest) const;
    BOOL Draw(HDC dc, const RECT& dest, const RECT& src) const;
    BOOL BitBlt(HDC dc, int x, int y, DWORD rop = SRCCOPY) const;
    BOOL AlphaBlend(HDC dc, int x, int y, BYTE alpha) const;

    // A memory DC with the image selected, for drawing into it; release it after.
    HDC GetDC();
    void ReleaseDC();

private:
    HBITMAP m_hBitmap = NULL;
    void* m_bits = NULL;
    int m_width = 0;
    int m_height = 0;
    BOOL m_hasAlpha = FALSE;
    COLORREF m_transparent = CLR_INVALID;
    HDC m_dc = NULL;
    HGDIOBJ m_oldBitmap = NULL;
};

// Starts GDI+ for the process once; TRUE when it is running.
BOOL ClassLibStartGdiplus();

#endif
