/*
 * bit_slider.h - CBitSlider: a trackbar painted from bitmap strips (the part
 * of the channel before the thumb and the rest) with a bitmap thumb window
 * (CBitWnd) and a tool tip. The video session dialog's volume sliders.
 * Clicking the channel away from the thumb sets the position to 0; the
 * thumb drags as the trackbar's own; the mouse wheel does nothing.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_BIT_SLIDER_H
#define VANTRI_UIKIT_BIT_SLIDER_H

#include "classlib/classlib.h"
#include "uikit/bit_wnd.h"
#include "uikit/bitmap_strip.h"

#define BITSLIDER_CHANNEL_BITMAP 234
#define BITSLIDER_THUMB_BITMAP 235

class CBitSlider : public CSliderCtrl {
public:
    CBitSlider() {}
    ~CBitSlider() override;

    // Makes the thumb window (strip of bitmap 235, frames 6 x 12) and the
    // tool tip; nothing when the thumb exists.
    void CreateThumb();
    // Makes both channel strips from bitmap 234 and sizes the slider to it.
    void LoadSkin();
    // Where the thumb window goes: the trackbar's thumb rectangle with the
    // thumb picture centred on it along the channel, at the offset across.
    CRect GetBitThumbRect() const;
    BOOL PreTranslateMessage(MSG* msg) override;

    CBitWnd m_thumb;
    CToolTipCtrl m_tip;
    BitmapStrip* m_pFirst = NULL;  // the channel before the thumb
    BitmapStrip* m_pSecond = NULL; // the channel after it
    BOOL m_bOwnsStrips = FALSE;
    int m_nThumbOffset = 0; // across the channel
    HCURSOR m_hCursor = NULL;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void FreeStrips();
};

#endif
