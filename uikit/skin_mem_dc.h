/*
 * skin_mem_dc.h - CSkinMemDC: an off-screen device context over a rectangle
 * of a target device context. Everything drawn into it at the rectangle's
 * coordinates lands in its own bitmap; the destructor copies the rectangle
 * to the target at the same place. UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_MEM_DC_H
#define VANTRI_UIKIT_SKIN_MEM_DC_H

#include "classlib/classlib.h"

class CSkinMemDC : public CDC {
public:
    // Makes a memory DC compatible with target and a bitmap of rect's size,
    // mapped so that rect's coordinates address the bitmap. An empty rect or
    // a NULL target gives a DC that copies nothing back.
    CSkinMemDC(CDC* target, const RECT& rect);
    // Copies the bitmap to the target (SRCCOPY), then frees it.
    ~CSkinMemDC() override;

    const CRect& GetRect() const { return m_rect; }

private:
    CBitmap m_bitmap;          // owned
    HBITMAP m_oldBitmap = NULL; // the DC's bitmap before ours
    CDC* m_target;             // borrowed
    CRect m_rect;
};

#endif
