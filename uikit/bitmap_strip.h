/*
 * bitmap_strip.h - BitmapStrip: one bitmap resource cut into equal frames,
 * stacked top to bottom when the bitmap is taller than wide, else side by
 * side, held in its own memory device context for the bitmap controls
 * (CBitWnd, CBitSlider). A missing bitmap gives an empty strip (no frames)
 * that draws nothing. Owned by the control that made it; UI thread only.
 */
#ifndef VANTRI_UIKIT_BITMAP_STRIP_H
#define VANTRI_UIKIT_BITMAP_STRIP_H

#include <windows.h>

class BitmapStrip {
public:
    // Loads bitmap resource id of the program into a new memory context.
    // A frame width or height of 0 means the bitmap's.
    BitmapStrip(int frameHeight, UINT resourceId, int frameWidth = 0);
    // Takes an already loaded bitmap (owned from then on; NULL: empty strip).
    BitmapStrip(int frameHeight, HBITMAP bitmap, int frameWidth);
    ~BitmapStrip();
    BitmapStrip(const BitmapStrip&) = delete;
    BitmapStrip& operator=(const BitmapStrip&) = delete;

    // The rectangle of frame index inside the bitmap; FALSE when index is
    // not below the frame count.
    BOOL GetFrameRect(int index, RECT* rect) const;
    // Copies frame index to the drawing position of target (SRCCOPY).
    void DrawFrame(int index, HDC target) const;
    // Copies part of the whole bitmap to (x, y) of target; width and height
    // 0 mean the bitmap's.
    void Draw(HDC target, int x, int y, int width = 0, int height = 0, int srcX = 0, int srcY = 0) const;
    BOOL IsEmpty() const { return m_bitmap == NULL; }

    int m_count = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    BOOL m_vertical = FALSE;
    int m_x = 0; // drawing position in the owner's client area
    int m_y = 0;
    HDC m_dc = NULL;
    HBITMAP m_bitmap = NULL;
    int m_width = 0; // the bitmap's size
    int m_height = 0;

private:
    void Init(int frameHeight, HBITMAP bitmap, int frameWidth);
    HBITMAP m_oldBitmap = NULL;
};

#endif
