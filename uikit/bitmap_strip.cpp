/*
 * bitmap_strip.cpp - a bitmap resource cut into equal frames.
 */
#include "uikit/bitmap_strip.h"

BitmapStrip::BitmapStrip(int frameHeight, UINT resourceId, int frameWidth)
{
    // The resource is loaded from the executable's own module at its natural size with no flags; a
    // failed load passes NULL on, and Init turns that into an empty strip.
    Init(frameHeight,
         (HBITMAP)::LoadImageW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, 0),
         frameWidth);
}

BitmapStrip::BitmapStrip(int frameHeight, HBITMAP bitmap, int frameWidth) { Init(frameHeight, bitmap, frameWidth); }

void BitmapStrip::Init(int frameHeight, HBITMAP bitmap, int frameWidth)
{
    BITMAP info = {};
    // Any unusable bitmap leaves every field at its default, so m_count stays 0 and m_dc stays
    // NULL. GetFrameRect then refuses every index, and both draw calls return at once.
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
        if (bitmap != NULL)
            ::DeleteObject(bitmap);
        return;
    }
    m_dc = ::CreateCompatibleDC(NULL);
    if (m_dc == NULL) {
        ::DeleteObject(bitmap);
        return;
    }
    m_bitmap = bitmap;
    // The bitmap stays selected into the memory context for the strip's whole life; the destructor
    // selects the old bitmap back before deleting either one.
    m_oldBitmap = (HBITMAP)::SelectObject(m_dc, bitmap);
    m_width = info.bmWidth;
    m_height = info.bmHeight;
    m_frameWidth = frameWidth > 0 ? frameWidth : m_width;
    m_frameHeight = frameHeight > 0 ? frameHeight : m_height;
    // Example: a 20 x 60 bitmap with frameHeight 20 is vertical and has 60 / 20 = 3 frames. A
    // square bitmap counts as horizontal.
    m_vertical = m_height > m_width;
    // Integer division drops a partial last frame, so a height of 65 with 20-pixel frames still
    // gives 3.
    m_count = m_vertical ? m_height / m_frameHeight : m_width / m_frameWidth;
}

BitmapStrip::~BitmapStrip()
{
    if (m_dc != NULL) {
        ::SelectObject(m_dc, m_oldBitmap);
        ::DeleteDC(m_dc);
    }
    if (m_bitmap != NULL)
        ::DeleteObject(m_bitmap);
}

BOOL BitmapStrip::GetFrameRect(int index, RECT* rect) const
{
    if (index < 0 || index >= m_count)
        return FALSE;
    int x = m_vertical ? 0 : index * m_frameWidth;
    int y = m_vertical ? index * m_frameHeight : 0;
    ::SetRect(rect, x, y, x + m_frameWidth, y + m_frameHeight);
    return TRUE;
}

void BitmapStrip::DrawFrame(int index, HDC target) const
{
    RECT frame;
    // The frame lands at the strip's own m_x, m_y in target, not at a passed point, so the owner
    // sets those fields before drawing.
    if (m_dc == NULL || !GetFrameRect(index, &frame))
        return;
    ::BitBlt(target, m_x, m_y, m_frameWidth, m_frameHeight, m_dc, frame.left, frame.top, SRCCOPY);
}

void BitmapStrip::Draw(HDC target, int x, int y, int width, int height, int srcX, int srcY) const
{
    if (m_dc == NULL)
        return;
    ::BitBlt(target, x, y, width > 0 ? width : m_width, height > 0 ? height : m_height, m_dc, srcX, srcY, SRCCOPY);
}
